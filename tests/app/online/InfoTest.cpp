// The info service against the real server: when a request is due, what is stored, the
// failures the intro shrugs off, the first contact, the update offer and the advert.
#include "tests/app/online/OnlineFixture.h"
#include "tests/support/MessageProbe.h"

namespace mirvella::testing {
namespace {

class InfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        device = std::make_unique<Device>(server.Certs(), server.SiteUrl(), 3);
        // Started() is left to the tests, so each can put its stored info, versions or advert id
        // in place before the app starts.
        device->prefs->WriteInt("0_src", 1);
        device->prefs->WriteInt("0_dest", 2);
    }

    // The intro's wait: GetInfo every frame until it returns something but 0.
    int RunInfo()
    {
        Main& main = *device->main;
        // State 0 begins the cycle anew, also after an earlier call has left it at 10.
        main.infoData.state = 0;
        int result = 0;
        EXPECT_TRUE(
            device->RunUntil([&] { result = main.GetInfo(); }, [&] { return result != 0; }));
        return result;
    }

    // A stored info text from an earlier run, fetched `age` seconds before this start.
    void StoredInfo(const std::string& text, int age)
    {
        device->prefs->WriteString("info_data", text);
        // Times are stored as seconds after 1420070400, the same scale as main.globalTime, so that
        // offset comes off here. An age of 300000 is over the 259200 limit and makes a request
        // due.
        device->prefs->WriteInt("info_time", static_cast<int>(kTestWallClock - 1420070400) - age);
    }

    OnlineServer server;
    std::unique_ptr<Device> device;
};

struct ScheduleCase {
    const char* name;
    int age;
    bool requested;
};

void PrintTo(const ScheduleCase& c, std::ostream* os)
{
    *os << c.name;
}

// Three days are 3 * 86400 = 259200 seconds. The bound is inclusive: 259199 is still too early,
// 259200 asks again.
const ScheduleCase kScheduleCases[] = {
    {"TwoHundredThousandSecondsAgoMakesNoRequest", 200000, false},
    {"OneSecondShortOfThreeDaysMakesNoRequest", 259199, false},
    {"ThreeDaysAgoMakesARequest", 259200, true},
    {"AWeekAgoMakesARequest", 604800, true},
};

class InfoScheduleTest : public InfoTest, public ::testing::WithParamInterface<ScheduleCase> { };

TEST_P(InfoScheduleTest, RequestsOnlyEveryThreeDays)
{
    // Server and store hold different versions, so 9 or 5 afterwards shows which text was parsed.
    server.SetInfo("base|9|100");
    StoredInfo("base|5|0", GetParam().age);
    Main& main = device->Started();
    // Read after the start and before the call, to prove that a skipped request leaves the time
    // alone.
    int before = device->prefs->ReadInt("info_time", 0);
    EXPECT_EQ(RunInfo(), 1);
    EXPECT_EQ(main.infoData.state, 10);
    EXPECT_EQ(main.infoData.siteBaseVersionNew, GetParam().requested ? 9 : 5);
    EXPECT_EQ(device->prefs->ReadString("info_data", ""),
        GetParam().requested ? "base|9|100" : "base|5|0");
    EXPECT_EQ(
        device->prefs->ReadInt("info_time", 0), GetParam().requested ? main.globalTime : before);
}

