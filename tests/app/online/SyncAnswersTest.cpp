// Answers the reference server never gives but another account service might: a scripted HTTPS
// peer on 127.0.0.1 answers the account requests with fixed texts, and the exchange must end
// with the code of each malformed answer (compared exactly, first line only for the state).
#include <atomic>

#include "tests/app/online/OnlineFixture.h"
#include "tests/support/HttpsPeer.h"
#include "tests/support/MessageProbe.h"

namespace mirvella::testing {
namespace {

// An answer is left empty where the exchange does not get that far or does not need the request,
// as with `add` when the account already exists.
struct AnswersCase {
    const char* name;
    std::string state; // answer to the account-state request
    std::string add;   // answer to the create request (pressed after "none")
    std::string save;  // answer to a send
    int code;          // the exchange's end: a failure code, or 15 finished
};

void PrintTo(const AnswersCase& c, std::ostream* os)
{
    *os << c.name;
}

// In OnlyTheFirstLineOfTheStateCounts the key 2 is level 0 of language 2, with stamp 1 on the
// server. The device holds stamp 8, so the level is sent, "0" accepts it and the exchange ends
// with 15. The "none" on the second line must not lead to the create question.
const AnswersCase kAnswersCases[] = {
    {"StateOfAnotherFormIsFour", "busy", "", "", -4},
    {"StateOkInCapitalsIsFour", "OK|", "", "", -4},
    {"OkWithoutAListIsFive", "ok", "", "", -5},
    {"ListWithANegativeStampIsFive", "ok|100=-1", "", "", -5},
    {"ListItemWithoutEqualsIsFive", "ok|100=5&200", "", "", -5},
    {"CreateAnswerWithALineFeedIsSix", "none", "0\n", "", -6},
    {"CreateAnswerOfAnotherFormIsSix", "none", "ok", "", -6},
    {"CreateRefusedIsTwo", "none", "1", "", -2},
    {"SendAnswerOfAnotherFormIsNine", "ok|", "", "stored", -9},
    {"SendAnswerWithASpaceIsNine", "ok|", "", "0 ", -9},
    {"SendRefusedIsThree", "ok|", "", "1", -3},
    {"OnlyTheFirstLineOfTheStateCounts", "ok|2=1\r\nnone", "", "0", 15},
    {"CreatedAccountSendsEverything", "none", "0", "0", 15},
};

class SyncAnswersTest : public ::testing::TestWithParam<AnswersCase> {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server::GenerateCertificates(dir.path / "certs", "127.0.0.1", certs, error))
            << error;
        peer = std::make_unique<HttpsPeer>(certs);
        // The handlers keep a reference to the case after SetUp returns. That holds because the
        // parameter lives as long as the test instance.
        const AnswersCase& c = GetParam();
        peer->server.Post(
            "/mirvella/user/state", [&c](const httplib::Request&, httplib::Response& res) {
                res.set_content(c.state, "text/plain");
            });
        peer->server.Post(
            R"(/mirvella/user/add/.*)", [&c](const httplib::Request&, httplib::Response& res) {
                res.set_content(c.add, "text/plain");
            });
        peer->server.Post(
            "/mirvella/user/save", [this, &c](const httplib::Request& req, httplib::Response& res) {
                // This runs on a thread of the peer while the test reads the count, hence the
                // atomic. A save without its file part is not counted.
                saves += req.has_file("data") ? 1 : 0;
                res.set_content(c.save, "text/plain");
            });
        // The routes are set before serving starts, so no request can meet a half-filled table.
        int port = peer->Serve();
        ASSERT_GT(port, 0);
        ASSERT_TRUE(peer->server.is_running());

        device = std::make_unique<Device>(
            certs, "https://127.0.0.1:" + std::to_string(port) + "/mirvella/");
        device->prefs->WriteInt("0_src", 0);
        device->prefs->WriteInt("0_dest", 2);
        device->SetLevelCount(2, 0, 2);
        device->SetAccount("anna", "pw");
        device->Started();
        // Three records with stamps 8, 7 and 6. The level's own stamp becomes 8, which is newer
        // than anything the cases list for it.
        device->StoreLevel(2, 0, 3, 8);
    }

    void TearDown() override
    {
        // The device goes first, so its connections are closed before the peer is stopped.
        device.reset();
        peer.reset();
    }

    TempDir dir;
    server::CertFiles certs;
    std::unique_ptr<HttpsPeer> peer;
    std::atomic<int> saves{0};
    std::unique_ptr<Device> device;
};

TEST_P(SyncAnswersTest, EndsWithTheCodeOfTheAnswer)
{
    Main& main = *device->main;
    ASSERT_TRUE(device->RunSync());
    // A missing account halts the exchange at -11 with a question. The first button takes it up
    // again, and the main state stays 65 until it ends.
    if (GetParam().state == "none") {
        ASSERT_EQ(main.syncData.state, -11);
        testing::PressMessageButton(main, 0); // create the account
        ASSERT_TRUE(device->RunUntil([&] { main.GameSync(); }, [&] { return main.state != 65; }));
    }
    EXPECT_EQ(main.syncData.state, GetParam().code);
    // A finished exchange leads to the section list (90), a failed one to the message (69).
    EXPECT_EQ(main.state, GetParam().code == 15 ? 90 : 69);
    if (GetParam().code == 15) {
        EXPECT_EQ(saves.load(), 1) << "the level newer on the device was sent";
    } else {
        ASSERT_TRUE(testing::MessageText(main));
        // A refused creation (-2) has a message of its own. The other failures share text 106
        // followed by the code without its sign, so -9 ends in " 9".
        if (GetParam().code != -2) {
            EXPECT_EQ(*testing::MessageText(main),
                main.InterfaceText(106) + " " + std::to_string(-GetParam().code));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SyncAnswers, SyncAnswersTest, ::testing::ValuesIn(kAnswersCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirvella::testing
