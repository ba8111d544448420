/*
 * Turns a phrase's answer history into ratings and keeps that history dated. An answer is one
 * byte: the low bit tells whether it was right, the upper bits index the time grid and give its
 * age as of the record's btime, so PhraseRating adds the time since then. Rebase moves that zero
 * point to now and has to run before AppendAnswer, which files a new answer at index 0. Histories
 * run from oldest to newest, and scoring, trimming and the index bound rely on that order.
 * LevelProgress averages rating pairs such as RateRecord gives.
 */
#include "app/learning/Ratings.h"

#include <algorithm>
#include <cmath>

namespace mirvella::learning {

TimeGrid MakeTimeGrid()
{
    TimeGrid grid{};
    // The product is always even, so the halving is exact: 0, 3600, 10800, 21600 and so on.
    for (int i = 0; i < kTimeGridSize; ++i)
        grid[i] = 3600 * i * (i + 1) / 2;
    return grid;
}

int TimeInterval(const TimeGrid& grid, int64_t ptime, int id)
{
    if (id < 0)
        return 0;
    id = std::min(id, kTimeGridSize - 1);
    // Downward search with a halving stride: a jump lands only where the grid is still above
    // ptime, so the answer is never skipped.
    int step = id;
    // For ptime 11000 and id 10, the stride 5 jumps to 5, then single steps reach 4, 3 and 2,
    // where 10800 fits. The step by one also ends the search once the stride is 0.
    for (;;) {
        if (grid[id] <= ptime)
            return id;
        step /= 2;
        if (id - step >= 0 && grid[id - step] > ptime)
            id -= step;
        id -= 1;
        if (id < 0)
            return 0;
    }
}

namespace {

constexpr int64_t kDay = 86400; // seconds

struct AgeBand {
    int64_t below; // seconds
    float weight;
};
// AgeWeight takes the first match, so the bands must stay in ascending order. An age of exactly 3
// days already weighs 0.8.
constexpr AgeBand kAgeBands[] = {
    {3 * kDay, 1.0f},
    {10 * kDay, 0.8f},
    {30 * kDay, 0.64f},
    {90 * kDay, 0.51f},
    {180 * kDay, 0.40f},
};
constexpr float kOldestWeight = 0.33f;

} // namespace

float AgeWeight(int64_t age)
{
    for (const AgeBand& band : kAgeBands)
        if (age < band.below)
            return band.weight;
    return kOldestWeight;
}

float PhraseRating(int now, int btime, std::span<const uint8_t> history, const TimeGrid& grid)
{
    // The score is capped only at the end. Four fresh right answers and then a wrong one give 4 *
    // 0.8 * 0.2 = 0.64; with the wrong one first they give 0.8.
    float score = 0.0f;
    for (uint8_t entry : history) {
        int64_t age = static_cast<int64_t>(now) + grid[(entry >> 1) % kTimeGridSize] - btime;
        if (entry & 1)
            score += AgeWeight(age);
        else
            score *= 0.8f;
    }
    return std::min(score * 0.2f, 1.0f);
}

RatingPair RateRecord(const phraseState2& record, int now, const TimeGrid& grid)
{
    if (record.state == kPhraseKnown)
        return {1.0f, 1.0f};
    return {PhraseRating(now, record.btime, record.learn, grid),
        PhraseRating(now, record.btime, record.listen, grid)};
}

int32_t ProgressTotal(float x, float y)
{
    float percent = y * 50.0f + x * 50.0f;
    return static_cast<int32_t>(std::min(100.0f, std::nearbyint(percent)));
}

levelState LevelProgress(std::span<const RatingPair> pairs)
{
    float x = 0.0f;
    float y = 0.0f;
    for (const RatingPair& pair : pairs) {
        x += pair.x;
        y += pair.y;
    }
    if (pairs.size() > 1) {
        x /= static_cast<float>(pairs.size());
        y /= static_cast<float>(pairs.size());
    }
    levelState progress;
    progress.progressX = x;
    progress.progressY = y;
    progress.total = ProgressTotal(x, y);
    return progress;
}

namespace {

void RebaseHistory(std::vector<uint8_t>& history, int64_t shift, const TimeGrid& grid)
{
    // The previous entry's index caps the next, so rounding cannot make a newer answer look older.
    // The byte has room for the index only while kTimeGridSize is at most 128.
    int bound = kTimeGridSize - 1;
    for (uint8_t& entry : history) {
        int t = TimeInterval(grid, shift + grid[(entry >> 1) % kTimeGridSize], bound);
        entry = static_cast<uint8_t>(t * 2 + (entry & 1));
        bound = t;
    }
}

std::vector<uint8_t> ConvertHistory(const std::vector<int32_t>& old, int now, const TimeGrid& grid)
{
    std::vector<uint8_t> history;
    history.reserve(old.size());
    int bound = kTimeGridSize - 1;
    for (int32_t entry : old) {
        // A time later than now gives a negative age and index 0, which then holds all newer
        // entries at 0 too.
        int64_t age = static_cast<int64_t>(now) - (entry >> 1);
        int t = TimeInterval(grid, age, bound);
        history.push_back(static_cast<uint8_t>(t * 2 + (entry & 1)));
        bound = t;
    }
    return history;
}

} // namespace

void Rebase(phraseState2& record, int now, const TimeGrid& grid)
{
    if (record.btime >= now)
        return;
    int64_t shift = static_cast<int64_t>(now) - record.btime;
    RebaseHistory(record.learn, shift, grid);
    RebaseHistory(record.listen, shift, grid);
    // btime has to move together with the histories, or the shift would be counted twice.
    record.btime = now;
}

void AppendAnswer(phraseState2& record, int questionMode, bool correct)
{
    std::vector<uint8_t>* history = questionMode == 0 ? &record.learn
        : questionMode == 1                           ? &record.listen
                                                      : nullptr;
    if (!history)
        return;
    history->push_back(correct ? 1 : 0);
    if (history->size() > static_cast<size_t>(maxPhraseDataItems))
        history->erase(history->begin(), history->end() - maxPhraseDataItems);
}

phraseState2 ConvertPhraseState(const phraseState& old, int now, const TimeGrid& grid)
{
    phraseState2 record;
    record.questionIter = old.questionIter;
    record.answerIter = old.answerIter;
    record.state = static_cast<uint8_t>(old.state & 0xff);
    record.learn = ConvertHistory(old.learn, now, grid);
    record.listen = ConvertHistory(old.listen, now, grid);
    record.btime = now;
    return record;
}

int32_t HighestIter(std::span<const phraseState2> records)
{
    int32_t highest = 0;
    for (const phraseState2& record : records)
        highest = std::max({highest, record.questionIter, record.answerIter});
    return highest;
}

} // namespace mirvella::learning
