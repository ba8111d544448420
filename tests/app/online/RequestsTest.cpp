// The request tasks as the controller uses them: the token digest, event reports, and what the
// records hold while a request runs and when it ends.
#include "tests/app/online/OnlineFixture.h"

#include "platform/codec/Zip.h"

#include <gmock/gmock.h>

namespace mirvella::testing {
namespace {

struct Md5Case {
    const char* name;
    std::string text;
    std::string digest;
};

void PrintTo(const Md5Case& c, std::ostream* os)
{
    *os << c.name;
}

// The third text has six Cyrillic letters of two bytes each, so twelve bytes are digested. This
// file must stay UTF-8, or the expected digest no longer fits.
const Md5Case kMd5Cases[] = {
    {"EmptyText", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"Ascii", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"Utf8BytesAreDigested", "пароль", "e242f36f4f95f12966da8fa2efd59992"},
};

class Md5Test : public ::testing::TestWithParam<Md5Case> { };

TEST_P(Md5Test, GivesThirtyTwoLowerCaseHexDigits)
{
    std::string digest = Main::Md5(GetParam().text);
    EXPECT_EQ(digest, GetParam().digest);
    ASSERT_EQ(digest.size(), 32u);
    for (char c : digest)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << digest;
}

INSTANTIATE_TEST_SUITE_P(Requests, Md5Test, ::testing::ValuesIn(kMd5Cases),
    [](const auto& info) { return std::string(info.param.name); });

class RequestsTest : public ::testing::Test {
protected:
    // The device needs the certificates and address of a running server, so the start comes first.
    // A failed assertion here makes GoogleTest skip the test body, which would otherwise use a
    // null `device`.
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        device = std::make_unique<Device>(server.Certs(), server.SiteUrl());
        device->Started();
    }

    // Declared before `device` and so destroyed after it: the device's requests end while the
    // server still stands.
    OnlineServer server;
    std::unique_ptr<Device> device;
};

TEST_F(RequestsTest, ReportsOfSafeTextsReachTheServerAndOthersAreDropped)
{
    Main& main = *device->main;
    main.Report("download_stuck_63");
    main.Report("a b&log=x");
    main.Report("");
    main.Report("download_error_11");
    // The reports are read from the server's database, so the requests must have ended before the
    // query runs.
    ASSERT_TRUE(device->Settle());
    // Each report is a request of its own, so they may arrive in either order.
    EXPECT_THAT(server.Reports(),
        ::testing::UnorderedElementsAre("download_stuck_63", "download_error_11"));
}

// "%41" is a letter once the server decodes the address, so only the app's own check can stop
// it: nothing may even be sent.
TEST_F(RequestsTest, AReportThatWouldDecodeToAWordIsNeverSent)
{
    Main& main = *device->main;
    main.Report("a%41");
    // No frame runs between the call and this check, so a request that had been started would
    // still be counted.
    EXPECT_EQ(device->http->Running(), 0u);
    main.Report("download_stuck_63");
    EXPECT_EQ(device->http->Running(), 1u) << "the check above could see a request";
    ASSERT_TRUE(device->Settle());
    EXPECT_EQ(server.Reports(), (std::vector<std::string>{"download_stuck_63"}));
}

TEST_F(RequestsTest, AFormPostWritesZeroThenTheAnswer)
{
    Main& main = *device->main;
    main.syncData.answerMode = 0;
    // A leftover value, to show that SyncReq itself puts the state back to 0 before the answer
    // comes.
    main.syncData.reqState = 5;
    // The fields are a flat list of names and values in turn. `std::nullopt` means that no data
    // part goes with them.
    main.SyncReq(
        main.siteUrl + "user/state", {"login", "nobody", "token", Main::Md5("pw")}, std::nullopt);
    EXPECT_EQ(main.syncData.reqState, 0);
    ASSERT_TRUE(device->RunUntil([] {}, [&] { return main.syncData.reqState != 0; }));
    EXPECT_EQ(main.syncData.reqState, 1);
    EXPECT_EQ(main.syncData.answerText, "none");
}

TEST_F(RequestsTest, AFormPostAnsweredWithAnErrorStatusIsAFailure)
{
    Main& main = *device->main;
    main.syncData.answerText = "before";
    main.SyncReq(main.siteUrl + "user/state", {"login", "nobody"}, std::nullopt); // no token: 400
    ASSERT_TRUE(device->RunUntil([] {}, [&] { return main.syncData.reqState != 0; }));
    EXPECT_EQ(main.syncData.reqState, -1);
    // An error status leaves the old answer text in place, so callers must look at `reqState`
    // before they read it.
    EXPECT_EQ(main.syncData.answerText, "before");
}

TEST_F(RequestsTest, AFormPostWithDataStoresAndTheBytesComeBack)
{
    // The save route takes only a multipart form with the "data" file part.
    Main& main = *device->main;
    main.syncData.answerMode = 0;
    // The account has to exist before anything can be saved to it. The answer "0" means it was
    // created.
    main.SyncReq(main.siteUrl + "user/add/" + device->phrases->GetAppID(),
        {"login", "anna", "token", Main::Md5("pw")}, std::nullopt);
    ASSERT_TRUE(device->RunUntil([] {}, [&] { return main.syncData.reqState != 0; }));
    ASSERT_EQ(main.syncData.answerText, "0");

    std::string favourites = "7=000AB";
    auto archive = codec::Zip(
        std::span(reinterpret_cast<const uint8_t*>(favourites.data()), favourites.size()));
    ASSERT_TRUE(archive);
    // The key 99102 stands for the favourites of language 2 in section 0, and `iter` 7 agrees with
    // the 7 that leads the packed text.
    main.SyncReq(main.siteUrl + "user/save",
        {"login", "anna", "token", Main::Md5("pw"), "level", "99102", "iter", "7"},
        std::span<const uint8_t>(*archive));
    ASSERT_TRUE(device->RunUntil([] {}, [&] { return main.syncData.reqState != 0; }));
    EXPECT_EQ(main.syncData.answerText, "0");

    // Mode 1 puts the answer into `answerData` as bytes, where mode 0 fills `answerText`. It is
    // set before the request because the pack is binary.
    main.syncData.answerMode = 1;
    main.SyncReq(main.siteUrl + "user/load",
        {"login", "anna", "token", Main::Md5("pw"), "level", "99102"}, std::nullopt);
    ASSERT_TRUE(device->RunUntil([] {}, [&] { return main.syncData.reqState != 0; }));
    EXPECT_EQ(main.syncData.reqState, 1);
    EXPECT_EQ(main.syncData.answerData, *archive);
}

TEST_F(RequestsTest, WithoutAnHttpClientRequestsFailAtOnce)
{
    // The platform is built from the device's own services with the Http left out, so the device
    // must outlive `bare`.
    Platform platform{
        *device->prefs, *device->credentials, *device->resources, *device->phrases, device->random};
    Main bare(platform);
    bare.GetFile("https://127.0.0.1:1/x");
    // No frame is run in this test: each failure is written during the call itself. The two file
    // requests report -4, while the account request reports -1, the same code as a failed
    // connection.
    EXPECT_EQ(bare.infoData.siteState, -4);
    bare.DownloadFile("https://127.0.0.1:1/x", (device->dir / "data" / "1.dat").string());
    EXPECT_EQ(bare.downloadData.reqState, -4);
    bare.SyncReq("https://127.0.0.1:1/x", {}, std::nullopt);
    EXPECT_EQ(bare.syncData.reqState, -1);
}

} // namespace
} // namespace mirvella::testing
