#pragma once
// Lessons of the real mirvella program, run headless with a fixed seed on a script against a
// local server's built content, and the records it stored read back with mirvella-tool. A twin
// Main in the test's process plays the same lesson on the same texts with the same seed: it tells
// which phrase each question asks and which button holds which answer, so that the script can
// name its taps, and what the test expects of the records follows from the answers given by the
// learning core's rules.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/controller/StateCodes.h"
#include "app/learning/CatalogueRules.h"
#include "app/persistence/Keys.h"
#include "platform/codec/Nrbf.h"
#include "platform/device/PhraseService.h"
#include "platform/store/Preferences.h"
#include "tests/app/learning/LessonFixture.h"
#include "tests/support/LocalServer.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace mirvella::testing {

namespace fs = std::filesystem;

inline constexpr int kNative = 0;         // English: the choices' language
inline constexpr int kLearned = 2;        // Spanish is learned
inline constexpr int kLevelsOnDevice = 6; // of each section, in both languages
inline constexpr uint32_t kSeed = 20261225;
inline constexpr int kNoHints = 0x7fffffff; // every hint seen
inline constexpr int kPracticeHint = 2;     // the first hint of learn, listening and reading
inline constexpr int64_t kAppEpochUnix = 1420070400; // the app's clock starts at 2015-01-01 UTC

// A script with the virtual time it takes at most (frames at 31 per second or faster).
class Script {
public:
    Script& Line(const std::string& line)
    {
        text += line + "\n";
        return *this;
    }
    Script& Wait(double seconds)
    {
        virtualSeconds += seconds;
        return Line("wait " + std::to_string(seconds));
    }
    Script& Frames(int n)
    {
        virtualSeconds += n / 31.0;
        return Line("frame " + std::to_string(n));
    }
    Script& TapNode(const std::string& path)
    {
        virtualSeconds += 2 / 31.0;
        return Line("tap-node Canvas/Game/Buttons/" + path);
    }
    Script& TapPath(const std::string& path)
    {
        virtualSeconds += 2 / 31.0;
        return Line("tap-node " + path);
    }
    Script& TapText(const std::string& shown)
    {
        virtualSeconds += 2 / 31.0;
        return Line("tap-text " + shown);
    }
    // The app goes to the background and comes back, a frame each.
    Script& PauseAndResume()
    {
        virtualSeconds += 2 / 31.0;
        return Line("pause").Line("resume");
    }
    Script& ExpectState(int state) { return Line("expect-state " + std::to_string(state)); }
    // One frame per press, move and release.
    Script& Swipe(float x, float y, float dx, float dy)
    {
        virtualSeconds += 4 / 31.0;
        const auto at = [](float px, float py) {
            return std::to_string(static_cast<int>(std::lround(px))) + " "
                + std::to_string(static_cast<int>(std::lround(py)));
        };
        Line("press " + at(x, y));
        Line("move " + at(x + 0.4f * dx, y + 0.4f * dy));
        Line("move " + at(x + dx, y + dy));
        return Line("release");
    }

    std::string text;
    double virtualSeconds = 0.0;
};

// What one stored record must hold, and whether an answer moved its base time to the lesson's.
struct Wanted {
    phraseState2 record;
    bool answered = false;
};

class LessonScriptFixture : public LessonTest {
protected:
    static void SetUpTestSuite()
    {
        content = std::make_unique<TempDir>();
        const ProgramOutcome built = RunTool(
            {"content", "build", "--sources", std::string(MIRVELLA_SOURCE_DIR) + "/content/sources",
                "--out", content->path.string()});
        ASSERT_EQ(built.exitCode, 0) << built.output;
        server = std::make_unique<LocalServer>(2);
        server->config.contentDir = content->path;
        ASSERT_TRUE(server->Start());
    }
    static void TearDownTestSuite()
    {
        server.reset();
        content.reset();
    }

    void SetUp() override
    {
        LessonTest::SetUp();
        random = Random(kSeed);
        fs::create_directories(device / "data");
        std::string error;
        devicePrefs = store::Preferences::Open(device / "prefs.sqlite", error);
        ASSERT_TRUE(devicePrefs) << error;
        for (const auto& [key, value] : std::map<std::string, int>{{"info_time", 1}, {"ver", 2},
                 {"0_src", kNative}, {"0_dest", kLearned}, {"0_help", kNoHints}, {"0_anim", 0},
                 {"0_delay", 0}, {"0_reverse", 0}, {"0_lesson", 0}})
            Both(key, value);
        for (int section : {0, 1})
            for (int lang : {kNative, kLearned}) {
                Both(persistence::LevelCountKey(lang, section), kLevelsOnDevice);
                for (int level = 0; level < kLevelsOnDevice; ++level)
                    CopyLevelFile(section, level, lang);
            }
        M().gameLangSrc = kNative;
        M().gameLangDest = kLearned;
        M().gameHelp = kNoHints;
        M().gameReverseTask = 0;
        M().gameLessonSize = 0;
        M().gameAnimation = 0;
        M().gameIntroDelay = 0;
        M().InterfaceLoad();
    }

