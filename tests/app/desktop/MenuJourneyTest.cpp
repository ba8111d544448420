// The menus walked in the mirvella program itself, headless, against the real server in the
// test's process: the first run's language menu for three system languages, every setting changed
// from the settings menu and still in force when the program starts again, up to five profiles
// added, renamed and deleted, and the profile form's answers to bad typed and pasted input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/Credentials.h"
#include "platform/store/Preferences.h"
#include "tests/app/desktop/JourneyPictures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDevice.h"

namespace mirvella::testing {
namespace {

namespace fs = std::filesystem;

// Line `index` (1-based) of a shipped resource text: interface text k is line k.
std::string ResourceLine(int language, const char* file, int index)
{
    std::ifstream in(fs::path(MIRVELLA_SOURCE_DIR) / "resources" / "Languages"
        / std::to_string(language) / file);
    std::string line;
    for (int i = 0; i < index && std::getline(in, line); ++i) { }
    return line;
}
std::string Text(int language, int index)
{
    return ResourceLine(language, "interface", index);
}
// Language `named` written in language `in`.
std::string LanguageName(int named, int in)
{
    return ResourceLine(named, "name", in + 1);
}

// How many lines a script has: the number a failure on its last line names.
int Lines(const std::string& script)
{
    return static_cast<int>(std::count(script.begin(), script.end(), '\n'));
}

const std::string kContent = "Canvas/Menu/Menu_%/Area/ItemsArea/Viewport/Content/";
// The path of item `item` of the open menu `menu`, or one of its parts ("Right").
std::string ItemPath(int menu, int item, const std::string& part = "")
{
    std::string path = kContent;
    path.replace(path.find('%'), 1, std::to_string(menu));
    return path + "Item_" + std::to_string(item) + (part.empty() ? "" : "/" + part);
}

class MenuJourneyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        fs::create_directories(data);
    }

    // A device that has been through its first run: English, learning Spanish.
    void Settled()
    {
        std::string error;
        auto prefs = store::Preferences::Open(data / "prefs.sqlite", error);
        ASSERT_TRUE(prefs) << error;
        prefs->WriteInt("info_time", 1);
        prefs->WriteInt("ver", 2);
        prefs->WriteInt("0_src", 0);
        prefs->WriteInt("0_dest", 2);
        ASSERT_TRUE(prefs->Flush());
    }

    ProgramOutcome Run(const std::string& script, std::vector<std::string> args = {},
        const std::string& name = "script") const
    {
        args.push_back("--screenshot-dir");
        args.push_back(shots.string());
        const HeadlessDevice device{
            dir.path, data, server.SiteUrl(), server.Certs().caFile, std::move(args)};
        return device.RunScript(script, name);
    }

    int StoredInt(const std::string& key) const
    {
        std::string error;
        auto prefs = store::Preferences::Open(data / "prefs.sqlite", error);
        return prefs ? prefs->ReadInt(key, -1) : -2;
    }
    std::string StoredString(const std::string& key) const
    {
        std::string error;
        auto prefs = store::Preferences::Open(data / "prefs.sqlite", error);
        return prefs ? prefs->ReadString(key, "(none)") : "(no store)";
    }
    bool Stored(const std::string& key) const
    {
        std::string error;
        auto prefs = store::Preferences::Open(data / "prefs.sqlite", error);
        return prefs && prefs->Exists(key);
    }
    bool PasswordStored(const std::string& key) const
    {
        std::string error;
        auto credentials = store::Credentials::Open(data, error);
        return credentials && credentials->Exists(key);
    }

    LocalServer server{2};
    TempDir dir;
    fs::path data = dir.path / "data";
    fs::path shots = dir.path / "shots";
};

// --- The first run ---

struct FirstRun {
    const char* name;
    const char* systemLanguage;
    int native;       // chosen from the system language
    int learned;      // the default learned language
    int learnedAfter; // after one tap on the learned selector's right arrow
};
const FirstRun kFirstRuns[] = {
    {"English", "en", 0, 2, 3},
    {"Russian", "ru", 1, 0, 2},
    {"Spanish", "es", 2, 0, 1},
};

