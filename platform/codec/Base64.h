#pragma once
// Base64 of RFC 4648: standard alphabet, "=" padding, no line breaks.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mirvella::codec {

std::string Base64Encode(std::span<const uint8_t> data);
// std::nullopt for any text that is not canonical padded Base64 (bad characters, bad length,
// misplaced padding, whitespace).
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

} // namespace mirvella::codec
