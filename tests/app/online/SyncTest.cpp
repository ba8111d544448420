// The account sync of two devices through one account on the real server: levels and
// favourites travel both ways, and every failure the server can be made to give ends on its
// message with the right buttons. A pack the real server would refuse comes from a trusting peer.
#include <map>
#include <mutex>

#include "tests/app/online/OnlineFixture.h"

#include "app/learning/FavouritesText.h"
#include "tests/support/HttpsPeer.h"
#include "tests/support/MessageProbe.h"
#include "tests/support/MuteHttpsPeer.h"

namespace mirvella::testing {
namespace {

// With three languages the learned one, 2, is the last valid index. Its level keys end in 02, so
// level 1 of section 0 is 102 and level 0 is plain 2.
constexpr int kSrc = 0;
constexpr int kDest = 2;
constexpr int kLanguages = 3;

// Each test gets a server with fresh data and two devices with separate stores, so "anna" is
// unknown until a test creates the account.
class SyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        a = MakeDevice();
        b = MakeDevice();
    }

    // The level counts decide what is compared: levels 0 to 2 of section 0 in both languages take
    // part, and a level beyond them would be ignored.
    std::unique_ptr<Device> MakeDevice()
    {
        auto device = std::make_unique<Device>(server.Certs(), server.SiteUrl(), kLanguages);
        device->prefs->WriteInt("0_src", kSrc);
        device->prefs->WriteInt("0_dest", kDest);
        device->SetLevelCount(kSrc, 0, 3);
        device->SetLevelCount(kDest, 0, 3);
        device->Started();
        return device;
    }

    // A first sync that finds no account, creates it and sends what the device has.
    void CreateAccount(Device& device)
    {
        // The exchange halts on the question instead of ending. Pressing the first button sets the
        // state back to 65, and further GameSync frames carry on from there without a new
        // GameSyncInit.
        ASSERT_TRUE(device.RunSync());
        ASSERT_EQ(device.main->state, 69);
        ASSERT_TRUE(testing::MessageText(*device.main));
        ASSERT_EQ(*testing::MessageText(*device.main), device.main->InterfaceText(161));
        ASSERT_EQ(testing::MessageButtons(*device.main).size(), 2u);
        EXPECT_EQ(testing::MessageButtons(*device.main)[0], device.main->InterfaceText(162));
        testing::PressMessageButton(*device.main, 0);
        EXPECT_EQ(device.main->state, 65);
        ASSERT_TRUE(device.RunUntil([&] { device.main->GameSync(); },
            [&] { return device.main->state == 90 || device.main->state == 69; }));
        // The message may be absent, so it is tested before it is read for the failure text.
        ASSERT_EQ(device.main->state, 90)
            << (testing::MessageText(*device.main) ? *testing::MessageText(*device.main) : "");
    }

    // The stamp is part of the stored text itself, whereas a level keeps its stamp under a
    // separate key.
    void SetFavourites(Device& device, int stamp, std::vector<std::vector<int>> levels)
    {
        device.prefs->WriteString(
            persistence::FavKey(0, kDest, 0), learning::FormatFavourites(stamp, levels));
    }
    std::string Favourites(Device& device)
    {
        return device.prefs->ReadString(persistence::FavKey(0, kDest, 0), "");
    }

    // The sync ended on its error message with `text` and the given button texts.
    void ExpectError(Device& device, const std::string& text, std::vector<int> buttons)
    {
        Main& main = *device.main;
        EXPECT_EQ(main.state, 69);
        ASSERT_TRUE(testing::MessageText(main));
        EXPECT_EQ(*testing::MessageText(main), text);
        // The count is asserted first because the loop below indexes the buttons by the expected
        // list. Their order matters too, since the tests press them by index.
        ASSERT_EQ(testing::MessageButtons(main).size(), buttons.size());
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(testing::MessageButtons(main)[i], main.InterfaceText(buttons[i]));
    }

    // Declared before the devices and so destroyed after them.
    OnlineServer server;
    std::unique_ptr<Device> a;
    std::unique_ptr<Device> b;
};

