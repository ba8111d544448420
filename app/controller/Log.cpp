/*
 * Hands each message unchanged to one shared, replaceable sink or, when none is set, writes it
 * with a prefix to stderr.
 */
#include "app/controller/Log.h"

#include <cstdio>
#include <string>
#include <utility>

namespace mirvella {

namespace {
std::function<void(std::string_view)>& Sink()
{
    // Built on first use, so logging during static initialisation works too.
    static std::function<void(std::string_view)> sink;
    return sink;
}
} // namespace

void Log(std::string_view message)
{
    if (Sink()) {
        Sink()(message);
        return;
    }
    std::string line = "mirvella: ";
    line.append(message);
    line.push_back('\n');
    std::fputs(line.c_str(), stderr);
}

void SetLogSink(std::function<void(std::string_view)> sink)
{
    Sink() = std::move(sink);
}

} // namespace mirvella
