// The timed phases of one question: entering, hints and speaking, the intro's reveal, the wait
// for the voice and a short rest, then the next question. Time stands still while a menu or a
// message is open, while the question is paused or dragged.
#include "app/learning/QuestionPhases.h"

#include <array>

#include "app/controller/Constants.h"
#include "app/controller/Main.h"
#include "platform/device/PhraseService.h"

namespace mirvella::learning {

namespace {
// Hints are tried from left to right, so the order counts. The arrays have static storage, which
// keeps the spans returned by LessonHints valid after the call.
constexpr std::array<int, 4> kIntroHints{8, 6, 12, 1};
constexpr std::array<int, 2> kAnswerHints{2, 11};
constexpr std::array<int, 1> kWritingHints{2};
} // namespace

std::span<const int> LessonHints(int mode)
{
    switch (mode) {
    case 0:
        return kIntroHints;
    case 1:
    case 2:
    case 4:
        return kAnswerHints;
    case 3:
        return kWritingHints;
    default:
        return {};
    }
}

// Each id in the hint tables has a case here; one added there without a case would get 0, the
// value for no hint.
int LessonHintText(int id, int section)
{
    const bool s1 = section == 1;
    switch (id) {
    case 1:
        return 56;
    case 2:
        return 57;
    case 6:
        return s1 ? 147 : 68;
    case 8:
        return s1 ? 151 : 134;
    case 11:
        return s1 ? 153 : 137;
    case 12:
        return s1 ? 173 : 172;
    default:
        return 0;
    }
}

bool LessonHintOpensSettings(int id)
{
    return id == 1 || id == 2;
}

} // namespace mirvella::learning

namespace mirvella {

namespace {

constexpr int kTextClose = 54;
constexpr int kTextSettings = 8;
constexpr int kMenuSettings = 130;
constexpr float kSpeakWait = 0.5f; // seconds after a phrase starts before its end is polled

// An index outside the delay table gives no delay, so the phase is due at once.
float IntroDelay(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= gameIntroDelayArray.size())
        return 0.0f;
    return gameIntroDelayArray[static_cast<size_t>(index)];
}

} // namespace

bool Main::PlayHint()
{
    return HelpLesson();
}

// Each call runs at most one case. States 0, 4 and 10 have none and wait for another method to
// move them on; state 2 leaves from here only in intro mode.
void Main::GamePlay()
{
    gameTime += frameTime;
    const bool dragged = swipeState >= 21 && swipeState <= 29;
    if (stateMenu != 0 || stateMessage != 0 || statePause != 0 || dragged) {
        // gameTime has already advanced, so moving the deadline by the same frame keeps the time
        // left: 0.3 s before a menu opens is still 0.3 s after it closes.
        questionStateTime += frameTime;
        return;
    }
    const bool due = gameTime >= questionStateTime;
    const bool silent = !platform.phrases.LanguagesIsPlaying();
    switch (questionState) {
    case 1:
        if (due)
            PlayPhaseSpeak();
        break;
    case 2:
        if (gameMode == 0 && due && silent)
            PlayPhaseIntroSpoken();
        break;
    case 3:
        if (due) {
            // The state is set before the call so that a state set by PlayActionAnswer stands; the
            // deadline is set after it and replaces one the call may set.
            questionState = 4;
            PlayActionAnswer(gameQuestion, 1);
            questionStateTime = gameTime + 0.5f;
        }
        break;
    case 5:
        if (due && silent) {
            questionState = 6;
            questionStateTime = gameTime + (gameAnimation != 0 ? 1.0f : 0.0f);
        }
        break;
    case 6:
        if (due)
            questionState = 7;
        break;
    case 7:
        // Leaving state 7 before the call keeps the completion from repeating on the next frame.
        questionState = 10;
        PlayActionComplete(1);
        break;
    case 8:
        questionState = 10;
        PlayActionComplete(2);
        break;
    default:
        break;
    }
}

void Main::PlayPhaseSpeak()
{
    if (!helpMess && PlayHint()) {
        // questionState stays 1 with its deadline passed, so this phase runs again on the next
        // frame that is not frozen, and helpMess then skips the hint.
        helpMess = true;
        return; // the question waits for the hint to close
    }
    float wait = 0.0f;
    if (gameMode == 3 || gameQuestionModeReverse) {
        wait = 0.0f;
    } else if (gameMode == 0 && gameIntroMode == 1) {
        AudioPlayPhrase(gameQuestion, true);
        wait = kSpeakWait;
    } else {
        AudioPlayPhrase(gameQuestion, false);
        wait = kSpeakWait;
    }
    questionState = 2;
    questionStateTime = gameTime + wait;
}

// With gameIntroMode 2 there is no reveal: states 3 and 4 are skipped, progress is counted here
// and the question goes straight to state 5.
void Main::PlayPhaseIntroSpoken()
{
    if (gameIntroMode != 2) {
        questionState = 3;
        questionStateTime = gameTime + IntroDelay(gameIntroDelay);
        return;
    }
    questionState = 5;
    questionStateTime = gameTime;
    gameProgress += 1;
    PlayProgressMove();
    state = states::kPlayAnswered;
}

void Main::PlayActionQuestionReady()
{
    if (questionState != 0)
        return;
    if (gameMode == 0 && gameIntroMode == 2) {
        questionState = 1;
        questionStateTime = gameTime + IntroDelay(gameIntroDelay);
        return;
    }
    // A writing question whose learned line is empty has no piece to wait for: it is revealed.
    if (gameMode == 3 && gameAnswerStageMax == 0) {
        questionState = 1;
        questionStateTime = gameTime;
        PlayActionAnswer(-1, 1);
    }
}

void Main::PlayActionAnswerReady()
{
    // When PlayActionQuestionReady has already moved to state 1, its deadline must stay, or the
    // intro delay would be cut short.
    if (questionState != 0)
        return;
    questionState = 1;
    questionStateTime = gameTime;
}

void Main::PlayActionAnswerExpired()
{
    // questionStateTime is kept, so what is left of the last deadline, such as the 0.5 s set in
    // state 3, still has to pass.
    questionState = 5;
}

void Main::PlayActionCompleteState(int act)
{
    // States 7 and 8 ignore the deadline and complete on the next GamePlay call that is not
    // frozen. Act 3 goes through state 5 instead, with its wait for the voice and the rest. Other
    // acts change nothing.
    if (act == 11 || act == 12)
        questionState = 8;
    else if (act == 1)
        questionState = 7;
    else if (act == 3)
        questionState = 5;
}

} // namespace mirvella