TEST_F(SyncTest, ALevelAndFavouritesLearnedOnOneDeviceReachTheOtherBothWays)
{
    a->SetAccount("anna", "correct horse");
    b->SetAccount("anna", "correct horse");
    // Five records with stamps 40 down to 36. The favourites take 41, which makes them the newest
    // thing on the device.
    a->StoreLevel(kDest, 0, 5, 40);
    SetFavourites(*a, 41, {{1, 3}});
    CreateAccount(*a);
    EXPECT_FLOAT_EQ(a->main->downloadBar, 1.0f);

    // B has no stamps yet, so this sync only fetches.
    ASSERT_TRUE(b->RunSync());
    ASSERT_EQ(b->main->state, 90);
    EXPECT_EQ(b->RecordsOf(kDest, 0), a->RecordsOf(kDest, 0));
    // The level's stamp has to arrive with its records. If it stayed 0, the next comparison would
    // fetch the same level again.
    EXPECT_EQ(b->prefs->ReadInt(persistence::IterKey(persistence::RecordKey(0, kDest, 0)), 0), 40);
    EXPECT_EQ(Favourites(*b), Favourites(*a));
    // If the counter stayed behind, answers given on B would get stamps older than the fetched
    // ones and lose the next comparison.
    EXPECT_GE(b->prefs->ReadInt("0_iter", 0), 41) << "the answer counter moves past what arrived";

    // Now B learns more, and A fetches it.
    b->StoreLevel(kDest, 1, 4, 60);
    // 61 is above the 41 that both sides hold, so B sends its favourites. The new level 1 goes
    // with them.
    SetFavourites(*b, 61, {{1, 3}, {2}});
    // B must finish before A starts, or A would find nothing new in the account.
    ASSERT_TRUE(b->RunSync());
    ASSERT_EQ(b->main->state, 90);
    ASSERT_TRUE(a->RunSync());
    ASSERT_EQ(a->main->state, 90);
    EXPECT_EQ(a->RecordsOf(kDest, 1), b->RecordsOf(kDest, 1));
    EXPECT_EQ(Favourites(*a), Favourites(*b));
    EXPECT_FLOAT_EQ(a->main->downloadBar, 1.0f);

    // Nothing differs any more: a sync that only compares.
    a->main->downloadBar = 0.0f;
    // The bar was put to 0 beforehand, so the full bar checked below comes from this sync.
    // `levels[0]` is the fetch list and `levels[1]` the send list.
    ASSERT_TRUE(a->RunSync());
    EXPECT_EQ(a->main->state, 90);
    EXPECT_FLOAT_EQ(a->main->downloadBar, 1.0f);
    EXPECT_TRUE(a->main->syncData.levels[0].empty());
    EXPECT_TRUE(a->main->syncData.levels[1].empty());
}

TEST_F(SyncTest, TheBarCountsFetchesThenSends)
{
    a->SetAccount("anna", "pw");
    b->SetAccount("anna", "pw");
    a->StoreLevel(kDest, 0, 3, 10);
    a->StoreLevel(kDest, 1, 3, 12);
    CreateAccount(*a);
    b->StoreLevel(kDest, 2, 3, 20);
    // The steps of RunSync are written out here because the bar has to be looked at after each
    // GameSync.
    Main& main = *b->main;
    main.GameSyncUser();
    main.GameSyncInit();
    std::vector<float> bars;
    ASSERT_TRUE(b->RunUntil(
        [&] {
            main.GameSync();
            // Only changes are recorded. Two fetches and one send give 0, 1/3, 2/3 and 1, hence
            // the four entries expected below.
            if (bars.empty() || bars.back() != main.downloadBar)
                bars.push_back(main.downloadBar);
        },
        [&] { return main.state != 65; }));
    EXPECT_EQ(main.state, 90);
    // Keys 2 and 102 are levels 0 and 1 of language 2, which B lacks. 202 is its own level 2,
    // which the account lacks.
    EXPECT_EQ(main.syncData.levels[0], (std::vector<int>{2, 102}));
    EXPECT_EQ(main.syncData.levels[1], (std::vector<int>{202}));
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_FLOAT_EQ(bars[1], 1.0f / 3);
    EXPECT_FLOAT_EQ(bars[2], 2.0f / 3);
    EXPECT_FLOAT_EQ(bars[3], 1.0f);
}

