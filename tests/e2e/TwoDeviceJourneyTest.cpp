// The whole app on two devices, as a learner uses it: the mirvella program itself, headless, on
// two data folders against one mirvella-server in the test's process, over HTTPS with the test's
// own CA, serving the level files mirvella-tool builds from the project's tables. Device A starts
// for the first time, takes English → German in the language menu, downloads the words through
// the part list's download item, plays a lesson in every mode of level 1 (marking favourites in
// the intro and playing them), then creates its account with the first sync. Device B signs in
// to that account and syncs: its part list looks exactly as A's and its stored records decode to
// A's. B's own lesson then travels back to A through the server.
//
// Every step is one run of the program (so each also starts the app again on what the step
// before stored) and one function returning its script, so a failure names its step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/controller/Constants.h"
#include "app/learning/CatalogueRules.h"
#include "app/persistence/Keys.h"
#include "tests/support/LocalServer.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace mirvella::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kNative = 0;        // English
constexpr int kLearned = 3;       // German: one step right of the learned language first offered
constexpr int kSection = 0;       // the words
constexpr int kProfile = 0;       // the first run's profile
constexpr int kFavouritesOfA = 2; // swiped up in A's first intro; its favourites lesson asks each
constexpr int kFavouritesOfB = 1; // swiped up in B's intro of the second level
constexpr int kKnownOnA = 13;     // marked as known in A's intro of the first level
constexpr int kKnownOnB = 29;     // and in B's intro of the second level: all but its favourite
constexpr char kLogin[] = "anna@example.org";
constexpr char kPassword[] = "river-stone-42";

// The lessons' own steps take their time from the virtual clock; these waits leave every
// animation, flash and entrance of a question room to end before the next touch.
constexpr char kQuestionPause[] = "wait 5\n";
constexpr char kIntroPause[] = "wait 1\n";

constexpr char kMenuItems[] = "Canvas/Menu/Menu_";
constexpr char kModes[] = "Canvas/List/ButtonsArea/Viewport/Content/Button_mode_";

std::string Repeated(const std::string& lines, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += lines;
    return out;
}

std::string MenuItem(int menu, int item)
{
    return std::string(kMenuItems) + std::to_string(menu) + "/Area/ItemsArea/Viewport/Content/Item_"
        + std::to_string(item);
}

// --- The steps' scripts -------------------------------------------------------------------------

// Every run after the first starts on the section list, once the intro and its info are done.
std::string Started()
{
    return "frame 1\nwait 6\nexpect-state 95\n";
}

// The first run opens the language menu, which offers English → Spanish; one step of the learned
// language's right arrow makes it German, and Continue leads to the section list.
std::string FirstRunChoosesTheLanguages()
{
    return "frame 1\nwait 6\nexpect-state 35\nexpect-text English\nexpect-text Spanish\n"
           "tap-node "
        + MenuItem(120, 4)
        + "/Right\nframe 30\nexpect-text German\ntap-text Continue\n"
          "wait 2\nexpect-state 95\nexpect-text German\n";
}

// The download item fetches the words up to the app's own total of levels. When the content has
// fewer, the file after its last one is missing on the server and the download ends as done with
// what came, as on a phone whose server has not published every level yet.
std::string DownloadTheWords(int lastPart)
{
    return Started()
        + "tap-text Words\nwait 1\nexpect-state 105\nexpect-text Download more levels\n"
          "tap-text Download more levels\nframe 2\nexpect-state 45\nwait 60\n"
          "expect-state 105\nexpect-text Part "
        + std::to_string(lastPart) + "\n";
}

std::string ToLevel(int level)
{
    return "tap-text Words\nwait 1\nexpect-state 105\ntap-text Part 1\nwait 1\nexpect-state 115\n"
           "tap-text Level "
        + std::to_string(level + 1) + "\nwait 1\nexpect-state 125\n";
}

// A swipe over the intro's question: up sends the phrase to the favourites, left skips it; both
// bring the next phrase.
std::string SwipeUp()
{
    return "press 270 450\nmove 270 500\nmove 270 560\nmove 270 620\nmove 270 700\nrelease\n"
        + std::string(kIntroPause);
}
std::string SwipeLeft()
{
    return "press 450 450\nmove 400 450\nmove 300 450\nmove 200 450\nmove 100 450\nrelease\n"
        + std::string(kIntroPause);
}

struct IntroPlan {
    int favourites = 0; // swiped up
    int known = 0;      // "I know it"
    bool hint = false;  // the first intro's hint comes first
};

