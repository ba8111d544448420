// Every lesson mode played by the mirvella program itself on a headless script with a fixed seed,
// against a local server's built content: right and wrong answers, a reveal, a skip, going back,
// pauses and a hint. Afterwards the records that `mirvella-tool records decode` reads from the
// program's store hold exactly the histories, stamps and states the answers earn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/learning/QuestionChoice.h"
#include "app/screens/ListRules.h"
#include "platform/ui/Node.h"
#include "tests/e2e/LessonScriptFixture.h"

namespace mirvella::testing {
namespace {

constexpr int kIntroText = 2; // interface texts of the mode list
constexpr int kLearnText = 3;
constexpr int kReadingText = 60;
constexpr int kListeningText = 61;
constexpr int kWritingText = 98;
constexpr int kOkText = 54;
constexpr int kContinueText = 7;

// What the learner does with one question of a lesson with answer choices.
enum class Step { Right, WrongThenRight, Reveal, PauseAppThenRight };

Step StepOf(int k)
{
    switch (k) {
    case 1:
        return Step::WrongThenRight;
    case 2:
        return Step::Reveal;
    case 3:
        return Step::PauseAppThenRight;
    default:
        return Step::Right;
    }
}

class LessonScriptsTest : public LessonScriptFixture {
protected:
    // The button of the right answer to the twin's question: the first wording of a phrases
    // line, or the phrase itself among the words.
    int RightChoice() { return M().gameSection == 1 ? 0 : M().gameQuestion; }
    // A wrong answer: a near-miss wording, or a word whose translation differs.
    int WrongAnswer() { return M().gameSection == 1 ? 1 : WrongChoice(); }

    static std::string Answer(int id) { return "Button_answer_" + std::to_string(id); }

    // Taps answer `id` in the twin and in the script; a wrong one flashes and goes.
    void TapBoth(Script& s, int id)
    {
        s.TapNode(Answer(id)).Wait(1);
        ASSERT_TRUE(TapAnswer(id));
    }
    void AwaitGone(int id)
    {
        ASSERT_TRUE(RunUntil([this, id] { return Button(Answer(id)) == nullptr; }));
    }
    // Waits in the twin for the next question or the lesson's end.
    void AwaitNextQuestion(int iter)
    {
        ASSERT_TRUE(RunUntil([this, iter] {
            return M().gameIter != iter || M().state >= states::kResultStart
                || M().state == states::kModeStart || M().state == states::kMode;
        }));
    }

    // Plays one question of a learn, listening or reading lesson on both sides.
    void PlayChoiceQuestion(Script& s, Step step)
    {
        const int q = M().gameQuestion;
        const int iter = M().gameIter;
        switch (step) {
        case Step::WrongThenRight: {
            const int w = WrongAnswer();
            ASSERT_GE(w, 0);
            TapBoth(s, w);
            AwaitGone(w);
            Record(q, false);
            if (M().gameSection == 0)
                Record(w, false); // the phrase chosen wrongly fails too
            TapBoth(s, RightChoice());
            break;
        }
        case Step::Reveal:
            s.TapNode("Button_next").Wait(2);
            ASSERT_TRUE(Tap("Button_next"));
            break;
        case Step::PauseAppThenRight:
            // The app in the background and back: the question waits, then takes its answer.
            s.PauseAndResume().Frames(2).ExpectState(states::kPlay);
            Record(q, true);
            TapBoth(s, RightChoice());
            break;
        case Step::Right:
            Record(q, true);
            TapBoth(s, RightChoice());
            break;
        }
        AwaitNextQuestion(iter);
    }

    // The twin's question is ready; the program's script then sees the same one.
    void AwaitTwinQuestion() { ASSERT_TRUE(AwaitQuestion()); }

