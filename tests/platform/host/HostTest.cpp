// The pure helpers of the host contract: the language of a locale and the window-size flag.
#include "platform/host/Host.h"
#include "platform/host/SdlHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace mirvella::host {
namespace {

struct LocaleCase {
    const char* name;
    const char* locale;
    const char* expected;
};

void PrintTo(const LocaleCase& c, std::ostream* os)
{
    *os << c.name;
}

// A language is accepted only when exactly two letters come before the end or a separator such as
// _, . or @, and it is returned in lower case. Everything else falls back to "en": "deu_DE" has
// three letters, "12_AB" has digits, and "C.UTF-8" has one letter before the dot.
const LocaleCase kLocaleCases[] = {
    {"EmptyIsEnglish", "", "en"},
    {"CIsEnglish", "C", "en"},
    {"PosixIsEnglish", "POSIX", "en"},
    {"OneLetterIsEnglish", "d", "en"},
    {"ThreeLetterCodeIsEnglish", "deu_DE", "en"},
    {"DigitsAreEnglish", "12_AB", "en"},
    {"CUtf8IsEnglish", "C.UTF-8", "en"},
    {"GermanWithRegionAndCharset", "de_DE.UTF-8", "de"},
    {"PlainRussian", "ru", "ru"},
    {"UpperCaseIsLowered", "ES_es", "es"},
    {"FrenchWithModifier", "fr@euro", "fr"},
};

class LanguageFromLocaleTest : public ::testing::TestWithParam<LocaleCase> { };

TEST_P(LanguageFromLocaleTest, MatchesTable)
{
    EXPECT_EQ(LanguageFromLocale(GetParam().locale), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Locales, LanguageFromLocaleTest, ::testing::ValuesIn(kLocaleCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageFromEnvironmentTest, LcAllWinsOverLang)
{
    // The last argument of setenv lets it replace a value that is already there, so the settings
    // of the machine do not matter.
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    setenv("LANG", "es_ES.UTF-8", 1);
    EXPECT_EQ(LanguageFromEnvironment(), "ru");
    setenv("LC_ALL", "", 1); // empty counts as unset
    // In the POSIX order LC_MESSAGES comes between LC_ALL and LANG. A value left over from the
    // machine could decide the result in place of LANG.
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(LanguageFromEnvironment(), "es");
    unsetenv("LC_ALL");
    unsetenv("LANG");
    // With none of the variables set, the fallback is the same as for an empty locale.
    EXPECT_EQ(LanguageFromEnvironment(), "en");
}

struct SizeCase {
    const char* name;
    const char* text;
    // No value means that the text must be refused.
    std::optional<WindowSize> expected;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Both sides must be plain digits with a small x between them and nothing around them, so signs,
// blanks and a third number are refused. The limits are inclusive: 1 and 16384 pass, while 0 and
// 16385 do not.
const SizeCase kSizeCases[] = {
    {"EmptyIsRefused", "", std::nullopt},
    {"NoCrossIsRefused", "540", std::nullopt},
    {"MissingWidthIsRefused", "x960", std::nullopt},
    {"MissingHeightIsRefused", "540x", std::nullopt},
    {"ZeroWidthIsRefused", "0x960", std::nullopt},
    {"NegativeIsRefused", "-5x960", std::nullopt},
    {"PlusSignIsRefused", "+5x960", std::nullopt},
    {"TrailingTextIsRefused", "540x960x2", std::nullopt},
    {"BlanksAreRefused", "540 x 960", std::nullopt},
    {"UpperCaseCrossIsRefused", "540X960", std::nullopt},
    {"TooWideIsRefused", "16385x100", std::nullopt},
    {"LettersAreRefused", "abcxdef", std::nullopt},
    {"PhoneSize", "540x960", WindowSize{540, 960}},
    {"Landscape", "1920x1080", WindowSize{1920, 1080}},
    {"Smallest", "1x1", WindowSize{1, 1}},
    {"Largest", "16384x16384", WindowSize{16384, 16384}},
};

class ParseWindowSizeTest : public ::testing::TestWithParam<SizeCase> { };

TEST_P(ParseWindowSizeTest, MatchesTable)
{
    const auto result = ParseWindowSize(GetParam().text);
    // Has to be an ASSERT: past this line, a result with a value means that the expected size has
    // one too, so both can be read below.
    ASSERT_EQ(result.has_value(), GetParam().expected.has_value());
    if (result) {
        EXPECT_EQ(result->width, GetParam().expected->width);
        EXPECT_EQ(result->height, GetParam().expected->height);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ParseWindowSizeTest, ::testing::ValuesIn(kSizeCases),
    [](const auto& info) { return std::string(info.param.name); });

// Builds an argument list like the one main gets, with the program name in front. Unlike there, no
// null pointer follows the last entry, so the count alone marks the end.
bool FromArguments(std::vector<const char*> args, WindowSize& size, std::string& error)
{
    args.insert(args.begin(), "program");
    return WindowSizeFromArguments(static_cast<int>(args.size()), args.data(), size, error);
}

TEST(WindowSizeFromArgumentsTest, MissingValueIsAnError)
{
    WindowSize size;
    std::string error;
    // The flag is the last argument, so there is nothing after it to read as a size.
    EXPECT_FALSE(FromArguments({"--size"}, size, error));
    EXPECT_NE(error.find("--size"), std::string::npos);
}

TEST(WindowSizeFromArgumentsTest, MalformedValueIsAnErrorThatQuotesIt)
{
    WindowSize size;
    std::string error;
    EXPECT_FALSE(FromArguments({"--size=12by7"}, size, error));
    EXPECT_NE(error.find("12by7"), std::string::npos);
    // A refused value leaves the size as it was, here the default width.
    EXPECT_EQ(size.width, 540);
}

TEST(WindowSizeFromArgumentsTest, AbsentFlagKeepsTheDefault)
{
    WindowSize size;
    std::string error;
    // Flags that belong to other parts of the program are passed over without an error, and so are
    // their values.
    EXPECT_TRUE(FromArguments({"--screenshot", "out.png"}, size, error));
    EXPECT_EQ(size.width, 540);
    EXPECT_EQ(size.height, 960);
}

TEST(WindowSizeFromArgumentsTest, BothSpellingsAreRead)
{
    WindowSize size;
    std::string error;
    EXPECT_TRUE(FromArguments({"--size", "800x600"}, size, error));
    EXPECT_EQ(size.width, 800);
    EXPECT_EQ(size.height, 600);
    // The same variable is used again, so the new values show that this call wrote them and that
    // they are not left from the first.
    EXPECT_TRUE(FromArguments({"--size=320x480"}, size, error));
    EXPECT_EQ(size.width, 320);
    EXPECT_EQ(size.height, 480);
}

} // namespace
} // namespace mirvella::host