// The intro of a level: its phrases in turn swiped into the favourites, marked as known, and the
// rest skipped; after the last one the intro ends on the mode list.
std::string Intro(const IntroPlan& plan)
{
    const int skipped = maxLevelItems[kSection] - plan.favourites - plan.known;
    return std::string("tap-node ") + kModes + "0\nwait 2\nexpect-state 135\n"
        + (plan.hint ? "tap-text OK\nframe 10\n" : "frame 10\n")
        + Repeated(SwipeUp(), plan.favourites)
        + Repeated(std::string("tap-text I know it\n") + kIntroPause, plan.known)
        + Repeated(SwipeLeft(), skipped) + "expect-state 125\n";
}

// A quiz lesson answered "I don't know" throughout: every question revealed, the result screen's
// Continue back to the mode list.
std::string QuizLesson(int mode, int questions, const std::string& hintButton)
{
    std::string script
        = std::string("tap-node ") + kModes + std::to_string(mode) + "\nwait 2\nexpect-state 135\n";
    if (!hintButton.empty())
        script += "tap-text " + hintButton + "\nwait 1\n";
    return script + Repeated(std::string("tap-text I don’t know\n") + kQuestionPause, questions)
        + "expect-state 145\ntap-text Continue\nwait 2\nexpect-state 125\n";
}

std::string LessonsInEveryMode()
{
    const int questions = gameLessonSizeArray[1]; // the lesson length a new profile has
    // The intro leaves 17 phrases not known: enough for a lesson of full length in each mode.
    return Started() + ToLevel(0) + Intro({kFavouritesOfA, kKnownOnA, true})
        + QuizLesson(1, questions, "OK") + QuizLesson(4, questions, "OK")
        + QuizLesson(2, questions, "") + QuizLesson(3, questions, "");
}

// The background intro hands the level to the phrase service and sends the app to the
// background; coming back stops it and shows the level's mode list again.
std::string BackgroundIntro()
{
    return Started() + ToLevel(0) + "tap-node " + kModes
        + "8\nwait 2\nexpect-state 125\nresume\nwait 2\nexpect-state 125\nexpect-text Learn\n";
}

// The unlock check of the part's first segment, then the favourites played in the learn mode:
// a lesson no longer than the favourites are many.
std::string CheckAndFavourites(int checkQuestions, int favouriteQuestions)
{
    return Started() + "tap-text Words\nwait 1\nexpect-text " + std::to_string(favouriteQuestions)
        + " words\ntap-text Part 1\nwait 1\nexpect-state 115\n"
          "tap-text Unlock test: 4 levels\nwait 2\nexpect-state 135\n"
        + Repeated(std::string("tap-text I don’t know\n") + kQuestionPause, checkQuestions)
        + "expect-state 145\ntap-text Continue\nwait 2\nexpect-state 115\nback\nwait 1\n"
          "expect-state 105\ntap-text Favourites\nwait 1\nexpect-state 125\n"
          "expect-text Favourites\n"
        + QuizLesson(1, favouriteQuestions, "");
}

// The account form of the current profile, reached from the section list's menu.
std::string EnterTheAccount()
{
    return "tap-node Canvas/List/Head/ButtonTitleIcon\nwait 1\ntap-text Profiles\nwait 1\n"
           "tap-text Edit profile\nwait 1\ntap-node "
        + MenuItem(112, 1) + "\ntype " + kLogin + "\ntap-node " + MenuItem(112, 2) + "\ntype "
        + kPassword + "\nframe 2\ntap-text Save\nwait 1\nback\nwait 1\n";
}

// The main menu's sync item, from the main menu left open.
std::string SyncItem()
{
    return "tap-text Sync progress\nframe 2\n";
}

std::string CreateTheAccountAndSync()
{
    return Started() + EnterTheAccount() + SyncItem()
        + "wait 2\nexpect-state 69\nexpect-text There is no account with this e-mail yet. "
          "Create one?\ntap-text Create account\nwait 10\nexpect-state 95\n";
}

std::string SignInAndSync()
{
    return Started() + EnterTheAccount() + SyncItem() + "wait 10\nexpect-state 95\n";
}

std::string SyncFromTheMenu()
{
    return Started() + "tap-node Canvas/List/Head/ButtonTitleIcon\nwait 1\n" + SyncItem()
        + "wait 10\nexpect-state 95\n";
}