INSTANTIATE_TEST_SUITE_P(Info, InfoScheduleTest, ::testing::ValuesIn(kScheduleCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InfoTest, TheRequestNamesTheStoredVersionAndAdvert)
{
    // The server answers only paths of two numbers; a request built wrongly fails with -2.
    server.SetInfo("advert|3|a|b|c");
    StoredInfo("", 300000);
    device->prefs->WriteInt("base_ver", 12);
    device->prefs->WriteInt("adv", 2);
    Main& main = device->Started();
    EXPECT_EQ(RunInfo(), 1);
    // The answer sets only the new id; the stored 2 is still in its own field beside it.
    EXPECT_EQ(main.infoData.siteAdvertIdNew, 3);
    EXPECT_EQ(main.infoData.siteAdvertId, 2);
}

TEST_F(InfoTest, ANotFoundAnswerKeepsTheStoredText)
{
    StoredInfo("base|5|0", 300000);
    fs::remove(server.config.dataDir / "info.txt");
    Main& main = device->Started();
    // Set after the start as a marker: a failed request must leave siteData untouched.
    main.infoData.siteData = "earlier";
    // Failures come back as negative codes: -2 for the missing text here and, in the tests below,
    // -13 for an empty answer, -1 for an unreachable server and -11 for a time-out.
    EXPECT_EQ(RunInfo(), -2);
    EXPECT_EQ(main.infoData.siteState, -2);
    EXPECT_EQ(main.infoData.siteData, "earlier");
    EXPECT_EQ(main.infoData.siteBaseVersionNew, 5) << "the stored text is parsed after a failure";
    EXPECT_EQ(device->prefs->ReadString("info_data", ""), "base|5|0");
}

TEST_F(InfoTest, AnEmptyAnswerFailsWithThirteen)
{
    server.SetInfo("");
    StoredInfo("base|5|0", 300000);
    device->Started();
    EXPECT_EQ(RunInfo(), -13);
    // An empty answer must not overwrite the last good text in the store.
    EXPECT_EQ(device->prefs->ReadString("info_data", ""), "base|5|0");
}

TEST_F(InfoTest, AnUnreachableServerFailsWithOne)
{
    device->main->siteUrl = ClosedSiteUrl();
    StoredInfo("base|5|0", 300000);
    device->Started();
    EXPECT_EQ(RunInfo(), -1);
}

TEST_F(InfoTest, ASilentServerTimesOutAndItsLateAnswerIsIgnored)
{
    SilentPeer peer;
    server.SetInfo("base|9|100");
    StoredInfo("base|5|0", 300000);
    Main& main = device->Started();
    main.siteUrl = peer.SiteUrl();
    main.infoData.state = 0;
    // The loop stops once the request is out in state 2, so the clock jump that follows falls
    // within its wait.
    ASSERT_TRUE(
        device->RunUntil([&] { main.GetInfo(); }, [&] { return main.infoData.state == 2; }));
    main.realTimeSinceStart += 3.5; // past the 3 s deadline
    int result = 0;
    ASSERT_TRUE(device->RunUntil([&] { result = main.GetInfo(); }, [&] { return result != 0; }));
    EXPECT_EQ(result, -11);
    EXPECT_EQ(main.infoData.siteBaseVersionNew, 5);
    EXPECT_EQ(device->http->Running(), 1u) << "the given-up request still runs";

    // The next intro asks the real server while the silent one's request is still under way.
    main.siteUrl = server.SiteUrl();
    // The time-out must not have refreshed info_time. If it had, no request would be due and
    // version 5 would be read from the store again.
    EXPECT_EQ(RunInfo(), 1);
    EXPECT_EQ(main.infoData.siteState, 1);
    // The given-up request ends (connect time-out) after this one; its failure must not land.
    ASSERT_TRUE(device->Settle());
    EXPECT_EQ(main.infoData.siteState, 1);
    EXPECT_EQ(main.infoData.siteData, "base|9|100");
    EXPECT_EQ(main.infoData.state, 10);
}

TEST_F(InfoTest, FirstContactStoresTheVersionAndOffersNothing)
{
    server.SetInfo("base|7|100,201");
    StoredInfo("", 300000);
    Main& main = device->Started();
    EXPECT_EQ(RunInfo(), 1);
    // No base_ver was stored, so the server's version is taken both as the device's own and as
    // already offered. With both at 7, nothing is newer.
    EXPECT_EQ(device->prefs->ReadInt("base_ver", 0), 7);
    EXPECT_EQ(device->prefs->ReadInt("base_ver_req", 0), 7);
    EXPECT_EQ(main.infoData.siteBaseVersion, 7);
    EXPECT_EQ(main.infoData.siteBaseIds, "100,201");
    // Asking by hand with nothing newer gives text 130 and a single button; with a newer version
    // it is text 129 and two buttons.
    main.GameUpdateBase();
    ASSERT_TRUE(testing::MessageText(main));
    EXPECT_EQ(*testing::MessageText(main), main.InterfaceText(130));
    ASSERT_EQ(testing::MessageButtons(main).size(), 1u);
    EXPECT_TRUE(testing::PressMessageButton(main, 0));
    EXPECT_EQ(main.stateMessage, 0);
}

TEST_F(InfoTest, ADeclinedOfferIsNotMadeAgainForThatVersion)
{
    server.SetInfo("base|8|100");
    StoredInfo("", 300000);
    device->prefs->WriteInt("base_ver", 7);
    device->prefs->WriteInt("base_ver_req", 7);
    Main& main = device->Started();
    EXPECT_EQ(RunInfo(), 1);
    // The version must be newer than the installed one and newer than the last one offered. At
    // first that is 7 < 8 twice; declining stores 8 as offered, so the second half becomes 8 < 8
    // and fails, while base_ver stays 7.
    auto offered = [&] {
        return main.infoData.siteBaseVersion < main.infoData.siteBaseVersionNew
            && main.infoData.siteBaseVersionReq < main.infoData.siteBaseVersionNew;
    };
    EXPECT_TRUE(offered());
    main.GameUpdateBase();
    ASSERT_TRUE(testing::MessageText(main));
    EXPECT_EQ(*testing::MessageText(main), main.InterfaceText(129));
    ASSERT_EQ(testing::MessageButtons(main).size(), 2u);
    EXPECT_EQ(testing::MessageButtons(main)[0], main.InterfaceText(59));
    EXPECT_TRUE(testing::PressMessageButton(main, 1)); // declined
    EXPECT_EQ(main.stateMessage, 0);
    EXPECT_EQ(device->prefs->ReadInt("base_ver_req", 0), 8);
    EXPECT_EQ(device->prefs->ReadInt("base_ver", 0), 7);
    EXPECT_FALSE(offered());

    // A later start with the same text offers nothing by itself; the menu item still does.
    device->main->infoData = {};
    // The first call refreshed info_time, so no request is due and the stored text is parsed. The
    // declined version has to come back from the store too, since infoData was cleared.
    EXPECT_EQ(RunInfo(), 1);
    EXPECT_FALSE(offered());
    // The installed version 7 is still below 8, so asking by hand brings the offer back in spite
    // of the refusal.
    main.GameUpdateBase();
    ASSERT_TRUE(testing::MessageText(main));
    EXPECT_EQ(*testing::MessageText(main), main.InterfaceText(129));
}

TEST_F(InfoTest, AcceptingTheOfferStartsTheDataUpdate)
{
    server.SetInfo("base|8|2,102");
    StoredInfo("", 300000);
    device->prefs->WriteInt("base_ver", 7);
    // Three levels of language 2 make both ids, its levels 0 and 1, known to the device; otherwise
    // they would be dropped from the list.
    device->SetLevelCount(2, 0, 3);
    Main& main = device->Started();
    EXPECT_EQ(RunInfo(), 1);
    // A value other than 0, so that the reset on acceptance shows.
    main.stateMenu = 7;
    main.GameUpdateBase();
    EXPECT_TRUE(testing::PressMessageButton(main, 0));
    EXPECT_EQ(main.stateMessage, 0);
    EXPECT_EQ(main.stateMenu, 0);
    EXPECT_EQ(main.state, 40);
    EXPECT_EQ(main.downloadData.mode, 1);
    EXPECT_EQ(main.downloadData.levels, (std::vector<int>{2, 102}));
}

struct AdvertCase {
    const char* name;
    int shownBefore;
    std::string text;
    bool shows;
    int advAfter;
};

void PrintTo(const AdvertCase& c, std::ostream* os)
{
    *os << c.name;
}

// Native language 1; the advert line has texts for languages 0, 1, 2.
const AdvertCase kAdvertCases[] = {
    {"AnAdvertAlreadyShownIsNotShownAgain", 4, "advert|4|zero|one|two", false, 4},
    {"AnOlderAdvertIsNotShown", 5, "advert|4|zero|one|two", false, 5},
    {"AnEmptyNativeTextIsMarkedShownWithoutMessage", 3, "advert|4|zero||two", false, 4},
    {"ANewAdvertIsShownOnceInTheNativeLanguage", 3, "advert|4|zero|one|two", true, 4},
};

class InfoAdvertTest : public InfoTest, public ::testing::WithParamInterface<AdvertCase> { };

TEST_P(InfoAdvertTest, ShowsEachNewAdvertOnce)
{
    server.SetInfo(GetParam().text);
    StoredInfo("", 300000);
    device->prefs->WriteInt("adv", GetParam().shownBefore);
    Main& main = device->Started();
    EXPECT_EQ(RunInfo(), 1);
    // An advert is due only when its id is above the stored one: 4 over 3 is, 4 over 4 or 5 is
    // not. With an empty native text the stored id still rises to 4, but the call returns false.
    EXPECT_EQ(main.MessAdvert(), GetParam().shows);
    // Checked before the button is pressed: the id is stored on showing, not on closing.
    EXPECT_EQ(device->prefs->ReadInt("adv", 0), GetParam().advAfter);
    EXPECT_EQ(testing::MessageText(main).has_value(), GetParam().shows);
    if (GetParam().shows) {
        EXPECT_EQ(*testing::MessageText(main), "one");
        ASSERT_EQ(testing::MessageButtons(main).size(), 1u);
        EXPECT_EQ(testing::MessageButtons(main)[0], main.InterfaceText(54));
        // Closing the message first means that the last check tests the stored id, not a message
        // still open.
        testing::PressMessageButton(main, 0);
    }
    EXPECT_FALSE(main.MessAdvert()) << "shown a second time";
}

INSTANTIATE_TEST_SUITE_P(Info, InfoAdvertTest, ::testing::ValuesIn(kAdvertCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::testing
