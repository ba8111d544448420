#pragma once
// The facade over the phone's phrase service and the few task and rotation calls of the device:
// what the controller asks of the phone besides its screen. The controller fetches it when it is
// created (Main::bgplayerscript) and reaches the host and the service only through it for these.

#include <span>
#include <string>

namespace mirvella {

struct Platform;

class BgPlayer {
public:
    explicit BgPlayer(const Platform& platform);

    // Non-zero when the device lets apps rotate: the auto-rotate setting, on by default.
    int GetAutorotateSettings() const { return autorotate ? 1 : 0; }
    void SetAutorotate(bool enabled) { autorotate = enabled; }

    // Sends the app to the background (a desktop window is minimised); the app keeps running.
    // Nothing happens without a host.
    void TaskToBack();

    // The phrase service's background player (arguments and results as the service has them).
    void ServiceStart(std::span<const int> langs, std::span<const int> ids,
        std::span<const int> level, float volume, float delay, int repeat,
        std::span<const std::string> phrasesInterface, int reverse) const;
    int ServiceLoadingProgress() const; // 100 once it plays
    void ServiceTaskRemoved() const;    // the app went away: it goes on playing
    void ServiceStop() const;

    std::string GetAppName() const;  // the app's display name
    std::string GetAppID() const;    // its package identifier
    std::string GetDataPath() const; // the folder of the downloaded level files, ending in "/"

private:
    const Platform* platform;
    bool autorotate = true;
};

} // namespace mirvella
