#pragma once
// Opening the app's own session for the command groups that run its routines on a data
// directory (progress, level): the options they share, read one way.

#include <memory>
#include <string_view>

#include "app/controller/DataDirSession.h"
#include "tools/mirvella-tool/CommandLine.h"

namespace mirvella::tool {

// What a command does to the store: Reads opens it read-only when this user may not write it
// (whatever the routines would store is then left unstored), Writes needs to write it.
enum class StoreUse { Reads, Writes };

// Opens a session on --data-dir, with the resources folder of --resources when given, and
// switches it to --profile when given. The credential store is never opened: no command here
// needs a secret. nullptr, with a message on io.err, when an option is missing or wrong
// (outExit kExitUsage, the usage follows) or a store or the resources cannot be used
// (kExitFailed).
std::unique_ptr<DataDirSession> OpenSession(const ParsedArgs& args, std::string_view group,
    std::string_view usage, StoreUse use, Io& io, int& outExit);

} // namespace mirvella::tool
