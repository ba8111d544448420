// The learner's answers: judging a choice, its flash, what it records in the histories and the
// counters, and the next button's reveal, skip or mark-known.
#include "app/learning/Answers.h"

#include <algorithm>
#include <string>

#include "app/controller/Constants.h"
#include "app/controller/Main.h"
#include "app/learning/WritingPieces.h"
#include "app/presentation/GameButton.h"
#include "app/presentation/Scene.h"
#include "platform/text/Unicode.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace mirvella::learning {

namespace {
bool IsCheck(int mode)
{
    return mode == 10 || mode == 20;
}
// In these modes of the phrases section a button id is a variant number; elsewhere it is the index
// of a phrase, so the two must not be compared alike.
bool HasVariantAnswers(int mode, int section)
{
    return section == 1 && (mode == 1 || mode == 2 || mode == 4 || IsCheck(mode));
}
} // namespace

int JudgeAnswer(const JudgeInput& in)
{
    const int wrong = IsCheck(in.gameMode) ? kActWrongCheck : kActWrong;
    // Writing comes first because it compares piece texts and not ids; its reveal also arrives
    // with id −1 and is settled by the flag.
    if (in.gameMode == 3) {
        if (in.reveal)
            return kActRight;
        // An empty piece means no stage is left, so any choice then counts as wrong. The
        // comparison is exact, case included.
        if (in.piece.empty() || in.chosen != in.piece)
            return kActWrongPiece;
        return in.morePieces ? kActRightPiece : kActRight;
    }
    if (in.id == -1)
        return kActRight;
    if (HasVariantAnswers(in.gameMode, in.section))
        return in.id == 0 ? kActRight : wrong;
    // Lines are compared rather than ids: if phrases 3 and 7 share the same learned line, choosing
    // 7 for question 3 is right.
    return text::EqualsIgnoreCase(in.chosenLine, in.questionLine) ? kActRight : wrong;
}

// The writing mode passes the length already shown as `from`, so a repeated word matches its next
// occurrence. With "no, no way" and "no" shown, from is 2, the match is at byte 4 and the result
// is "no, no"; a search from 0 would find the first word again.
std::string PieceLine(std::string_view line, std::string_view piece, size_t from)
{
    if (from >= line.size() || piece.empty())
        return {};
    const std::string lowLine = text::ToLowerInvariant(line);
    const std::string lowPiece = text::ToLowerInvariant(piece);
    // Lower-casing keeps byte lengths for nearly every script; where it does not, the exact
    // text is searched so that offsets stay offsets of `line`.
    const bool sameLengths = lowLine.size() == line.size() && lowPiece.size() == piece.size();
    const size_t at = sameLengths ? lowLine.find(lowPiece, from) : line.find(piece, from);
    if (at == std::string::npos)
        return {};
    return std::string(line.substr(0, at + piece.size()));
}

} // namespace mirvella::learning

