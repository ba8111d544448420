#include "tools/mirvella-tool/SessionArgs.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace mirvella::tool {

std::unique_ptr<DataDirSession> OpenSession(
    const ParsedArgs& args, std::string_view group, std::string_view usage, Io& io, int& outExit)
{
    outExit = kExitUsage;
    auto dataDir = args.Value("--data-dir");
    if (!dataDir || dataDir->empty()) {
        io.err << "mirvella-tool: " << group << " needs --data-dir DIR\n" << usage;
        return nullptr;
    }
    std::optional<int> profile;
    if (!IntOption(args, "--profile", 0, 1000000, profile, io.err)) {
        io.err << usage;
        return nullptr;
    }
    std::optional<std::filesystem::path> resources;
    if (auto given = args.Value("--resources"))
        resources = std::filesystem::path(*given);
    std::string error;
    auto session = DataDirSession::Open(std::filesystem::path(*dataDir), resources, error);
    if (!session) {
        io.err << "mirvella-tool: " << error << "\n";
        outExit = kExitFailed;
        return nullptr;
    }
    if (profile) {
        session->main->gameUser = *profile;
        session->main->SavesLoadAll();
    }
    outExit = kExitOk;
    return session;
}

} // namespace mirvella::tool
