// The mirvella program itself, headless: against the real server, and with each kind of bad
// input it must refuse clearly without losing anything.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop/DataDirLock.h"
#include "platform/store/Preferences.h"
#include "tests/support/LocalServer.h"
#include "tests/support/LoopbackSockets.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestDevice.h"

namespace mirvella::testing {
namespace {

namespace fs = std::filesystem;

using Outcome = ProgramOutcome;

// Reads the file byte for byte, so that two readings can show whether it was changed. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Home, settings and data all lie in one temporary folder. The data folder is only named here, not
// created, so a test can tell from its absence that the program stopped before touching it.
class DesktopProgramTest : public ::testing::Test {
protected:
    // Runs the program with a clean environment of its own folders; --data-dir is the test's.
    Outcome Run(const std::vector<std::string>& args)
    {
        // "env -i" drops every inherited variable, and the two SDL drivers remove the need for a
        // display or a sound device. The line goes through a shell, so each path and argument is
        // quoted.
        std::string command
            = "env -i PATH=/usr/bin:/bin SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy HOME="
            + ShellQuoted(dir.path.string())
            + " XDG_CONFIG_HOME=" + ShellQuoted((dir.path / "config").string()) + " "
            + ShellQuoted(BuiltProgram("app/mirvella")) + " --data-dir "
            + ShellQuoted(data.string());
        for (const std::string& arg : args)
            command += " " + ShellQuoted(arg);
        return RunCommandLine(command);
    }

    // There is one script file per test: a second call overwrites the first, so run the program
    // before preparing another script.
    fs::path Script(const std::string& text)
    {
        const fs::path file = dir.path / "script.txt";
        WriteFile(file, text);
        return file;
    }

    // A store as an earlier run left it: the languages chosen and the given info time, and
    // the download journal "log" when it is not 0.
    void PrepareStore(int infoTime, int downloadJournal = 0)
    {
        fs::create_directories(data);
        std::string error;
        auto prefs = store::Preferences::Open(data / "prefs.sqlite", error);
        // A failed ASSERT leaves only this helper, and the calling test carries on with an
        // unprepared store.
        ASSERT_TRUE(prefs) << error;
        prefs->WriteInt("info_time", infoTime);
        prefs->WriteInt("0_dest", 2);
        prefs->WriteInt("ver", 2);
        if (downloadJournal != 0)
            prefs->WriteInt("log", downloadJournal);
        // The program is a separate process, so the values must have reached the file before it
        // starts.
        ASSERT_TRUE(prefs->Flush());
    }

    // A store that cannot be opened gives a text with the error instead of an empty string, so it
    // cannot pass for a missing value where a test expects "".
    std::string StoredText(const std::string& key)
    {
        std::string error;
        auto prefs = store::Preferences::Open(data / "prefs.sqlite", error);
        return prefs ? prefs->ReadString(key, "") : "unreadable: " + error;
    }

