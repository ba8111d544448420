#pragma once
// A real Main on a temporary folder: an SQLite store, a credential store, a small resources
// folder of its own and a phrase service over a data folder, with a fixed seed and clock.
// Shared by the controller, persistence and learning tests.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/controller/Main.h"
#include "app/persistence/Keys.h"
#include "platform/codec/Nrbf.h"
#include "tests/support/TestDevice.h"

namespace mirvella::testing {

class MainTest : public ::testing::Test, public TestDevice {
protected:
    MainTest()
        : TestDevice(7)
    {
    }

    void SetUp() override
    {
        dir = MakeTempDir();
        WriteLanguages(dir / "resources", languages);
        Open();
    }

    void TearDown() override { Discard(); }

    // (Re)opens every service and a fresh Main on the folder, as a new run of the app would.
    void Open()
    {
        std::string error;
        ASSERT_TRUE(Reopen(error)) << error;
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
};

} // namespace mirvella::testing
