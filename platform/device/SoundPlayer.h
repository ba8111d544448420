#pragma once
// The phone's short-sound player: loads the app's effect files once and plays them by handle on
// the device's mixer, a few at once. Its operations keep the names the app calls them by.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/Mixer.h"

namespace mirvella::device {

class Resources;

class SoundPlayer {
public:
    // maxStreams: how many effects may sound at once (the mixer's effect channels). report gets
    // one line per file that cannot be loaded; empty: stderr.
    SoundPlayer(int maxStreams, const Resources& resources, Mixer& mixer,
        std::function<void(const std::string&)> report = {});

    // Loads the resource "Resources/Sounds/" + soundName + ".wav". Returns its handle (0 or more),
    // or -1 (reported) when the file is missing or unreadable.
    int loadSound(std::string_view soundName);
    void unloadSound(int soundId); // no effect for an unknown handle
    // Plays a loaded sound at volume 0–1 (clamped); no effect for an unknown handle.
    void playSound(int soundId, float volume);
    void pauseAll();  // holds every sound that plays
    void resumeAll(); // lets them go on
    void stopAll();   // silences every sound

private:
    const Resources& resources;
    Mixer& mixer;
    std::function<void(const std::string&)> report;
    std::vector<ClipRef> sounds; // by handle; null once unloaded
};

} // namespace mirvella::device
