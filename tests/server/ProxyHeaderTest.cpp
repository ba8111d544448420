// The learner's address behind a load balancer: the header a trusted balancer puts before the
// TLS bytes, read byte-exact (a table of headers), and the server taking its address for the
// limits, the per-address cap and the access log, refusing a balancer's connection without a
// valid header, and never believing a header from anyone else.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "server/ProxyHeader.h"
#include "server/ServerConfig.h"
#include "tests/server/RawConnection.h"

namespace mirvella::server::testing {
namespace {

using std::chrono::milliseconds;

// Twelve bytes with a zero in fifth place, hence the explicit length. The tables below are built
// from this at start-up, and globals in one file are initialised from top to bottom, so it has to
// stay above them.
const std::string kSignature("\r\n\r\n\0\r\nQUIT\n", 12);

// A binary header: version 2 with `command` (0 local, 1 forwarded), `family` (high nibble) and
// transport (low), and the address block as given.
std::string Binary(uint8_t command, uint8_t family, const std::string& block)
{
    // The fixed part is 16 bytes: 12 of signature, one of version and command, one of family and
    // transport, then the block's length with the high byte first. An IPv4 block of 12 bytes gives
    // 00 0C and a header of 28 bytes in all.
    std::string header = kSignature;
    header += static_cast<char>(0x20 | command);
    header += static_cast<char>(family);
    header += static_cast<char>(block.size() >> 8);
    header += static_cast<char>(block.size() & 0xFF);
    return header + block;
}

// Twelve bytes: two addresses of 4 and two ports of 2, high byte first. 51000 is C7 38, as 199 *
// 256 + 56, and 8443 is 20 FB.
std::string Ipv4Block(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    // The source, then the server's side 127.0.0.1, then ports 51000 and 8443.
    return std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
               static_cast<char>(d)}
    + std::string("\x7f\x00\x00\x01\xc7\x38\x20\xfb", 8);
}

// 2001:db8::7, or ::ffff:203.0.113.9 when `isMapped`, to ::1, ports 51000 and 8443.
std::string Ipv6Block(bool isMapped)
{
    // The block is 16 + 16 + 4 = 36 bytes. In the mapped form ten zero bytes, two FF and then CB
    // 00 71 09 make 203.0.113.9.
    std::string source(16, '\0');
    if (isMapped) {
        source[10] = source[11] = '\xff';
        source.replace(12, 4, "\xcb\x00\x71\x09", 4);
    } else {
        source.replace(0, 4, "\x20\x01\x0d\xb8", 4);
        source[15] = 7;
    }
    std::string destination(16, '\0');
    destination[15] = 1;
    return source + destination + std::string("\xc7\x38\x20\xfb", 4);
}

// A forwarded IPv4 header padded with an extension to `total` bytes in all.
std::string Ipv4HeaderOfBytes(size_t total)
{
    std::string block = Ipv4Block(198, 51, 100, 7);
    // What is left after the 16 fixed bytes, the 12 of addresses and the 3 that open the
    // extension: a total of 100 gives 69. The total has to be at least 31, as the subtraction is
    // unsigned and would wrap.
    const size_t padding = total - 16 - block.size() - 3;
    std::string extension{'\x04', static_cast<char>(padding >> 8),
        static_cast<char>(padding & 0xFF)}; // a no-op extension
    return Binary(1, 0x11, block + extension + std::string(padding, '\0'));
}

ProxyScan Scan(const std::string& bytes, size_t maxBytes = kDefaultMaxProxyHeaderBytes)
{
    return ScanProxyHeader(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), maxBytes);
}

// -- The parser: whole headers.

struct HeaderCase {
    const char* name;
    std::string bytes;
    ProxyScanStatus status;
    std::string source; // with Proxied
};

void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kTextIpv4 = "PROXY TCP4 198.51.100.7 127.0.0.1 51000 8443\r\n";

