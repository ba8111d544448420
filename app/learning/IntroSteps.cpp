// The intro lesson's own steps: skip, back to the phrase before, pause and resume, and putting the
// phrase into the favourites.
#include <algorithm>

#include "app/controller/Constants.h"
#include "app/controller/Main.h"
#include "app/learning/Answers.h"
#include "app/presentation/GameButton.h"
#include "app/presentation/Styles.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace mirvella {

namespace {
constexpr int kTextClose = 54;
// A bit number within gameHelp, not a text number.
constexpr int kHintFavourites = 13;
} // namespace

// Moves the intro on to its next phrase without recording an answer.
void Main::PlayActionSkip()
{
    if (gameMode != 0 || (state != states::kPlay && state != states::kPlayAnswered))
        return;
    // Up to questionState 3 the current phrase has not been counted in gameProgress yet; above 3
    // it has, and counting it here again would make the lesson end early.
    if (questionState <= 3) {
        gameProgress += 1;
        PlayProgressMove();
    }
    PlayActionComplete(1);
}

// Goes back one phrase by giving the previous phrase and the current one the lowest questionIter
// values, then asking for the next question as usual.
void Main::PlayActionPrev()
{
    if (gameMode != 0 || (state != states::kPlay && state != states::kPlayAnswered))
        return;
    // The position before the current phrase: at progress 5 this is 4 while the phrase is
    // uncounted, and 3 once questionState is above 3. Below 0 there is nothing to go back to.
    const int t = gameProgress - 1 - (questionState > 3 ? 1 : 0);
    if (t < 0)
        return;
    const auto q = static_cast<size_t>(gameQuestion);
    if (q >= dictState.size())
        return;
    int m = dictState[q].questionIter;
    int p = -1;
    // Finds the lowest questionIter, m, among the phrases still to learn and the current one, and
    // as p the other phrase to learn that was asked last.
    for (size_t i = 0; i < dictState.size(); ++i) {
        if (dictState[i].state != kPhraseToLearn)
            continue;
        m = std::min(m, dictState[i].questionIter);
        if (i != q
            && (p < 0
                || dictState[i].questionIter > dictState[static_cast<size_t>(p)].questionIter))
            p = static_cast<int>(i);
    }
    // With the current phrase at 12 and others at 9 and 11, m is 9: the current one becomes 8 and
    // the one at 11 becomes 7, which puts p ahead of it. The floor of 0 can make both equal when m
    // is 0 or 1.
    dictState[q].questionIter = std::max(m - 1, 0);
    if (p >= 0)
        dictState[static_cast<size_t>(p)].questionIter = std::max(m - 2, 0);
    gameProgress = t;
    PlayProgressMove();
    // This is -1 when no other phrase is left to learn.
    questionId = p;
    PlayActionComplete(1);
}

void Main::PlayActionPause()
{
    if (gameMode != 0)
        return;
    ui::Text* text = nullptr;
    if (gameButtonsObj)
        if (ui::Node* question = gameButtonsObj->FindChild("Button_question"))
            if (ui::Node* t = question->FindChild("Text"))
                text = t->GetText();
    const buttonStyle style = ButtonStyleAt(Skin().gameButtonQuestionStyle);
    // Resuming only clears the flag and the colour; the question was already set back when the
    // pause began.
    if (statePause != 0) {
        statePause = 0;
        if (text)
            text->color = style.fontColor;
        return;
    }
    statePause = 1;
    questionState = 1;
    AudioReset();
    if (text)
        text->color = style.fontColorOk;
    if (state != states::kPlayAnswered)
        return;
    state = states::kPlay;
    // Pausing after the answer takes the counted step back, because questionState 1 marks the
    // phrase as not yet counted.
    gameProgress = std::max(0, gameProgress - 1);
    PlayProgressSet();
    if (gameButtonsObj)
        if (ui::Node* answer
            = gameButtonsObj->FindChild("Button_answer_" + std::to_string(gameQuestion)))
            if (auto* flash = answer->GetBehaviour<presentation::GameButton>())
                flash->Action(learning::kActNormal, nullptr);
}

void Main::PlayActionFav()
{
    if (gameMode != 0 || gameLevel == kFavouritesLevel
        || (state != states::kPlay && state != states::kPlayAnswered))
        return;
    // Counted before the new phrase is added, so both limits below compare against the number of
    // favourites already there.
    size_t count = 0;
    for (const auto& level : favLevels)
        count += level.size();
    const bool section1 = gameSection == 1;
    if (count >= static_cast<size_t>(favMax)) {
        Message(InterfaceText(section1 ? 183 : 182), InterfaceText(kTextClose),
            [this] { MessageOff(); });
        return;
    }
    if (questionState <= 3) {
        gameProgress += 1;
        PlayProgressMove();
    }
    // This must come before PlayActionComplete, which can move gameQuestion on to another phrase.
    if (static_cast<size_t>(gameQuestion) < phrasesLoc.size())
        FavUpdateList(phrasesLoc[static_cast<size_t>(gameQuestion)], 1);
    // The hint appears once, remembered by its bit in gameHelp. If favWarningNum were 10, adding
    // the eleventh favourite would show it. The lesson then waits until PlayActionFavOk moves it
    // on.
    if (count < static_cast<size_t>(favWarningNum) || ((gameHelp >> kHintFavourites) & 1)) {
        PlayActionComplete(1);
        return;
    }
    gameHelp |= 1 << kHintFavourites;
    SavesSave("help", gameHelp, true);
    Message(InterfaceText(section1 ? 181 : 180), InterfaceText(kTextClose),
        [this] { PlayActionFavOk(); });
}

void Main::PlayActionFavOk()
{
    MessageOff();
    PlayActionComplete(1);
}

} // namespace mirvella
