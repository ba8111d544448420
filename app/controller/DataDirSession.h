#pragma once
// A Main over the stores of a data directory (prefs.sqlite, the credential store, data/), with
// the read-only part of the start done: how tools run the app's own routines on a learner's
// progress without the window, the screens or the start's conversion.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/controller/Main.h"
#include "app/controller/Random.h"
#include "platform/device/PhraseService.h"
#include "platform/device/Resources.h"
#include "platform/store/Credentials.h"
#include "platform/store/Preferences.h"

namespace mirvella {

class DataDirSession {
public:
    // Whether the session opens the credential store. Only what signs in needs it; without it
    // the session's store holds nothing and no credential file is made.
    enum class CredentialUse { Unopened, Open };

    // Opens DIR/prefs.sqlite (which must exist) with `access`, the credential store of DIR when
    // asked, and the resources folder (by default the one FindResources() finds), and starts
    // Main's reading steps at the current wall clock. Returns none with the reason in outError
    // (naming the paths tried) when the directory, a store or the resources cannot be used.
    static std::unique_ptr<DataDirSession> Open(const std::filesystem::path& dataDir,
        std::optional<std::filesystem::path> resourcesDir, store::StoreAccess access,
        CredentialUse credentialUse, std::string& outError);

    // The app's resources folder for a program: the nearest "resources" folder holding
    // Languages/0/interface in the folders above the running program; none when there is none.
    static std::optional<std::filesystem::path> FindResources();

    std::optional<store::Preferences> prefs;
    std::optional<store::Credentials> credentials;
    std::unique_ptr<device::Resources> resources;
    std::unique_ptr<device::PhraseService> phrases;
    Random random = Random::FromClock();
    std::unique_ptr<Main> main;
};

} // namespace mirvella
