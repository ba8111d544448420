#pragma once
// The result screen's arithmetic: which body a lesson shows, where its numbers start and what
// they count up to, whether the completion sound plays, where continue leads, and the unlock
// check's description. Pure functions over what the lesson left behind; ResultScreen.cpp and
// ResultBodies.cpp put them on the screen.

#include <span>
#include <string>
#include <string_view>

#include "app/learning/Records.h"

namespace mirvella::ui {
class Node;
}

namespace mirvella::learning {

enum class ResultBody { Details, State, Statistics };

// What a finished lesson left for its result screen.
struct ResultInput {
    int gameMode = 0;
    int gameLevel = 0;
    int gameProgressMax = 0; // questions asked
    levelState primaryState; // total: percentage at the start, or right answers in a check
    int resultText = 0;
    int resultVoice = 0; // star check: 1000 × listening questions + right listening answers
    int newTotal = 0;    // the level's total now (the favourites' in the favourites lesson)
};

struct ResultTotals {
    ResultBody body = ResultBody::Details;
    int totalStart = 0;  // the total's first number
    int totalTarget = 0; // count-up 0 runs to it
    bool playsLevelOk = false;
    bool continuesToLevels = false; // else to the mode list
    // Details: the rows' targets (count-ups 1 and 2).
    int detailText = 0;
    int detailVoice = 0;
    // Statistics: questions of each kind and their right answers (count-ups 3 and 4).
    int textQuestions = 0;
    int voiceQuestions = 0;
    int textRight = 0;
    int voiceRight = 0;

    bool operator==(const ResultTotals&) const = default;
};

inline constexpr int kUnlockCheckMode = 10;
inline constexpr int kStarCheckMode = 20;

constexpr bool IsCheckLesson(int gameMode)
{
    return gameMode == kUnlockCheckMode || gameMode == kStarCheckMode;
}

ResultTotals ComputeResultTotals(const ResultInput& in);

// The number of levels the unlock check's description speaks of: the segment's end less the end
// of the last part that ends before it (0 when none). 0 for a segment outside the row.
int UnlockedLevelCount(std::span<const int> partRow, std::span<const int> segmentRow, int segment);

// The description for n levels: with "|" in the text, the first form for counts ending in 12–14,
// the second for counts ending in 2–4, the first for all others (a third form is never used);
// then every "#" becomes n.
std::string LevelCountText(std::string_view text, int n);

// Builds the result screen's nodes under `root` ("Canvas/Result") unless they are there already:
// "Head/Title", "Continue", "Total/Digits" and "Total/Percent", and the three bodies "Details",
// "State" and "Statistics". Defined with the bodies (ResultBodies.cpp).
void BuildResultNodes(ui::Node& root);

} // namespace mirvella::learning
