/*
 * Checks that converting bytes to hex keeps leading zero digits, and that empty input gives an
 * empty string.
 */
#include "platform/codec/Hex.h"

#include <gtest/gtest.h>

#include <array>

namespace mirvella::codec {
namespace {

TEST(HexDigitsTest, GivesTwoLowerCaseDigitsPerByteInOrder)
{
    EXPECT_EQ(HexDigits({}), "");
    const std::array<uint8_t, 5> bytes = {0x00, 0x0f, 0xa5, 0xf0, 0xff};
    EXPECT_EQ(HexDigits(bytes), "000fa5f0ff");
}

} // namespace
} // namespace mirvella::codec
