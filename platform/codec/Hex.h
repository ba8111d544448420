#pragma once
// Bytes as lower-case hexadecimal digits, two per byte: digests, secrets and random tokens in
// text form.

#include <cstdint>
#include <span>
#include <string>

namespace mirvella::codec {

std::string HexDigits(std::span<const uint8_t> bytes);

} // namespace mirvella::codec