    TempDir dir;
    // Must stay below dir: members are initialised in the order they are declared, and this one is
    // built from dir.path.
    fs::path data = dir.path / "data";
};

TEST_F(DesktopProgramTest, ShowsTheIntroAndTakesTheServersInfoTextOverHttps)
{
    LocalServer server(2);
    WriteFile(server.config.dataDir / "info.txt", "base|7|\n");
    ASSERT_TRUE(server.Start());
    PrepareStore(1); // the info request is long due
    // The program has to be given the test server's CA file for the HTTPS request. The script sees
    // state 5 on the first frame and state 7 after the wait, and the stored text is read once the
    // program has ended.
    const Outcome run = Run(
        {"--headless", "--site-url", server.SiteUrl(), "--ca-file", server.Certs().caFile.string(),
            "--script", Script("frame 1\nexpect-state 5\nwait 1\nexpect-state 7\n").string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StoredText("info_data"), "base|7|\n");
}

// The event reports a server kept, oldest first.
std::vector<std::string> Reports(const LocalServer& server)
{
    std::vector<std::string> texts;
    sqlite3* db = nullptr;
    // Opened read-only, so looking cannot create or change the database. If the open or the query
    // fails the list stays empty, and a test that expects a report then fails on the comparison.
    if (sqlite3_open_v2(server.DatabaseFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT text FROM reports ORDER BY id", -1, &query, nullptr)
            == SQLITE_OK) {
            // SQLite keeps a column's text only until the next step, so each one is copied into a
            // string within the loop.
            while (sqlite3_step(query) == SQLITE_ROW)
                texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        }
        sqlite3_finalize(query);
    }
    // Closed even after a failed open, because SQLite usually hands back a handle then too, and
    // closing a null one does nothing.
    sqlite3_close(db);
    return texts;
}

TEST_F(DesktopProgramTest, TheIntroReportsADownloadTheLastRunLeftUnfinished)
{
    LocalServer server(2);
    ASSERT_TRUE(server.Start());
    // The journal value 3 comes back as the number in "download_stuck_3". The entry must be gone
    // afterwards, or a later run would find the same download again.
    PrepareStore(0, 3);
    const Outcome run = Run({"--headless", "--site-url", server.SiteUrl(), "--ca-file",
        server.Certs().caFile.string(), "--script", Script("frame 2\nexpect-state 5\n").string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Reports(server), (std::vector<std::string>{"download_stuck_3"}));
    std::string error;
    auto prefs = store::Preferences::Open(data / "prefs.sqlite", error);
    ASSERT_TRUE(prefs) << error;
    EXPECT_FALSE(prefs->Exists("log"));
}

TEST_F(DesktopProgramTest, AnUnreachableServerDoesNotHoldTheIntro)
{
    const int port = FreePort();
    PrepareStore(1);
    // Nothing is started on the chosen port, yet the script expects the same state 7 after the
    // same wait as with a working server.
    const Outcome run = Run(
        {"--headless", "--site-url", "https://127.0.0.1:" + std::to_string(port) + "/mirvella/",
            "--script", Script("frame 1\nwait 1\nexpect-state 7\n").string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(StoredText("info_data"), "");
}

TEST_F(DesktopProgramTest, AFailedCheckNamesItsLineAndWhatItSaw)
{
    const Outcome run
        = Run({"--headless", "--script", Script("frame 1\n\nexpect-state 95\n").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("script.txt, line 3: expected state 95, saw 5"), std::string::npos)
        << run.output;
}

TEST_F(DesktopProgramTest, ADamagedSettingsLineIsNamedAndNothingIsOpened)
{
    const fs::path settings = dir.path / "config/mirvella/settings.ini";
    WriteFile(settings, "site_url = https://127.0.0.1:8443/mirvella/\nwindow_size = wide\n");
    const Outcome run = Run({"--headless", "--script", Script("frame 1\n").string()});
    // Refused settings end with code 2, while a failed script check or a file or folder that
    // cannot be used ends with 1 in these tests. The data folder must not even have been created
    // by then.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find(settings.string() + ":2: window_size wants"), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(data));
}

struct DamagedStoreCase {
    const char* name;
    bool foreignDatabase; // another program's SQLite file rather than random bytes
};

// WithParamInterface adds the parameter to an existing fixture. TestWithParam would bring in a
// second ::testing::Test base beside the one from DesktopProgramTest.
class DamagedStoreTest : public DesktopProgramTest,
                         public ::testing::WithParamInterface<DamagedStoreCase> { };

TEST_P(DamagedStoreTest, IsNeverOverwritten)
{
    fs::create_directories(data);
    const fs::path store = data / "prefs.sqlite";
    if (GetParam().foreignDatabase) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
        // This is a sound SQLite file, so the program can refuse it only by what it contains, not
        // because SQLite fails to read it.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('x')",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    } else {
        // One byte value repeated, so the file lacks the header that SQLite looks for.
        WriteFile(store, std::string(8192, '\x5a'));
    }
    // Taken after the file is complete and before the run; the comparison at the end then catches
    // any change the program made.
    const std::string before = ReadAll(store);
    const Outcome run = Run({"--headless", "--script", Script("frame 1\n").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("the preference store " + store.string() + " cannot be used"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("it was left as it is"), std::string::npos);
    EXPECT_EQ(ReadAll(store), before);
}

const DamagedStoreCase kDamagedStores[]
    = {{"RandomBytes", false}, {"AnotherProgramsDatabase", true}};

INSTANTIATE_TEST_SUITE_P(DesktopProgram, DamagedStoreTest, ::testing::ValuesIn(kDamagedStores),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopProgramTest, ASecondInstanceNamesTheHolderAndLeavesTheStoreAlone)
{
    std::string error;
    // The lock belongs to this test process for as long as the variable lives, so it has to stay
    // in scope during the run. That is also why the message must name getpid().
    auto lock = desktop::DataDirLock::Acquire(data, error);
    ASSERT_NE(lock, nullptr) << error;
    const Outcome run = Run({"--headless", "--script", Script("frame 1\n").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("is in use by another mirvella, process " + std::to_string(getpid())),
        std::string::npos)
        << run.output;
    // No store file may appear, which shows that the lock is taken before the store is opened.
    EXPECT_FALSE(fs::exists(data / "prefs.sqlite"));
}

TEST_F(DesktopProgramTest, AMissingCaFileIsNamedBeforeTheStoreIsMade)
{
    const std::string ca = (dir.path / "missing-ca.pem").string();
    const Outcome run
        = Run({"--headless", "--ca-file", ca, "--script", Script("frame 1\n").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("the CA file " + ca + " (ca_file, --ca-file) is missing"),
        std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(data / "prefs.sqlite"));
}

TEST_F(DesktopProgramTest, AMissingFontIsNamedWithItsSetting)
{
    const std::string font = (dir.path / "no-such-bold.ttf").string();
    // The path comes from the settings file here, so the message has to give both the missing file
    // and the name of the setting to correct.
    WriteFile(dir.path / "config/mirvella/settings.ini", "font_bold = " + font + "\n");
    const Outcome run = Run({"--headless", "--script", Script("frame 1\n").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("the font file " + font + " is missing"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("font_bold"), std::string::npos);
    EXPECT_FALSE(fs::exists(data / "prefs.sqlite"));
}

TEST_F(DesktopProgramTest, LandscapeVerboseRunsLogTheScreenAndStatesAndWriteShots)
{
    // Neither "shots" nor "new" exists yet, so the program must create the whole path before it
    // can write the picture.
    const fs::path shots = dir.path / "shots/new";
    const Outcome run
        = Run({"--headless", "--landscape", "--verbose", "--screenshot-dir", shots.string(),
            "--script", Script("frame 1\nscreenshot intro\nresize 540 960\n").string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Both lines are searched for as one text, so the state must follow the screen size directly.
    // Landscape starts at 960x540, and the script's resize then logs 540x960.
    EXPECT_NE(run.output.find("mirvella: screen 960x540\nmirvella: state 5\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("mirvella: screen 540x960\n"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(shots / "intro.png"));
}

TEST_F(DesktopProgramTest, VersionAndHelpNeedNoData)
{
    // Run passes --data-dir here as well, and still no data folder may appear.
    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("mirvella ", 0), 0u) << version.output;
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--headless --script FILE"), std::string::npos);
    EXPECT_FALSE(fs::exists(data));
}

} // namespace
} // namespace mirvella::testing
