#pragma once
// The key forms of the preference store: personal keys, a level's record, iteration and state
// keys, the favourites key, the level-count key, and the profile list "uids". Pure functions.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirvella::persistence {

// "P_x": setting x of profile P.
std::string PersonalKey(int user, std::string_view name);
// "P_L_level_N": the phrase records of level id N of learned language L.
std::string RecordKey(int user, int lang, int levelId);
std::string IterKey(std::string_view recordKey);       // record key + "_iter"
std::string StateKey(std::string_view recordKey);      // record key + "_state"
std::string UnreadableKey(std::string_view recordKey); // record key + "_unreadable"
// "P_L_fav_S": the favourites of section S.
std::string FavKey(int user, int lang, int section);
// "base_L_section_S": levels of language L in section S stored on the device (global).
std::string LevelCountKey(int lang, int section);

// The ids of a "uids" value in list order: items that are not a non-negative decimal int are
// skipped ("0,abc,2" gives 0 and 2).
std::vector<int> ParseUserIds(std::string_view text);
std::string JoinUserIds(std::span<const int> ids);

// A whole decimal int (an optional "-", digits, nothing else), or false.
bool ParseInt(std::string_view text, int& out);

// The personal settings and account keys a profile owns, deleted with it ("pass" lives in the
// credential store).
inline constexpr std::string_view kPersonalKeys[]
    = {"src", "dest", "skin", "scale", "lesson", "voice", "sound", "delay", "anim", "fmode",
        "reverse", "repeat", "iter", "help", "name", "login", "pass"};

} // namespace mirvella::persistence
