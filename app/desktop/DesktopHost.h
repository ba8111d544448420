#pragma once
// The window's host as the app sees it, with the system language the command line gave
// (--system-language) in place of the locale's.

#include <string>
#include <utility>

#include "platform/host/SdlHost.h"

namespace mirvella::desktop {

class DesktopHost final : public host::Host {
public:
    DesktopHost(host::SdlHost& window, std::string language)
        : window(window)
        , language(std::move(language))
    {
    }

    void SetTargetFrameRate(int framesPerSecond) override
    {
        window.SetTargetFrameRate(framesPerSecond);
    }
    int TargetFrameRate() const override { return window.TargetFrameRate(); }
    void SetAllowedOrientations(const host::Orientations& allowed) override
    {
        window.SetAllowedOrientations(allowed);
    }
    void SetAutoRotation(bool enabled) override { window.SetAutoRotation(enabled); }
    std::string SystemLanguage() const override { return language; }
    std::string AppVersion() const override { return window.AppVersion(); }
    void SendToBackground() override { window.SendToBackground(); }
    ui::Clipboard& GetClipboard() override { return window.GetClipboard(); }

private:
    host::SdlHost& window;
    std::string language;
};

} // namespace mirvella::desktop
