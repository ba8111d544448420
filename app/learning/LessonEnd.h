#pragma once
// A lesson's length and the outcome of the check lessons: pure rules over plain numbers, used by
// the play header (the length) and the lesson's end (percent, stars, unlock).

#include <span>

namespace mirvella::learning {

// Questions in a lesson of `mode` in `section` with lesson size index `sizeIndex`, given
// `openCount` records not marked known. 0 when nothing is open; modes 1–4 scale the level's
// phrase count to the size (halves to even), check lessons (10, 20) take at most the section's
// check maximum, the intro and the background intro every open phrase.
int LessonLength(int mode, int section, int sizeIndex, int openCount);

// Right answers as a whole percentage of the length (0 for an empty lesson).
int CheckPercent(int right, int length);

// A star check's stars: 1 (gold) from 90 %, 2 (silver) from 70 %, else 0.
int CheckStars(int percent);

// An unlock check passes from 90 %.
bool CheckUnlocks(int percent);

// The levels a passed unlock check opens: from the first level of the part holding the
// segment's first level up to and including the level numbered as the segment's end, cut at
// levelCount. first > last when there are none.
struct LevelRange {
    int first = 0;
    int last = -1;
};
LevelRange UnlockRange(
    std::span<const int> partRow, std::span<const int> segmentRow, int segment, int levelCount);

// The levels of check segment `segment`: [previous end, end).
LevelRange SegmentLevels(std::span<const int> segmentRow, int segment);

} // namespace mirvella::learning
