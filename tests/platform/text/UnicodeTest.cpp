/*
 * Checks Unicode text helpers against tables of examples: regular expressions, splitting, ordering
 * by locale, lower case, equality without case and UTF-8 validity. Each group has a case struct, a
 * table and one parameterised test, so a new example is a new table row. Texts and results are
 * UTF-8, and characters or bytes that are hard to type or see are written as escapes.
 */
#include "platform/text/Unicode.h"

#include <gtest/gtest.h>

namespace mirvella::text {
namespace {

// In this table a whole match is also a find, so whole is never true where found is false. A
// pattern that does not compile gives false for both instead of throwing.
struct RegexCase {
    const char* name;
    const char* pattern;
    const char* text;
    bool found;
    bool whole;
};

void PrintTo(const RegexCase& c, std::ostream* os)
{
    *os << c.name;
}

// The input filters check one typed character at a time against these classes.
const RegexCase kRegexCases[] = {
    {"InvalidPatternMatchesNothing", "[", "[", false, false},
    {"UnclosedGroupMatchesNothing", "(a", "a", false, false},
    {"HyphenIsNoNameCharacter", "[\\w ]", "-", false, false},
    {"AtSignIsNoNameCharacter", "[\\w ]", "@", false, false},
    {"PlusIsNoLoginCharacter", "[\\w\\-\\.@]", "+", false, false},
    {"BlankIsNoLoginCharacter", "[\\w\\-\\.@]", " ", false, false},
    {"EmptyTextHasNoCharacter", "[\\w ]", "", false, false},
    {"LatinLetterIsAWordCharacter", "[\\w ]", "q", true, true},
    {"CyrillicLetterIsAWordCharacter", "[\\w ]", "ж", true, true},
    {"AccentedLetterIsAWordCharacter", "[\\w ]", "é", true, true},
    {"HanCharacterIsAWordCharacter", "[\\w ]", "中", true, true},
    {"ArabicDigitIsAWordCharacter", "[\\w ]", "٣", true, true},
    {"LetterBeyondTheBasicPlaneIsAWordCharacter", "[\\w ]", "\xF0\x9D\x92\x9C", true, true},
    {"BlankIsANameCharacter", "[\\w ]", " ", true, true},
    {"UnderscoreIsAWordCharacter", "[\\w ]", "_", true, true},
    {"UnderscoreIsCaughtByItsOwnClass", "[_]", "_", true, true},
    {"DotIsALoginCharacter", "[\\w\\-\\.@]", ".", true, true},
    {"HyphenIsALoginCharacter", "[\\w\\-\\.@]", "-", true, true},
    {"FoundInsideButNotWhole", "[\\w ]", "a+", true, false},
};

class UnicodeRegexTest : public ::testing::TestWithParam<RegexCase> { };

TEST_P(UnicodeRegexTest, FindsAndMatchesAsTheUnicodeClassesSay)
{
    const auto& c = GetParam();
    EXPECT_EQ(RegexFind(c.pattern, c.text), c.found);
    // The classes match one character, so for "a+" the a is found but the plus is left over and
    // the whole match fails.
    EXPECT_EQ(RegexMatchWhole(c.pattern, c.text), c.whole);
}

INSTANTIATE_TEST_SUITE_P(Classes, UnicodeRegexTest, ::testing::ValuesIn(kRegexCases),
    [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
    const char* name;
    const char* pattern;
    const char* text;
    std::vector<std::string> pieces;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

// Matches a single blank, hyphen or apostrophe, without a repeat. Two blanks in a row are
// therefore two breaks with an empty piece between them.
constexpr const char* kPieceBreaks = "[\\s\\-']";

// An empty pattern matches at all four positions of "añb", which gives five pieces with empty
// ends. The text with the no-break space is written as two literals because a hex escape takes in
// all hex digits that follow, and c is one.
const SplitCase kSplitCases[] = {
    {"InvalidPatternGivesTheWholeText", "(", "a-b", {"a-b"}},
    {"EmptyTextIsOneEmptyPiece", kPieceBreaks, "", {""}},
    {"NoMatchIsOnePiece", kPieceBreaks, "word", {"word"}},
    {"BlanksHyphensAndApostrophesBreak", kPieceBreaks, "it's a well-known",
        {"it", "s", "a", "well", "known"}},
    {"AdjacentBreaksLeaveAnEmptyPiece", kPieceBreaks, "a  b", {"a", "", "b"}},
    {"LeadingAndTrailingBreaksLeaveEmptyEnds", kPieceBreaks, "-a-", {"", "a", ""}},
    {"CyrillicWords", kPieceBreaks, "по-русски говорю", {"по", "русски", "говорю"}},
    {"TabsAndNoBreakSpacesAreWhitespace", kPieceBreaks,
        "a\tb\xC2\xA0"
        "c",
        {"a", "b", "c"}},
    {"EmptyPatternSplitsBetweenCharacters", "", "añb", {"", "a", "ñ", "b", ""}},
    {"CharacterBeyondTheBasicPlaneStaysWhole", "-", "\xF0\x9F\x98\x80-x",
        {"\xF0\x9F\x98\x80", "x"}},
    {"CaptureGroupsAddNoPieces", "(-)", "a-b", {"a", "b"}},
};

class UnicodeSplitTest : public ::testing::TestWithParam<SplitCase> { };

TEST_P(UnicodeSplitTest, GivesThePiecesBetweenMatches)
{
    const auto& c = GetParam();
    // Text caught by a group in the pattern is dropped, so "(-)" splits just as "-" does; some
    // regex libraries would return it as a piece of its own.
    EXPECT_EQ(RegexSplit(c.pattern, c.text), c.pieces);
}

INSTANTIATE_TEST_SUITE_P(Pieces, UnicodeSplitTest, ::testing::ValuesIn(kSplitCases),
    [](const auto& info) { return std::string(info.param.name); });

// sign is -1 when a comes before b, 1 when it comes after and 0 when they are equal.
struct CompareCase {
    const char* name;
    const char* a;
    const char* b;
    const char* locale;
    int sign;
};

void PrintTo(const CompareCase& c, std::ostream* os)
{
    *os << c.name;
}

// The locale changes the answer: Spanish treats ñ as a letter after n, so it follows "nz", where
// an order that sees it as an accented n would put it first. An unknown or empty locale still
// gives an order and no error.
const CompareCase kCompareCases[] = {
    {"EqualTexts", "слово", "слово", "ru", 0},
    {"LowerCaseBeforeUpperOfTheNextLetter", "a", "B", "en", -1},
    {"AccentedLetterSortsWithItsBaseLetter", "é", "f", "fr", -1},
    {"UnaccentedBeforeAccented", "e", "é", "fr", -1},
    {"UmlautSortsWithItsBaseLetterInGerman", "ä", "b", "de", -1},
    {"UmlautSortsAfterZInSwedish", "ä", "z", "sv", 1},
    {"YoSortsBetweenYeAndZhInRussian", "ё", "ж", "ru", -1},
    {"EnyeSortsAfterNInSpanish", "ñ", "nz", "es", 1},
    {"UnknownLocaleFallsBackToTheRootOrder", "a", "B", "xx-unknown", -1},
    {"EmptyLocaleIsTheRootOrder", "é", "f", "", -1},
    {"ShorterPrefixFirst", "ab", "abc", "en", -1},
};

class UnicodeCompareTest : public ::testing::TestWithParam<CompareCase> { };

TEST_P(UnicodeCompareTest, OrdersAsTheCultureDoes)
{
    const auto& c = GetParam();
    int forward = Compare(c.a, c.b, c.locale);
    int backward = Compare(c.b, c.a, c.locale);
    // Reduced to -1, 0 or 1, so the test relies on the sign alone: 5 becomes 1 and -3 becomes -1.
    EXPECT_EQ((forward > 0) - (forward < 0), c.sign);
    // Swapping the texts must flip the sign; a sort that uses an order without this property could
    // go wrong.
    EXPECT_EQ((backward > 0) - (backward < 0), -c.sign);
}

INSTANTIATE_TEST_SUITE_P(Collation, UnicodeCompareTest, ::testing::ValuesIn(kCompareCases),
    [](const auto& info) { return std::string(info.param.name); });

struct LowerCase {
    const char* name;
    std::string text;
    std::string lower;
};

void PrintTo(const LowerCase& c, std::ostream* os)
{
    *os << c.name;
}

const LowerCase kLowerCases[] = {
    {"BytesThatAreNotUtf8PassUnchanged",
        "A\xFF"
        "B\xC3",
        "a\xFF"
        "b\xC3"},
    {"Ascii", "Hello, World 42", "hello, world 42"},
    {"AccentedLatin", "ÀÉÎÕÜ", "àéîõü"},
    {"Cyrillic", "ПРИВЕТ, Ёж", "привет, ёж"},
    {"CapitalIIsAlwaysDottedSmallI", "I", "i"},
    {"DottedCapitalIBecomesPlainI", "\xC4\xB0", "i"},
    {"SigmaIgnoresItsPlaceInTheWord", "ΟΔΟΣ", "οδοσ"},
    {"SharpSStaysOneLetter", "STRAẞE", "straße"},
    {"CharacterBeyondTheBasicPlane", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
};

class UnicodeLowerTest : public ::testing::TestWithParam<LowerCase> { };

TEST_P(UnicodeLowerTest, LowersWithoutLanguageRules)
{
    EXPECT_EQ(ToLowerInvariant(GetParam().text), GetParam().lower);
}

INSTANTIATE_TEST_SUITE_P(Invariant, UnicodeLowerTest, ::testing::ValuesIn(kLowerCases),
    [](const auto& info) { return std::string(info.param.name); });

struct EqualsCase {
    const char* name;
    const char* a;
    const char* b;
    bool equal;
};

void PrintTo(const EqualsCase& c, std::ostream* os)
{
    *os << c.name;
}

// The sigma case shows that comparing lowered texts is not enough: ToLowerInvariant turns "ΟΔΟΣ"
// into "οδοσ", which still differs from "οδος". All three forms of sigma have to count as one
// letter.
const EqualsCase kEqualsCases[] = {
    {"AccentsMatter", "resume", "résumé", false},
    {"TrailingBlankMatters", "a", "a ", false},
    {"DifferentWords", "кот", "кит", false},
    {"AsciiCase", "Good Morning", "gOOD mORNING", true},
    {"CyrillicCase", "ДОБРОЕ УТРО", "доброе утро", true},
    {"FinalAndMedialSigma", "ΟΔΟΣ", "οδος", true},
    {"EmptyTexts", "", "", true},
};

class UnicodeEqualsTest : public ::testing::TestWithParam<EqualsCase> { };

TEST_P(UnicodeEqualsTest, IgnoresCaseAndNothingElse)
{
    const auto& c = GetParam();
    EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal);
    // Swapped arguments must give the same answer, so neither side is treated as the pattern.
    EXPECT_EQ(EqualsIgnoreCase(c.b, c.a), c.equal);
}

INSTANTIATE_TEST_SUITE_P(Invariant, UnicodeEqualsTest, ::testing::ValuesIn(kEqualsCases),
    [](const auto& info) { return std::string(info.param.name); });

struct Utf8Case {
    const char* name;
    std::string text;
    // An offset in bytes, not in characters, or npos when the whole text is well formed.
    size_t firstInvalid;
};

void PrintTo(const Utf8Case& c, std::ostream* os)
{
    *os << c.name;
}

// Well-shaped sequences can still be invalid: C0 AF spells a slash in two bytes where one is
// enough, ED A0 80 encodes the surrogate D800, and F4 90 80 80 is 110000 hex, one past the last
// code point.
const Utf8Case kUtf8Cases[] = {
    {"StrayContinuationByte", "ab\x80", 2},
    {"LatinOneByteInAWord", "caf\xe9 noir", 3},
    {"SequenceCutOffAtTheEnd", "\xd0\xb4\xd0", 2},
    {"OverlongSlash", "\xc0\xaf", 0},
    {"EncodedSurrogate", "x\xed\xa0\x80", 1},
    {"BeyondTheLastCodePoint", "\xf4\x90\x80\x80", 0},
    {"EmptyTextIsWellFormed", "", std::string_view::npos},
    {"CyrillicAndAccentsAreWellFormed", "д\u00e9j\u00e0 \u0434\u0430", std::string_view::npos},
    {"FourByteCharacterIsWellFormed", "\xf0\x9f\x98\x80", std::string_view::npos},
};

class Utf8CheckTest : public ::testing::TestWithParam<Utf8Case> { };

TEST_P(Utf8CheckTest, FindsTheFirstMalformedSequence)
{
    const auto& c = GetParam();
    // The offset is where the bad sequence starts, not where it breaks. In D0 B4 D0 the first two
    // bytes form one letter and the last begins another that never ends, so the answer is 2.
    EXPECT_EQ(FirstInvalidUtf8(c.text), c.firstInvalid);
}

INSTANTIATE_TEST_SUITE_P(Utf8, Utf8CheckTest, ::testing::ValuesIn(kUtf8Cases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::text