TEST_F(SyncTest, AnEmptyPasswordFailsAtOnceAndOffersTheAccountMenu)
{
    // An empty password deletes the stored credential, so the exchange fails with -10 before it
    // makes a request.
    a->SetAccount("anna", "");
    ASSERT_TRUE(a->RunSync());
    EXPECT_EQ(a->main->syncData.state, -10);
    EXPECT_EQ(a->http->Running(), 0u) << "nothing was sent";
    ExpectError(*a, a->main->InterfaceText(160), {93, 51});

    // The account menu; the exchange starts again once it is closed with a password stored.
    Main& main = *a->main;
    testing::PressMessageButton(main, 0);
    EXPECT_EQ(main.state, 66);
    EXPECT_EQ(main.stateMenu, 112);
    EXPECT_EQ(main.stateMessage, 0);
    // The end condition is never true, so the run lasts its 50 ms and returns false. That is the
    // expected result: it gives the sync many frames in which it must not move on.
    EXPECT_FALSE(
        a->RunUntil([&] { main.GameSync(); }, [] { return false; }, std::chrono::milliseconds(50)));
    EXPECT_EQ(main.state, 66) << "the sync waits while the menu is open";
    a->SetAccount("anna", "pw");
    main.stateMenu = 0;
    // The state is still 66 at this point, so waiting for "no longer 65" would end at once. The
    // two end states are named instead.
    ASSERT_TRUE(a->RunUntil(
        [&] { main.GameSync(); }, [&] { return main.state == 90 || main.state == 69; }));
    ExpectError(*a, main.InterfaceText(161), {162, 51}); // the server has no such account yet
}

TEST_F(SyncTest, AWrongPasswordIsDenied)
{
    a->SetAccount("anna", "pw");
    CreateAccount(*a);
    b->SetAccount("anna", "not the password");
    // B has progress of its own, yet the wrong password stops the exchange at the state request,
    // before any level is compared.
    b->StoreLevel(kDest, 0, 3, 99);
    ASSERT_TRUE(b->RunSync());
    EXPECT_EQ(b->main->syncData.state, -12);
    ExpectError(*b, b->main->InterfaceText(164), {93, 51});
    // The second button gives up the sync and goes to the section list. The first would open the
    // account menu.
    testing::PressMessageButton(*b->main, 1);
    EXPECT_EQ(b->main->state, 90);
    EXPECT_EQ(b->main->stateMessage, 0);
}

TEST_F(SyncTest, AnUnreachableServerShowsNoConnection)
{
    a->SetAccount("anna", "pw");
    // Nothing listens on that port, so the connection fails by itself and no deadline has to be
    // passed.
    a->main->siteUrl = ClosedSiteUrl();
    ASSERT_TRUE(a->RunSync());
    EXPECT_EQ(a->main->syncData.state, -1);
    ExpectError(*a, a->main->InterfaceText(165), {54});
    testing::PressMessageButton(*a->main, 0);
    EXPECT_EQ(a->main->state, 90);
}

TEST_F(SyncTest, ASilentServerFailsAtTheDeadline)
{
    SilentPeer peer;
    a->SetAccount("anna", "pw");
    a->main->siteUrl = peer.SiteUrl();
    Main& main = *a->main;
    main.GameSyncUser();
    main.GameSyncInit();
    // State 2 means that the first request is under way. The clock is jumped only then, so the
    // deadline being passed is that of a running request.
    ASSERT_TRUE(a->RunUntil([&] { main.GameSync(); }, [&] { return main.syncData.state == 2; }));
    // The exchange measures its deadline on this clock, so the test need not wait half a minute of
    // real time.
    main.realTimeSinceStart += 31.0;
    ASSERT_TRUE(a->RunUntil([&] { main.GameSync(); }, [&] { return main.state != 65; }));
    EXPECT_EQ(main.syncData.state, -1);
}