    void ExpectCounters(int section, int level)
    {
        EXPECT_EQ(StoredInt("0_iter"), M().gameIter);
        EXPECT_EQ(M().gameIter, static_cast<int>(asked.size()));
        int highest = 0;
        for (int i = 0; i < maxLevelItems[static_cast<size_t>(section)]; ++i) {
            const phraseState2& r = wanted[Locator(section, level, i)].record;
            highest = std::max({highest, r.questionIter, r.answerIter});
        }
        EXPECT_EQ(StoredInt(persistence::IterKey(RecordKeyOf(section, level))), highest);
    }
};

// Learn, listening and reading: choices among wordings (phrases) or among the level's words.
struct ChoiceCase {
    const char* name;
    int section;
    int mode;
    int title; // the mode's interface text
    bool hint; // the mode's first hint not seen yet: it opens and is closed
};

const ChoiceCase kChoiceCases[] = {
    {"LearnPhrasesWithAHint", 1, 1, kLearnText, true},
    {"ListeningPhrases", 1, 2, kListeningText, false},
    {"ReadingWords", 0, 4, kReadingText, false},
};

class ChoiceScriptTest : public LessonScriptsTest,
                         public ::testing::WithParamInterface<ChoiceCase> { };

TEST_P(ChoiceScriptTest, StoresFirstAttemptsOnly)
{
    const ChoiceCase& c = GetParam();
    if (c.hint) {
        Both("0_help", kNoHints & ~(1 << kPracticeHint));
        M().gameHelp = kNoHints & ~(1 << kPracticeHint);
    }
    LoadTwinCatalogue(c.section);
    Script s = ToLesson(c.section, "Level 1", M().InterfaceText(c.title));
    StartLesson(0, c.mode);
    ASSERT_EQ(M().state, states::kPlay);
    const int length = M().gameProgressMax;
    ASSERT_EQ(length, c.section == 1 ? 5 : 8);
    int rightText = 0, rightVoice = 0;
    for (int k = 0; k < length; ++k) {
        SCOPED_TRACE("question " + std::to_string(k));
        AwaitTwinQuestion();
        if (k == 0 && c.hint) {
            ASSERT_EQ(hintsShown.size(), 1u);
            s.Wait(0.5).Line("expect-text " + hintsShown[0]).TapText(M().InterfaceText(kOkText));
        }
        Observe();
        const Step step = StepOf(k);
        if (step == Step::Right || step == Step::PauseAppThenRight)
            ++(M().gameQuestionMode == 1 ? rightVoice : rightText);
        PlayChoiceQuestion(s, step);
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(RunUntil([this] { return M().state == states::kResult; }));
    // The result counts up the right first answers of each kind, "+" before a count above 0.
    s.Wait(3).ExpectState(states::kResult);
    for (int right : {rightText, rightVoice})
        s.Line("expect-text " + (right > 0 ? "+" + std::to_string(right) : std::string("0")));
    EXPECT_EQ(hintsShown.size(), c.hint ? 1u : 0u);
    ASSERT_TRUE(RunProgram(s));
    ExpectRecords(c.section, 0);
    ExpectCounters(c.section, 0);
    EXPECT_EQ(StoredInt("0_help"), kNoHints); // a hint shown is marked seen
}

INSTANTIATE_TEST_SUITE_P(Modes, ChoiceScriptTest, ::testing::ValuesIn(kChoiceCases),
    [](const auto& info) { return std::string(info.param.name); });

// Writing: the pieces in order, a wrong piece first, a reveal.
TEST_F(LessonScriptsTest, WritingStoresTheAnswersBuiltFromPieces)
{
    LoadTwinCatalogue(1);
    Script s = ToLesson(1, "Level 1", M().InterfaceText(kWritingText));
    StartLesson(0, 3);
    ASSERT_EQ(M().state, states::kPlay);
    const int length = M().gameProgressMax;
    for (int k = 0; k < length; ++k) {
        SCOPED_TRACE("question " + std::to_string(k));
        AwaitTwinQuestion();
        Observe();
        const int q = M().gameQuestion;
        const int iter = M().gameIter;
        const int pieces = M().gameAnswerStageMax;
        ASSERT_GT(pieces, 0);
        if (k == 2) {
            s.TapNode("Button_next").Wait(2);
            ASSERT_TRUE(Tap("Button_next"));
            AwaitNextQuestion(iter);
            ASSERT_FALSE(HasFatalFailure());
            continue;
        }
        const int extra = pieces; // the first piece of another line: never the next right one
        const bool wrongFirst = k == 1;
        if (wrongFirst) {
            ASSERT_NE(Button(Answer(extra)), nullptr);
            s.TapNode(Answer(extra)).Wait(1);
            ASSERT_TRUE(TapAnswer(extra));
            ASSERT_TRUE(RunUntil([this] { return M().gameAnswerAttempt == 1; }));
            Record(q, false);
        } else {
            Record(q, true);
        }
        for (int piece = 0; piece < pieces; ++piece) {
            s.TapNode(Answer(piece)).Wait(1);
            ASSERT_TRUE(TapAnswer(piece));
            ASSERT_TRUE(RunUntil([this, piece, iter] {
                return Button(Answer(piece)) == nullptr || M().gameIter != iter;
            }));
        }
        AwaitNextQuestion(iter);
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(RunUntil([this] { return M().state == states::kResult; }));
    s.Wait(2).ExpectState(states::kResult);
    ASSERT_TRUE(RunProgram(s));
    ExpectRecords(1, 0);
    ExpectCounters(1, 0);
}

// The intro in each of its settings: one phrase marked known, one skipped, one step back, one
// paused for longer than a question lasts and then marked known; the rest plays by itself to the
// mode list.
class IntroScriptTest : public LessonScriptsTest, public ::testing::WithParamInterface<int> {
protected:
    static constexpr float kTwinFrame = 0.1f; // seconds
    // The middle of the twin's question button: where the script's finger starts a swipe.
    ui::Vec2 QuestionMiddle()
    {
        const ui::Node* question = Button("Button_question");
        if (!question)
            return {0, 0};
        const auto corners = question->WorldCorners();
        return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    }
    void Rest(Script& s, float seconds)
    {
        s.Wait(seconds);
        for (long frame = std::lround(seconds / kTwinFrame); frame > 0; --frame)
            Frame(kTwinFrame);
    }
};

TEST_P(IntroScriptTest, MarksSkipsStepsBackAndPauses)
{
    Both("0_fmode", GetParam());
    M().gameIntroMode = GetParam();
    Both("0_delay", 2); // a second before each reveal
    M().gameIntroDelay = 2;
    LoadTwinCatalogue(1);
    Script s = ToLesson(1, "Level 1", M().InterfaceText(kIntroText));
    StartLesson(0, 0);
    ASSERT_EQ(M().state, states::kPlay);
    const float swipe = 5 * M().baseUnit; // past the question swipe's distance

    Observe(); // 1: marked known
    Rest(s, 0.3f);
    int iter = M().gameIter;
    At(M().gameQuestion).record.state = 1;
    s.TapNode("Button_next");
    ASSERT_TRUE(Tap("Button_next"));
    ASSERT_NE(M().gameIter, iter);

    Observe(); // 2: skipped
    Rest(s, 0.3f);
    iter = M().gameIter;
    ui::Vec2 at = QuestionMiddle();
    s.Swipe(at.x, at.y, -swipe, 0);
    M().PlayActionSkip();
    ASSERT_NE(M().gameIter, iter);

    Observe(); // 3: back to the phrase before
    Rest(s, 0.3f);
    iter = M().gameIter;
    const int before = asked[asked.size() - 2];
    // Fresh records: both count as not shown yet again.
    At(M().gameQuestion).record.questionIter = 0;
    At(before).record.questionIter = 0;
    at = QuestionMiddle();
    s.Swipe(at.x, at.y, swipe, 0);
    M().PlayActionPrev();
    ASSERT_NE(M().gameIter, iter);
    ASSERT_EQ(M().gameQuestion, before);

    Observe(); // 4: paused for longer than a question lasts, resumed, then marked known
    Rest(s, 0.3f);
    iter = M().gameIter;
    s.TapNode("Button_question");
    ASSERT_TRUE(Tap("Button_question"));
    ASSERT_EQ(M().statePause, 1);
    Rest(s, 4.0f);
    s.TapNode("Button_question");
    ASSERT_TRUE(Tap("Button_question"));
    ASSERT_EQ(M().statePause, 0);
    Rest(s, 0.3f);
    ASSERT_EQ(M().gameIter, iter); // the same question, replayed from its start
    At(M().gameQuestion).record.state = 1;
    s.TapNode("Button_next");
    ASSERT_TRUE(Tap("Button_next"));
    ASSERT_NE(M().gameIter, iter);
    Observe();

    while (M().state == states::kPlay || M().state == states::kPlayAnswered) {
        iter = M().gameIter;
        AwaitNextQuestion(iter);
        ASSERT_FALSE(HasFatalFailure());
        if (M().gameIter != iter && M().state != states::kModeStart && M().state != states::kMode)
            Observe();
    }
    ASSERT_TRUE(RunUntil([this] { return M().state == states::kMode; }));
    s.Wait(60).ExpectState(states::kMode);
    ASSERT_TRUE(RunProgram(s));
    ExpectRecords(1, 0);
    EXPECT_EQ(StoredInt("0_iter"), M().gameIter);
}

INSTANTIATE_TEST_SUITE_P(IntroSettings, IntroScriptTest, ::testing::Values(0, 1, 2),
    [](const auto& info) { return "Setting" + std::to_string(info.param); });

// Check lessons over the first segment of the phrases (levels 0 to 3), one answer a question.
class CheckScriptTest : public LessonScriptsTest {
protected:
    // Plays every question of the running check on both sides: the answers of `plan` in turn
    // ('R' right, 'W' wrong, 'S' skipped), right for every question past its end. Records the
    // star check's answers, which are the only ones a check stores.
    void PlayCheck(Script& s, const std::string& plan)
    {
        for (size_t k = 0; M().state == states::kPlay || M().state == states::kPlayAnswered; ++k) {
            SCOPED_TRACE("question " + std::to_string(k));
            AwaitTwinQuestion();
            const int iter = M().gameIter;
            const char step = k < plan.size() ? plan[k] : 'R';
            if (M().gameMode == learning::kModeStarCheck) {
                Observe();
                if (step != 'S')
                    Record(M().gameQuestion, step == 'R');
            }
            if (step == 'S') {
                s.TapNode("Button_next").Wait(1);
                ASSERT_TRUE(Tap("Button_next"));
            } else {
                TapBoth(s, step == 'R' ? 0 : 1);
            }
            AwaitNextQuestion(iter);
            ASSERT_FALSE(HasFatalFailure());
        }
    }
    std::string Caption(int text) { return screens::CheckCaption(M().InterfaceText(text), 4); }
};

TEST_F(CheckScriptTest, APassedUnlockCheckOpensTheSegmentAndStoresNothing)
{
    // Levels 0 and 1 known, level 2 at 15 % with 17 phrases to learn, level 3 still locked:
    // the check asks the 17 and all 20 of level 3.
    Prepare(1, 0, KnownBut(20, {}));
    Prepare(1, 1, KnownBut(20, {}));
    std::set<int> open;
    for (int i = 3; i < 20; ++i)
        open.insert(i);
    Prepare(1, 2, KnownBut(20, open));
    LoadTwinCatalogue(1);
    ASSERT_EQ(M().levelStates[2].total, 15);
    ASSERT_EQ(M().levelStates[3].state, 0);
    Script s = ToLesson(1, Caption(72), "");
    StartLesson(0, learning::kModeUnlockCheck);
    ASSERT_EQ(M().gameProgressMax, 37);
    PlayCheck(s, "");
    ASSERT_TRUE(RunUntil([this] { return M().state == states::kResult; }));
    s.Wait(2).ExpectState(states::kResult);
    ASSERT_TRUE(RunProgram(s));
    for (int level = 0; level < 3; ++level)
        ExpectRecords(1, level);
    for (int level : {3, 4}) { // opened: an empty record list, no stamps
        EXPECT_EQ(Stored(RecordKeyOf(1, level)), std::optional<std::string>(""));
        EXPECT_EQ(StoredInt(persistence::IterKey(RecordKeyOf(1, level))), 0);
    }
    EXPECT_EQ(Stored(RecordKeyOf(1, 5)), std::nullopt);
    EXPECT_EQ(Stored("0_iter").value_or("0"), "0"); // the check's questions are not counted
}

TEST_F(CheckScriptTest, AStarCheckAtHalfStoresItsAnswersAndTakesTheStarsAway)
{
    for (int level = 0; level < 4; ++level) {
        Prepare(1, level, KnownBut(20, {level}));
        Both(persistence::StateKey(RecordKeyOf(1, level)), 101); // gold from an earlier check
    }
    LoadTwinCatalogue(1);
    Script s = ToLesson(1, Caption(78), "");
    StartLesson(0, learning::kModeStarCheck);
    ASSERT_EQ(M().gameProgressMax, 4);
    PlayCheck(s, "RWSR");
    ASSERT_TRUE(RunUntil([this] { return M().state == states::kResult; }));
    s.Wait(2).ExpectState(states::kResult);
    ASSERT_TRUE(RunProgram(s));
    for (int level = 0; level < 4; ++level) {
        ExpectRecords(1, level);
        EXPECT_EQ(StoredInt(persistence::StateKey(RecordKeyOf(1, level))), 1); // open, no star
    }
    // Saving level 3 at 95 % opens the locked level after the segment.
    EXPECT_EQ(Stored(RecordKeyOf(1, 4)), std::optional<std::string>(""));
    EXPECT_EQ(StoredInt("0_iter"), 4);
}

// The favourites (level 991) of two levels, learned: the answers go back into their levels.
TEST_F(LessonScriptsTest, AFavouritesLessonStoresItsAnswersInTheirLevels)
{
    Prepare(1, 1, std::vector<phraseState2>(20)); // level 1 open, no answers yet
    BothString(persistence::FavKey(0, kLearned, 1), "0=000AB,001C");
    LoadTwinCatalogue(1);
    Script s = ToLesson(1, M().InterfaceText(167), M().InterfaceText(kLearnText));
    StartLesson(kFavouritesLevel, learning::kModeLearn);
    ASSERT_EQ(M().phrasesLoc.size(), 3u);
    const Step plan[] = {Step::Right, Step::WrongThenRight, Step::Right};
    for (Step step : plan) {
        AwaitTwinQuestion();
        Observe();
        PlayChoiceQuestion(s, step);
        ASSERT_FALSE(HasFatalFailure());
    }
    // Three phrases, each resting three questions: there is no fourth.
    ASSERT_TRUE(RunUntil([this] { return M().state == states::kResult; }));
    s.Wait(2).ExpectState(states::kResult);
    ASSERT_TRUE(RunProgram(s));
    ExpectRecords(1, 0);
    ExpectRecords(1, 1);
    EXPECT_EQ(StoredInt("0_iter"), 4); // three questions and the one that found none
}

// A level taken from 99 % to 100 % by an ordinary lesson: completed, and continue leads to the
// level list.
TEST_F(LessonScriptsTest, ALessonThatBringsTheLevelToFullCompletesIt)
{
    constexpr int kLast = 7; // the one phrase of level 0 not known, four right answers of each kind
    std::vector<phraseState2> records = KnownBut(30, {kLast});
    records[kLast].learn = {1, 1, 1, 1};
    records[kLast].listen = {1, 1, 1, 1};
    Prepare(0, 0, records);
    // Each side's clock: the answers are from just now on both.
    records[kLast].btime = AppNow();
    devicePrefs->WriteString(RecordKeyOf(0, 0), codec::ObjectToString(records));
    records[kLast].btime = M().Now();
    prefs->WriteString(RecordKeyOf(0, 0), codec::ObjectToString(records));
    LoadTwinCatalogue(0);
    ASSERT_EQ(M().levelStates[0].total, 99);

    Script s = ToLesson(0, "Level 1", M().InterfaceText(kLearnText));
    StartLesson(0, learning::kModeLearn);
    AwaitTwinQuestion();
    Observe();
    ASSERT_EQ(M().gameQuestion, kLast);
    PlayChoiceQuestion(s, Step::Right);
    ASSERT_TRUE(RunUntil([this] { return M().state == states::kResult; }));
    ASSERT_EQ(M().levelStates[0].total, 100);
    s.Wait(2).ExpectState(states::kResult);
    s.TapText(M().InterfaceText(kContinueText)).Wait(1).ExpectState(states::kLevel);
    ASSERT_TRUE(RunProgram(s));

    ExpectRecords(0, 0);
    EXPECT_EQ(DecodedTotal(0, 0), 100);
    EXPECT_EQ(StoredInt(persistence::StateKey(RecordKeyOf(0, 0))), 2); // completed
    EXPECT_EQ(StoredInt("0_iter"), 2); // one question and the one that found none rested
}

// The lesson's menu, opened from the play header after one question: its replay, reset and leave
// entries ask with the texts of their mode, and once confirmed act on the stored progress.
enum class Entry { Replay, Reset, Leave };

struct MenuCase {
    const char* name;
    int mode; // a level's lesson, or a check of the first segment
    Entry entry;
    bool warns; // the question adds that the lesson's answers will be lost
    int after;  // the state the confirmed entry leads to
};

const MenuCase kMenuCases[] = {
    {"ReplayAnIntroKeepsNothingToLose", 0, Entry::Replay, false, states::kPlay},
    {"ResetAnIntroRestoresTheKnownPhrases", 0, Entry::Reset, false, states::kPlay},
    {"LeaveAnIntroForTheModes", 0, Entry::Leave, false, states::kMode},
    {"ReplayLearnWarns", 1, Entry::Replay, true, states::kPlay},
    {"LeaveWritingWarns", 3, Entry::Leave, true, states::kMode},
    {"LeaveAnUnlockCheckForTheLevels", 10, Entry::Leave, false, states::kLevel},
    {"LeaveAStarCheckWarns", 20, Entry::Leave, true, states::kLevel},
};

class LessonMenuScriptTest : public LessonScriptsTest,
                             public ::testing::WithParamInterface<MenuCase> {
protected:
    static constexpr int kReplayText = 41;
    static constexpr int kLeaveText = 42;
    static constexpr int kResetText = 70;
    static constexpr int kLeaveQuestion = 48;
    static constexpr int kReplayQuestion = 49;
    static constexpr int kAnswersLost = 52;
    static constexpr int kResetQuestionPhrases = 149;

    int EntryText(Entry e) const
    {
        return e == Entry::Replay ? kReplayText : e == Entry::Reset ? kResetText : kLeaveText;
    }
    std::string Question(const MenuCase& c)
    {
        if (c.entry == Entry::Reset)
            return M().InterfaceText(kResetQuestionPhrases);
        const std::string asks
            = M().InterfaceText(c.entry == Entry::Replay ? kReplayQuestion : kLeaveQuestion);
        return c.warns ? asks + " " + M().InterfaceText(kAnswersLost) : asks;
    }
    std::string ListItem(int mode)
    {
        if (mode == learning::kModeUnlockCheck || mode == learning::kModeStarCheck)
            return screens::CheckCaption(M().InterfaceText(mode == 10 ? 72 : 78), 4);
        return "Level 1";
    }
    std::string ModeTitle(int mode)
    {
        switch (mode) {
        case learning::kModeIntro:
            return M().InterfaceText(kIntroText);
        case learning::kModeLearn:
            return M().InterfaceText(kLearnText);
        case learning::kModeWriting:
            return M().InterfaceText(kWritingText);
        default:
            return "";
        }
    }
};

TEST_P(LessonMenuScriptTest, AsksWithItsTextAndActs)
{
    const MenuCase& c = GetParam();
    // Two phrases of level 0 known: a reset has something to restore. A star check needs the
    // whole segment open.
    std::vector<phraseState2> level0(20);
    level0[3].state = 1;
    level0[8].state = 1;
    Prepare(1, 0, level0);
    const int levels = c.mode == learning::kModeStarCheck ? 4 : 1;
    for (int level = 1; level < levels; ++level)
        Prepare(1, level, KnownBut(20, {0}));
    LoadTwinCatalogue(1);

    Script s = ToLesson(1, ListItem(c.mode), ModeTitle(c.mode));
    // One question answered, or in the intro marked known (and the menu opened on the next).
    int markedKnown = -1;
    if (c.mode == learning::kModeIntro) {
        StartLesson(0, learning::kModeIntro); // the twin tells which phrase comes first
        ASSERT_EQ(M().state, states::kPlay);
        markedKnown = M().gameQuestion;
        s.Wait(0.3).TapNode("Button_next").Wait(0.3);
    } else {
        s.Wait(0.3).TapNode("Button_answer_0").Wait(1);
    }
    s.TapPath("Canvas/Game/Head/ButtonTitleIcon").Wait(1);
    s.TapText(M().InterfaceText(EntryText(c.entry))).Wait(0.5);
    s.Line("expect-text " + Question(c));
    s.TapPath("Canvas/Message/Area/Items/Item_1"); // the first button: go ahead
    (c.after == states::kPlay ? s.Frames(4) : s.Wait(1)).ExpectState(c.after);
    ASSERT_TRUE(RunProgram(s));

    // Nothing of the lesson is stored but what the intro marks known at once (stamped with the
    // first question's counter). A reset, asked on the second question, brings every known
    // phrase back to be learned in record order, each with the next step of the counter.
    const bool resets = c.entry == Entry::Reset;
    std::vector<int> known{3, 8};
    if (markedKnown >= 0) {
        known.push_back(markedKnown);
        std::sort(known.begin(), known.end());
    }
    const nlohmann::json records = Decoded(1, 0);
    ASSERT_TRUE(records.is_array());
    ASSERT_EQ(records.size(), 20u);
    int counter = 2; // two questions asked in an intro before its reset
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("phrase " + std::to_string(i));
        const nlohmann::json& r = records[static_cast<size_t>(i)];
        const bool wasKnown = std::find(known.begin(), known.end(), i) != known.end();
        EXPECT_EQ(r["state"].get<int>(), wasKnown && !resets ? 1 : 0);
        EXPECT_EQ(r["learn"].size() + r["listen"].size(), 0u);
        EXPECT_EQ(r["btime"].get<int>(), 0);
        EXPECT_EQ(r["answerIter"].get<int>(), 0);
        const int questionIter = resets && wasKnown ? ++counter : i == markedKnown ? 1 : 0;
        EXPECT_EQ(r["questionIter"].get<int>(), questionIter);
    }
    // Leaving and replaying go back to the counter of the lesson's start (an intro: as stored).
    const int iter = resets ? counter : markedKnown >= 0 ? 1 : 0;
    EXPECT_EQ(std::stoi(Stored("0_iter").value_or("0")), iter);
}

INSTANTIATE_TEST_SUITE_P(Entries, LessonMenuScriptTest, ::testing::ValuesIn(kMenuCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::testing
