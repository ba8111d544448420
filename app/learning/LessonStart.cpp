// A lesson's start: the snapshot of the level's record, the loading of its content behind the
// loading view, the play header, and the set-up of each question's buttons.
#include <string>

#include "app/controller/Constants.h"
#include "app/controller/InterfaceTexts.h"
#include "app/controller/Main.h"
#include "app/presentation/GameProgress.h"
#include "app/presentation/Scene.h"
#include "platform/ui/Node.h"

namespace mirvella {

namespace {

constexpr int kTextLeave = 54;
constexpr int kTextRestore = 70;

bool IsCheck(int mode)
{
    return mode == 10 || mode == 20;
}

} // namespace

// Resets the lesson's state and notes where the level stood, then hands over to GamePlayLoad
// through the state kPlayLoad.
void Main::GamePlayInit()
{
    // The empty list tells GamePlayLoad that the content has not been requested yet.
    phrasesLoc.clear();
    // Kept so that an unlock check can put gameIter back at its end.
    primaryIter = gameIter;
    // This copy shows the level as it was before the lesson; PlayEndLevel compares its total with
    // the new one. A check starts from zero instead and counts its right answers there.
    if (IsCheck(gameMode))
        primaryState = levelState{0, 0, 0, 1};
    else if (gameLevel == kFavouritesLevel)
        primaryState = favState;
    else if (gameLevel >= 0 && static_cast<size_t>(gameLevel) < levelStates.size())
        primaryState = levelStates[static_cast<size_t>(gameLevel)];
    else
        primaryState = levelState{};
    statePause = 0;
    resultText = 0;
    resultVoice = 0;
    gameProgress = 0;
    gameProgressMax = 0;
    questionState = 0;
    AudioReset();
    ScreenInit();
    InterfaceSwitch();
    // Cleared first so that no pointer from an earlier lesson remains if the bar is not found; the
    // progress methods then do nothing.
    progressscript = nullptr;
    if (interfaceGameObj)
        if (ui::Node* cover = interfaceGameObj->Find("Head/Progress/Background"))
            progressscript = cover->GetBehaviour<presentation::GameProgress>();
    ScreenClear();
    helpMess = gameLevel == kFavouritesLevel && gameMode < 10; // the favourites show no hints
    state = states::kPlayLoad;
}

// Runs repeatedly while the content loads. The first pass starts the loading and fills phrasesLoc,
// later passes poll, and Waiting leaves the state unchanged so that the next pass polls again.
void Main::GamePlayLoad()
{
    gameTime += frameTime;
    if (gameMode == 8 && serviceState == 1) {
        BackgroundIntroWait(); // the list went to the background player in an earlier frame
        return;
    }
    LessonLoadStep step;
    if (phrasesLoc.empty()) {
        // The loading view is put up before LessonContentStart, which builds the whole phrase list
        // in one go.
        LoadCreate(1);
        ScreenUpdate(false);
        step = LessonContentStart();
    } else {
        step = LessonContentPoll();
    }
    switch (step.kind) {
    case LessonLoadStep::Kind::Waiting:
        return;
    case LessonLoadStep::Kind::ListBuilt:
        BackgroundIntroStart();
        return;
    case LessonLoadStep::Kind::Failed:
        state = states::kPlayFailed;
        // Only an empty learning list goes to PlayCannotStart, which can offer to restore known
        // phrases; other failures show their own text and can only be left.
        if (step.text == texts::kNothingToLearnWords || step.text == texts::kNothingToLearnPhrases)
            PlayCannotStart();
        else
            Message(InterfaceText(step.text) + std::string(step.suffix), InterfaceText(kTextLeave),
                [this] { GameBreakOk(); });
        return;
    case LessonLoadStep::Kind::Ready:
        break;
    }
    state = states::kPlayBuild;
    PlayHeadCreate();
    PlayQuestion();
    // False when PlayQuestion found nothing to ask, which it reports by setting gameProgress to
    // the maximum, and also when the lesson's length is 0.
    if (gameProgress < gameProgressMax) {
        ScreenUpdate(false);
        state = states::kPlay;
        return;
    }
    state = states::kPlayFailed;
    PlayCannotStart();
}

void Main::PlayCannotStart()
{
    const bool section1 = gameSection == 1;
    const auto leave = [this] { GameBreakOk(); };
    if (IsCheck(gameMode)) {
        Message(InterfaceText(section1 ? 150 : 86), InterfaceText(kTextLeave), leave);
        return;
    }
    const std::string text = InterfaceText(section1 ? 148 : 69);
    // The favourites name no level whose known phrases could be restored.
    if (gameLevel == kFavouritesLevel) {
        Message(text, InterfaceText(kTextLeave), leave);
        return;
    }
    Message(
        text, InterfaceText(kTextRestore), [this] { GameRestoreOk(); }, InterfaceText(kTextLeave),
        leave);
}

// Sets up the next question: resets what belongs to the previous one, lets DictionaryGenerate
// choose, and rebuilds the buttons.
void Main::PlayQuestion()
{
    questionState = 0;
    gameQuestionModeReverse = false;
    gameAnswerAttempt = 0;
    gameAnswerStage = 0;
    statePause = 0;
    baseUnitAdaptive = 0.0f; // every question searches its own unit
    if (!DictionaryGenerate()) {
        // This is how the callers learn that no question is left: GamePlayLoad and
        // PlayActionComplete both compare gameProgress with the maximum afterwards.
        gameProgress = gameProgressMax;
        return;
    }
    if (gameButtonsObj) {
        // The old buttons are gathered first, so that removing them cannot disturb the walk
        // through the child list.
        std::vector<ui::Node*> doomed;
        for (const auto& child : gameButtonsObj->Children())
            if (!child->IsDestroyedSelf())
                doomed.push_back(child.get());
        for (ui::Node* child : doomed)
            ObjectRemove(*child);
    }
    ButtonNextCreate();
    // With gameIntroMode 2 the intro shows its question without answer buttons.
    if (!(gameMode == 0 && gameIntroMode == 2))
        ButtonAnswerCreate();
    ButtonQuestionCreate();
    if (gameMode == 3)
        ButtonStagesCreate();
    // Counts these questions in the thousands of resultVoice, leaving the lower three digits
    // alone: three of them add 3000.
    if (gameMode == 20 && gameQuestionMode == 1)
        resultVoice += 1000;
}

void Main::PlayProgressMove()
{
    // The casts keep the fraction, so 3 of 12 gives 0.25 where integer division would give 0. A
    // length of 0 is excluded above.
    if (progressscript && gameProgressMax > 0)
        progressscript->MoveVal(
            static_cast<float>(gameProgress) / static_cast<float>(gameProgressMax));
}

// PlayActionPause uses this one when it takes a counted step back; the steps forward and back
// between phrases use PlayProgressMove.
void Main::PlayProgressSet()
{
    if (progressscript && gameProgressMax > 0)
        progressscript->SetVal(
            static_cast<float>(gameProgress) / static_cast<float>(gameProgressMax));
}

} // namespace mirvella
