#pragma once
// The two ways the desktop program runs the app: in the SdlHost window, or headless on the
// HeadlessHost's virtual clock driven by a script. Both open the app the same way and return the
// program's exit code; messages go to stderr.

#include "app/desktop/DesktopArgs.h"

namespace mirvella::desktop {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // the app could not start, or a script check failed
inline constexpr int kExitUsage = 2;  // the command line or the settings file is wrong

// Runs the script; 0 when every command and check passed.
int RunHeadless(const DesktopConfig& config);

// Opens the window and runs until it is closed.
int RunWindow(const DesktopConfig& config);

} // namespace mirvella::desktop
