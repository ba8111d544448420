#pragma once
// Which level files a download fetches: more levels of the current section (both languages up
// to the section's end, the native language first at each level), or the levels a new data
// version changed that the device already has.

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace mirvella::online {

struct LanguageLevels {
    int lang = 0;  // language index
    int count = 0; // level files of the section on the device
};

// Level keys, level by level from the smaller count up to limit − 1: the native language's key
// when it lacks the level, then the learned language's.
std::vector<int> MoreLevelsList(
    int section, LanguageLevels native, LanguageLevels learned, int limit);

// The items of `ids` (level keys joined by ",") that are non-negative decimal ints naming a
// counted language, section 0 or 1 and a level below counts[language][section], in their order.
std::vector<int> UpdateLevelsList(std::string_view ids, std::span<const std::array<int, 2>> counts);

} // namespace mirvella::online
