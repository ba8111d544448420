#pragma once
// A phone for tests and benchmarks: the real store, credential store, resources and phrase
// service on one temporary folder, and a Main on them with a fixed seed and clock. It uses no
// test framework, so the benchmarks share it; fixtures add their own checks and extras.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/controller/Main.h"
#include "app/controller/Random.h"
#include "platform/device/PhraseService.h"
#include "platform/device/Resources.h"
#include "platform/store/Credentials.h"
#include "platform/store/Preferences.h"
#include "tests/support/TempDir.h"

namespace mirvella::testing {

inline constexpr int64_t kTestWallClock = 1420070400 + 300000000; // app time 300000000

inline void WriteFile(const std::filesystem::path& file, std::string_view text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Language folders 0 … count − 1 with an interface file of `lines` texts "Ln text k" and a name
// file whose line j is "name-of-n-in-j".
inline void WriteLanguages(const std::filesystem::path& resources, int count, int lines = 200)
{
    for (int n = 0; n < count; ++n) {
        std::string interface;
        for (int k = 1; k <= lines; ++k)
            interface += "L" + std::to_string(n) + " text " + std::to_string(k) + "\n";
        WriteFile(resources / "Languages" / std::to_string(n) / "interface", interface);
        std::string names;
        for (int j = 0; j < count; ++j)
            names += "name-of-" + std::to_string(n) + "-in-" + std::to_string(j) + "\r\n";
        WriteFile(resources / "Languages" / std::to_string(n) / "name", names);
    }
}

// The owner sets `dir` (and prefsFile or appId when it needs them) and calls Reopen(); the folder
// is removed when the device goes.
class TestDevice {
public:
    explicit TestDevice(uint32_t seed)
        : random(seed)
    {
    }
    ~TestDevice() { Discard(); }
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    // Closes what is open and opens every service and a fresh Main on `dir`, as a new run of the
    // app would; `http`, owned by the caller, is wired into Main when given. Returns false with
    // outError when the store or the credential store cannot be opened; main stays null then.
    bool Reopen(std::string& outError, net::Http* http = nullptr)
    {
        Close();
        prefs = store::Preferences::Open(
            prefsFile.empty() ? dir / "prefs.sqlite" : prefsFile, outError);
        if (!prefs)
            return false;
        credentials = store::Credentials::Open(dir, outError);
        if (!credentials)
            return false;
        resources = std::make_unique<device::Resources>(dir / "resources");
        phrases = appId ? std::make_unique<device::PhraseService>(dir / "data", *appId)
                        : std::make_unique<device::PhraseService>(dir / "data");
        Platform platform{*prefs, *credentials, *resources, *phrases, random};
        platform.http = http;
        main = std::make_unique<Main>(platform);
        main->wallClockUtc = kTestWallClock;
        return true;
    }

    // Main goes first, then the services it holds references to.
    void Close()
    {
        main.reset();
        phrases.reset();
        prefs.reset();
        credentials.reset();
    }

    // Closes everything and removes the folder.
    void Discard()
    {
        Close();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // A started Main: the start step has run.
    Main& Started()
    {
        main->Start();
        return *main;
    }

    std::filesystem::path dir;
    std::filesystem::path prefsFile;  // the store's file; empty: dir/prefs.sqlite
    std::optional<std::string> appId; // the phrase service's app id; none: its default
    Random random;
    std::optional<store::Preferences> prefs;
    std::optional<store::Credentials> credentials;
    std::unique_ptr<device::Resources> resources;
    std::unique_ptr<device::PhraseService> phrases;
    std::unique_ptr<Main> main;
};

} // namespace mirvella::testing
