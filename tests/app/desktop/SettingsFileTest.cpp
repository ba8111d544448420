/*
 * Feeds settings text straight to ParseSettings and checks both its answers: false with a message,
 * or true with DesktopSettings filled in. No settings file is created, so "s.ini" is just the name
 * that messages begin with. The refused texts sit in a table run by one parameterized test, while
 * two plain tests cover a full file and an empty one. Each test starts from new DesktopSettings,
 * so a key the text leaves out shows its default.
 */
#include "app/desktop/SettingsFile.h"

#include <gtest/gtest.h>

#include <string>

#include "app/desktop/DesktopArgs.h"

namespace mirvella::desktop {
namespace {

struct BadSettingsCase {
    const char* name;
    const char* text;
    // Compared as a whole with the parser's message, so rewording a message there means changing
    // its row here.
    const char* error;
};

const BadSettingsCase kBadSettings[] = {
    {"NoEqualsSign", "# mine\nsite_url https://x/",
        "s.ini:2: expected \"key = value\", not \"site_url https://x/\""},
    {"UnknownKey", "\n\nsite-url = https://x/mirvella/", "s.ini:3: unknown setting \"site-url\""},
    {"PlainHttpSite", "site_url = http://127.0.0.1/mirvella/",
        "s.ini:1: the site URL must start with https:// and end with /, not "
        "\"http://127.0.0.1/mirvella/\""},
    {"SiteWithoutTrailingSlash", "site_url = https://example.org/mirvella",
        "s.ini:1: the site URL must start with https:// and end with /, not "
        "\"https://example.org/mirvella\""},
    {"SiteWithABlank", "site_url = https://exa mple.org/",
        "s.ini:1: the site URL must not hold blanks, quotes or backslashes"},
    {"WindowSizeWithoutHeight", "window_size = 540x",
        "s.ini:1: window_size wants WIDTHxHEIGHT in pixels (1 to 16384), not \"540x\""},
    {"WindowSizeTooLarge", "window_size = 16385x100",
        "s.ini:1: window_size wants WIDTHxHEIGHT in pixels (1 to 16384), not \"16385x100\""},
    {"AutorotateWord", "autorotate = yes", "s.ini:1: autorotate wants 0 or 1, not \"yes\""},
    {"EmptyFont", "font_bold =", "s.ini:1: a font setting wants the path of a font file"},
    {"SetTwice", "ca_file = a\nca_file = b", "s.ini:2: ca_file is set twice (first on line 1)"},
    {"OtherSection", "[server]\nca_file = a",
        "s.ini:1: expected \"key = value\", not \"[server]\""},
};

class BadSettingsTest : public ::testing::TestWithParam<BadSettingsCase> { };

TEST_P(BadSettingsTest, NamesTheFileAndLine)
{
    DesktopSettings settings;
    std::string error;
    EXPECT_FALSE(ParseSettings(GetParam().text, "s.ini", settings, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, BadSettingsTest, ::testing::ValuesIn(kBadSettings),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFileTest, ReadsEveryKeyAroundCommentsBlanksAndCarriageReturns)
{
    // Mixes CRLF and LF endings, both comment signs, blanks around a key and its value, and a last
    // line without an ending. A carriage return left on the site URL would break the rule that it
    // ends with a slash.
    const char* text = "; the desktop's phone\r\n"
                       "[mirvella]\r\n"
                       "site_url = https://127.0.0.1:9443/mirvella/\r\n"
                       "  ca_file=/certs/ca.pem  \n"
                       "\n"
                       "# contact\n"
                       "contact_email = help@example.org\n"
                       "font_regular = /f/r.ttf\nfont_bold = /f/b.ttf\nfont_italic = /f/i.ttf\n"
                       "font_bold_italic = /f/bi.ttf\nfont_icons = /f/icons.ttf\n"
                       "window_size = 960x540\n"
                       "autorotate = 0";
    DesktopSettings settings;
    std::string error;
    ASSERT_TRUE(ParseSettings(text, "s.ini", settings, error)) << error;
    EXPECT_EQ(settings.siteUrl, "https://127.0.0.1:9443/mirvella/");
    EXPECT_EQ(settings.caFile, "/certs/ca.pem");
    EXPECT_EQ(settings.contactEmail, "help@example.org");
    EXPECT_EQ(settings.fonts.regular, "/f/r.ttf");
    EXPECT_EQ(settings.fonts.bold, "/f/b.ttf");
    EXPECT_EQ(settings.fonts.italic, "/f/i.ttf");
    EXPECT_EQ(settings.fonts.boldItalic, "/f/bi.ttf");
    EXPECT_EQ(settings.fonts.icons, "/f/icons.ttf");
    // Both sides differ from the default 540 × 960, and autorotate below from its default of true,
    // so ignored keys would show.
    EXPECT_EQ(settings.windowSize.width, 960);
    EXPECT_EQ(settings.windowSize.height, 540);
    EXPECT_FALSE(settings.autorotate);
}

TEST(SettingsFileTest, AnEmptyFileKeepsTheDefaults)
{
    DesktopSettings settings;
    std::string error;
    // Empty text is valid input: no key is required.
    ASSERT_TRUE(ParseSettings("", "s.ini", settings, error));
    EXPECT_EQ(settings.windowSize.width, 540);
    EXPECT_EQ(settings.windowSize.height, 960);
    EXPECT_TRUE(settings.autorotate);
    EXPECT_TRUE(settings.caFile.empty());
}

} // namespace
} // namespace mirvella::desktop
