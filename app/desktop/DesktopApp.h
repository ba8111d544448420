#pragma once
// The app as the desktop program runs it: every platform service on the data directory, the
// scene, and Main wired to them and started. Opening checks what would make the app useless or
// harmful (missing resources, fonts or CA file, a store it cannot use) before it touches the
// store, and a store it cannot use is left exactly as it is.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/controller/Main.h"
#include "app/controller/Random.h"
#include "app/desktop/DesktopArgs.h"
#include "platform/device/AudioOutput.h"
#include "platform/device/Mixer.h"
#include "platform/device/PhraseService.h"
#include "platform/device/Resources.h"
#include "platform/device/SoundPlayer.h"
#include "platform/net/Http.h"
#include "platform/store/Credentials.h"
#include "platform/store/Preferences.h"
#include "platform/ui/Scene.h"

namespace mirvella::device {
class LinkOpener;
}

namespace mirvella::desktop {

// Why the fonts cannot be used (a missing file, naming its setting), or none.
std::optional<std::string> FontProblem(const ui::FontPaths& fonts);

class DesktopApp {
public:
    // Opens the services and a started Main. Returns nullptr with a message naming the file
    // when the resources, a font, the CA file or the store cannot be used.
    static std::unique_ptr<DesktopApp> Open(const DesktopConfig& config, host::Host& host,
        device::LinkOpener& links, std::string& outError);
    ~DesktopApp();

    Main& App() { return *main; }
    ui::Scene& Scene() { return *scene; }
    net::Http& Network() { return *http; }
    // The sound device's mixer; null when the app is silent (headless, or no device).
    const device::Mixer* SoundMixer() const { return audio ? mixer.get() : nullptr; }

private:
    DesktopApp() = default;
    bool OpenStores(const DesktopConfig& config, std::string& outError);
    // The effects and the voice on the sound device; without a device the app stays silent.
    void OpenSound();

    std::optional<store::Preferences> prefs;
    std::optional<store::Credentials> credentials;
    std::unique_ptr<device::Resources> resources;
    // Declared before the phrase service and the effects, which play on the mixer: they go first.
    std::unique_ptr<device::Mixer> mixer;
    std::unique_ptr<device::AudioOutput> audio;
    std::unique_ptr<device::PhraseService> phrases;
    std::unique_ptr<device::SoundPlayer> sounds;
    std::unique_ptr<net::Http> http;
    std::unique_ptr<ui::Scene> scene;
    Random random = Random::FromClock();
    std::unique_ptr<Main> main;
};

} // namespace mirvella::desktop