const HeaderCase kHeaderCases[] = {
    {"BinaryIpv4", Binary(1, 0x11, Ipv4Block(198, 51, 100, 7)), ProxyScanStatus::Proxied,
        "198.51.100.7"},
    {"BinaryIpv6", Binary(1, 0x21, Ipv6Block(false)), ProxyScanStatus::Proxied, "2001:db8::7"},
    {"BinaryIpv4MappedInIpv6", Binary(1, 0x21, Ipv6Block(true)), ProxyScanStatus::Proxied,
        "203.0.113.9"},
    {"BinaryWithExtensions", Ipv4HeaderOfBytes(100), ProxyScanStatus::Proxied, "198.51.100.7"},
    {"BinaryLocalCheck", Binary(0, 0x11, Ipv4Block(198, 51, 100, 7)), ProxyScanStatus::Local, ""},
    {"BinaryLocalEmpty", Binary(0, 0x00, ""), ProxyScanStatus::Local, ""},
    {"BinaryUnspecifiedFamily", Binary(1, 0x00, ""), ProxyScanStatus::Local, ""},
    {"BinaryLocalSocketFamily", Binary(1, 0x31, std::string(216, 'a')), ProxyScanStatus::Local, ""},
    {"BadSignature", "\r\n\r\n\0\r\nQUIT!" + Binary(1, 0x11, Ipv4Block(1, 2, 3, 4)).substr(12),
        ProxyScanStatus::Bad, ""},
    {"VersionOne", std::string(Binary(1, 0x11, Ipv4Block(1, 2, 3, 4))).replace(12, 1, "\x11"),
        ProxyScanStatus::Bad, ""},
    {"UnknownCommand", Binary(2, 0x11, Ipv4Block(1, 2, 3, 4)), ProxyScanStatus::Bad, ""},
    {"DatagramTransport", Binary(1, 0x12, Ipv4Block(1, 2, 3, 4)), ProxyScanStatus::Bad, ""},
    {"UnknownFamily", Binary(1, 0x41, Ipv4Block(1, 2, 3, 4)), ProxyScanStatus::Bad, ""},
    {"Ipv4BlockCutShort", Binary(1, 0x11, Ipv4Block(1, 2, 3, 4).substr(0, 11)),
        ProxyScanStatus::Bad, ""},
    {"Ipv6BlockCutShort", Binary(1, 0x21, Ipv6Block(false).substr(0, 35)), ProxyScanStatus::Bad,
        ""},
    {"TextIpv4", kTextIpv4, ProxyScanStatus::Proxied, "198.51.100.7"},
    {"TextIpv6", "PROXY TCP6 2001:db8::7 ::1 51000 8443\r\n", ProxyScanStatus::Proxied,
        "2001:db8::7"},
    {"TextUnknown", "PROXY UNKNOWN\r\n", ProxyScanStatus::Local, ""},
    {"TextAddressOutOfRange", "PROXY TCP4 198.51.100.300 127.0.0.1 51000 8443\r\n",
        ProxyScanStatus::Bad, ""},
    {"TextIpv6UnderTcp4", "PROXY TCP4 2001:db8::7 127.0.0.1 51000 8443\r\n", ProxyScanStatus::Bad,
        ""},
    {"TextPortOutOfRange", "PROXY TCP4 198.51.100.7 127.0.0.1 65536 8443\r\n", ProxyScanStatus::Bad,
        ""},
    {"TextPortMissing", "PROXY TCP4 198.51.100.7 127.0.0.1 51000\r\n", ProxyScanStatus::Bad, ""},
    {"TextUnknownProtocol", "PROXY UDP4 198.51.100.7 127.0.0.1 51000 8443\r\n",
        ProxyScanStatus::Bad, ""},
    {"TextLineFeedOnly", "PROXY TCP4 198.51.100.7 127.0.0.1 51000 8443\n", ProxyScanStatus::Bad,
        ""},
    {"TextDoubleSpace", "PROXY TCP4  198.51.100.7 127.0.0.1 51000 8443\r\n", ProxyScanStatus::Bad,
        ""},
    {"TlsClientHello", std::string("\x16\x03\x01\x02\x00", 5), ProxyScanStatus::Bad, ""},
    {"PlainHttp", "GET / HTTP/1.1\r\n", ProxyScanStatus::Bad, ""},
};

