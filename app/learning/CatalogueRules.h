#pragma once
// The catalogue's arithmetic: the integer names of levels and phrases, part lookup and display
// names, the split of a level text into phrase lines, and the check lesson's share per level.
// Pure functions over plain values; Main's routines call them.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirvella::learning {

// Level key: section × 100000 + level × 100 + language.
constexpr int LevelKey(int section, int level, int lang)
{
    return section * 100000 + level * 100 + lang;
}
constexpr int LevelKeyLanguage(int key)
{
    return key % 100;
}
constexpr int LevelKeyLevel(int key)
{
    return (key / 100) % 1000;
}
// The level id (section × 1000 + level) a level key names; level files are named by it.
constexpr int LevelKeyId(int key)
{
    return key / 100;
}
constexpr int LevelKeySection(int key)
{
    return key / 100000;
}
// Level id: section × 1000 + level.
constexpr int LevelId(int section, int level)
{
    return section * 1000 + level;
}
// Phrase locator: section × 1000000 + level × 1000 + phrase.
constexpr int PhraseLocator(int section, int level, int phrase)
{
    return section * 1000000 + level * 1000 + phrase;
}
constexpr int LocatorLevelId(int locator)
{
    return locator / 1000;
}
constexpr int LocatorPhrase(int locator)
{
    return locator % 1000;
}
constexpr int LocatorLevel(int locator)
{
    return locator / 1000 - (locator / 1000000) * 1000;
}

// The index of the last part end ≤ level in the section's part row; −1 within the first part.
int PartId(std::span<const int> partRow, int level);
// The level's number within its part, from 1.
std::string LevelName(std::span<const int> partRow, int level);

// A level text as phrase lines: carriage returns dropped, split at line feeds.
std::vector<std::string> SplitLines(std::string_view text);

// The check lesson's share per level: the quota q that spreads about `maxQuestions` questions
// over levels with the given counts of open phrases. 0 without levels.
int CheckQuota(std::span<const int> candidateCounts, int maxQuestions);

// Orders candidates by ascending rating sum with the exchange pass whose ties move the later
// candidate forward; `sums[i]` belongs to candidate i of the input.
void OrderBySum(std::vector<int>& candidates, std::span<const float> sums);

} // namespace mirvella::learning
