/*
 * Splits each byte into two 4-bit halves and looks each up in a digit table.
 */
#include "platform/codec/Hex.h"

namespace mirvella::codec {

std::string HexDigits(std::span<const uint8_t> bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(bytes.size() * 2, '0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // High half first, so 0x3A becomes "3a".
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 15];
    }
    return out;
}

} // namespace mirvella::codec
