#pragma once
// The packed byte forms of a level's records and the favourites text, as they travel to and from
// the account server. Pure functions: the server validates uploads with the same parsers.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/codec/PhraseRecords.h"

namespace mirvella::persistence {

struct CurrentPack {
    uint8_t levelState = 0;
    std::vector<phraseState2> records;
};

struct PreviousPack {
    int32_t levelState = 0;
    std::vector<phraseState> records;
};

// The current packed form: the level's state byte, then each record's fields.
std::vector<uint8_t> PackLevelBytes(uint8_t levelState, std::span<const phraseState2> records);
// Strict parsers: std::nullopt unless the bytes hold exactly one pack of that form, to their end.
std::optional<CurrentPack> ParseCurrentPack(std::span<const uint8_t> bytes);
std::optional<PreviousPack> ParsePreviousPack(std::span<const uint8_t> bytes);
// A received level pack in the form its bytes 1–3 name: any of them not 0 is the current form.
// When all three are 0 (every previous pack with a small level state, but also a current pack
// whose first phrase was never answered) the previous form is tried first and the current form
// only when that fails, since about one previous pack in a hundred also parses as the current
// form. std::nullopt when the chosen form does not parse to its end.
using LevelPack = std::variant<CurrentPack, PreviousPack>;
std::optional<LevelPack> ParseLevelPack(std::span<const uint8_t> bytes);
// The number of records of either form.
size_t LevelPackRecordCount(const LevelPack& pack);
// The stamp of a favourites text "stamp=items": std::nullopt unless it has exactly two parts
// around "=" and the first is a decimal int.
std::optional<int> FavouritesStamp(std::string_view text);

} // namespace mirvella::persistence
