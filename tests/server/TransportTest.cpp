// How answers travel: a small answer is one TLS record, connections are kept alive, a client
// that waits for "100 Continue" gets it before it sends its body, a connection waiting for its
// next request holds no request or answer buffer, and stopping does not wait for idle
// connections.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "tests/server/TestServer.h"

namespace mirvella::server::testing {
namespace {

const std::string kLevelPath = "/mirvella/base/com.TambleStudios.Mirvella/0";

// A TLS connection that verifies the server against the test CA, with its reads bounded by a
// receive time-out so a missing answer fails the test instead of hanging it.
class RawTlsClient {
public:
    RawTlsClient(const TestServer& server)
    {
        ctx_.reset(SSL_CTX_new(TLS_client_method()));
        SSL_CTX_load_verify_locations(ctx_.get(), server.Certs().caFile.c_str(), nullptr);
        SSL_CTX_set_verify(ctx_.get(), SSL_VERIFY_PEER, nullptr);
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(server.Port()));
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return;
        ssl_.reset(SSL_new(ctx_.get()));
        SSL_set_fd(ssl_.get(), fd_);
        isConnected_ = SSL_connect(ssl_.get()) == 1;
    }
    ~RawTlsClient() { ::close(fd_); }

    bool IsConnected() const { return isConnected_; }
    bool Send(const std::string& bytes)
    {
        size_t written = 0;
        return SSL_write_ex(ssl_.get(), bytes.data(), bytes.size(), &written) == 1;
    }
    // The plain text of the next one TLS record (SSL_read never joins records); empty on a
    // time-out or error.
    std::string ReadRecord()
    {
        std::string buffer(64 * 1024, '\0');
        size_t got = 0;
        if (SSL_read_ex(ssl_.get(), buffer.data(), buffer.size(), &got) != 1)
            return {};
        buffer.resize(got);
        return buffer;
    }
    // One whole answer with a Content-Length, read record by record; empty when it does not
    // come whole.
    std::string ReadAnswer()
    {
        std::string answer;
        for (;;) {
            size_t headEnd = answer.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                size_t at = answer.find("Content-Length: ");
                if (at == std::string::npos || at > headEnd)
                    return {};
                size_t length = std::stoul(answer.substr(at + 16));
                if (answer.size() >= headEnd + 4 + length)
                    return answer;
            }
            std::string record = ReadRecord();
            if (record.empty())
                return {};
            answer += record;
        }
    }

private:
    struct CtxFree {
        void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
    };
    struct SslFree {
        void operator()(SSL* ssl) const { SSL_free(ssl); }
    };
    std::unique_ptr<SSL_CTX, CtxFree> ctx_;
    std::unique_ptr<SSL, SslFree> ssl_;
    int fd_ = -1;
    bool isConnected_ = false;
};

std::string LevelRequest()
{
    return "GET " + kLevelPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(server.config.contentDir / "0") << levelText;
        ASSERT_TRUE(server.Start());
    }
    const std::string levelText = std::string(2000, 'a') + "|b|c\n";
    TestServer server;
};

TEST_F(TransportTest, ASmallAnswerArrivesAsOneRecordWithHeadAndBody)
{
    RawTlsClient client(server);
    ASSERT_TRUE(client.IsConnected());
    ASSERT_TRUE(client.Send(LevelRequest()));
    std::string answer = client.ReadRecord();
    ASSERT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer.substr(0, 100);
    EXPECT_NE(answer.find("Content-Length: " + std::to_string(levelText.size()) + "\r\n"),
        std::string::npos);
    EXPECT_TRUE(answer.ends_with("\r\n\r\n" + levelText)) << "the record ends before the body";
}

TEST_F(TransportTest, OneConnectionServesRequestAfterRequest)
{
    RawTlsClient client(server);
    ASSERT_TRUE(client.IsConnected());
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(client.Send(LevelRequest())) << "request " << i;
        EXPECT_TRUE(client.ReadRecord().ends_with(levelText)) << "request " << i;
    }
}

