/*
 * Runs the MD5 hex function over a table of known text and digest pairs, one parameterised test
 * per row. A row's name becomes both the test's suffix and what a failure prints.
 */
#include "platform/codec/Md5.h"

#include <gtest/gtest.h>

namespace mirvella::codec {
namespace {

struct DigestCase {
    const char* name;
    // A std::string rather than a C string, so that the three bytes a, NUL, b keep their length.
    std::string text;
    const char* digest;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would dump the raw
// object.
void PrintTo(const DigestCase& c, std::ostream* os)
{
    *os << c.name;
}

// RFC 1321, appendix A.5, then texts the app sends: UTF-8 passwords and bytes past a NUL.
const DigestCase kDigests[] = {
    {"Empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"A", "a", "0cc175b9c0f1b6a831c399e269772661"},
    {"Abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"MessageDigest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"Alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"AlphaNumeric", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
        "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"EightyDigits",
        "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
        "57edf4a22be3c955ac49da2e2107b67a"},
    {"Utf8Text", "привет, мир", "fce838a2cfcd53af5c40cf6e0d83baa0"},
    {"EmbeddedNul", std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    {"MillionAs", std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
};

class Md5Test : public ::testing::TestWithParam<DigestCase> { };

TEST_P(Md5Test, GivesTheKnownDigestInLowerCaseHex)
{
    EXPECT_EQ(Md5Hex(GetParam().text), GetParam().digest);
}

// GoogleTest requires these names to be unique.
INSTANTIATE_TEST_SUITE_P(Rfc1321, Md5Test, ::testing::ValuesIn(kDigests),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::codec
