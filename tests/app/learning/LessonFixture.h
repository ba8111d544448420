#pragma once
// A lesson played on a Main with the app's scene, its own resources and the words section's real
// level texts (content/sources/section0.tsv) in the data folder, on the virtual clock: frames
// of a fixed length, touches as the buttons' own clicks, messages pressed as a learner would.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/controller/Main.h"
#include "app/learning/Ratings.h"
#include "app/persistence/Keys.h"
#include "platform/codec/Nrbf.h"
#include "platform/device/PhraseService.h"
#include "platform/store/Preferences.h"
#include "platform/text/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/Node.h"
#include "tests/support/MessageProbe.h"
#include "tests/support/SceneDevice.h"

namespace mirvella::testing {

inline constexpr int kDest = 0; // English is learned
inline constexpr int kSrc = 1;  // from Russian
inline constexpr int kSection0Levels = 34;

class LessonTest : public ::testing::Test, public SceneDevice {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Open(true, error)) << error;
        WriteLevelTexts();
        for (int lang = 0; lang < 5; ++lang)
            prefs->WriteInt(persistence::LevelCountKey(lang, 0), kSection0Levels);
        M().gameLangSrc = kSrc;
        M().gameLangDest = kDest;
        M().gameAnimation = 0; // entrances end at once; flashes last 0.5 s
        M().gameIntroDelay = 0;
        M().InterfaceLoad();
    }
    void TearDown() override { Discard(); }

    Main& M() { return *main; }

    // Every level of the section's master table as level files, one per language.
    void WriteLevelTexts()
    {
        std::ifstream in(
            std::filesystem::path(MIRVELLA_SOURCE_DIR) / "content/sources/section0.tsv");
        std::stringstream all;
        all << in.rdbuf();
        std::map<std::pair<int, int>, std::string> files; // (level, lang) → text
        std::istringstream lines(all.str());
        std::string line;
        std::getline(lines, line); // the header
        while (std::getline(lines, line)) {
            std::vector<std::string_view> cells = text::SplitAt(line, '\t');
            if (cells.size() < 6)
                continue;
            const int level = std::stoi(std::string(cells[0].substr(0, cells[0].find('.'))));
            for (int lang = 0; lang < 5; ++lang)
                files[{level, lang}] += std::string(cells[static_cast<size_t>(lang) + 1]) + "\n";
        }
        std::filesystem::create_directories(dir / "data");
        for (const auto& [key, text] : files) {
            std::ofstream out(
                dir / "data" / device::PhraseService::LevelFileName(key.first, key.second),
                std::ios::binary);
            out << text;
        }
    }

    // The catalogue load of section 0, as the frame loop runs it.
    void LoadCatalogue()
    {
        M().gameSection = 0;
        M().GameLoadInit();
        for (int frame = 0; frame < 200 && M().state == 55; ++frame)
            M().GameLoad();
        ASSERT_NE(M().state, 55);
    }

    std::string Key(int level) { return persistence::RecordKey(0, kDest, level); }

    void StoreRecords(int level, const std::vector<phraseState2>& records)
    {
        prefs->WriteString(Key(level), codec::ObjectToString(records));
    }

    std::vector<phraseState2> Stored(int level)
    {
        auto list = codec::StringToObject(prefs->ReadString(Key(level), ""));
        if (!list || !std::holds_alternative<std::vector<phraseState2>>(*list))
            return {};
        return std::get<std::vector<phraseState2>>(*list);
    }

    // One frame of the loop: the frame step, then the scene's behaviours and the frame's end.
    void Frame(float dt = 0.1f)
    {
        M().frameTime = dt;
        M().liveScreenWidth = scene.Width();
        M().liveScreenHeight = scene.Height();
        M().FrameStep(false);
        scene.Update(dt);
        scene.EndFrame();
    }

    // Starts lesson `mode` of `level` and loads it (the phrase service reads on its own thread).
    void StartLesson(int level, int mode)
    {
        M().gameLevel = level;
        M().gameMode = mode;
        M().state = 130;
        Frame();
        for (int i = 0; i < 5000 && M().state == 132; ++i) {
            Frame();
            if (M().state == 132)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Frames until `done` holds (false after a long wait, so a stuck lesson fails, not hangs).
    // Hints are closed with their last button (close) as they open, unless autoCloseHints is off.
    template <class Done> bool RunUntil(Done done, int frames = 2000)
    {
        for (int i = 0; i < frames; ++i) {
            if (autoCloseHints && M().stateMessage != 0 && mirvella::testing::MessageText(M())) {
                hintsShown.push_back(*mirvella::testing::MessageText(M()));
                mirvella::testing::PressMessageButton(
                    M(), mirvella::testing::MessageButtons(M()).size() - 1);
            }
            if (done())
                return true;
            Frame();
        }
        return done();
    }

    // Frames until the question is ready for an answer: its phase has begun and any hint that
    // opened is closed with its last button (close).
    bool AwaitQuestion()
    {
        return RunUntil([this] { return M().state == 135 && M().questionState == 2; });
    }

    ui::Node* Button(const std::string& name) { return M().gameButtonsObj->FindChild(name); }
    bool Tap(const std::string& name)
    {
        ui::Node* node = Button(name);
        if (!node || !node->GetButton())
            return false;
        node->GetButton()->Click();
        return true;
    }
    bool TapAnswer(int id) { return Tap("Button_answer_" + std::to_string(id)); }

    // A wrong answer button of the current question (one whose phrase is not the question's).
    int WrongChoice()
    {
        for (int a : M().gameAnswerList)
            if (a != M().gameQuestion && Button("Button_answer_" + std::to_string(a))
                && M().phrasesDest[static_cast<size_t>(a)]
                    != M().phrasesDest[static_cast<size_t>(M().gameQuestion)])
                return a;
        return -1;
    }

    std::vector<std::string> hintsShown;
    bool autoCloseHints = true;
};

// What a lesson did to one record, kept by the test from what it saw and did.
struct Expected {
    std::vector<uint8_t> learn, listen;
    int questionIter = 0, answerIter = 0;
    uint8_t state = 0;
    bool answered = false; // its btime becomes the lesson's clock
};

// A lesson with what the test expects of each record it touches, by phrase locator.
class LessonPlayTest : public LessonTest {
protected:
    // Notes the question now asked: its stamps and those of its answer choices.
    void Observe()
    {
        const int iter = M().gameIter;
        At(M().gameQuestion).questionIter = iter;
        At(M().gameQuestion).answerIter = iter;
        if (M().gameMode != 0 && M().gameMode != 3)
            for (int a : M().gameAnswerList)
                At(a).answerIter = iter;
        asked.push_back(M().gameQuestion);
    }
    // The expectation of lesson entry id, kept by its phrase locator.
    Expected& At(int id) { return exp[M().phrasesLoc[static_cast<size_t>(id)]]; }
    void Record(int id, bool right)
    {
        auto& e = At(id);
        (M().gameQuestionMode == 1 ? e.listen : e.learn).push_back(right ? 1 : 0);
        e.answered = true;
    }
    // Waits for the question to be over: the next one asked or the lesson ended.
    bool AwaitNext(int iter)
    {
        return RunUntil(
            [this, iter] { return M().gameIter != iter || M().state >= 140 || M().state == 120; });
    }
    // A wrong choice that flashes and goes; the learner may try again.
    int AnswerWrong()
    {
        const int w = WrongChoice();
        EXPECT_GE(w, 0);
        EXPECT_TRUE(TapAnswer(w));
        EXPECT_TRUE(RunUntil(
            [this, w] { return Button("Button_answer_" + std::to_string(w)) == nullptr; }));
        return w;
    }
    void ExpectStored(int level, int size)
    {
        const std::vector<phraseState2> stored = Stored(level);
        ASSERT_EQ(stored.size(), static_cast<size_t>(size));
        for (int i = 0; i < size; ++i) {
            const Expected& e = exp[level * 1000 + i];
            SCOPED_TRACE("phrase " + std::to_string(i));
            EXPECT_EQ(stored[i].learn, e.learn);
            EXPECT_EQ(stored[i].listen, e.listen);
            EXPECT_EQ(stored[i].questionIter, e.questionIter);
            EXPECT_EQ(stored[i].answerIter, e.answerIter);
            EXPECT_EQ(stored[i].state, e.state);
            EXPECT_EQ(stored[i].btime, e.answered ? M().Now() : 0);
        }
    }
    // The level's total under the core's rating rules for the expected records.
    int ExpectedTotal(int level, int size)
    {
        std::vector<RatingPair> pairs;
        for (int i = 0; i < size; ++i) {
            const Expected& e = exp[level * 1000 + i];
            phraseState2 r;
            r.learn = e.learn;
            r.listen = e.listen;
            r.state = e.state;
            r.btime = e.answered ? M().Now() : 0;
            pairs.push_back(learning::RateRecord(r, M().Now(), learning::MakeTimeGrid()));
        }
        return learning::LevelProgress(pairs).total;
    }

    std::map<int, Expected> exp;
    std::vector<int> asked;
};

} // namespace mirvella::testing
