// The menu entries that leave the app hand their links to the device's opener.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controller/Main.h"
#include "platform/device/LinkOpener.h"
#include "tests/support/TestDevice.h"

namespace mirvella::testing {
namespace {

// A device whose Main sends its links to a recording opener, so the tests can compare exact
// addresses and no browser or store is started.
class LinksTest : public ::testing::Test, public TestDevice {
protected:
    LinksTest()
        : TestDevice(7)
    {
    }
    void SetUp() override
    {
        dir = MakeTempDir();
        ASSERT_FALSE(dir.empty());
        WriteLanguages(dir / "resources", 3);
        std::string error;
        // This must succeed before the lines below go through `main`; a failure ends SetUp here
        // and googletest skips the test body.
        ASSERT_TRUE(Reopen(error)) << error;
        // The platform keeps a plain pointer to the fixture's own opener, which a test may set to
        // null.
        main->platform.links = &opener;
        main->dataUrl = "https://example.org/mirvella/data-management";
        main->privacyUrl = "https://example.org/mirvella/privacy-policy.html";
        main->contactEmail = "hello@example.org";
    }
    device::RecordingLinkOpener opener;
};

// Eight calls give six links: MenuApp opens a page for 1 and 2 and nothing for 0 and 3. The order
// of the calls is checked too.
TEST_F(LinksTest, EachEntryOpensItsLink)
{
    main->MenuMoreGames();
    main->MenuApp(1);
    main->MenuApp(2);
    main->MenuApp(0);
    main->MenuApp(3);
    main->MenuDataManagement();
    main->MenuPrivacyPolicy();
    main->MenuSendEmail();
    const std::vector<std::string> expected{
        "market://search?q=pub:\"Tamble Studios\"",
        "market://details?id=com.TambleStudios.Selmoth2",
        "market://details?id=com.TambleStudios.Corvith",
        "https://example.org/mirvella/data-management",
        "https://example.org/mirvella/privacy-policy.html",
        "mailto:hello@example.org",
    };
    EXPECT_EQ(opener.Links(), expected);
}

TEST_F(LinksTest, NothingIsOpenedWithoutAnAddressOrAnOpener)
{
    // With an empty address, not even a bare "mailto:" may reach the opener.
    main->contactEmail.clear();
    main->privacyUrl.clear();
    main->MenuSendEmail();
    main->MenuPrivacyPolicy();
    EXPECT_TRUE(opener.Links().empty());
    main->platform.links = nullptr;
    EXPECT_FALSE(main->MenuOpenLink("https://example.org/"));
}

// The result tells whether something took the link. The recorder still lists a store link it
// turned down, as the test of all entries shows.
TEST_F(LinksTest, AStoreLinkThatNothingOpensIsReportedAsNotOpened)
{
    EXPECT_FALSE(main->MenuOpenLink("market://details?id=x")); // no store on a desktop
    EXPECT_TRUE(main->MenuOpenLink("https://example.org/"));
}

} // namespace
} // namespace mirvella::testing
