// The three questions a lesson asks before it throws work away: leave the lesson, replay it,
// reset the level's progress. Each is a two-button message; the second button only closes it.
#include "app/controller/Main.h"
#include "platform/store/Preferences.h"

namespace mirvella {

namespace {

constexpr int kTextLeave = 48;
constexpr int kTextReplay = 49;
constexpr int kTextLost = 52; // "the lesson's answers are lost", after a blank
constexpr int kTextRestore = 71;
constexpr int kTextRestoreSection1 = 149;
constexpr int kButtonLeave = 42;
constexpr int kButtonReplay = 41;
constexpr int kButtonRestore = 70;
constexpr int kButtonCancel = 51;

// The intros (0, 8) and the checks (10, 20) fall outside, so they get the lost-answers sentence
// only where a caller adds the mode itself.
bool IsLearningMode(int mode)
{
    return mode >= 1 && mode <= 4;
}

} // namespace

void Main::GameBreak()
{
    std::string text = InterfaceText(kTextLeave);
    if (IsLearningMode(gameMode) || gameMode == 20)
        text += " " + InterfaceText(kTextLost);
    Message(
        text, InterfaceText(kButtonLeave), [this] { GameBreakOk(); }, InterfaceText(kButtonCancel),
        [this] { MessageOff(); });
}

void Main::GameBreakOk()
{
    MessageOff();
    // An intro can store "iter" midway, when a favourite changes, so it returns to the stored
    // value; the other modes return to the counter from the lesson's start.
    gameIter = gameMode != 0 ? primaryIter : SavesLoad("iter", 0, true);
    // Check items sit in the level list, so checks return there.
    state = gameMode == 10 || gameMode == 20 ? states::kLevelStart : states::kModeStart;
    MenuRemove();
}

void Main::GameReplay()
{
    std::string text = InterfaceText(kTextReplay);
    if (IsLearningMode(gameMode))
        text += " " + InterfaceText(kTextLost);
    Message(
        text, InterfaceText(kButtonReplay), [this] { GameReplayOk(); },
        InterfaceText(kButtonCancel), [this] { MessageOff(); });
}

void Main::GameReplayOk()
{
    MessageOff();
    gameIter = gameMode != 0 ? primaryIter : SavesLoad("iter", 0, true);
    state = states::kPlayStart;
    MenuRemove();
}

void Main::GameRestore()
{
    Message(
        InterfaceText(gameSection == 1 ? kTextRestoreSection1 : kTextRestore),
        InterfaceText(kButtonRestore), [this] { GameRestoreOk(); }, InterfaceText(kButtonCancel),
        [this] { MessageOff(); });
}

void Main::GameRestoreOk()
{
    MessageOff();
    int num = 0;
    // Reloading replaces the lesson's working records, so answers not yet saved are dropped before
    // the reset.
    DictionaryLoadLevelState(gameLevel, gameLangDest, num);
    for (size_t i = 0; i < dictState.size(); ++i) {
        phraseState2& record = dictState[i];
        if (record.state == kPhraseToLearn)
            continue;
        // The counter is not rolled back here: each reset record takes the next number as its
        // stamp. From 40, three resets give 41, 42 and 43, and 43 is stored as "iter".
        gameIter += 1;
        record = phraseState2{};
        record.questionIter = gameIter;
        phrasesStates[i] = RatingPair{};
    }
    SavesSave("iter", gameIter, true);
    DictionarySaveLevel(gameLevel);
    // After the reset no record counts as known, so the amount is the whole level; an id beyond
    // the table is skipped.
    if (gameLevel >= 0 && static_cast<size_t>(gameLevel) < levelAmount.size())
        levelAmount[static_cast<size_t>(gameLevel)] = static_cast<int>(dictState.size());
    state = states::kPlayStart;
    MenuRemove();
}

} // namespace mirvella
