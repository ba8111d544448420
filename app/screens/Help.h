#pragma once
// The rules of the hints: which bit says a hint was shown, which hints a lesson offers, and when
// a rating prompt is due. Pure functions of the profile's counters; Main's Help routines show
// what they pick.

#include <span>

#include "app/screens/HintTables.h"

namespace mirvella::screens {

// The row of hint `id`, or nullptr when there is no such hint.
const Hint* FindHint(int id);

// Whether bit `id` of the profile's help bits is set; false for an id that has no bit.
bool HintShown(int gameHelp, int id);

// The hints a lesson of `mode` offers in order: 8, 6, 12, 1 in the intro (mode 0); 2, 11 when
// learning, listening or reading (1, 2, 4); 2 when writing (3); none in any other mode.
std::span<const int> LessonHints(int mode);

// The rating prompt due at answer count `gameIter`: hint 5 from 801 to 3199 answers while it has
// not been shown; hint 7 from 3201 answers once hint 5 has been and 7 has not; else -1. A learner
// who first gets here with 3200 answers or more without hint 5 is never asked.
int RatingPromptDue(int gameIter, int gameHelp);

} // namespace mirvella::screens