    // A setting or other stored int, the same on the program's device and in the twin.
    void Both(const std::string& key, int value)
    {
        devicePrefs->WriteInt(key, value);
        prefs->WriteInt(key, value);
    }
    void BothString(const std::string& key, const std::string& value)
    {
        devicePrefs->WriteString(key, value);
        prefs->WriteString(key, value);
    }

    // The server's file of one level, in both data folders as a download stores it.
    void CopyLevelFile(int section, int level, int lang)
    {
        const fs::path from
            = content->path / std::to_string(learning::LevelKey(section, level, lang));
        const std::string name
            = device::PhraseService::LevelFileName(learning::LevelId(section, level), lang);
        for (const fs::path& folder : {device / "data", dir / "data"}) {
            std::error_code ignored;
            fs::copy_file(from, folder / name, fs::copy_options::overwrite_existing, ignored);
            ASSERT_TRUE(fs::exists(folder / name)) << from;
        }
    }

    static std::string RecordKeyOf(int section, int level)
    {
        return persistence::RecordKey(0, kLearned, learning::LevelId(section, level));
    }
    static int Locator(int section, int level, int phrase)
    {
        return learning::PhraseLocator(section, level, phrase);
    }

    // Stores records of a level on both sides, and expects them unchanged unless the lesson
    // changes them.
    void Prepare(int section, int level, const std::vector<phraseState2>& records)
    {
        BothString(RecordKeyOf(section, level), codec::ObjectToString(records));
        for (size_t i = 0; i < records.size(); ++i)
            wanted[Locator(section, level, static_cast<int>(i))].record = records[i];
    }
    // Fresh records of a level with every phrase known but those of `open`.
    static std::vector<phraseState2> KnownBut(int count, const std::set<int>& open)
    {
        std::vector<phraseState2> records(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            records[static_cast<size_t>(i)].state = open.count(i) ? 0 : 1;
        return records;
    }

    // The catalogue load of `section` in the twin, as the frame loop runs it.
    void LoadTwinCatalogue(int section)
    {
        M().gameSection = section;
        M().GameLoadInit();
        for (int frame = 0; frame < 200 && M().state == states::kLoad; ++frame)
            M().GameLoad();
        ASSERT_NE(M().state, states::kLoad);
    }

    // The script from the program's start to a lesson that has just begun: the section, the
    // part, then `item` (a level, the favourites or a check) and, unless it starts the lesson
    // itself, the mode.
    Script ToLesson(int section, const std::string& listItem, const std::string& mode)
    {
        Script s;
        s.Frames(1).Wait(6).ExpectState(states::kSection);
        s.TapText(section == 0 ? "Words" : "Phrases").Wait(1).ExpectState(states::kPart);
        if (listItem != M().InterfaceText(167))
            s.TapText("Part 1").Wait(1).ExpectState(states::kLevel);
        s.TapText(listItem);
        if (!mode.empty())
            s.Wait(1).ExpectState(states::kMode).TapText(mode);
        return s.Frames(4).ExpectState(states::kPlay);
    }

    // The question now asked in the twin: its stamps and those of its answer phrases.
    void Observe()
    {
        const int iter = M().gameIter;
        Wanted& q = At(M().gameQuestion);
        q.record.questionIter = iter;
        q.record.answerIter = iter;
        const bool phraseChoices = M().gameSection == 0 && M().gameMode != 0 && M().gameMode != 3;
        if (phraseChoices)
            for (int a : M().gameAnswerList)
                At(a).record.answerIter = iter;
        asked.push_back(M().gameQuestion);
    }
    Wanted& At(int id) { return wanted[M().phrasesLoc[static_cast<size_t>(id)]]; }
    // An answer recorded in the history of the question's kind.
    void Record(int id, bool right)
    {
        Wanted& w = At(id);
        (M().gameQuestionMode == 1 ? w.record.listen : w.record.learn).push_back(right ? 1 : 0);
        w.answered = true;
    }

    // Runs the script in the program; false (with the program's words) when it did not pass.
    bool RunProgram(const Script& script)
    {
        const HeadlessDevice program{programDir.path / "home", device, server->SiteUrl(),
            server->Certs().caFile, {"--seed", std::to_string(kSeed)}};
        devicePrefs.reset(); // the program opens the store alone
        fs::create_directories(programDir.path / "home");
        runStart = AppNow();
        const ProgramOutcome run = program.RunScript(script.text);
        runEnd = AppNow() + static_cast<int>(std::ceil(script.virtualSeconds)) + 1;
        EXPECT_EQ(run.exitCode, 0) << run.output << "\nscript:\n" << script.text;
        return run.exitCode == 0;
    }
    static int AppNow()
    {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count()
            - kAppEpochUnix);
    }

