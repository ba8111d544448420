/*
 * Turns parsed command-line options into an open session on a data directory. The options are
 * checked first, then the resources folder is located, then the store's access mode is chosen from
 * the intended use and the file permissions, and only then is the session opened. Each step that
 * fails writes to the error stream and ends the attempt with a null session, with the exit code
 * telling usage errors from later failures.
 */
#include "tools/mirvella-tool/SessionArgs.h"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace mirvella::tool {

namespace {

constexpr std::string_view kResourcesHint
    = "; name the app's resources folder with --resources DIR";

// The resources folder of --resources, or the one found above the program. std::nullopt, with
// the path tried and the option to use on err, when there is none.
std::optional<std::filesystem::path> ResourcesFolder(const ParsedArgs& args, std::ostream& err)
{
    // Passing an error code keeps the filesystem calls below from throwing: a folder that cannot
    // be examined counts as absent.
    std::error_code error;
    // An explicit folder that fails the check ends the search; there is no fallback to the
    // automatic lookup.
    if (auto given = args.Value("--resources")) {
        const std::filesystem::path folder(*given);
        if (std::filesystem::exists(folder / "Languages/0/interface", error))
            return folder;
        err << "mirvella-tool: no language resources at \""
            << (folder / "Languages/0/interface").string() << "\"" << kResourcesHint << "\n";
        return std::nullopt;
    }
    if (auto found = DataDirSession::FindResources())
        return found;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    err << "mirvella-tool: no folder \"resources/Languages/0/interface\" in \""
        << program.parent_path().string() << "\" or any folder above it" << kResourcesHint << "\n";
    return std::nullopt;
}

// Read-only when this user may not write the store or the directory its log goes in.
store::StoreAccess AccessFor(const std::filesystem::path& dataDir, StoreUse use)
{
    // Writes skips the permission probe, so a lack of write access is not detected here.
    if (use == StoreUse::Writes)
        return store::StoreAccess::ReadWrite;
    const std::filesystem::path file = dataDir / "prefs.sqlite";
    // A missing prefs.sqlite fails the first test too, so Reads then yields ReadOnly even in a
    // writable directory.
    bool writable = ::access(file.c_str(), W_OK) == 0 && ::access(dataDir.c_str(), W_OK) == 0;
    return writable ? store::StoreAccess::ReadWrite : store::StoreAccess::ReadOnly;
}

} // namespace

std::unique_ptr<DataDirSession> OpenSession(const ParsedArgs& args, std::string_view group,
    std::string_view usage, StoreUse use, Io& io, int& outExit)
{
    // Set ahead of the checks so that every early return below already carries the right code; it
    // moves to kExitFailed once the options have passed.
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
    outExit = kExitFailed;
    std::optional<std::filesystem::path> resources = ResourcesFolder(args, io.err);
    if (!resources)
        return nullptr;
    const std::filesystem::path dir(*dataDir);
    std::string error;
    auto session = DataDirSession::Open(
        dir, resources, AccessFor(dir, use), DataDirSession::CredentialUse::Unopened, error);
    if (!session) {
        io.err << "mirvella-tool: " << error << "\n";
        return nullptr;
    }
    // Tests whether the option was given, not its value, so --profile 0 also sets the user and
    // reloads the saves.
    if (profile) {
        session->main->gameUser = *profile;
        session->main->SavesLoadAll();
    }
    outExit = kExitOk;
    return session;
}

} // namespace mirvella::tool
