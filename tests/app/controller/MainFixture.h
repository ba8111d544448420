#pragma once
// A real Main on a temporary folder: an SQLite store, a credential store, a small resources
// folder of its own and a phrase service over a data folder, with a fixed seed and clock.
// Shared by the controller, persistence and learning tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/controller/Main.h"
#include "app/controller/Random.h"
#include "app/persistence/Keys.h"
#include "platform/codec/Nrbf.h"
#include "platform/device/PhraseService.h"
#include "platform/device/Resources.h"
#include "platform/store/Credentials.h"
#include "platform/store/Preferences.h"

namespace mirvella::testing {

inline constexpr int64_t kTestWallClock = 1420070400 + 300000000; // app time 300000000

inline std::filesystem::path MakeTempDir()
{
    static std::mt19937_64 names{std::random_device{}()};
    auto dir
        = std::filesystem::temp_directory_path() / ("mirvella-test-" + std::to_string(names()));
    std::filesystem::create_directories(dir);
    return dir;
}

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

class MainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeTempDir();
        WriteLanguages(dir / "resources", languages);
        Open();
    }

    void TearDown() override
    {
        main.reset();
        phrases.reset();
        prefs.reset();
        credentials.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // (Re)opens every service and a fresh Main on the folder, as a new run of the app would.
    void Open()
    {
        main.reset();
        phrases.reset();
        prefs.reset();
        credentials.reset();
        std::string error;
        prefs = store::Preferences::Open(dir / "prefs.sqlite", error);
        ASSERT_TRUE(prefs) << error;
        credentials = store::Credentials::Open(dir, error);
        ASSERT_TRUE(credentials) << error;
        resources = std::make_unique<device::Resources>(dir / "resources");
        phrases = std::make_unique<device::PhraseService>(dir / "data");
        Platform platform{*prefs, *credentials, *resources, *phrases, random};
        main = std::make_unique<Main>(platform);
        main->wallClockUtc = kTestWallClock;
    }

    // A started Main: the start step has run.
    Main& Started()
    {
        main->Start();
        return *main;
    }

    std::string Key(int level, int lang = 0, int user = 0)
    {
        return persistence::RecordKey(user, lang, level);
    }

    void StoreRecords(const std::string& key, const std::vector<phraseState2>& records)
    {
        prefs->WriteString(key, codec::ObjectToString(records));
    }

    std::vector<phraseState2> StoredRecords(const std::string& key)
    {
        auto list = codec::StringToObject(prefs->ReadString(key, ""));
        if (!list || !std::holds_alternative<std::vector<phraseState2>>(*list))
            return {};
        return std::get<std::vector<phraseState2>>(*list);
    }

    int languages = 5;
    std::filesystem::path dir;
    Random random{7};
    std::optional<store::Preferences> prefs;
    std::optional<store::Credentials> credentials;
    std::unique_ptr<device::Resources> resources;
    std::unique_ptr<device::PhraseService> phrases;
    std::unique_ptr<Main> main;
};

} // namespace mirvella::testing