class HeaderTest : public ::testing::TestWithParam<HeaderCase> { };

TEST_P(HeaderTest, IsReadAsItsKind)
{
    const HeaderCase& c = GetParam();
    ProxyScan scan = Scan(c.bytes);
    EXPECT_EQ(scan.status, c.status);
    EXPECT_EQ(scan.source, c.source);
    // The size is checked for accepted headers, where it covers the whole of it, extensions and
    // line end included.
    if (c.status != ProxyScanStatus::Bad) {
        EXPECT_EQ(scan.size, c.bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Headers, HeaderTest, ::testing::ValuesIn(kHeaderCases),
    [](const auto& info) { return std::string(info.param.name); });

// -- The parser: reading only the header, however the bytes arrive.

// Feeds `stream` as a connection would: each read takes at most what the scan asked for and at
// most `chunk` bytes. The final scan, and how many bytes were taken.
ProxyScan ReadLikeAConnection(const std::string& stream, size_t chunk, size_t& outTaken)
{
    std::string taken;
    for (;;) {
        ProxyScan scan = Scan(taken);
        if (scan.status != ProxyScanStatus::NeedMore) {
            outTaken = taken.size();
            return scan;
        }
        // A scan that wants more but asks for nothing would leave a real connection stuck. Here a
        // zero ends the loop below, as does a stream that has run out.
        EXPECT_GT(scan.more, 0u);
        size_t next = std::min({scan.more, chunk, stream.size() - taken.size()});
        if (next == 0) {
            outTaken = taken.size();
            return scan;
        }
        taken += stream.substr(taken.size(), next);
    }
}

TEST(HeaderReadingTest, NeverTakesATlsByteAfterTheHeader)
{
    // The start of a TLS record, put right behind the header. These bytes belong to the handshake,
    // so one taken too early would be missing there.
    const std::string hello("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11);
    for (const std::string& header :
        {Binary(1, 0x11, Ipv4Block(198, 51, 100, 7)), Binary(0, 0x00, ""), kTextIpv4,
            std::string("PROXY UNKNOWN\r\n"), Ipv4HeaderOfBytes(kDefaultMaxProxyHeaderBytes)}) {
        // Chunks of 1 and 7 cut the header at awkward places. With 4096 a short header and the
        // hello would fit in one read, so nothing but the scan's own request keeps them apart.
        for (size_t chunk : {size_t{1}, size_t{7}, size_t{4096}}) {
            size_t taken = 0;
            ProxyScan scan = ReadLikeAConnection(header + hello, chunk, taken);
            EXPECT_NE(scan.status, ProxyScanStatus::Bad) << header.size() << " by " << chunk;
            EXPECT_EQ(taken, header.size()) << "read by " << chunk;
            EXPECT_EQ(scan.size, header.size());
        }
    }
}

TEST(HeaderReadingTest, APartialHeaderAsksForWhatCertainlyBelongsToIt)
{
    const std::string binary = Binary(1, 0x11, Ipv4Block(198, 51, 100, 7));
    // 15 is the length of PROXY UNKNOWN with its line end, one less than the 16 fixed bytes of the
    // binary form, so asking for 15 cannot overrun either.
    EXPECT_EQ(Scan("").more, 15u) << "the shortest header of either form";
    EXPECT_EQ(Scan(binary.substr(0, 10)).more, 6u) << "up to the length field";
    EXPECT_EQ(Scan(binary.substr(0, 16)).more, 12u) << "the address block";
    EXPECT_EQ(Scan(kTextIpv4.substr(0, 20)).more, 1u) << "a line's end is not known";
    EXPECT_EQ(Scan(binary.substr(0, 16)).status, ProxyScanStatus::NeedMore);
}

TEST(HeaderReadingTest, TheSizeLimitHoldsAtItsExactBound)
{
    const size_t limit = 100;
    // The limit counts the whole header, not the block alone, and is inclusive: 100 passes and 101
    // fails. For 101 the length field says 85, and 16 + 85 is already too much.
    EXPECT_EQ(Scan(Ipv4HeaderOfBytes(limit), limit).status, ProxyScanStatus::Proxied);
    EXPECT_EQ(Scan(Ipv4HeaderOfBytes(limit + 1), limit).status, ProxyScanStatus::Bad);
    // Refused from its length field alone, before the rest is read.
    EXPECT_EQ(Scan(Ipv4HeaderOfBytes(limit + 1).substr(0, 16), limit).status, ProxyScanStatus::Bad);
    // A text line is refused once it reaches the limit without its end.
    EXPECT_EQ(Scan(kTextIpv4.substr(0, 45), 46).status, ProxyScanStatus::NeedMore);
    // The complete line is exactly 46 bytes and may fill the limit. Its first 45 bytes, without
    // the end, are still open at a limit of 46 but refused at 45.
    EXPECT_EQ(Scan(kTextIpv4, 46).status, ProxyScanStatus::Proxied);
    EXPECT_EQ(Scan(kTextIpv4.substr(0, 45), 45).status, ProxyScanStatus::Bad);
    const std::string longest = "PROXY TCP6 ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff "
                                "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff 65535 65535\r\n";
    ASSERT_EQ(longest.size(), 104u);
    EXPECT_EQ(Scan(longest, 1000).status, ProxyScanStatus::Proxied);
    // A text line also has a bound of its own, below the larger limit passed in: 11 + 96 = 107
    // bytes with no line end are refused, while 106 may still be completed.
    EXPECT_EQ(Scan("PROXY TCP4 " + std::string(96, '1'), 1000).status, ProxyScanStatus::Bad)
        << "107 bytes without an end";
    EXPECT_EQ(Scan("PROXY TCP4 " + std::string(95, '1'), 1000).status, ProxyScanStatus::NeedMore);
}

// -- The flag.

TEST(TrustedProxyFlagTest, TakesExactAddressesAndRefusesAnythingElse)
{
    const std::vector<std::string_view> base
        = {"--data-dir", "d", "--content", "c", "--cert", "a", "--key", "k"};
    // Adds the flag under test to arguments that parse without it, as the last part of the test
    // shows, so a refusal comes from the value.
    auto parse = [&](std::string_view value, std::string& error) {
        std::vector<std::string_view> args = base;
        args.push_back("--trusted-proxy");
        args.push_back(value);
        return ParseServerArgs(args, error);
    };
    std::string error;
    auto config = parse("127.0.0.1,::1,::ffff:10.0.0.5", error);
    ASSERT_TRUE(config) << error;
    // An IPv4 address written in its mapped IPv6 form is kept as plain IPv4; otherwise it would
    // not equal the name its peer goes by.
    EXPECT_EQ(config->transport.trustedProxies,
        (std::vector<std::string>{"127.0.0.1", "::1", "10.0.0.5"}))
        << "named as the peers are";
    EXPECT_NE(StartLine(*config, 8443).find("trusted proxies 127.0.0.1,::1,10.0.0.5,"),
        std::string::npos);
    // A network range, an empty entry after the comma, a host name, a number above 255 and an
    // empty value. One bad entry refuses the whole flag, even beside a good address.
    for (std::string_view bad :
        {"10.0.0.0/8", "127.0.0.1,", "balancer.example", "10.0.0.256", ""}) {
        error.clear();
        EXPECT_FALSE(parse(bad, error)) << bad;
        EXPECT_NE(error.find("--trusted-proxy"), std::string::npos) << bad;
    }
    auto none = ParseServerArgs(base, error);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->transport.trustedProxies.empty());
    EXPECT_NE(StartLine(*none, 8443).find("trusted proxies none,"), std::string::npos);
    EXPECT_NE(ServerUsage().find("--trusted-proxy ADDR[,ADDR...]"), std::string::npos);
    EXPECT_NE(ServerUsage().find("(default none)"), std::string::npos);
}

// -- The server behind a balancer at 127.0.0.2; other clients come from 127.0.0.1.

const char* const kBalancer = "127.0.0.2";
const std::string kLevelPath = "/mirvella/base/com.TambleStudios.Mirvella/0";
const std::string kLevelText = "good morning|good day\n";

// Reads the three digits after the nine characters of HTTP/1.1 and its space. 0 means no status
// line, as when Ask gives back an empty text after a failed connection.
int StatusOf(const std::string& answer)
{
    if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12)
        return 0;
    return std::stoi(answer.substr(9, 3));
}

std::string BodyOf(const std::string& answer)
{
    size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

class BalancerFixture : public ::testing::Test {
protected:
    // Prepares the server without starting it, so a test or a derived fixture can still change the
    // settings before it calls Start.
    void SetUp() override
    {
        server.config.transport.trustedProxies = {kBalancer};
        server.config.accessLog = LogFile().string();
        server.config.verifier.rememberFor = std::chrono::seconds(0);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the server starts.
        std::ofstream(server.config.contentDir / "0") << kLevelText;
    }
    std::filesystem::path LogFile() const { return server.Root() / "access.log"; }
    TransportCounters Counters() const { return server.Running()->Counters(); }
    bool NormalClientIsServed() const
    {
        return server.Get("base/com.TambleStudios.Mirvella/0") == kLevelText;
    }

    // A connection from the balancer that sent `header` and finished its handshake; nullptr
    // (with a test failure) when the handshake failed.
    std::unique_ptr<RawConnection> Forwarded(const std::string& header)
    {
        // The header goes out as plain bytes ahead of the handshake, where a balancer puts it. A
        // fatal assertion cannot be used in a function that returns a value, so a failure is
        // recorded and nullptr tells the caller.
        auto connection = std::make_unique<RawConnection>(server, kBalancer);
        EXPECT_TRUE(connection->Send(header));
        if (!connection->Handshake()) {
            ADD_FAILURE() << "handshake after a header of " << header.size() << " bytes";
            return nullptr;
        }
        return connection;
    }

    // One request on a new forwarded connection; the answer's text.
    std::string Ask(const std::string& header, const std::string& request)
    {
        auto connection = Forwarded(header);
        if (!connection || !connection->Send(request))
            return {};
        return connection->ReadAnswer();
    }

    std::string StateAs(
        const std::string& header, const std::string& login, const std::string& password)
    {
        // The values are put in unescaped, so login and token have to be free of characters such
        // as & and +. The content length is counted from the finished body.
        std::string body = "login=" + login + "&token=" + TokenOf(password);
        return BodyOf(Ask(header,
            "POST /mirvella/user/state HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
            "application/x-www-form-urlencoded\r\nContent-Length: "
                + std::to_string(body.size()) + "\r\n\r\n" + body));
    }

    std::string LevelAs(const std::string& header)
    {
        return Ask(header, "GET " + kLevelPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }

    TestServer server;
};

const std::string kLearnerA = Binary(1, 0x11, Ipv4Block(198, 51, 100, 7));
const std::string kLearnerB = Binary(1, 0x21, Ipv6Block(false)); // 2001:db8::7

TEST_F(BalancerFixture, TheSignInLimitsCountEachLearnersAddressApart)
{
    // Three failures from one address are the cap here. The logins tried do not exist, and victim
    // is then refused with the right password, so the refusal comes from the address and not from
    // the account.
    server.config.addressLimits.maxFailures = 3;
    server.config.addressLimits.freeFailures = 3;
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(server.AddAccount("victim", "right"), "0");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(StateAs(kLearnerA, "login" + std::to_string(i), "guess"), "none");
    EXPECT_EQ(StateAs(kLearnerA, "victim", "right"), "denied") << "198.51.100.7 is capped";
    EXPECT_EQ(StateAs(kLearnerB, "victim", "right"), "ok|") << "2001:db8::7 is not";
    EXPECT_EQ(StateAs(kTextIpv4, "victim", "right"), "denied")
        << "the text form names 198.51.100.7 too";
    EXPECT_EQ(server.AccountState("victim", "right"), "ok|") << "nor is the balancer's peer";
}

TEST_F(BalancerFixture, TheAccessLogNamesTheLearnerAndALocalCheckTheBalancer)
{
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(StatusOf(LevelAs(kLearnerA)), 200);
    EXPECT_EQ(StatusOf(LevelAs(kLearnerB)), 200);
    EXPECT_EQ(StatusOf(LevelAs(Binary(0, 0x00, ""))), 200);
    server.Stop();
    std::string log = ReadAll(LogFile());
    for (const char* who : {" 198.51.100.7 GET ", " 2001:db8::7 GET ", " 127.0.0.2 GET "})
        EXPECT_NE(log.find(std::string(who) + kLevelPath + " 200 "), std::string::npos)
            << who << "\n"
            << log;
}

TEST_F(BalancerFixture, TheConnectionCapIsPerLearnerNotPerBalancer)
{
    server.config.transport.maxPerAddress = 2;
    ASSERT_TRUE(server.Start());
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(Forwarded(kLearnerA));
        ASSERT_TRUE(held.back());
    }
    RawConnection oneTooMany(server, kBalancer);
    ASSERT_TRUE(oneTooMany.Send(kLearnerA));
    std::string nothing;
    // The server closes once the header has named the learner; the connection is refused without a
    // handshake.
    EXPECT_EQ(oneTooMany.Read(nothing), ReadOutcome::Closed);
    EXPECT_EQ(Counters().refusedConnections, 1u);
    // The balancer's third and fourth connections, for another learner, get in.
    EXPECT_EQ(StatusOf(LevelAs(kLearnerB)), 200);
    EXPECT_EQ(StatusOf(LevelAs(kLearnerB)), 200);
}

TEST_F(BalancerFixture, TheBalancersOwnConnectionsCountOnlyInAll)
{
    server.config.transport.maxPerAddress = 1;
    server.config.transport.maxConnections = 3;
    ASSERT_TRUE(server.Start());
    std::vector<std::unique_ptr<RawConnection>> held;
    // Three checks are open at once under a per-address cap of 1: a connection without a forwarded
    // address is not held to that cap, but it does use up one of the 3 allowed in all.
    for (int i = 0; i < 3; ++i) {
        held.push_back(Forwarded(Binary(0, 0x00, "")));
        ASSERT_TRUE(held.back()) << "check " << i << " from 127.0.0.2";
    }
    RawConnection oneTooMany(server, kBalancer);
    std::string nothing;
    // Nothing was sent on this fourth connection: the cap in all applies without waiting for a
    // header.
    EXPECT_EQ(oneTooMany.Read(nothing), ReadOutcome::Closed) << "past the cap in all";
    EXPECT_EQ(Counters().refusedConnections, 1u);
    ASSERT_TRUE(held.front()->Send("GET " + kLevelPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_EQ(StatusOf(held.front()->ReadAnswer()), 200);
}

TEST_F(BalancerFixture, TheLargestHeaderAllowedIsTakenAndOneByteMoreIsRefused)
{
    ASSERT_TRUE(server.Start());
    const size_t limit = server.config.transport.maxProxyHeaderBytes;
    EXPECT_EQ(StatusOf(LevelAs(Ipv4HeaderOfBytes(limit))), 200);
    RawConnection tooLarge(server, kBalancer);
    ASSERT_TRUE(tooLarge.Send(Ipv4HeaderOfBytes(limit + 1)));
    std::string nothing;
    EXPECT_EQ(tooLarge.Read(nothing), ReadOutcome::Closed);
    EXPECT_EQ(Counters().proxyHeaderFailures, 1u);
}

// -- A balancer's connection without a valid header: closed, counted, others served.

struct RefusalCase {
    const char* name;
    std::string sent;
    bool isWriteClosed; // the balancer ends its side after sending
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// kLearnerA is 28 bytes long, so its first 20 stop inside the address block. Two rows send the
// same 20: one then ends its side, which cuts the header off, and the other stays open until the
// deadline passes.
const RefusalCase kRefusalCases[] = {
    {"BadSignature", "\r\n\r\n\0\r\nQUIT!" + kLearnerA.substr(12), false},
    {"TlsWithoutHeader", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), false},
    {"AddressBlockCutShort", Binary(1, 0x11, Ipv4Block(1, 2, 3, 4).substr(0, 8)), false},
    {"TruncatedThenClosed", kLearnerA.substr(0, 20), true},
    {"SlowPastTheDeadline", kLearnerA.substr(0, 20), false},
    {"TextThatNeverEnds", "PROXY TCP4 198.51.100.7 127.0.0.1 ", false},
};

// WithParamInterface is used rather than TestWithParam because the fixture already derives from
// ::testing::Test, and a second such base would be ambiguous.
class RefusalTest : public BalancerFixture, public ::testing::WithParamInterface<RefusalCase> {
protected:
    void SetUp() override
    {
        BalancerFixture::SetUp();
        // Shortens the wait for the rows that never finish their header. It has to be set before
        // Start, and after the base SetUp has prepared the rest.
        server.config.transport.handshake = milliseconds(300);
        ASSERT_TRUE(server.Start());
    }
};

TEST_P(RefusalTest, IsClosedAndCountedWhileOthersAreServed)
{
    RawConnection balancer(server, kBalancer);
    ASSERT_TRUE(balancer.Send(GetParam().sent));
    if (GetParam().isWriteClosed)
        balancer.CloseSending();
    // Asked before the balancer's connection is read to its end, so a stalled header must not hold
    // up another client.
    EXPECT_TRUE(NormalClientIsServed());
    std::string rest;
    EXPECT_EQ(balancer.Read(rest), ReadOutcome::Closed);
    EXPECT_EQ(rest, "") << "not answered: a balancer gets no page";
    EXPECT_EQ(Counters().proxyHeaderFailures, 1u);
    EXPECT_EQ(Counters().handshakeFailures, 0u);
}

INSTANTIATE_TEST_SUITE_P(Headers, RefusalTest, ::testing::ValuesIn(kRefusalCases),
    [](const auto& info) { return std::string(info.param.name); });

// -- Any other peer: its bytes go to the transport as before, a header is never believed.

TEST_F(BalancerFixture, AHeaderFromAnUntrustedPeerIsNeverBelieved)
{
    ASSERT_TRUE(server.Start());
    for (const std::string& header : {kLearnerA, kTextIpv4}) {
        RawConnection client(server, "127.0.0.1");
        ASSERT_TRUE(client.Send(header));
        EXPECT_FALSE(client.Handshake()) << "the header's bytes are not TLS";
    }
    // The first byte is not a TLS record: answered as plain HTTP is, never read as a header.
    EXPECT_EQ(Counters().plainHttp, 2u);
    EXPECT_EQ(Counters().proxyHeaderFailures, 0u);
    EXPECT_TRUE(NormalClientIsServed());
    server.Stop();
    std::string log = ReadAll(LogFile());
    EXPECT_EQ(log.find("198.51.100.7"), std::string::npos) << log;
    EXPECT_NE(log.find(" 127.0.0.1 GET "), std::string::npos) << log;
}

} // namespace
} // namespace mirvella::server::testing