class FirstRunJourneyTest : public MenuJourneyTest,
                            public ::testing::WithParamInterface<FirstRun> { };

TEST_P(FirstRunJourneyTest, TheLanguageMenuStaysUntilAPairIsChosenThenTheSectionsShow)
{
    const FirstRun& c = GetParam();
    const std::string learnSelector = ItemPath(120, 4, "Right");
    std::ostringstream script;
    script << "frame 1\nwait 6\nexpect-state 35\n"
           << "expect-text " << Text(c.native, 63) << "\n"
           << "expect-text " << LanguageName(c.native, c.native) << "\n"
           << "expect-node-text " << ItemPath(120, 4, "Title") << " "
           << LanguageName(c.learned, c.native)
           << "\n"
           // The back key, a trip to the background and a touch beside the selectors keep it.
           << "back\nframe 5\nexpect-state 35\n"
           << "pause\nresume\nframe 5\nexpect-state 35\n"
           << "tap 5 5\nwait 1\nexpect-state 35\n"
           << "tap-node " << learnSelector << "\nframe 2\n"
           << "expect-node-text " << ItemPath(120, 4, "Title") << " "
           << LanguageName(c.learnedAfter, c.native) << "\n"
           << "tap-text " << Text(c.native, 7) << "\n"
           << "wait 2\nexpect-state 95\n"
           << "expect-text " << LanguageName(c.learnedAfter, c.native) << "\n";
    const ProgramOutcome run = Run(script.str(), {"--system-language", c.systemLanguage});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StoredInt("0_src"), c.native);
    EXPECT_EQ(StoredInt("0_dest"), c.learnedAfter);

    // Chosen once: the next start goes straight to the sections.
    const ProgramOutcome again
        = Run("frame 1\nwait 6\nexpect-state 95\n", {"--system-language", c.systemLanguage});
    EXPECT_EQ(again.exitCode, 0) << again.output;
}

INSTANTIATE_TEST_SUITE_P(SystemLanguages, FirstRunJourneyTest, ::testing::ValuesIn(kFirstRuns),
    [](const auto& info) { return std::string(info.param.name); });

// --- Every setting, and a second start ---

const std::string kMenuButton = "Canvas/List/Head/ButtonTitleIcon";

// From the section list: the main menu, then the settings.
std::string OpenSettings()
{
    return "tap-node " + kMenuButton + "\nwait 1\ntap-text Settings\nwait 1\n"
        + "expect-node Canvas/Menu/Menu_130\n";
}

struct SettingChange {
    int selector;      // the item of the settings menu
    const char* arrow; // "Left" or "Right"
    const char* key;   // the profile's preference
    int stored;        // after one step from the default
    const char* shown; // the selector's caption then
};
// One step from each default (skin 0, scale 3, voice 5, sound 2, intro order 0, delay 2,
// lesson 1, reversal 2, repeats 2, animations on).
const SettingChange kChanges[] = {
    {1, "Right", "0_skin", 1, "Dark"},
    {3, "Right", "0_scale", 4, "110%"},
    {5, "Left", "0_voice", 4, "80%"},
    {7, "Right", "0_sound", 3, "60%"},
    {9, "Right", "0_fmode", 1, "Native first"},
    {11, "Right", "0_delay", 3, "2 s"},
    {13, "Right", "0_lesson", 2, "30 questions"},
    {15, "Right", "0_reverse", 3, "30%"},
    {17, "Right", "0_repeat", 3, "5 times"},
    {19, "Left", "0_anim", 0, "Off"},
};

// At 540 × 960 the settings from the intro order on lie below the screen's edge, and those from
// the reversal on below it once more: a drag upward brings each lot into view.
bool ScrollsBefore(int selector)
{
    return selector == 9 || selector == 15;
}