namespace mirvella {

namespace {

bool IsCheck(int mode)
{
    return mode == 10 || mode == 20;
}

// An id outside the list, such as the −1 of a reveal, gives an empty view. The view borrows from
// `lines` and must not outlive a change to them.
std::string_view LineAt(const std::vector<std::string>& lines, int id)
{
    if (id < 0 || static_cast<size_t>(id) >= lines.size())
        return {};
    return lines[static_cast<size_t>(id)];
}

} // namespace

void Main::PlayActionQuestion()
{
    if (gameMode == 0) {
        if ((state == states::kPlay || state == states::kPlayAnswered) && questionState >= 1
            && questionState <= 6)
            PlayActionPause();
        return;
    }
    // Writing and reversed questions stay silent on a touch; their phrase is played with the right
    // answer instead.
    if (gameMode == 3 || state != states::kPlay)
        return;
    if (questionState >= 1 && !gameQuestionModeReverse)
        AudioPlayPhrase(gameQuestion, false);
}

// The learner's own choice, passed on as mode 0. Once the state has left kPlay it does nothing;
// the two-argument form has no such guard, and PlayActionNext calls it directly with mode 1 for a
// reveal.
void Main::PlayActionAnswer(int id)
{
    if (state != states::kPlay || gameMode == 0)
        return;
    PlayActionAnswer(id, 0);
}

// Collects the texts, has JudgeAnswer rule on them, starts the flash, and only then moves the
// progress and records the result. Mode 1 is a reveal, which earns no credit.
void Main::PlayActionAnswer(int id, int mode)
{
    ui::Node* button = nullptr;
    if (id != -1 && gameButtonsObj)
        button = gameButtonsObj->FindChild("Button_answer_" + std::to_string(id));
    learning::JudgeInput in;
    in.gameMode = gameMode;
    in.section = gameSection;
    in.reveal = mode == 1;
    in.id = id;
    if (button)
        if (ui::Node* t = button->FindChild("Text"); t && t->GetText())
            in.chosen = t->GetText()->text;
    if (gameAnswerStage >= 0 && gameAnswerStage < gameAnswerStageMax
        && static_cast<size_t>(gameAnswerStage) < gameAnswerStages.size())
        in.piece = gameAnswerStages[static_cast<size_t>(gameAnswerStage)];
    // With three stages, stage 1 still has a piece after it (2 < 3); stage 2 has none, so its
    // right piece completes the line.
    in.morePieces = gameAnswerStage + 1 < gameAnswerStageMax;
    in.chosenLine = LineAt(phrasesDest, id);
    in.questionLine = LineAt(phrasesDest, gameQuestion);
    const int a = learning::JudgeAnswer(in);

    // The flash comes before any counting, so a touch it refuses changes neither progress nor
    // histories.
    if (!PlayAnswerFlash(button, a, mode))
        return; // still flashing: the touch is ignored
    const bool wrong = a == learning::kActWrong || a == learning::kActWrongCheck;
    // A wrong answer uses up the question only in a check; in other modes the buttons stay for
    // another try. A right piece with more to come does not advance the progress either.
    if (a == learning::kActRight || (IsCheck(gameMode) && wrong)) {
        PlayKeepDecided(button);
        gameProgress += 1;
        PlayProgressMove();
    }
    if (gameMode == 3)
        PlayAnswerWriting(a, mode);
    else if (IsCheck(gameMode))
        PlayAnswerCheck(a);
    else
        PlayAnswerOther(a, mode, id);
}

// Returns false when the button refuses the action. Without a button there is nothing to flash,
// and the answer goes ahead.
bool Main::PlayAnswerFlash(ui::Node* button, int a, int mode)
{
    presentation::GameButton* flash
        = button ? button->GetBehaviour<presentation::GameButton>() : nullptr;
    if (!flash)
        return true;
    if (gameMode == 0)
        return flash->Action(a, [this] { PlayActionAnswerExpired(); });
    if (gameMode == 3) {
        // JudgeAnswer reports the final piece as plain kActRight; it becomes kActLastPiece only
        // for the flash, so the caller still sees kActRight and advances the progress.
        if (a == learning::kActRight)
            return mode == 1 || flash->Action(learning::kActLastPiece, nullptr);
        return flash->Action(a, nullptr);
    }
    if (a == learning::kActRight && gameQuestionModeReverse)
        return flash->Action(a, [this] { PlayActionAnswerExpired(); });
    return flash->Action(a, nullptr);
}

// Removes the buttons that no longer matter once a question is decided. `chosen` is null for a
// reveal without a button, and then no answer button is spared.
void Main::PlayKeepDecided(ui::Node* chosen)
{
    if (!gameButtonsObj)
        return;
    // Nodes are gathered first so that the walk over Children() does not depend on what
    // ObjectRemove does to that list.
    std::vector<ui::Node*> doomed;
    for (const auto& child : gameButtonsObj->Children()) {
        const std::string& name = child->Name();
        if (child->IsDestroyedSelf() || child.get() == chosen || name == "Button_question"
            || name == "Button_stages" || (gameMode == 0 && name == "Button_next"))
            continue;
        doomed.push_back(child.get());
    }
    for (ui::Node* node : doomed)
        ObjectRemove(*node);
}

void Main::PlayAnswerWriting(int a, int mode)
{
    if (a == learning::kActWrongPiece) {
        // Only the first miss enters the history. The raised attempt count then withholds credit:
        // one wrong piece followed by all the right ones records a single failure and leaves
        // resultText as it was.
        if (gameAnswerAttempt == 0)
            DictionaryPhraseState(gameQuestion, false);
        gameAnswerAttempt += 1;
        AudioPlaySound(1);
        return;
    }
    const std::string_view line = LineAt(phrasesDest, gameQuestion);
    ui::Text* stages = nullptr;
    if (gameButtonsObj)
        if (ui::Node* node = gameButtonsObj->FindChild("Button_stages"))
            if (ui::Node* t = node->FindChild("Text"))
                stages = t->GetText();
    if (a == learning::kActRightPiece) {
        if (stages)
            stages->text = learning::PieceLine(
                line, gameAnswerStages[static_cast<size_t>(gameAnswerStage)], stages->text.size());
        // The stage moves on only after its piece has been used above; earlier, the next piece
        // would be looked up instead.
        gameAnswerStage += 1;
        return;
    }
    // The finished line replaces the pieces as a whole, so a reveal from any stage shows the same
    // text as a completed answer.
    if (stages)
        stages->text = std::string(learning::FirstVariant(line));
    if (mode == 0 && gameAnswerAttempt == 0) {
        resultText += 1;
        DictionaryPhraseState(gameQuestion, true);
    }
    AudioPlayPhrase(gameQuestion, false);
    if (mode == 1)
        questionState = 5;
    state = states::kPlayAnswered;
}

// Both checks count right answers in primaryState.total, but only mode 20 writes the outcome to
// the phrase's history.
void Main::PlayAnswerCheck(int a)
{
    if (a == learning::kActRight) {
        primaryState.total += 1;
        if (gameQuestionMode == 1)
            resultVoice += 1;
        if (gameMode == 20)
            DictionaryPhraseState(gameQuestion, true);
        AudioPlaySound(0);
        return;
    }
    if (gameMode == 20)
        DictionaryPhraseState(gameQuestion, false);
    AudioPlaySound(1);
}

void Main::PlayAnswerOther(int a, int mode, int id)
{
    if (a == learning::kActRight) {
        // Credit needs the learner's own choice at the first attempt; a reveal or an earlier miss
        // still ends the question, but without it.
        if (mode == 0 && gameAnswerAttempt == 0) {
            if (gameQuestionMode == 1)
                resultVoice += 1;
            else
                resultText += 1;
            DictionaryPhraseState(gameQuestion, true);
        }
        if (gameMode == 0)
            AudioPlayPhrase(gameQuestion, gameIntroMode != 1);
        else if (gameQuestionModeReverse)
            AudioPlayPhrase(gameQuestion, false);
        else
            AudioPlaySound(0);
        state = states::kPlayAnswered;
        return;
    }
    if (gameAnswerAttempt == 0)
        DictionaryPhraseState(gameQuestion, false);
    // In the words section the phrase chosen by mistake is marked as failed too, at every miss. In
    // the phrases section id is a variant number and would hit an unrelated phrase.
    if (gameSection == 0)
        DictionaryPhraseState(id, false);
    gameAnswerAttempt += 1;
    AudioPlaySound(1);
}

void Main::PlayActionNext()
{
    if (state != states::kPlay && state != states::kPlayAnswered)
        return;
    switch (gameMode) {
    case 0:
        PlayMarkKnown();
        return;
    case 3:
        PlayActionAnswer(-1, 1);
        return;
    case 10:
    case 20:
        if (questionState <= 3) {
            gameProgress += 1;
            PlayProgressMove();
        }
        PlayActionComplete(1);
        return;
    default:
        // The reveal names the right button itself, variant 0 or the question's own id, so the
        // flash appears on it; mode 1 keeps it free of credit.
        PlayActionAnswer(gameSection == 1 ? 0 : gameQuestion, 1);
        return;
    }
}

void Main::PlayMarkKnown()
{
    if (questionState <= 3) {
        gameProgress += 1;
        PlayProgressMove();
    }
    const auto q = static_cast<size_t>(gameQuestion);
    if (q < dictState.size())
        dictState[q].state = kPhraseKnown;
    if (gameLevel != kFavouritesLevel) {
        if (q < phrasesStates.size())
            phrasesStates[q] = RatingPair{1, 1};
        DictionaryUpdatePhraseState(gameQuestion, 1);
        // levelAmount counts the phrases not yet known, as DictionaryLoadLevelState does, so it
        // drops together with the state change.
        if (gameLevel >= 0 && static_cast<size_t>(gameLevel) < levelAmount.size())
            levelAmount[static_cast<size_t>(gameLevel)] -= 1;
    }
    // The locator gives the phrase's own level and number, which the lesson index does not when a
    // lesson joins several levels.
    if (q < phrasesLoc.size())
        FavUpdateList(phrasesLoc[q], 0);
    // The lesson becomes one question shorter, so the step counted above is taken back: progress 3
    // of 10 goes to 4, then ends as 3 of 9. A lesson of one question keeps its length.
    if (gameProgressMax >= 2) {
        gameProgressMax -= 1;
        gameProgress = std::max(0, gameProgress - 1);
        PlayProgressSet();
    }
    PlayActionComplete(1);
}

} // namespace mirvella
