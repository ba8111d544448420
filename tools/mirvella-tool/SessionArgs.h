#pragma once
// Opening the app's own session for the command groups that run its routines on a data
// directory (progress, level): the options they share, read one way.

#include <memory>
#include <string_view>

#include "app/controller/DataDirSession.h"
#include "tools/mirvella-tool/CommandLine.h"

namespace mirvella::tool {

// Opens a session on --data-dir, with the resources folder of --resources when given, and
// switches it to --profile when given. nullptr, with a message and the usage on io.err, when an
// option is missing or wrong (outExit kExitUsage) or the store cannot be used (kExitFailed).
std::unique_ptr<DataDirSession> OpenSession(
    const ParsedArgs& args, std::string_view group, std::string_view usage, Io& io, int& outExit);

} // namespace mirvella::tool
