/*
 * Builds a Main over the stores of one directory, without a window. Open checks the paths first,
 * then opens the stores, then creates the services and last Main, which is handed the session's
 * own objects through a Platform. A failure on the way returns null, and a session half built by
 * then is freed with its unique_ptr.
 */
#include "app/controller/DataDirSession.h"

#include <chrono>
#include <system_error>

namespace mirvella {

namespace {

// The folder FindResources() starts from, for messages.
std::string ProgramFolder()
{
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("the program's folder") : program.parent_path().string();
}

} // namespace

std::unique_ptr<DataDirSession> DataDirSession::Open(const std::filesystem::path& dataDir,
    std::optional<std::filesystem::path> resourcesDir, store::StoreAccess access,
    CredentialUse credentialUse, std::string& outError)
{
    std::error_code error;
    if (!resourcesDir)
        resourcesDir = FindResources();
    if (!resourcesDir) {
        outError
            = "the app's resources folder (resources/Languages/0/interface) was not found in \""
            + ProgramFolder() + "\" or any folder above it";
        return nullptr;
    }
    // With an error_code these tests return false instead of throwing, so an unreadable path is
    // reported like a missing one.
    if (!std::filesystem::is_directory(dataDir, error)) {
        outError = "no data directory \"" + dataDir.string() + "\"";
        return nullptr;
    }
    if (!std::filesystem::exists(dataDir / "prefs.sqlite", error)) {
        outError = "no preference store at \"" + (dataDir / "prefs.sqlite").string() + "\"";
        return nullptr;
    }
    // This catches a folder passed in by the caller; one from FindResources has already met the
    // same test.
    if (!std::filesystem::exists(*resourcesDir / "Languages/0/interface", error)) {
        outError = "no language resources at \""
            + (*resourcesDir / "Languages/0/interface").string() + "\"";
        return nullptr;
    }
    auto session = std::make_unique<DataDirSession>();
    session->prefs = store::Preferences::Open(dataDir / "prefs.sqlite", outError, access);
    if (!session->prefs)
        return nullptr;
    if (credentialUse == CredentialUse::Open)
        session->credentials = store::Credentials::Open(dataDir, outError);
    else
        session->credentials = store::Credentials::Unopened();
    if (!session->credentials)
        return nullptr;
    session->resources = std::make_unique<device::Resources>(*resourcesDir);
    session->phrases = std::make_unique<device::PhraseService>(dataDir / "data");
    session->main = std::make_unique<Main>(Platform{*session->prefs, *session->credentials,
        *session->resources, *session->phrases, session->random});
    // Must come before StartReading: Open runs no frame, so the clock has not been taken from a
    // frame input yet.
    session->main->wallClockUtc = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
                                      .count();
    session->main->StartReading();
    return session;
}

std::optional<std::filesystem::path> DataDirSession::FindResources()
{
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    // For a program at /opt/app/bin/tool this tries /opt/app/bin, /opt/app, /opt and /, and the
    // first match wins.
    for (std::filesystem::path dir = program.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "resources/Languages/0/interface", error))
            return dir / "resources";
        // The root is its own parent, so the path never becomes empty and the loop has to end
        // here.
        if (dir == dir.parent_path())
            break;
    }
    return std::nullopt;
}

} // namespace mirvella