// The part list, showing `favourites` favourites, and the first part's level list, pictured
// under `name`.
std::string PictureTheProgress(const std::string& name, int favourites)
{
    return Started() + "tap-text Words\nwait 3\nexpect-state 105\nexpect-text "
        + std::to_string(favourites) + " words\nscreenshot " + name
        + "-parts\ntap-text Part 1\nwait 3\nexpect-state 115\nscreenshot " + name + "-levels\n";
}

// --- The fixture ---------------------------------------------------------------------------------

struct Device {
    HeadlessDevice program;
    fs::path screenshots;
};

class TwoDeviceJourneyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The project's own tables, built into level files as an operator builds them.
        const ProgramOutcome built = RunTool({"content", "build", "--sources",
            MIRVELLA_SOURCE_DIR "/content/sources", "--out", server.config.contentDir.string()});
        ASSERT_EQ(built.exitCode, 0) << built.output;
        server.config.accessLog = "off"; // several hundred requests: a failure's output stays short
        ASSERT_TRUE(server.Start());
    }

    Device MakeDevice(const std::string& name) const
    {
        const fs::path root = dir.path / name;
        fs::create_directories(root / "shots");
        return {{root / "home", root / "data", server.SiteUrl(), server.Certs().caFile,
                    {"--verbose", "--screenshot-dir", (root / "shots").string()}},
            root / "shots"};
    }

    // Runs one step; the failure names the step and carries what the program printed, which
    // stays in `printed` for the step's own checks.
    ::testing::AssertionResult Step(
        const Device& device, const std::string& step, const std::string& script)
    {
        const ProgramOutcome run = device.program.RunScript(script, step);
        printed = run.output;
        if (run.exitCode == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "step " << step << " failed:\n" << run.output;
    }

    // The levels of the words the built content holds in the native language.
    int ContentLevels() const
    {
        int levels = 0;
        for (const auto& entry : fs::directory_iterator(server.config.contentDir)) {
            const int key = std::stoi(entry.path().filename().string());
            if (key / 100000 == kSection && key % 100 == kNative)
                ++levels;
        }
        return levels;
    }

    static std::string Stored(const Device& device, const std::string& key)
    {
        const ProgramOutcome got
            = RunTool({"prefs", "--data-dir", device.program.dataDir.string(), "get", key});
        return got.exitCode == 0 ? got.output : "(missing: " + got.output + ")";
    }

    // A stored record list as mirvella-tool decodes it; a failure to decode is part of the text.
    static std::string DecodedRecords(const Device& device, const std::string& key)
    {
        const std::string tool = ShellQuoted(BuiltProgram("tools/mirvella-tool"));
        const ProgramOutcome got = RunCommandLine(tool + " prefs --data-dir "
            + ShellQuoted(device.program.dataDir.string()) + " get " + ShellQuoted(key) + " | "
            + tool + " records decode");
        return "exit " + std::to_string(got.exitCode) + ": " + got.output;
    }

    // The progress of every level of the words the device has, with its stamps, and the
    // favourites: the values the sync moves, decoded where they are record lists.
    static std::vector<std::string> Progress(const Device& device, int levels)
    {
        std::vector<std::string> out;
        for (int level = 0; level < levels; ++level) {
            const std::string key = persistence::RecordKey(
                kProfile, kLearned, learning::LevelKey(kSection, level, 0) / 100);
            const std::string text = Stored(device, key);
            if (text.rfind("(missing", 0) == 0)
                continue; // a locked level without records
            out.push_back(key + " = " + (text == "\n" ? text : DecodedRecords(device, key)));
            out.push_back(
                persistence::IterKey(key) + " = " + Stored(device, persistence::IterKey(key)));
        }
        const std::string fav = persistence::FavKey(kProfile, kLearned, kSection);
        out.push_back(fav + " = " + Stored(device, fav));
        return out;
    }

    // How many phrases of a level the device's records hold as known.
    static int KnownPhrases(const Device& device, int level)
    {
        const std::string records = DecodedRecords(device,
            persistence::RecordKey(
                kProfile, kLearned, learning::LevelKey(kSection, level, 0) / 100));
        int known = 0;
        for (size_t at = records.find("\"state\":1"); at != std::string::npos;
             at = records.find("\"state\":1", at + 1))
            ++known;
        return known;
    }

    static std::string FileBytes(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Whether two pictures of the program are the same pixels (the PNG writer is deterministic).
    static ::testing::AssertionResult SamePicture(const fs::path& a, const fs::path& b)
    {
        const std::string left = FileBytes(a);
        const std::string right = FileBytes(b);
        if (left.empty() || right.empty())
            return ::testing::AssertionFailure() << "missing picture " << a << " or " << b;
        if (left != right)
            return ::testing::AssertionFailure() << a << " and " << b << " differ";
        return ::testing::AssertionSuccess();
    }

    LocalServer server{4};
    TempDir dir;
    std::string printed; // by the last step's run, --verbose
};

TEST_F(TwoDeviceJourneyTest, ProgressMovesBetweenTwoDevicesThroughOneAccount)
{
    const int total = gamePartSizeArray[kSection].back(); // the app's own level total
    const int levels = std::min(ContentLevels(), total);
    ASSERT_GT(levels, gameSegmentSizeArray[kSection][0]) << "the content ends inside part 1";
    int lastPart = 1;
    while (gamePartSizeArray[kSection][static_cast<size_t>(lastPart - 1)] < levels)
        ++lastPart;

    const Device a = MakeDevice("a");
    ASSERT_TRUE(Step(a, "a-first-run", FirstRunChoosesTheLanguages()));
    EXPECT_EQ(Stored(a, persistence::PersonalKey(kProfile, "src")), std::to_string(kNative) + "\n");
    EXPECT_EQ(
        Stored(a, persistence::PersonalKey(kProfile, "dest")), std::to_string(kLearned) + "\n");
    ASSERT_TRUE(Step(a, "a-download", DownloadTheWords(lastPart)));
    for (int lang : {kNative, kLearned})
        EXPECT_EQ(
            Stored(a, persistence::LevelCountKey(lang, kSection)), std::to_string(levels) + "\n")
            << "language " << lang;
    ASSERT_TRUE(Step(a, "a-lessons", LessonsInEveryMode()));
    ASSERT_TRUE(Step(a, "a-background-intro", BackgroundIntro()));
    EXPECT_NE(printed.find("mirvella: state 132\nmirvella: state 120\nmirvella: paused\n"),
        std::string::npos)
        << "the background intro did not send the app to the background:\n"
        << printed;
    ASSERT_TRUE(Step(a, "a-check-and-favourites",
        CheckAndFavourites(segmentCheckQuestionsMax[kSection], kFavouritesOfA)));
    ASSERT_TRUE(Step(a, "a-account", CreateTheAccountAndSync()));

    const Device b = MakeDevice("b");
    ASSERT_TRUE(Step(b, "b-first-run", FirstRunChoosesTheLanguages()));
    ASSERT_TRUE(Step(b, "b-download", DownloadTheWords(lastPart)));
    ASSERT_TRUE(Step(b, "b-sign-in", SignInAndSync()));
    ASSERT_TRUE(Step(a, "a-picture", PictureTheProgress("first", kFavouritesOfA)));
    ASSERT_TRUE(Step(b, "b-picture", PictureTheProgress("first", kFavouritesOfA)));
    // Compared once both loaded the catalogue, which opens the level after one past 20 %.
    EXPECT_EQ(KnownPhrases(a, 0), kKnownOnA);
    EXPECT_EQ(Progress(b, levels), Progress(a, levels));
    EXPECT_TRUE(SamePicture(a.screenshots / "first-parts.png", b.screenshots / "first-parts.png"));
    EXPECT_TRUE(
        SamePicture(a.screenshots / "first-levels.png", b.screenshots / "first-levels.png"));

    // B learns the second level, which A's intro opened (B's first intro: its hint comes first),
    // and both sync.
    ASSERT_TRUE(
        Step(b, "b-lesson", Started() + ToLevel(1) + Intro({kFavouritesOfB, kKnownOnB, true})));
    ASSERT_TRUE(Step(b, "b-sync", SyncFromTheMenu()));
    ASSERT_TRUE(Step(a, "a-sync", SyncFromTheMenu()));
    ASSERT_TRUE(
        Step(a, "a-picture-after", PictureTheProgress("second", kFavouritesOfA + kFavouritesOfB)));
    ASSERT_TRUE(
        Step(b, "b-picture-after", PictureTheProgress("second", kFavouritesOfA + kFavouritesOfB)));
    EXPECT_EQ(KnownPhrases(a, 1), kKnownOnB);
    EXPECT_EQ(Progress(a, levels), Progress(b, levels));
    EXPECT_TRUE(
        SamePicture(a.screenshots / "second-parts.png", b.screenshots / "second-parts.png"));
    EXPECT_TRUE(
        SamePicture(a.screenshots / "second-levels.png", b.screenshots / "second-levels.png"));
    EXPECT_FALSE(
        SamePicture(a.screenshots / "first-levels.png", a.screenshots / "second-levels.png"))
        << "B's lesson did not show on A";
}

} // namespace
} // namespace mirvella::testing