    // A stored value of the program's device, read with the tool; none when the key is missing.
    std::optional<std::string> Stored(const std::string& key) const
    {
        const std::string tool = ShellQuoted(BuiltProgram("tools/mirvella-tool"));
        const ProgramOutcome got = RunCommandLine(tool + " prefs --data-dir "
            + ShellQuoted(device.string()) + " get " + ShellQuoted(key));
        if (got.exitCode != 0)
            return std::nullopt;
        std::string value = got.output;
        if (!value.empty() && value.back() == '\n')
            value.pop_back();
        return value;
    }
    int StoredInt(const std::string& key) const
    {
        const std::optional<std::string> value = Stored(key);
        return value ? std::stoi(*value) : -1;
    }

    // The stored records of a level, as `mirvella-tool records decode` reads them.
    nlohmann::json Decoded(int section, int level) const
    {
        const std::string tool = ShellQuoted(BuiltProgram("tools/mirvella-tool"));
        const ProgramOutcome got
            = RunCommandLine(tool + " prefs --data-dir " + ShellQuoted(device.string()) + " get "
                + ShellQuoted(RecordKeyOf(section, level)) + " | " + tool + " records decode");
        EXPECT_EQ(got.exitCode, 0) << got.output;
        return nlohmann::json::parse(got.output, nullptr, false);
    }

    // Every record of the level holds what the answers give; unanswered ones keep their base time.
    void ExpectRecords(int section, int level)
    {
        SCOPED_TRACE("level " + std::to_string(level) + " of section " + std::to_string(section));
        const nlohmann::json records = Decoded(section, level);
        ASSERT_TRUE(records.is_array()) << records;
        ASSERT_EQ(records.size(), static_cast<size_t>(maxLevelItems[static_cast<size_t>(section)]));
        for (size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE("phrase " + std::to_string(i));
            const Wanted& w = wanted[Locator(section, level, static_cast<int>(i))];
            const nlohmann::json& r = records[i];
            EXPECT_EQ(r["questionIter"].get<int>(), w.record.questionIter);
            EXPECT_EQ(r["answerIter"].get<int>(), w.record.answerIter);
            EXPECT_EQ(r["learn"].get<std::vector<int>>(), Ints(w.record.learn));
            EXPECT_EQ(r["listen"].get<std::vector<int>>(), Ints(w.record.listen));
            EXPECT_EQ(r["state"].get<int>(), w.record.state);
            const int btime = r["btime"].get<int>();
            if (w.answered) {
                EXPECT_GE(btime, runStart);
                EXPECT_LE(btime, runEnd);
            } else {
                EXPECT_EQ(btime, w.record.btime);
            }
        }
    }
    // The level's total that the stored records give under the core's rating rules, at the end
    // of the program's run.
    int DecodedTotal(int section, int level) const
    {
        const nlohmann::json records = Decoded(section, level);
        std::vector<RatingPair> pairs;
        for (const nlohmann::json& r : records) {
            phraseState2 record;
            record.learn = r["learn"].get<std::vector<uint8_t>>();
            record.listen = r["listen"].get<std::vector<uint8_t>>();
            record.state = r["state"].get<uint8_t>();
            record.btime = r["btime"].get<int>();
            pairs.push_back(learning::RateRecord(record, runEnd, learning::MakeTimeGrid()));
        }
        return learning::LevelProgress(pairs).total;
    }
    static std::vector<int> Ints(const std::vector<uint8_t>& bytes)
    {
        return {bytes.begin(), bytes.end()};
    }

    static inline std::unique_ptr<TempDir> content;
    static inline std::unique_ptr<LocalServer> server;
    TempDir programDir; // the program's home and data folder
    fs::path device = programDir.path / "data";
    std::optional<store::Preferences> devicePrefs;
    std::map<int, Wanted> wanted; // by phrase locator
    std::vector<int> asked;       // lesson indices, in the order asked
    int runStart = 0, runEnd = 0; // app seconds around the program's run
};

} // namespace mirvella::testing