TEST_F(MenuJourneyTest, EverySettingChangedInItsMenuHoldsWhenTheProgramStartsAgain)
{
    Settled();
    std::string script = "frame 1\nwait 6\nexpect-state 95\nscreenshot before\n";
    // The skin first, closed and looked at on its own; then the rest.
    script += OpenSettings() + "tap-node " + ItemPath(130, 1, "Right") + "\nframe 2\n"
        + "expect-node-text " + ItemPath(130, 1, "Title")
        + " Dark\nback\nwait 1\nback\nwait 1\nexpect-state 95\nscreenshot skin\n";
    script += OpenSettings();
    for (const SettingChange& c : kChanges) {
        if (c.selector == 1)
            continue;
        if (ScrollsBefore(c.selector))
            script += "press 270 150\nmove 270 400\nmove 270 650\nmove 270 900\nrelease\nwait 1\n";
        script += "tap-node " + ItemPath(130, c.selector, c.arrow) + "\nframe 2\n"
            + "expect-node-text " + ItemPath(130, c.selector, "Title") + " " + c.shown + "\n";
    }
    script += "back\nwait 1\nback\nwait 1\nexpect-state 95\nscreenshot changed\n";
    const ProgramOutcome run = Run(script, {}, "change");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const SettingChange& c : kChanges)
        EXPECT_EQ(StoredInt(c.key), c.stored) << c.key;

    std::string again = "frame 1\nwait 6\nexpect-state 95\nscreenshot restarted\n" + OpenSettings();
    for (const SettingChange& c : kChanges)
        again += "expect-node-text " + ItemPath(130, c.selector, "Title") + " " + c.shown + "\n";
    const ProgramOutcome second = Run(again, {}, "again");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    for (const SettingChange& c : kChanges)
        EXPECT_EQ(StoredInt(c.key), c.stored) << c.key;

    // The skin and then the scale each changed the section list; the second start shows it so.
    const double skin = DifferingShare(shots / "before.png", shots / "skin.png");
    const double scale = DifferingShare(shots / "skin.png", shots / "changed.png");
    const double restarted = DifferingShare(shots / "changed.png", shots / "restarted.png");
    EXPECT_GT(skin, 0.5) << "the dark skin repaints most of the screen";
    EXPECT_GT(scale, 0.005) << "the larger scale moves the items";
    EXPECT_GE(restarted, 0.0);
    EXPECT_LT(restarted, 0.001) << "the second start draws the list as the first left it";
}

// --- Profiles ---

// From the section list: the main menu, then the profiles.
std::string OpenProfiles()
{
    return "tap-node " + kMenuButton + "\nwait 1\ntap-text Profiles\nwait 1\n"
        + "expect-node Canvas/Menu/Menu_110\n";
}

// Adds a profile named `name` from the section list; it goes through its own first run.
std::string AddProfile(const std::string& name)
{
    return OpenProfiles() + "tap-text New profile\nwait 1\ntap-node " + ItemPath(111, 0) + "\ntype "
        + name + "\ntap-text Save\nwait 2\nexpect-state 35\n"
        + "tap-text Continue\nwait 2\nexpect-state 95\n";
}

