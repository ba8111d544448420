#pragma once
// The app's log: one line per event on stderr. Tests may redirect it to see what was reported.
// Secrets (passwords) are never passed here.

#include <functional>
#include <string_view>

namespace mirvella {

void Log(std::string_view message);
// Replaces the destination of the log; an empty function restores stderr.
void SetLogSink(std::function<void(std::string_view)> sink);

} // namespace mirvella