// The connection is up and the request was taken, so neither the connect time-out nor (with
// an hour's stall limit) the stall limit of Http ends the wait: only the exchange's own deadline.
TEST_F(SyncTest, APeerThatTakesTheRequestAndNeverAnswersFailsAtTheDeadline)
{
    // Declared before `device`, so the device and its open connection go first when the test ends.
    MuteHttpsPeer peer(server.Certs());
    ASSERT_GT(peer.Port(), 0);
    Device device(server.Certs(), peer.SiteUrl(), kLanguages, 3600);
    device.Started();
    device.SetAccount("anna", "pw");
    Main& main = *device.main;
    main.GameSyncUser();
    main.GameSyncInit();
    // The peer's own count proves that the request arrived. State 2 alone would also hold while
    // the connection is still being made.
    ASSERT_TRUE(device.RunUntil([&] { main.GameSync(); }, [&] { return peer.Requests() == 1; }));
    ASSERT_EQ(main.syncData.state, 2) << "the first request is under way";
    ASSERT_EQ(main.state, 65);

    main.realTimeSinceStart += syncReqTimeout + 1;
    // Five seconds of wall time are far below the stall limit of an hour, so a pass can only come
    // from the exchange's deadline.
    ASSERT_TRUE(device.RunUntil([&] { main.GameSync(); }, [&] { return main.state != 65; },
        std::chrono::milliseconds(5000)))
        << "still waiting on the quiet peer";
    EXPECT_EQ(main.syncData.state, -1);
    ExpectError(device, main.InterfaceText(165), {54});
}

TEST_F(SyncTest, ACreationTheServerRefusesShowsItsMessage)
{
    b->SetAccount("anna", "other");
    // B is left standing on the question while the login is still free. A then creates it with
    // another password, so B's confirmation comes too late and is refused with -2.
    ASSERT_TRUE(b->RunSync());
    ExpectError(*b, b->main->InterfaceText(161), {162, 51});
    a->SetAccount("anna", "pw");
    CreateAccount(*a); // the login is taken meanwhile
    testing::PressMessageButton(*b->main, 0);
    ASSERT_TRUE(b->RunUntil([&] { b->main->GameSync(); }, [&] { return b->main->state != 65; }));
    EXPECT_EQ(b->main->syncData.state, -2);
    ExpectError(*b, b->main->InterfaceText(163), {54});
}

TEST_F(SyncTest, ARefusedSendShowsTheGeneralErrorWithThree)
{
    a->SetAccount("anna", "pw");
    CreateAccount(*a);
    // The count has to be above 350 for the device to include that level. Its key, 350 × 100 + 2 =
    // 35002, is then sent, and the server answers with a refusal.
    a->SetLevelCount(kDest, 0, 351);
    a->StoreLevel(kDest, 350, 3, 5);
    ASSERT_TRUE(a->RunSync());
    EXPECT_EQ(a->main->syncData.state, -3);
    ExpectError(*a, a->main->InterfaceText(106) + " 3", {54});
}

// An account service that stores whatever a device sends, stamp and pack, without looking
// inside: it plays the server that would hand out a forged stamp. It shares the real server's
// certificate, so the devices trust it as they are.
class TrustingPeer {
public:
    explicit TrustingPeer(const server::CertFiles& certs)
        : peer(certs)
    {
        // One request per connection: the devices outlive the peer, and a connection they keep
        // open would hold its stop for the whole keep-alive wait.
        peer.server.set_keep_alive_max_count(1);
        // The list is rebuilt from the saves for each request. With nothing saved the answer is
        // "ok|", a valid empty list that makes a device send what it has.
        peer.server.Post(
            "/mirvella/user/state", [this](const httplib::Request&, httplib::Response& res) {
                std::lock_guard lock(mutex);
                std::string list;
                for (const auto& [level, save] : saves)
                    list += (list.empty() ? "" : "&") + level + "=" + save.first;
                res.set_content("ok|" + list, "text/plain");
            });
        peer.server.Post(
            "/mirvella/user/save", [this](const httplib::Request& req, httplib::Response& res) {
                // The handlers run on the peer's threads while the test may call Stamps, so each
                // access to `saves` takes the lock. A second save of the same level replaces the
                // first.
                std::lock_guard lock(mutex);
                saves[Field(req, "level")] = {Field(req, "iter"), Field(req, "data")};
                res.set_content("0", "text/plain");
            });
        peer.server.Post(
            "/mirvella/user/load", [this](const httplib::Request& req, httplib::Response& res) {
                std::lock_guard lock(mutex);
                auto save = saves.find(Field(req, "level"));
                if (save == saves.end())
                    res.status = 404;
                else
                    res.set_content(save->second.second, "application/octet-stream");
            });
        port = peer.Serve();
    }

