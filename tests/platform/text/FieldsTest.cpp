/*
 * Runs tables of short texts through three text helpers: cutting at a separator, reading a whole
 * decimal number and testing for a plain ASCII word. Each table row carries its expected result,
 * and one parameterised test compares it with what the helper returns. The word check needs no
 * table and loops over refused and accepted texts.
 */
#include "platform/text/Fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mirvella::text {
namespace {

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string_view> pieces;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

// A text with n separators gives n + 1 pieces, so "||" gives three empty ones and an empty text
// gives one. No piece is dropped, which keeps the position of each field.
const SplitCase kSplitCases[] = {
    {"EmptyTextIsOneEmptyPiece", "", {""}},
    {"NoSeparatorIsTheWholeText", "hola", {"hola"}},
    {"LeadingSeparatorGivesAnEmptyFirstPiece", "|a", {"", "a"}},
    {"TrailingSeparatorGivesAnEmptyLastPiece", "a|", {"a", ""}},
    {"AdjacentSeparatorsKeepTheEmptyPieceBetween", "a||b", {"a", "", "b"}},
    {"OnlySeparators", "||", {"", "", ""}},
};

class SplitAtTest : public ::testing::TestWithParam<SplitCase> { };

TEST_P(SplitAtTest, CutsAtEverySeparator)
{
    EXPECT_EQ(SplitAt(GetParam().text, '|'), GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitAtTest, ::testing::ValuesIn(kSplitCases),
    [](const auto& info) { return std::string(info.param.name); });

struct DecimalCase {
    const char* name;
    std::string_view text;
    std::optional<int> value;
};

void PrintTo(const DecimalCase& c, std::ostream* os)
{
    *os << c.name;
}

// The number must take up the whole text: "12a" is refused and not read as 12. 2147483648 is one
// past the largest int and gives none instead of wrapping round.
const DecimalCase kDecimalCases[] = {
    {"EmptyIsNone", "", std::nullopt},
    {"ALoneMinusIsNone", "-", std::nullopt},
    {"PlusIsNone", "+1", std::nullopt},
    {"LeadingBlankIsNone", " 1", std::nullopt},
    {"TrailingBlankIsNone", "1 ", std::nullopt},
    {"TrailingLetterIsNone", "12a", std::nullopt},
    {"TooLargeForIntIsNone", "2147483648", std::nullopt},
    {"Zero", "0", 0},
    {"Negative", "-5", -5},
    {"LargestInt", "2147483647", 2147483647},
    {"LeadingZerosAreDigits", "007", 7},
};

class ParseDecimalTest : public ::testing::TestWithParam<DecimalCase> { };

TEST_P(ParseDecimalTest, ReadsOnlyAWholeNumber)
{
    // Comparing optionals keeps "no number" apart from the number 0.
    EXPECT_EQ(ParseDecimal<int>(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseDecimalTest, ::testing::ValuesIn(kDecimalCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IsAsciiWordTest, AcceptsOnlyLettersDigitsAndUnderscore)
{
    // The text with a NUL byte is given its length of 3; without it the view would end at the NUL
    // and hold "a", which is a valid word.
    for (std::string_view bad :
        {std::string_view(""), std::string_view("a b"), std::string_view("caf\xC3\xA9"),
            std::string_view("a-b"), std::string_view("a\0b", 3), std::string_view("a/b")})
        EXPECT_FALSE(IsAsciiWord(bad)) << bad;
    for (std::string_view good : {"download_stuck_3", "Z", "0", "_"})
        EXPECT_TRUE(IsAsciiWord(good)) << good;
}

} // namespace
} // namespace mirvella::text
