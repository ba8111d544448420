/*
 * Pins down Base64 encoding and decoding through fixed vectors, malformed texts and round trips.
 * Two tables feed the parameterised tests, one run per row, with the row's name as the test's
 * suffix. Decoding reports failure as an empty optional, and the malformed rows demand strictness:
 * blanks, line breaks, misplaced padding and non-zero leftover bits must all be refused.
 */
#include "platform/codec/Base64.h"

#include <gtest/gtest.h>

#include <random>

namespace mirvella::codec {
namespace {

std::vector<uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

struct VectorCase {
    const char* name;
    const char* plain;
    const char* encoded;
};

// googletest finds this by argument-dependent lookup and prints the row's name in failures instead
// of the struct's raw bytes.
void PrintTo(const VectorCase& c, std::ostream* os)
{
    *os << c.name;
}

// RFC 4648, section 10.
const VectorCase kVectors[] = {
    {"Empty", "", ""},
    {"OneByte", "f", "Zg=="},
    {"TwoBytes", "fo", "Zm8="},
    {"ThreeBytes", "foo", "Zm9v"},
    {"FourBytes", "foob", "Zm9vYg=="},
    {"FiveBytes", "fooba", "Zm9vYmE="},
    {"SixBytes", "foobar", "Zm9vYmFy"},
};

class Base64VectorTest : public ::testing::TestWithParam<VectorCase> { };

TEST_P(Base64VectorTest, EncodesAndDecodesTheStandardVector)
{
    const auto& c = GetParam();
    EXPECT_EQ(Base64Encode(Bytes(c.plain)), c.encoded);
    auto decoded = Base64Decode(c.encoded);
    // Stops the test here on failure, since dereferencing an empty optional is undefined.
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, Bytes(c.plain));
}

// googletest needs the suffixes unique within the table and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64VectorTest, ::testing::ValuesIn(kVectors),
    [](const auto& info) { return std::string(info.param.name); });

struct RejectCase {
    const char* name;
    // Holds its length, so the NulByte row keeps all four characters; a C string would end after
    // "Zm".
    std::string text;
};

void PrintTo(const RejectCase& c, std::ostream* os)
{
    *os << c.name;
}

// Leftover bits: in "Zh==", "h" is 33 (100001); its top two bits finish the byte and the remaining
// 0001 must be zero, as in "Zg==" (100000).
const RejectCase kRejected[] = {
    {"LengthNotAMultipleOfFour", "Zm9vY"}, {"MissingPadding", "Zg"}, {"ShortPadding", "Zg="},
    {"TrailingNewline", "Zm9v\n"}, {"LeadingBlank", " Zm9v"}, {"LineBreakInside", "Zm9v\r\nYmFy"},
    {"PaddingInsideAQuad", "Zm=v"}, {"PaddingBeforeTheEnd", "Zg==Zm9v"},
    {"ThreePaddingCharacters", "Z==="}, {"OnlyPadding", "===="},
    {"TooMuchPaddingAfterAFullQuad", "Zm9v===="}, {"UrlSafeAlphabet", "-_-_"},
    {"NulByte", std::string("Zm\0v", 4)}, {"HighByte", "Zm9\xC3"},
    {"NonZeroBitsBeforeTwoPads", "Zh=="},
    {"NonZeroHighestLeftoverBitBeforeTwoPads", "ZE=="}, // "E" sets only bit 2 of the four
    {"NonZeroBitsBeforeOnePad", "Zm9="},
    {"NonZeroHigherLeftoverBitBeforeOnePad", "Zm+="}, // "+" sets bit 1 of the two, not bit 0
};

class Base64RejectTest : public ::testing::TestWithParam<RejectCase> { };

TEST_P(Base64RejectTest, GivesNoneForTextThatIsNotCanonical)
{
    EXPECT_FALSE(Base64Decode(GetParam().text).has_value());
}

INSTANTIATE_TEST_SUITE_P(Malformed, Base64RejectTest, ::testing::ValuesIn(kRejected),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Base64Test, EveryByteValueRoundTrips)
{
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    std::string text = Base64Encode(all);
    // 256 bytes are 85 triples and one byte over, so the text ends in padding and "=" belongs in
    // the set.
    EXPECT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);
    auto back = Base64Decode(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(Base64Test, RandomDataOfEveryLengthUpToAHundredRoundTrips)
{
    // The fixed seed repeats the same data on every run.
    std::mt19937 random(7);
    for (size_t length = 0; length <= 100; ++length) {
        std::vector<uint8_t> data(length);
        for (auto& b : data)
            b = static_cast<uint8_t>(random());
        std::string text = Base64Encode(data);
        // Rounds up to whole quads: 0 bytes give 0 characters, 1 to 3 give 4, and 4 give 8.
        ASSERT_EQ(text.size(), (length + 2) / 3 * 4) << length;
        auto back = Base64Decode(text);
        ASSERT_TRUE(back.has_value()) << length;
        EXPECT_EQ(*back, data) << length;
    }
}

TEST(Base64Test, ALongTextHasNoLineBreaks)
{
    // 6000 bytes are 2000 full triples, hence 8000 characters without padding, far beyond the
    // 76-column lines of MIME.
    std::vector<uint8_t> data(6000, 0xAB);
    std::string text = Base64Encode(data);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(text.size(), 8000u);
}

} // namespace
} // namespace mirvella::codec
