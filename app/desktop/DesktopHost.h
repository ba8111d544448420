#pragma once
// The window's host as the app sees it, with the system language the command line gave
// (--system-language) in place of the locale's.

#include <cstdio>
#include <string>
#include <utility>

#include "platform/host/SdlHost.h"

namespace mirvella::desktop {

class DesktopHost final : public host::Host {
public:
    // verbose: each trip to the background is logged.
    DesktopHost(host::SdlHost& window, std::string language, bool verbose)
        : window(window)
        , language(std::move(language))
        , verbose(verbose)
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
    void SendToBackground() override
    {
        if (verbose)
            std::fputs("mirvella: to the background\n", stderr);
        window.SendToBackground();
    }
    ui::Clipboard& GetClipboard() override { return window.GetClipboard(); }

private:
    host::SdlHost& window;
    std::string language;
    bool verbose;
};

} // namespace mirvella::desktop
