// What one connection may take from the server: every stage's deadline, the head's size and line
// count, the body's cap and the number of connections, each at its bound, with a normal client
// served while the bad one is held; and the TLS versions, suites and groups offered.

#include <gtest/gtest.h>
#include <openssl/obj_mac.h>

#include <fstream>
#include <functional>
#include <string>

#include "tests/server/RawConnection.h"

namespace mirvella::server::testing {
namespace {

using std::chrono::milliseconds;

const std::string kLevelPath = "/mirvella/base/com.TambleStudios.Mirvella/0";
const std::string kLevelText = "good morning|good day\n";

std::string LevelRequest()
{
    return "GET " + kLevelPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// The status code of an answer's text; 0 when there is none.
int StatusOf(const std::string& answer)
{
    if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12)
        return 0;
    return std::stoi(answer.substr(9, 3));
}

class TransportFixture : public ::testing::Test {
protected:
    void StartServer()
    {
        std::ofstream(server.config.contentDir / "0") << kLevelText;
        ASSERT_TRUE(server.Start());
    }
    bool NormalClientIsServed() const
    {
        return server.Get("base/com.TambleStudios.Mirvella/0") == kLevelText;
    }
    TransportCounters Counters() const { return server.Running()->Counters(); }

    TestServer server;
};

// -- Deadlines: each stage's own, short here; the outcome is that the server closed.

struct DeadlineCase {
    const char* name;
    std::function<bool(RawConnection&)> stall; // brings the connection to the stage, then waits
    uint64_t TransportCounters::*counter;
};

void PrintTo(const DeadlineCase& c, std::ostream* os)
{
    *os << c.name;
}

const DeadlineCase kDeadlineCases[] = {
    {"SilentTcpConnection", [](RawConnection&) { return true; },
        &TransportCounters::handshakeFailures},
    {"HalfAClientHello",
        [](RawConnection& c) { return c.Send(std::string("\x16\x03\x01\x02", 4)); },
        &TransportCounters::handshakeFailures},
    {"HeadThatNeverEnds",
        [](RawConnection& c) {
            return c.Handshake()
                && c.Send("GET " + kLevelPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        },
        &TransportCounters::headTimeouts},
    {"BodyThatStalls",
        [](RawConnection& c) {
            return c.Handshake()
                && c.Send("POST /mirvella/user/state HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Length: 100\r\n\r\nlogin=ada&");
        },
        &TransportCounters::bodyTimeouts},
    {"IdleAfterAnAnswer",
        [](RawConnection& c) {
            return c.Handshake() && c.Send(LevelRequest()) && StatusOf(c.ReadAnswer()) == 200;
        },
        &TransportCounters::idleCloses},
};

class DeadlineTest : public TransportFixture, public ::testing::WithParamInterface<DeadlineCase> {
protected:
    void SetUp() override
    {
        auto& limits = server.config.transport;
        limits.handshake = milliseconds(300);
        limits.head = milliseconds(300);
        limits.bodyProgress = milliseconds(300);
        limits.idle = milliseconds(300);
        StartServer();
    }
};

TEST_P(DeadlineTest, ClosesTheStalledConnectionWhileOthersAreServed)
{
    RawConnection stalled(server);
    ASSERT_TRUE(stalled.IsConnected());
    ASSERT_TRUE(GetParam().stall(stalled));
    EXPECT_TRUE(NormalClientIsServed());
    std::string rest;
    EXPECT_EQ(stalled.Read(rest), ReadOutcome::Closed)
        << "the server closes it, the client does not wait it out";
    EXPECT_EQ(Counters().*GetParam().counter, 1u);
}

INSTANTIATE_TEST_SUITE_P(Stages, DeadlineTest, ::testing::ValuesIn(kDeadlineCases),
    [](const auto& info) { return std::string(info.param.name); });

// -- Sizes: the head's bytes and lines and the body, at their bounds.

class SizeLimitTest : public TransportFixture {
protected:
    void SetUp() override
    {
        server.config.transport.maxBodyBytes = 1000;
        StartServer();
    }

    // The status of one request sent whole on a new connection.
    int StatusOfRequest(const std::string& request)
    {
        RawConnection connection(server);
        if (!connection.Handshake())
            return 0;
        // A refusal may come, and the server stop reading, before the request is all sent.
        connection.Send(request);
        return StatusOf(connection.ReadAnswer());
    }

    // A level-file request whose head has `lines` header lines (Host among them).
    static std::string RequestWithLines(int lines)
    {
        std::string request = "GET " + kLevelPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (int i = 1; i < lines; ++i)
            request += "X-" + std::to_string(i) + ": a\r\n";
        return request + "\r\n";
    }

    // A level-file request whose head, up to and with its empty last line, is `bytes` long.
    static std::string RequestOfBytes(size_t bytes)
    {
        std::string start = "GET " + kLevelPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Fill: ";
        std::string end = "\r\n\r\n";
        return start + std::string(bytes - start.size() - end.size(), 'a') + end;
    }

    static std::string PostOfLength(const std::string& length)
    {
        return "POST /mirvella/user/state HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
               "application/x-www-form-urlencoded\r\nContent-Length: "
            + length + "\r\n\r\n";
    }
};

TEST_F(SizeLimitTest, AHeadOfAsManyLinesAsAllowedIsServedAndOneMoreIsRefused)
{
    const int limit = server.config.transport.maxHeadLines;
    EXPECT_EQ(StatusOfRequest(RequestWithLines(limit)), 200);
    EXPECT_EQ(StatusOfRequest(RequestWithLines(limit + 1)), 431);
    EXPECT_EQ(Counters().headTooLarge, 1u);
}

TEST_F(SizeLimitTest, AHundredThousandHeaderLinesAreRefusedAndTheServerGoesOn)
{
    // The shortest lines there are, 400 KB in all: the answer comes while they are still sent.
    std::string request = "GET " + kLevelPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (int i = 1; i < 100000; ++i)
        request += "a:\r\n";
    EXPECT_EQ(StatusOfRequest(request + "\r\n"), 431);
    EXPECT_EQ(Counters().headTooLarge, 1u);
    EXPECT_TRUE(NormalClientIsServed());
}

TEST_F(SizeLimitTest, AHeadOfTheAllowedSizeIsServedAndOneByteMoreIsRefused)
{
    const size_t limit = server.config.transport.maxHeadBytes;
    EXPECT_EQ(StatusOfRequest(RequestOfBytes(limit)), 200);
    EXPECT_EQ(StatusOfRequest(RequestOfBytes(limit + 1)), 431);
}

TEST_F(SizeLimitTest, ABodyOfTheCapIsReadAndALargerOneIsRefusedBeforeItIsSent)
{
    // At the cap the body is read and handled (its fields are not an account's).
    EXPECT_EQ(StatusOfRequest(PostOfLength("1000") + std::string(1000, 'a')), 400);
    // Past it the answer comes from the head alone: no body is sent here.
    EXPECT_EQ(StatusOfRequest(PostOfLength("1001")), 413);
    EXPECT_EQ(StatusOfRequest(PostOfLength("10000000000")), 413);
    EXPECT_EQ(Counters().bodyTooLarge, 2u);
    EXPECT_TRUE(NormalClientIsServed());
}

// -- Connections: per address and in all; the one past the limit is closed at once.

TEST_F(TransportFixture, AnAddressGetsItsShareOfConnectionsAndOthersStillGetIn)
{
    server.config.transport.maxPerAddress = 3;
    StartServer();
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(server, "127.0.0.3"));
        ASSERT_TRUE(held.back()->Handshake()) << "connection " << i;
    }
    RawConnection oneTooMany(server, "127.0.0.3");
    std::string nothing;
    EXPECT_EQ(oneTooMany.Read(nothing), ReadOutcome::Closed);
    RawConnection other(server, "127.0.0.4");
    ASSERT_TRUE(other.Handshake());
    ASSERT_TRUE(other.Send(LevelRequest()));
    EXPECT_EQ(StatusOf(other.ReadAnswer()), 200);
    EXPECT_TRUE(NormalClientIsServed());
    EXPECT_EQ(Counters().refusedConnections, 1u);
}

TEST_F(TransportFixture, ConnectionsPastTheLimitInAllAreClosedAtOnce)
{
    server.config.transport.maxConnections = 3;
    StartServer();
    std::vector<std::unique_ptr<RawConnection>> held;
    for (const char* source : {"127.0.0.5", "127.0.0.6", "127.0.0.7"}) {
        held.push_back(std::make_unique<RawConnection>(server, source));
        ASSERT_TRUE(held.back()->Handshake()) << source;
    }
    RawConnection oneTooMany(server, "127.0.0.8");
    std::string nothing;
    EXPECT_EQ(oneTooMany.Read(nothing), ReadOutcome::Closed);
    EXPECT_EQ(Counters().refusedConnections, 1u);
    ASSERT_TRUE(held.front()->Send(LevelRequest()));
    EXPECT_EQ(StatusOf(held.front()->ReadAnswer()), 200) << "those let in are served";
}

TEST_F(TransportFixture, ABlockingRequestPastTheWorkersQueueIsAnsweredBusy)
{
    server.config.transport.maxQueuedJobs = 0; // every blocking request is one too many
    StartServer();
    EXPECT_EQ(server.AccountState("ada", "pw"), "HTTP 503");
    EXPECT_EQ(Counters().busy, 1u);
    EXPECT_TRUE(NormalClientIsServed()) << "level files are answered on the loop";
}

// -- TLS: versions 1.2 and 1.3, AEAD suites only, X25519 first; plain HTTP told to use HTTPS.

struct TlsCase {
    const char* name;
    TlsOptions options;
    bool isAccepted;
};

void PrintTo(const TlsCase& c, std::ostream* os)
{
    *os << c.name;
}

const TlsCase kTlsCases[] = {
    {"Tls11", {nullptr, nullptr, TLS1_1_VERSION, TLS1_VERSION}, false},
    {"Tls12CbcOnly",
        {"ECDHE-ECDSA-AES128-SHA:ECDHE-ECDSA-AES256-SHA384", nullptr, TLS1_2_VERSION, 0}, false},
    {"Tls12WithoutForwardSecrecy", {"AES128-GCM-SHA256", nullptr, TLS1_2_VERSION, 0}, false},
    {"Tls12Gcm", {"ECDHE-ECDSA-AES128-GCM-SHA256", nullptr, TLS1_2_VERSION, 0}, true},
    {"Tls12ChaCha", {"ECDHE-ECDSA-CHACHA20-POLY1305", nullptr, TLS1_2_VERSION, 0}, true},
    {"Tls13", {}, true},
};

class TlsOfferTest : public TransportFixture, public ::testing::WithParamInterface<TlsCase> {
protected:
    void SetUp() override { StartServer(); }
};

TEST_P(TlsOfferTest, IsAcceptedOnlyWhenItMeetsTheFloor)
{
    RawConnection connection(server);
    EXPECT_EQ(connection.Handshake(GetParam().options), GetParam().isAccepted);
}

INSTANTIATE_TEST_SUITE_P(Offers, TlsOfferTest, ::testing::ValuesIn(kTlsCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportFixture, X25519IsTheServersFirstChoice)
{
    StartServer();
    // TLS 1.2 takes the server's order whatever the client's; TLS 1.3 the group the client sent
    // a key for, which for OpenSSL's default clients is X25519.
    RawConnection tls12(server);
    ASSERT_TRUE(tls12.Handshake({nullptr, "P-256:X25519", TLS1_2_VERSION, 0}));
    EXPECT_EQ(SSL_get_negotiated_group(tls12.Ssl()), NID_X25519);
    RawConnection tls13(server);
    ASSERT_TRUE(tls13.Handshake());
    EXPECT_EQ(SSL_version(tls13.Ssl()), TLS1_3_VERSION);
    EXPECT_EQ(SSL_get_negotiated_group(tls13.Ssl()), NID_X25519);
}

TEST_F(TransportFixture, PlainHttpIsToldToUseHttpsAndHttpsAnswersCarryHsts)
{
    StartServer();
    RawConnection plain(server);
    ASSERT_TRUE(plain.Send(LevelRequest()));
    std::string answer;
    plain.Read(answer);
    EXPECT_EQ(StatusOf(answer), 400);
    EXPECT_NE(answer.find("HTTPS only"), std::string::npos) << answer;
    EXPECT_EQ(Counters().plainHttp, 1u);

    RawConnection tls(server);
    ASSERT_TRUE(tls.Handshake());
    ASSERT_TRUE(tls.Send(LevelRequest()));
    EXPECT_NE(tls.ReadAnswer().find("\r\nStrict-Transport-Security: max-age="), std::string::npos);
}

} // namespace
} // namespace mirvella::server::testing
