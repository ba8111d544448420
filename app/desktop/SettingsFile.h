#pragma once
// The desktop program's settings file (settings.ini): one "key = value" a line, "#" or ";"
// comments, blank lines, an optional "[mirvella]" header. Every other line is an error that names
// the file and the line. Unknown keys are errors too, so that a misspelt setting is not ignored.
//
//   site_url = https://127.0.0.1:8443/mirvella/   the server's base URL (https, ends in "/")
//   ca_file = /path/ca.pem                        CA certificates to trust; empty: the system's
//   contact_email = help@example.org              the contact address of the menus
//   font_regular, font_bold, font_italic, font_bold_italic, font_icons = /path/font.ttf
//   window_size = 540x960                         the window's size in pixels
//   autorotate = 1                                the device lets the app rotate (0 or 1)

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/SdlHost.h"
#include "platform/ui/Fonts.h"

namespace mirvella::desktop {

struct DesktopSettings {
    std::string siteUrl = "https://127.0.0.1:8443/mirvella/";
    std::string caFile;
    std::string contactEmail = "help@mirvella.example";
    ui::FontPaths fonts;
    host::WindowSize windowSize; // 540×960 portrait
    bool autorotate = true;
};

// Applies the settings of `text` over `inOutSettings`. Returns false with "FILE:LINE: reason"
// for the first line it cannot take; the settings before it are applied then.
bool ParseSettings(std::string_view text, std::string_view fileName, DesktopSettings& inOutSettings,
    std::string& outError);

// Why a site URL cannot serve as the base URL, or none when it can.
std::optional<std::string> SiteUrlProblem(std::string_view url);

} // namespace mirvella::desktop