TEST_F(MenuJourneyTest, FiveProfilesAreAddedRenamedAndDeletedButNeverASixthOrTheLast)
{
    Settled();
    std::string script = "frame 1\nwait 6\nexpect-state 95\n";
    for (int n = 1; n <= 4; ++n)
        script += AddProfile("Learner " + std::to_string(n));
    // Rename the current one, the fifth: the typed letters go after its name.
    script += OpenProfiles() + "expect-node-text " + ItemPath(110, 0, "Title")
        + " Learner 4\ntap-text Edit profile\nwait 1\n" + "tap-node " + ItemPath(112, 0)
        + "\ntype  Jr\ntap-text Save\nwait 1\n" + "expect-node-text " + ItemPath(110, 0, "Title")
        + " Learner 4 Jr\nback\nwait 1\nback\n" + "wait 1\nexpect-state 95\n";
    const ProgramOutcome run = Run(script, {}, "add");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StoredString("uids"), "0,1,2,3,4");
    EXPECT_EQ(StoredString("4_name"), "Learner 4 Jr");
    EXPECT_EQ(StoredString("1_name"), "Learner 1");
    EXPECT_EQ(StoredInt("user"), 4);

    // With five the new-profile entry does nothing: no form opens.
    const ProgramOutcome sixth = Run("frame 1\nwait 6\nexpect-state 95\n" + OpenProfiles()
            + "expect-text Learner 4 Jr\ntap-text New profile\nwait 1\ntap-node " + ItemPath(111, 0)
            + "\n",
        {}, "sixth");
    EXPECT_EQ(sixth.exitCode, 1) << sixth.output;
    EXPECT_NE(sixth.output.find("no node at " + ItemPath(111, 0)), std::string::npos)
        << sixth.output;
    EXPECT_EQ(StoredString("uids"), "0,1,2,3,4");

    // Delete four, confirming each; the last one's delete entry does nothing.
    std::string deletes = "frame 1\nwait 6\nexpect-state 95\n";
    for (int n = 0; n < 4; ++n)
        deletes += OpenProfiles() + "tap-text Delete\nwait 1\n"
            + "tap-node Canvas/Message/Area/Items/Item_1\nwait 1\nback\nwait 2\nexpect-state 95\n";
    deletes += OpenProfiles() + "tap-text Delete\nwait 1\nexpect-node Canvas/Menu/Menu_110\n"
        + "tap-node Canvas/Message/Area/Items/Item_1\n";
    const ProgramOutcome removed = Run(deletes, {}, "delete");
    EXPECT_EQ(removed.exitCode, 1) << removed.output;
    EXPECT_NE(
        removed.output.find("line " + std::to_string(Lines(deletes)) + ":"), std::string::npos)
        << removed.output;
    EXPECT_EQ(StoredString("uids"), "0");
    EXPECT_EQ(StoredInt("user"), 0);
    EXPECT_FALSE(Stored("4_name"));
    EXPECT_FALSE(Stored("1_name"));
}

// --- Bad input typed and pasted into the edit-profile form ---

struct TypedInput {
    const char* name;
    int field;             // 0 name (it starts as "Profile 1"), 1 e-mail, 2 password
    std::string typed;     // what the learner types or pastes
    std::string refusal;   // the message shown; empty when the form saves
    std::string savedName; // the stored name when it saves
};
const TypedInput kTypedInputs[] = {
    {"APastedPasswordOfTwentyIsRefused", 2, std::string(20, 'p'),
        "The password is too long: at most 15 characters.", ""},
    {"ALoginWithoutAtIsRefused", 1, "ana.example.org",
        "Enter a full e-mail address, such as name@example.org.", ""},
    {"APastedLoginOfFiftySevenIsRefused", 1, std::string(45, 'a') + "@example.org",
        "The e-mail is too long: at most 50 characters.", ""},
    {"ANameOfSeventeenCyrillicLettersIsRefused", 0,
        "\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96",
        "The name is too long: at most 15 characters.", ""},
    {"TabsAndUnderscoresAreDroppedAsTheyAreTyped", 0, " \xD0\x90\xD0\xBD_\t\xD0\xB0", "",
        "Profile 1 \xD0\x90\xD0\xBD\xD0\xB0"},
};

class TypedInputJourneyTest : public MenuJourneyTest,
                              public ::testing::WithParamInterface<TypedInput> { };

TEST_P(TypedInputJourneyTest, IsRefusedWithItsReasonOrSavedWholeAndNothingStoredHalf)
{
    const TypedInput& c = GetParam();
    Settled();
    std::string script = "frame 1\nwait 6\nexpect-state 95\n" + OpenProfiles()
        + "tap-text Edit profile\nwait 1\ntap-node " + ItemPath(112, c.field) + "\ntype " + c.typed
        + "\ntap-text Save\nwait 1\n";
    if (c.refusal.empty())
        script += "expect-node-text " + ItemPath(110, 0, "Title") + " " + c.savedName + "\n";
    else
        script += "expect-text " + c.refusal + "\nexpect-node Canvas/Menu/Menu_112\n"
            + "tap-text OK\nwait 1\nexpect-node Canvas/Menu/Menu_112\n";
    const ProgramOutcome run = Run(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(Stored("0_login"));
    EXPECT_FALSE(PasswordStored("0_pass"));
    if (c.refusal.empty())
        EXPECT_EQ(StoredString("0_name"), c.savedName);
    else
        EXPECT_FALSE(Stored("0_name"));
}

INSTANTIATE_TEST_SUITE_P(Forms, TypedInputJourneyTest, ::testing::ValuesIn(kTypedInputs),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::testing
