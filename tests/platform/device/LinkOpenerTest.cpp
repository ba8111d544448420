/*
 * Checks which links count as openable and how the desktop and recording openers answer for them.
 * A table drives the bare predicate, and the opener tests then expect the same verdict from Open.
 * Harmless or absent programs stand in for a browser, so no window appears.
 */
#include "platform/device/LinkOpener.h"

#include <gtest/gtest.h>

#include <string>

namespace mirvella::device {
namespace {

struct LinkCase {
    const char* name;
    const char* url;
    bool openable;
};

// A scheme counts only at the very start, in lower case and with something after it.
const LinkCase kLinkCases[] = {
    {"StorePage", "market://details?id=com.TambleStudios.Mirvella", false},
    {"BareScheme", "https://", false},
    {"BareMailto", "mailto:", false},
    {"FileLink", "file:///etc/passwd", false},
    {"SchemeInTheMiddle", "xhttps://example.org", false},
    {"UpperCaseSchemeIsNotOurs", "HTTPS://example.org", false},
    {"Empty", "", false},
    {"WebPage", "https://127.0.0.1:8443/mirvella/privacy-policy.html", true},
    {"PlainWebPage", "http://example.org", true},
    {"Mail", "mailto:help@example.org", true},
};

class OpenableLinkTest : public ::testing::TestWithParam<LinkCase> { };

TEST_P(OpenableLinkTest, MatchesTable)
{
    EXPECT_EQ(IsOpenableLink(GetParam().url), GetParam().openable);
}

INSTANTIATE_TEST_SUITE_P(LinkOpener, OpenableLinkTest, ::testing::ValuesIn(kLinkCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkOpenerTest, TheDesktopOpenerStartsItsProgramOnlyForLinksItCanOpen)
{
    // The program true ignores its arguments and exits with 0.
    DesktopLinkOpener opener("true");
    EXPECT_TRUE(opener.Open("https://example.org"));
    EXPECT_FALSE(opener.Open("market://details?id=x"));
}

TEST(LinkOpenerTest, AMissingOpenerProgramIsAFailure)
{
    // The link itself is openable, so only the failed start can give false.
    DesktopLinkOpener opener("mirvella-no-such-opener");
    EXPECT_FALSE(opener.Open("https://example.org"));
}

TEST(LinkOpenerTest, TheRecordingOpenerKeepsEveryLinkAndAnswersAsTheDesktop)
{
    RecordingLinkOpener opener;
    EXPECT_TRUE(opener.Open("mailto:help@example.org"));
    EXPECT_FALSE(opener.Open("market://details?id=x"));
    // Refused links are recorded too, in call order.
    EXPECT_EQ(opener.Links(),
        (std::vector<std::string>{"mailto:help@example.org", "market://details?id=x"}));
}

} // namespace
} // namespace mirvella::device
