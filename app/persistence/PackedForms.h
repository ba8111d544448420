#pragma once
// The packed byte forms of a level's records and the favourites text, as they travel to and from
// the account server. Pure functions: the server validates uploads with the same parsers.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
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
// The stamp of a favourites text "stamp=items": std::nullopt unless it has exactly two parts
// around "=" and the first is a decimal int.
std::optional<int> FavouritesStamp(std::string_view text);

} // namespace mirvella::persistence