// Requests sent before their answers came: both in one record, or in two records that arrive
// together and are read from the socket at once. The second waits in the connection's or
// OpenSSL's buffer and must be answered without more bytes coming.
TEST_F(TransportTest, RequestsSentAheadAreAnsweredInTurn)
{
    for (bool isOneRecord : {true, false}) {
        RawTlsClient client(server);
        ASSERT_TRUE(client.IsConnected());
        if (isOneRecord) {
            ASSERT_TRUE(client.Send(LevelRequest() + LevelRequest()));
        } else {
            ASSERT_TRUE(client.Send(LevelRequest()));
            ASSERT_TRUE(client.Send(LevelRequest()));
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(client.ReadAnswer().ends_with("\r\n\r\n" + levelText))
                << (isOneRecord ? "one record, answer " : "two records, answer ") << i;
        }
    }
}

TEST_F(TransportTest, ContinueIsSentBeforeTheBodyIsAwaited)
{
    const std::string body = "login=ada&token=" + TokenOf("pw1");
    RawTlsClient client(server);
    ASSERT_TRUE(client.IsConnected());
    ASSERT_TRUE(client.Send("POST /mirvella/user/state HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\n"
                            "Expect: 100-continue\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n"));
    // Held back until the body came, this would never arrive: the client waits for it first.
    EXPECT_TRUE(client.ReadRecord().starts_with("HTTP/1.1 100 Continue\r\n"));
    ASSERT_TRUE(client.Send(body));
    std::string answer = client.ReadRecord();
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
}

// A large answer or a large request, then the connection waits for its next request.
struct LargeExchange {
    const char* name;
    std::string request;
    const char* answerStart;
    friend void PrintTo(const LargeExchange& exchange, std::ostream* out) { *out << exchange.name; }
};

class TransportBuffersTest : public ::testing::TestWithParam<LargeExchange> {
protected:
    void SetUp() override
    {
        std::ofstream(server.config.contentDir / "0") << largeLevel;
        ASSERT_TRUE(server.Start());
    }
    TestServer server;

public:
    static inline const std::string largeLevel = std::string(300 * 1024, 'a') + "|b\n";
};

std::string LargeFormPost()
{
    std::string body = "login=ada&token=" + TokenOf("pw1") + "&pad=" + std::string(60000, 'p');
    return "POST /mirvella/user/state HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const LargeExchange kLargeExchanges[] = {
    {"LargeAnswer", LevelRequest(), "HTTP/1.1 200 OK\r\n"},
    {"LargeRequestBody", LargeFormPost(), "HTTP/1.1 200 OK\r\n"},
};

TEST_P(TransportBuffersTest, AnIdleConnectionGivesItsBuffersBackAndServesItsNextRequest)
{
    RawTlsClient client(server);
    ASSERT_TRUE(client.IsConnected());
    ASSERT_TRUE(client.Send(GetParam().request));
    std::string answer = client.ReadAnswer();
    ASSERT_TRUE(answer.starts_with(GetParam().answerStart)) << answer.substr(0, 100);

    ASSERT_EQ(server.Running()->OpenConnections(), 1);
    EXPECT_EQ(server.Running()->BufferedBytes(), 0u) << "held while waiting for a request";

    ASSERT_TRUE(client.Send(LevelRequest()));
    EXPECT_TRUE(client.ReadAnswer().ends_with("\r\n\r\n" + largeLevel));
}

INSTANTIATE_TEST_SUITE_P(Exchanges, TransportBuffersTest, ::testing::ValuesIn(kLargeExchanges),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportTest, StoppingDoesNotWaitForAnIdleConnection)
{
    RawTlsClient client(server);
    ASSERT_TRUE(client.IsConnected());
    ASSERT_TRUE(client.Send(LevelRequest()));
    ASSERT_FALSE(client.ReadRecord().empty());
    // The connection now idles in its keep-alive wait of 5 s.
    auto start = std::chrono::steady_clock::now();
    server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(client.ReadRecord().empty()) << "the connection is closed";
}

} // namespace
} // namespace mirvella::server::testing
