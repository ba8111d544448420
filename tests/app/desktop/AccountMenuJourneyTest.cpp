// The account menu walked in the mirvella program itself, headless, on two devices against the
// real server in the test's process: the first device enters an e-mail and a password in its
// profile form and creates the account with a sync from the main menu; the second signs in with
// the same two and syncs, and its part list then shows the first device's progress.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/learning/CatalogueRules.h"
#include "app/persistence/Keys.h"
#include "platform/codec/Nrbf.h"
#include "platform/codec/PhraseRecords.h"
#include "platform/store/Credentials.h"
#include "platform/store/Preferences.h"
#include "tests/app/desktop/JourneyPictures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace mirvella::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kSrc = 0;       // English
constexpr int kDest = 2;      // Spanish
constexpr int kOnDevice = 22; // levels of the words on both devices: the first two parts
constexpr int kLearnedLevel = 1;
constexpr std::time_t kAppEpoch = 1420070400; // 2015-01-01 00:00 UTC, where the app clock starts

const std::string kProfileForm = "Canvas/Menu/Menu_112/Area/ItemsArea/Viewport/Content/Item_";

// One device: its own home, data folder and pictures.
struct Phone {
    explicit Phone(const fs::path& root)
        : home(root)
        , data(root / "data")
        , shots(root / "shots")
    {
        fs::create_directories(data);
    }

    // Through its first run already: English, learning Spanish, the first two parts on board.
    bool Settle(const std::vector<phraseState2>& learned = {})
    {
        std::string error;
        auto prefs = store::Preferences::Open(data / "prefs.sqlite", error);
        if (!prefs)
            return false;
        prefs->WriteInt("info_time", 1);
        prefs->WriteInt("ver", 2);
        prefs->WriteInt("0_src", kSrc);
        prefs->WriteInt("0_dest", kDest);
        prefs->WriteInt("0_help", 1);
        for (int lang : {kSrc, kDest})
            prefs->WriteInt(persistence::LevelCountKey(lang, 0), kOnDevice);
        if (!learned.empty()) {
            const std::string key = LearnedKey();
            prefs->WriteString(key, codec::ObjectToString(learned));
            prefs->WriteInt(persistence::IterKey(key), 40);
        }
        return prefs->Flush();
    }
    static std::string LearnedKey()
    {
        return persistence::RecordKey(0, kDest, learning::LevelId(0, kLearnedLevel));
    }
    std::string Stored(const std::string& key) const
    {
        std::string error;
        auto prefs = store::Preferences::Open(data / "prefs.sqlite", error);
        return prefs ? prefs->ReadString(key, "(none)") : "(no store)";
    }
    std::string Password() const
    {
        std::string error;
        auto credentials = store::Credentials::Open(data, error);
        return credentials ? credentials->Read("0_pass").value_or("(none)") : "(no store)";
    }

    ProgramOutcome Run(
        const LocalServer& server, const std::string& script, const std::string& name) const
    {
        const HeadlessDevice device{home, data, server.SiteUrl(), server.Certs().caFile,
            {"--screenshot-dir", shots.string()}};
        return device.RunScript(script, name);
    }

    fs::path home;
    fs::path data;
    fs::path shots;
};

// From the section list: the e-mail and password typed into the profile's form and saved.
std::string SignIn(const std::string& login, const std::string& password)
{
    return "tap-node Canvas/List/Head/ButtonTitleIcon\nwait 1\ntap-text Profiles\nwait 1\n"
           "tap-text Edit profile\nwait 1\ntap-node "
        + kProfileForm + "1\ntype " + login + "\ntap-node " + kProfileForm + "2\ntype " + password
        + "\ntap-text Save\nwait 1\nexpect-node Canvas/Menu/Menu_110\nback\nwait 1\nback\n"
          "wait 1\nexpect-state 95\n";
}

const std::string kStart = "frame 1\nwait 6\nexpect-state 95\n";
const std::string kSync = "tap-node Canvas/List/Head/ButtonTitleIcon\nwait 1\n"
                          "tap-text Sync progress\nwait 3\n";
const std::string kPartList = "tap-text Words\nwait 2\nexpect-state 105\n";

class AccountMenuJourneyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }

    LocalServer server{2};
    TempDir dir;
};

TEST_F(AccountMenuJourneyTest, ASecondDeviceSignsInSyncsAndShowsTheFirstDevicesProgress)
{
    // The first device learned four words of level 2 (stored as the lessons store them).
    std::vector<phraseState2> learned(4);
    const int now = static_cast<int>(std::time(nullptr) - kAppEpoch);
    for (int i = 0; i < 4; ++i) {
        learned[static_cast<size_t>(i)].questionIter = 40 - i;
        learned[static_cast<size_t>(i)].answerIter = 40 - i;
        learned[static_cast<size_t>(i)].learn = {1, 3, 3};
        learned[static_cast<size_t>(i)].btime = now;
    }
    Phone first(dir.path / "first");
    Phone second(dir.path / "second");
    ASSERT_TRUE(first.Settle(learned));
    ASSERT_TRUE(second.Settle());

    // The first device creates the account: the sync finds none and offers to make it.
    const ProgramOutcome created = first.Run(server,
        kStart + SignIn("anna@example.org", "long pass 1") + kSync
            + "expect-text There is no account with this e-mail yet. Create one?\n"
              "tap-text Create account\nwait 3\nexpect-state 95\n"
            + kPartList + "screenshot parts\n",
        "create");
    ASSERT_EQ(created.exitCode, 0) << created.output;
    EXPECT_EQ(first.Stored("0_login"), "anna@example.org");
    EXPECT_EQ(first.Password(), "long pass 1");

    // The second device before it signs in: no progress in its part list.
    const ProgramOutcome before
        = second.Run(server, kStart + kPartList + "screenshot before\n", "before");
    ASSERT_EQ(before.exitCode, 0) << before.output;
    EXPECT_EQ(second.Stored(Phone::LearnedKey()), "(none)");

    // A third device with a wrong password is told so and fetches nothing.
    Phone third(dir.path / "third");
    ASSERT_TRUE(third.Settle());
    const ProgramOutcome wrong = third.Run(server,
        kStart + SignIn("anna@example.org", "long pass 2") + kSync
            + "expect-text Wrong password. Please check it in your account.\n",
        "wrong");
    ASSERT_EQ(wrong.exitCode, 0) << wrong.output;
    EXPECT_EQ(third.Stored(Phone::LearnedKey()), "(none)");

    // Signed in with the right one, the second syncs from the main menu and shows the progress.
    const ProgramOutcome synced = second.Run(server,
        kStart + SignIn("anna@example.org", "long pass 1") + kSync + "expect-state 95\n" + kPartList
            + "screenshot after\n",
        "sync");
    ASSERT_EQ(synced.exitCode, 0) << synced.output;
    EXPECT_EQ(second.Stored(Phone::LearnedKey()), first.Stored(Phone::LearnedKey()));

    const double same = DifferingShare(first.shots / "parts.png", second.shots / "after.png");
    const double changed = DifferingShare(second.shots / "before.png", second.shots / "after.png");
    EXPECT_GE(same, 0.0);
    EXPECT_LT(same, 0.0005) << "both part lists show the same progress";
    EXPECT_GT(changed, 0.0005) << "the second part list changed with the progress";
}

} // namespace
} // namespace mirvella::testing
