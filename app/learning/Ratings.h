#pragma once
// The review schedule's arithmetic: the triangular-hour time grid, the search for an age's grid
// index, the rating of an answer history, a level's progress, and the rules that move a
// history to a new time base. Pure functions over plain values; Main's routines call them.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "app/controller/Constants.h"
#include "app/learning/Records.h"

namespace mirvella::learning {

using TimeGrid = std::array<int, kTimeGridSize>;

// Entry i = 3600 × i × (i + 1) / 2 seconds.
TimeGrid MakeTimeGrid();

// The largest index j ≤ id with grid[j] ≤ ptime; 0 when id < 0 or there is none. An id past
// the grid's end searches from its last entry.
int TimeInterval(const TimeGrid& grid, int64_t ptime, int id);

// The weight of an answer of the given age in seconds: 1 under 3 days down to 0.33 from
// 180 days on; ages below zero (a clock that went back) weigh 1.
float AgeWeight(int64_t age);

// A history's rating, 0–1: a right answer adds its weight, a wrong one takes a fifth off the
// score so far; a fifth of the score, at most 1.
float PhraseRating(int now, int btime, std::span<const uint8_t> history, const TimeGrid& grid);

// The ratings of one record: (1, 1) when marked known, else its two histories' ratings.
RatingPair RateRecord(const phraseState2& record, int now, const TimeGrid& grid);

// The level-progress rule: the means of x and y (sums divided only when there are two or more
// pairs) and total = min(100, y × 50 + x × 50 rounded halves to even). state is left 0.
levelState LevelProgress(std::span<const RatingPair> pairs);
// The total of a progress pair, in single precision as the stored totals were computed.
int32_t ProgressTotal(float x, float y);

// Re-expresses the record's histories relative to `now` (ages rounded down to the grid, newer
// entries never at a larger index than older ones) and sets btime = now. Nothing happens when
// btime is not before now.
void Rebase(phraseState2& record, int now, const TimeGrid& grid);

// Records one answer at time index 0: mode 0 into learn, 1 into listen, other modes nowhere;
// the history keeps its newest maxPhraseDataItems entries.
void AppendAnswer(phraseState2& record, int questionMode, bool correct);

// A previous-form record in the current form, its answer times turned into grid ages at `now`.
phraseState2 ConvertPhraseState(const phraseState& old, int now, const TimeGrid& grid);

// The largest questionIter or answerIter of the records; 0 when none is larger.
int32_t HighestIter(std::span<const phraseState2> records);

} // namespace mirvella::learning
