#pragma once
// The favourites' stored text, both ways: "version=items", one item per level that has
// favourites, in ascending level order; an item is the level as three digits followed by one
// letter per phrase in the order added (A is phrase 0, B phrase 1, ...). Pure functions.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirvella::learning {

inline constexpr int kFavTextLevelLimit = 1000; // a level number must fit in three digits
inline constexpr char kFavFirstPhraseChar = 'A';
inline constexpr char kFavLastPhraseChar = '~'; // the last printable ASCII character

// The stored text of `favLevels` (entry l: the favourite phrase numbers of level l, in the order
// added) at `version`. Levels without favourites give no item; no favourites at all give the
// version followed by "=". What the form cannot hold (a level of 1000 or more, a phrase number
// whose letter would not be printable ASCII) is left out rather than written unreadably.
std::string FormatFavourites(int version, std::span<const std::vector<int>> favLevels);

// Reads a stored text into one list per catalogue level (`levelCount` lists, the rest of the text
// ignored). Returns std::nullopt when the text is not an integer version, "=" and a list.
// Items of three characters or fewer are skipped, as are items whose first three characters are
// not a level number from 0 up to levelCount − 1; letters for phrase numbers outside
// 0 … phraseCount − 1, and a second letter for a phrase already read for that level, are skipped
// one by one.
std::optional<std::vector<std::vector<int>>> ReadFavourites(
    std::string_view text, int levelCount, int phraseCount);

} // namespace mirvella::learning