    std::string SiteUrl() const
    {
        return "https://127.0.0.1:" + std::to_string(port) + "/mirvella/";
    }
    // The constructor cannot assert, so a test has to check this before it relies on the peer.
    bool Serving() { return port > 0 && peer.server.is_running(); }
    // The stamp stored for each level key, as sent.
    std::map<std::string, std::string> Stamps()
    {
        std::lock_guard lock(mutex);
        std::map<std::string, std::string> stamps;
        for (const auto& [level, save] : saves)
            stamps[level] = save.first;
        return stamps;
    }

private:
    // A save arrives as a multipart form, whose fields count as parts, and the other requests as
    // plain forms. Looking for a part first lets one helper read both.
    static std::string Field(const httplib::Request& req, const std::string& name)
    {
        return req.has_file(name) ? req.get_file_value(name).content : req.get_param_value(name);
    }

    HttpsPeer peer;
    int port = -1;
    std::mutex mutex;
    std::map<std::string, std::pair<std::string, std::string>> saves; // level -> stamp, pack
};

TEST_F(SyncTest, AFetchedPackThatIsNotNewerIsRefusedWithSeven)
{
    TrustingPeer forging(server.Certs());
    ASSERT_TRUE(forging.Serving());
    // A claims stamp 50 for a level whose records go up to 10 only.
    a->main->siteUrl = forging.SiteUrl();
    a->SetAccount("anna", "pw");
    a->StoreLevel(kDest, 0, 3, 10);
    // StoreLevel has just set this stamp to 10, so the overwrite must come after it. The records
    // themselves still end at 10.
    a->prefs->WriteInt(persistence::IterKey(persistence::RecordKey(0, kDest, 0)), 50);
    ASSERT_TRUE(a->RunSync());
    ASSERT_EQ(a->main->state, 90);
    auto stamps = forging.Stamps();
    // One entry shows that the claimed level was sent and nothing else, so `begin()` is that
    // level.
    ASSERT_EQ(stamps.size(), 1u);
    ASSERT_EQ(stamps.begin()->second, "50") << "the forged stamp is what the service hands out";

    b->main->siteUrl = forging.SiteUrl();
    b->SetAccount("anna", "pw");
    // The service claims 50 against B's 20, so B fetches the pack. The newest record inside is 10,
    // which is not newer than 20, so the pack is refused with -7 and B's records must stay as they
    // were.
    b->StoreLevel(kDest, 0, 4, 20);
    std::string before = b->RecordsOf(kDest, 0);
    ASSERT_TRUE(b->RunSync());
    EXPECT_EQ(b->main->syncData.state, -7);
    ExpectError(*b, b->main->InterfaceText(106) + " 7", {54});
    EXPECT_EQ(b->RecordsOf(kDest, 0), before);
}

TEST_F(SyncTest, ALevelWithAStampButNoRecordsEndsWithEight)
{
    a->SetAccount("anna", "pw");
    // With the account in place, the next sync passes the state request and reaches the sending
    // step.
    CreateAccount(*a);
    std::string key = persistence::RecordKey(0, kDest, 1);
    a->prefs->WriteString(key, "");
    // The comparison goes by the stamp alone: 3 is above the account's 0, so level 1 is put on the
    // send list. The empty records come to light when the pack is made, which ends the exchange
    // with -8.
    a->prefs->WriteInt(persistence::IterKey(key), 3);
    ASSERT_TRUE(a->RunSync());
    EXPECT_EQ(a->main->syncData.state, -8);
    ExpectError(*a, a->main->InterfaceText(106) + " 8", {54});
}

TEST_F(SyncTest, TheMenuItemRemovesTheMenusAndStartsTheSync)
{
    Main& main = *a->main;
    main.stateMenu = 101;
    // This step only clears the menu and sets state 60. The exchange itself is set up by
    // GameSyncInit, so the two are checked apart.
    main.GameSyncUser();
    EXPECT_EQ(main.state, 60);
    EXPECT_EQ(main.stateMenu, 0);
    // Leftovers of an earlier sync. GameSyncInit must clear both, or the new exchange would start
    // in the middle with a half-filled bar.
    main.syncData.state = 7;
    main.downloadBar = 0.5f;
    main.GameSyncInit();
    EXPECT_EQ(main.state, 65);
    EXPECT_EQ(main.syncData.state, 0);
    EXPECT_FLOAT_EQ(main.downloadBar, 0.0f);
}

} // namespace
} // namespace mirvella::testing
