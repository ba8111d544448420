// Lessons of every mode played to their end on the words section's real texts, with a fixed
// seed: the records stored afterwards hold exactly the histories, stamps and states that the
// answers given earn under the learning core's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/learning/Ratings.h"
#include "app/learning/WritingPieces.h"
#include "app/presentation/GameButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/app/learning/LessonFixture.h"

namespace mirvella::testing {
namespace {

// Learn, listening and reading play alike: choices among the level's phrases.
class ChoiceLessonTest : public LessonPlayTest, public ::testing::WithParamInterface<int> { };

TEST_P(ChoiceLessonTest, RecordsFirstAttemptsOnlyAndWrongChoicesAsFailures)
{
    LoadCatalogue();
    M().gameLessonSize = 0; // 8 questions
    const int iter0 = M().gameIter;
    StartLesson(0, GetParam());
    ASSERT_EQ(M().state, 135);
    ASSERT_EQ(M().gameProgressMax, 8);
    int rightText = 0, rightVoice = 0;
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("question " + std::to_string(k));
        ASSERT_TRUE(AwaitQuestion());
        Observe();
        const int q = M().gameQuestion;
        const int iter = M().gameIter;
        if (k == 2) { // the next button reveals the answer without credit
            ASSERT_TRUE(Tap("Button_next"));
            EXPECT_EQ(M().gameProgress, 3);
            EXPECT_EQ(Button("Button_next"), nullptr); // a decided question drops it
        } else if (k == 1 || k == 4) {                 // wrong first (twice at k 4), then right
            const int w = AnswerWrong();
            Record(q, false);
            Record(w, false);
            if (k == 4) {
                const int w2 = AnswerWrong();
                Record(w2, false);
            }
            EXPECT_EQ(M().gameProgress, k);
            EXPECT_EQ(M().gameAnswerAttempt, k == 4 ? 2 : 1);
            ASSERT_TRUE(TapAnswer(q));
        } else {
            (M().gameQuestionMode == 1 ? rightVoice : rightText) += 1;
            ASSERT_TRUE(TapAnswer(q));
            // The flash shows in the frame of the touch: the colours change at once.
            const buttonStyle style = M().ButtonStyleAt(M().Skin().gameButtonAnswerStyle);
            const ui::Color shown = Button("Button_answer_" + std::to_string(q))->GetImage()->color;
            EXPECT_EQ(shown.r, style.bgColorOk.r);
            EXPECT_EQ(shown.g, style.bgColorOk.g);
            EXPECT_EQ(shown.b, style.bgColorOk.b);
            ASSERT_TRUE(TapAnswer(q)); // a second touch while it flashes changes nothing
            EXPECT_EQ(M().gameProgress, k + 1);
            Record(q, true);
        }
        ASSERT_TRUE(AwaitNext(iter));
    }
    ASSERT_TRUE(RunUntil([this] { return M().state == 145; }));
    EXPECT_EQ(M().gameIter, iter0 + 8);
    EXPECT_EQ(prefs->ReadInt("0_iter", -1), iter0 + 8);
    EXPECT_EQ(M().resultText, rightText);
    EXPECT_EQ(M().resultVoice, rightVoice);
    ExpectStored(0, 30);
    EXPECT_EQ(M().levelStates[0].total, ExpectedTotal(0, 30));
    ASSERT_EQ(hintsShown.size(), 1u); // one hint per lesson: the first of its mode
    EXPECT_EQ(hintsShown[0], M().InterfaceText(57));
    EXPECT_EQ(prefs->ReadInt("0_help", 0), 1 << 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, ChoiceLessonTest, ::testing::Values(1, 2, 4), [](const auto& info) {
    return std::string(info.param == 1 ? "Learn" : info.param == 2 ? "Listening" : "Reading");
});

// A piece of the writing question that is not flashing: the next right one, or any other.
ui::Node* Piece(LessonTest& t, Main& m, bool right)
{
    const std::string next = m.gameAnswerStages[static_cast<size_t>(m.gameAnswerStage)];
    for (const auto& child : m.gameButtonsObj->Children()) {
        if (child->IsDestroyedSelf() || child->Name().rfind("Button_answer_", 0) != 0)
            continue;
        auto* flash = child->GetBehaviour<presentation::GameButton>();
        const std::string& text = child->FindChild("Text")->GetText()->text;
        if (flash && flash->state == 0 && (text == next) == right)
            return child.get();
    }
    (void)t;
    return nullptr;
}

TEST_F(LessonPlayTest, WritingLessonBuildsTheLineFromItsPiecesAndFailsOnAWrongOne)
{
    LoadCatalogue();
    M().gameLessonSize = 0;
    StartLesson(0, 3);
    ASSERT_EQ(M().state, 135);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("question " + std::to_string(k));
        ASSERT_TRUE(RunUntil([this] { return M().state == 135 && M().questionState >= 2; }));
        Observe();
        const int q = M().gameQuestion;
        const int iter = M().gameIter;
        if (k == 2) {
            ASSERT_TRUE(Tap("Button_next")); // reveals the whole line, no credit
            EXPECT_EQ(Button("Button_stages")->FindChild("Text")->GetText()->text,
                std::string(learning::FirstVariant(M().phrasesDest[static_cast<size_t>(q)])));
        } else {
            if (k == 1) {
                ui::Node* wrong = Piece(*this, M(), false);
                ASSERT_NE(wrong, nullptr);
                wrong->GetButton()->Click();
                EXPECT_EQ(M().gameAnswerAttempt, 1);
                Record(q, false);
            } else {
                Record(q, true);
            }
            const int pieces = M().gameAnswerStageMax;
            for (int p = 0; p < pieces; ++p) {
                ui::Node* right = nullptr;
                ASSERT_TRUE(RunUntil([&] { return (right = Piece(*this, M(), true)) != nullptr; }));
                right->GetButton()->Click();
                if (p + 1 < pieces) {
                    EXPECT_EQ(M().gameAnswerStage, p + 1);
                    const std::string shown
                        = Button("Button_stages")->FindChild("Text")->GetText()->text;
                    EXPECT_EQ(M().phrasesDest[static_cast<size_t>(q)].rfind(shown, 0), 0u)
                        << "the piece line is a start of the learned line: " << shown;
                }
            }
            EXPECT_EQ(M().state, 136);
        }
        ASSERT_TRUE(AwaitNext(iter));
    }
    ASSERT_TRUE(RunUntil([this] { return M().state == 145; }));
    ExpectStored(0, 30);
    EXPECT_EQ(hintsShown, std::vector<std::string>{M().InterfaceText(57)});
}

TEST_F(LessonPlayTest, AnOpenMenuHoldsTheQuestion)
{
    LoadCatalogue();
    M().gameHelp = 0xffff;
    StartLesson(0, 1);
    ASSERT_TRUE(AwaitQuestion());
    const int iter = M().gameIter;
    ASSERT_TRUE(TapAnswer(M().gameQuestion));
    ASSERT_EQ(M().state, 136);
    M().MenuOpen(100, false);     // the head's menu button
    for (int i = 0; i < 100; ++i) // ten seconds, far past the flash
        Frame();
    EXPECT_EQ(M().state, 136) << "the question waits under the menu";
    EXPECT_EQ(M().gameIter, iter);
    M().MenuClose();
    EXPECT_TRUE(AwaitNext(iter));
    EXPECT_EQ(M().state, 135);
}

TEST_F(LessonPlayTest, AWritingQuestionWithoutPiecesIsRevealedRatherThanWaitedFor)
{
    LoadCatalogue();
    M().gameHelp = 0xffff;
    StartLesson(0, 3);
    ASSERT_EQ(M().state, 135);
    for (auto& line : M().phrasesDest)
        line.clear(); // a level text shorter than the level
    M().PlayQuestion();
    M().ScreenUpdate(false);
    EXPECT_EQ(M().gameAnswerStageMax, 0);
    const int iter = M().gameIter;
    const int q = M().gameQuestion;
    ASSERT_TRUE(AwaitNext(iter)) << "the lesson moves on by itself";
    EXPECT_TRUE(M().dictState[static_cast<size_t>(q)].learn.empty()) << "no credit, no failure";
    EXPECT_TRUE(M().dictState[static_cast<size_t>(q)].listen.empty());
}

// An intro of four open phrases, as each intro setting plays it: a phrase shown to its end, a
// skip, back to the phrase before, a pause after the reveal and the resume, a phrase marked known
// and a last phrase. Nothing enters a history; the stamps follow the steps.
class IntroLessonTest : public LessonPlayTest, public ::testing::WithParamInterface<int> { };

TEST_P(IntroLessonTest, StepsThroughSkipBackPauseAndMarkKnown)
{
    std::vector<phraseState2> records(30);
    const std::vector<int> open{3, 9, 14, 22};
    for (int i = 0; i < 30; ++i)
        if (std::find(open.begin(), open.end(), i) == open.end()) {
            records[static_cast<size_t>(i)].state = 1;
            exp[i].state = 1;
        }
    StoreRecords(0, records);
    LoadCatalogue();
    M().gameIntroMode = GetParam();
    const int iter0 = M().gameIter;
    StartLesson(0, 0);
    ASSERT_EQ(M().state, 135);
    ASSERT_EQ(M().gameProgressMax, 4);
    const auto await = [this] {
        return RunUntil([this] { return M().state == 135 && M().questionState >= 2; });
    };
    // 1: shown to its end.
    ASSERT_TRUE(await());
    Observe();
    ASSERT_TRUE(AwaitNext(M().gameIter));
    EXPECT_EQ(M().gameProgress, 1);
    // 2: skipped.
    ASSERT_TRUE(await());
    Observe();
    const int skipped = M().gameQuestion;
    M().PlayActionSkip();
    EXPECT_EQ(M().gameProgress, 2);
    // 3: back to the one before; both count as not yet shown.
    ASSERT_TRUE(await());
    Observe();
    const int third = M().gameQuestion;
    M().PlayActionPrev(); // the smallest stamp of the open phrases is the fourth's 0
    At(third).questionIter = 0;
    At(skipped).questionIter = 0;
    EXPECT_EQ(M().gameProgress, 1);
    ASSERT_EQ(M().gameQuestion, skipped);
    // 4: the skipped phrase again, paused after its reveal and resumed.
    Observe();
    ASSERT_TRUE(RunUntil([this] { return M().state == 136; }));
    EXPECT_EQ(M().gameProgress, 2);
    M().PlayActionPause();
    EXPECT_EQ(M().gameProgress, 1);
    EXPECT_EQ(M().state, 135);
    EXPECT_EQ(M().questionState, 1);
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(M().questionState, 1) << "a paused question stands still";
    M().PlayActionPause();
    ASSERT_TRUE(RunUntil([this] { return M().state == 136; }));
    EXPECT_EQ(M().gameProgress, 2) << "the resumed question counts again";
    ASSERT_TRUE(AwaitNext(M().gameIter));
    // 5: marked known: the lesson gets one shorter, the progress stays.
    ASSERT_TRUE(await());
    Observe();
    At(M().gameQuestion).state = 1;
    ASSERT_TRUE(Tap("Button_next"));
    EXPECT_EQ(M().gameProgressMax, 3);
    EXPECT_EQ(M().gameProgress, 2);
    EXPECT_EQ(M().levelAmount[0], 3);
    // 6: the last one.
    ASSERT_TRUE(await());
    Observe();
    ASSERT_TRUE(RunUntil([this] { return M().state == 125; }));
    EXPECT_EQ(M().gameIter, iter0 + 6);
    EXPECT_EQ(prefs->ReadInt("0_iter", -1), iter0 + 6);
    ExpectStored(0, 30);
    EXPECT_EQ(hintsShown, std::vector<std::string>{M().InterfaceText(134)});
}

INSTANTIATE_TEST_SUITE_P(IntroSettings, IntroLessonTest, ::testing::Values(0, 1, 2),
    [](const auto& info) { return "Setting" + std::to_string(info.param); });

// The next level opens once the level reaches 20 %: five known phrases of thirty and r right
// answers give round((500 + 10 r) / 30).
struct OpenCase {
    const char* name;
    int right;
    int total;
    bool opens;
};
const OpenCase kOpenCases[] = {
    {"EightRightGiveNineteenAndKeepItLocked", 8, 19, false},
    {"NineRightGiveTwentyAndOpenIt", 9, 20, true},
};
class NextLevelTest : public LessonPlayTest, public ::testing::WithParamInterface<OpenCase> { };

TEST_P(NextLevelTest, OpensAtItsBound)
{
    const OpenCase& c = GetParam();
    std::vector<phraseState2> records(30);
    for (int i = 0; i < 5; ++i)
        records[static_cast<size_t>(i)].state = 1;
    StoreRecords(0, records);
    LoadCatalogue();
    ASSERT_EQ(M().levelStates[1].state, 0);
    M().gameLessonSize = 1; // 15 questions
    M().gameHelp = 0xffff;  // no hints
    StartLesson(0, 1);
    ASSERT_EQ(M().gameProgressMax, 15);
    for (int k = 0; k < 15; ++k) {
        ASSERT_TRUE(AwaitQuestion());
        const int iter = M().gameIter;
        ASSERT_TRUE(k < c.right ? TapAnswer(M().gameQuestion) : Tap("Button_next"));
        ASSERT_TRUE(AwaitNext(iter));
    }
    ASSERT_TRUE(RunUntil([this] { return M().state == 145; }));
    EXPECT_EQ(M().levelStates[0].total, c.total);
    EXPECT_EQ(M().levelStates[1].state, c.opens ? 1 : 0);
    EXPECT_EQ(prefs->Exists(Key(1)), c.opens);
}

INSTANTIATE_TEST_SUITE_P(Bounds, NextLevelTest, ::testing::ValuesIn(kOpenCases),
    [](const auto& info) { return std::string(info.param.name); });

// A check lesson of the first segment (levels 0–3): 60 questions, one answer each.
struct CheckCase {
    const char* name;
    int mode;
    int right;  // the first `right` questions answered right; the next one skipped, the rest wrong
    int result; // primaryState.state: 1 passed or gold, 2 silver, 0 none
};
const CheckCase kCheckCases[] = {
    {"UnlockAt88PercentOpensNothing", 10, 53, 0},
    {"UnlockAt90PercentOpensThePart", 10, 54, 1},
    {"StarsAt68PercentAreNone", 20, 41, 0},
    {"StarsAt70PercentAreSilver", 20, 42, 2},
    {"StarsAt88PercentAreSilver", 20, 53, 2},
    {"StarsAt90PercentAreGold", 20, 54, 1},
};
class CheckLessonTest : public LessonPlayTest, public ::testing::WithParamInterface<CheckCase> { };

TEST_P(CheckLessonTest, JudgesItsThresholdAtTheBound)
{
    const CheckCase& c = GetParam();
    if (c.mode == 20) // a star check is offered for an open segment; gold from an earlier check
        for (int level = 0; level < 4; ++level) {
            prefs->WriteString(Key(level), "");
            prefs->WriteInt(persistence::StateKey(Key(level)), 101);
        }
    LoadCatalogue();
    const int iter0 = M().gameIter;
    M().gameLevel = 0;
    StartLesson(0, c.mode);
    ASSERT_EQ(M().state, 135);
    ASSERT_EQ(M().gameProgressMax, 60);
    EXPECT_TRUE(hintsShown.empty());
    int listening = 0, rightVoice = 0;
    for (int k = 0; k < 60; ++k) {
        SCOPED_TRACE("question " + std::to_string(k));
        ASSERT_TRUE(RunUntil([this] { return M().state == 135 && M().questionState == 2; }));
        Observe();
        listening += M().gameQuestionMode == 1 ? 1 : 0;
        const int q = M().gameQuestion;
        const int iter = M().gameIter;
        if (k < c.right) {
            ASSERT_TRUE(TapAnswer(q));
            rightVoice += M().gameQuestionMode == 1 ? 1 : 0;
            Record(q, true);
        } else if (k == c.right) {
            ASSERT_TRUE(Tap("Button_next")); // skipped: counts as not right, records nothing
        } else {
            const int w = WrongChoice();
            ASSERT_GE(w, 0);
            ASSERT_TRUE(TapAnswer(w));
            EXPECT_EQ(Button("Button_answer_" + std::to_string(q)), nullptr)
                << "one answer per question: the others go";
            Record(q, false);
        }
        ASSERT_TRUE(AwaitNext(iter));
    }
    ASSERT_TRUE(RunUntil([this] { return M().state == 145; }));
    EXPECT_EQ(M().primaryState.total, c.right);
    EXPECT_EQ(M().primaryState.state, c.result);
    if (c.mode == 10) {
        EXPECT_EQ(M().gameIter, iter0) << "nothing of an unlock check is kept";
        EXPECT_FALSE(prefs->Exists(Key(0)));
        for (int level = 1; level <= 4; ++level) { // the part's levels up to the segment's end
            EXPECT_EQ(M().levelStates[level].state, c.result);
            EXPECT_EQ(prefs->Exists(Key(level)), c.result == 1);
        }
        EXPECT_EQ(M().levelStates[5].state, 0);
        return;
    }
    EXPECT_EQ(M().resultVoice, listening * 1000 + rightVoice);
    for (int level = 0; level < 4; ++level) {
        EXPECT_EQ(M().levelStates[level].state, c.result * 100 + 1);
        EXPECT_EQ(prefs->ReadInt(persistence::StateKey(Key(level)), -1), c.result * 100 + 1);
        ExpectStored(level, 30);
    }
    EXPECT_EQ(prefs->ReadInt("0_iter", -1), iter0 + 60);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, CheckLessonTest, ::testing::ValuesIn(kCheckCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LessonPlayTest, AStarCheckStoresNothingForALockedLevelOfItsSegment)
{
    for (int level = 1; level < 3; ++level) // levels 0–2 open, level 3 locked
        prefs->WriteString(Key(level), "");
    LoadCatalogue();
    ASSERT_EQ(M().levelStates[3].state, 0);
    StartLesson(0, 20);
    ASSERT_EQ(M().state, 135);
    bool askedLocked = false;
    for (int k = 0; k < M().gameProgressMax; ++k) {
        ASSERT_TRUE(RunUntil([this] { return M().state == 135 && M().questionState == 2; }));
        askedLocked |= M().phrasesLoc[static_cast<size_t>(M().gameQuestion)] / 1000 == 3;
        const int iter = M().gameIter;
        ASSERT_TRUE(TapAnswer(M().gameQuestion));
        ASSERT_TRUE(AwaitNext(iter));
    }
    ASSERT_TRUE(RunUntil([this] { return M().state == 145; }));
    EXPECT_TRUE(askedLocked) << "the check takes the locked level's phrases";
    EXPECT_FALSE(prefs->Exists(Key(3))) << "and keeps no record for it";
    EXPECT_EQ(M().levelStates[3].state, 0);
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(M().levelStates[level].state, 101);
}

} // namespace
} // namespace mirvella::testing
