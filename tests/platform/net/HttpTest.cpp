// Http against a real HTTPS server on 127.0.0.1 with a CA the test makes: the request kinds and
// their outcome codes, what a form post puts on the wire, files replaced only on success, and
// the time-outs that end requests to a silent peer.
#include "platform/net/Http.h"

#include "tests/support/HttpsPeer.h"
#include "tests/support/LoopbackSockets.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "server/Certificates.h"

namespace mirvella::net {
namespace {

namespace fs = std::filesystem;
using mirvella::testing::SilentPeer;
using Clock = std::chrono::steady_clock;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a mismatch
// against the expected text and not as an exception.
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Existing content is truncated. The stream closes when the function returns, so the text has been
// handed to the file before the caller starts a request or reads it back.
void WriteAll(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Counts the direct entries only, without descending into folders. The directory has to exist,
// since the iterator throws otherwise.
size_t FilesIn(const fs::path& dir)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
        ++n;
    return n;
}

// What one POST brought to the server.
struct Arrived {
    std::string contentType;
    // Pairs in a vector let a test compare the whole set with one expected list, and would keep a
    // name that came twice.
    std::vector<std::pair<std::string, std::string>> params;
    // Keyed by field name. In a multipart post the plain fields land here too, as parts with an
    // empty file name.
    std::map<std::string, httplib::MultipartFormData> files;
};

// The handlers run on the server's threads while the test body runs on its own, so `arrived` is
// touched only under `lock`.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server::GenerateCertificates(dir / "certs", "127.0.0.1", certs, error))
            << error;
        site = std::make_unique<mirvella::testing::HttpsPeer>(certs);
        httplib::SSLServer& https = site->server;
        ASSERT_TRUE(https.is_valid());
        https.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello there", "text/plain");
        });
        https.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        https.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // 5000 bytes is well over the 1000-byte limit that HttpGetTest sets.
            res.set_content(std::string(5000, 'x'), "text/plain");
        });
        // Promises 900 bytes, sends 100 and drops the connection.
        https.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                900, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
                    // The provider is called again with the offset reached so far. At offset 0 it
                    // sends 100 bytes; at offset 100 it returns false, which makes httplib give up
                    // with 800 promised bytes unsent.
                    if (offset != 0)
                        return false;
                    std::string part(100, 'y');
                    sink.write(part.data(), part.size());
                    return true;
                });
        });
        https.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> hold(lock);
            arrived.contentType = req.get_header_value("Content-Type");
            arrived.params.assign(req.params.begin(), req.params.end());
            // The map is emptied first because emplace does not replace an existing name, so parts
            // of an earlier post would otherwise survive.
            arrived.files.clear();
            for (const auto& [name, part] : req.files)
                arrived.files.emplace(name, part);
            res.set_content("stored", "text/plain");
        });
        // The routes are all in place before the server begins to take requests. The port is known
        // only from here on, so Url must not be used earlier.
        port = site->Serve();
        ASSERT_GT(port, 0);
        ASSERT_TRUE(https.is_running());
    }

    // The server goes first: its handlers use the fields below.
    void TearDown() override { site.reset(); }

    // Trusts the CA made in SetUp. The two-second limits keep a failing request well inside the
    // ten seconds that Drive waits.
    HttpSettings Trusting() const
    {
        HttpSettings settings;
        settings.caFile = certs.caFile;
        settings.connectTimeoutSeconds = 2;
        settings.stallSeconds = 2;
        return settings;
    }

    std::string Url(const std::string& path) const
    {
        return "https://127.0.0.1:" + std::to_string(port) + path;
    }

    // Polls until `outcome` is filled or 10 s have passed.
    static bool Drive(Http& http, const std::optional<HttpResponse>& outcome,
        std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
    {
        auto end = Clock::now() + limit;
        while (!outcome && Clock::now() < end) {
            // The loop reads `outcome` without a lock, relying on the callback being run from
            // within Poll on this same thread.
            http.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more after the loop, so an outcome delivered by the last poll before the
        // deadline still counts.
        return outcome.has_value();
    }

    mirvella::testing::TempDir temp;
    // Initialised from `temp`, so it has to stay declared after it: members are initialised in the
    // order of declaration.
    const fs::path dir = temp.path;
    server::CertFiles certs;
    std::unique_ptr<mirvella::testing::HttpsPeer> site;
    int port = 0;
    std::mutex lock;
    Arrived arrived;
};

// --- GET into memory ---

struct GetCase {
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within its table.
    const char* name;
    std::string path;
    int result;
    std::string body;
};

// GoogleTest finds this through the argument's namespace and prints the case by name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const GetCase& c, std::ostream* os)
{
    *os << c.name;
}

// An error status still delivers the server's body, as the first case shows. For the data and
// connection errors the body column is only a placeholder and is not compared.
const GetCase kGetCases[] = {
    {"ErrorStatusIsAProtocolError", "/missing", kHttpProtocol, "no such thing"},
    {"BodyOverTheLimitIsADataError", "/big", kHttpData, ""},
    {"CutBodyIsALostConnection", "/cut", kHttpConnection, ""},
    {"SuccessCarriesTheBody", "/text", kHttpOk, "hello there"},
};

class HttpGetTest : public HttpTest, public ::testing::WithParamInterface<GetCase> { };

TEST_P(HttpGetTest, EndsWithItsCode)
{
    HttpSettings settings = Trusting();
    // The limit separates the cases: the 11 bytes of /text fit, the 5000 of /big do not, and the
    // 900 promised by /cut stay below it, so that request fails by the cut and not by the size.
    settings.maxBodyBytes = 1000;
    Http http(settings);
    std::optional<HttpResponse> outcome;
    uint64_t id = http.Get(Url(GetParam().path), [&](const HttpResponse& r) { outcome = r; });
    ASSERT_TRUE(Drive(http, outcome));
    EXPECT_EQ(outcome->id, id);
    EXPECT_EQ(outcome->result, GetParam().result);
    if (GetParam().result == kHttpOk || GetParam().result == kHttpProtocol) {
        EXPECT_EQ(outcome->body, GetParam().body);
    }
    // A request stops counting as running once its outcome has been delivered.
    EXPECT_EQ(http.Running(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Http, HttpGetTest, ::testing::ValuesIn(kGetCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpTest, StartingNeverWaitsForTheAnswer)
{
    Http http(Trusting());
    std::optional<HttpResponse> outcome;
    http.Get(Url("/text"), [&](const HttpResponse& r) { outcome = r; });
    // Get must not call back from inside itself, even if the answer is quick; the running count
    // shows that the request was accepted all the same.
    EXPECT_FALSE(outcome) << "an outcome arrived before the first poll";
    EXPECT_EQ(http.Running(), 1u);
    ASSERT_TRUE(Drive(http, outcome));
}

TEST_F(HttpTest, AClosedPortIsAConnectionError)
{
    Http http(Trusting());
    std::optional<HttpResponse> outcome;
    http.Get("https://127.0.0.1:" + std::to_string(mirvella::testing::FreePort()) + "/text",
        [&](const HttpResponse& r) { outcome = r; });
    ASSERT_TRUE(Drive(http, outcome));
    // A refused connection ends with the same code as a cut body, an untrusted certificate and a
    // time-out, so a caller cannot tell these apart by the result alone.
    EXPECT_EQ(outcome->result, kHttpConnection);
}

TEST_F(HttpTest, AServerOutsideTheTrustedCaIsRefused)
{
    HttpSettings settings = Trusting();
    settings.caFile.clear(); // the system's CAs never signed the test certificate
    Http http(settings);
    std::optional<HttpResponse> outcome;
    http.Get(Url("/text"), [&](const HttpResponse& r) { outcome = r; });
    ASSERT_TRUE(Drive(http, outcome));
    EXPECT_EQ(outcome->result, kHttpConnection);
    // The certificate is rejected during the handshake, before a request is sent, so there is no
    // answer whose text could leak into the outcome.
    EXPECT_TRUE(outcome->body.empty());
}

TEST_F(HttpTest, PlainHttpIsNeverSpoken)
{
    Http http(Trusting());
    std::optional<HttpResponse> outcome;
    // Address and port are those of the running server and only the scheme differs, so a failure
    // comes from that. The test leaves open which error code it is.
    http.Get("http://127.0.0.1:" + std::to_string(port) + "/text",
        [&](const HttpResponse& r) { outcome = r; });
    ASSERT_TRUE(Drive(http, outcome));
    EXPECT_NE(outcome->result, kHttpOk);
}

TEST_F(HttpTest, ASilentPeerEndsAfterTheTimeOut)
{
    SilentPeer peer;
    HttpSettings settings = Trusting();
    // Both limits are lowered to one second, so the request ends soon whichever of them applies.
    settings.connectTimeoutSeconds = 1;
    settings.stallSeconds = 1;
    Http http(settings);
    std::optional<HttpResponse> outcome;
    auto start = Clock::now();
    http.Get("https://127.0.0.1:" + std::to_string(peer.Port()) + "/text",
        [&](const HttpResponse& r) { outcome = r; });
    ASSERT_TRUE(Drive(http, outcome));
    EXPECT_EQ(outcome->result, kHttpConnection);
    // Two limits of one second leave ample room below 8 s on a slow machine, while the bound stays
    // under Drive's 10 s and so still says something about the time-out.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
}

TEST_F(HttpTest, AbandonedRequestsNeverCallBack)
{
    SilentPeer peer;
    bool called = false;
    {
        // The inner scope destroys Http while its request is open. `called` lives outside it, so a
        // callback made during the destruction would be recorded.
        Http http(Trusting());
        http.Get("https://127.0.0.1:" + std::to_string(peer.Port()) + "/",
            [&](const HttpResponse&) { called = true; });
        http.Poll();
    }
    EXPECT_FALSE(called);
}

// --- GET into a file ---

struct FileCase {
    const char* name;
    std::string path;
    int result;
    // Whether the file holds the server's text afterwards; if false, it must still hold what the
    // test wrote before the request.
    bool replaced;
};

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

const FileCase kFileCases[] = {
    {"ErrorStatusLeavesTheOldFile", "/missing", kHttpProtocol, false},
    {"CutBodyLeavesTheOldFile", "/cut", kHttpConnection, false},
    {"SuccessReplacesTheFile", "/text", kHttpOk, true},
};

class HttpFileTest : public HttpTest, public ::testing::WithParamInterface<FileCase> { };

TEST_P(HttpFileTest, ReplacesTheFileOnlyOnSuccess)
{
    fs::path data = dir / "data";
    fs::create_directories(data);
    WriteAll(data / "100502.dat", "old level");
    Http http(Trusting());
    std::optional<HttpResponse> outcome;
    http.GetToFile(
        Url(GetParam().path), data / "100502.dat", [&](const HttpResponse& r) { outcome = r; });
    ASSERT_TRUE(Drive(http, outcome));
    EXPECT_EQ(outcome->result, GetParam().result);
    EXPECT_EQ(ReadAll(data / "100502.dat"), GetParam().replaced ? "hello there" : "old level");
    // One entry means that the temporary file was either moved over the old one or removed,
    // whatever the outcome was.
    EXPECT_EQ(FilesIn(data), 1u) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Http, HttpFileTest, ::testing::ValuesIn(kFileCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpTest, AFileThatCannotBeWrittenIsADataError)
{
    Http http(Trusting());
    std::optional<HttpResponse> outcome;
    http.GetToFile(Url("/text"), dir / "no-such-folder" / "1.dat",
        [&](const HttpResponse& r) { outcome = r; });
    // The folder is missing and is not created for the caller. Even this early failure is reported
    // through a poll, never from inside GetToFile.
    EXPECT_FALSE(outcome);
    ASSERT_TRUE(Drive(http, outcome));
    EXPECT_EQ(outcome->result, kHttpData);
}

TEST_F(HttpTest, AnAbandonedFileRequestLeavesNoTemporaryFile)
{
    SilentPeer peer;
    fs::path data = dir / "data";
    fs::create_directories(data);
    {
        Http http(Trusting());
        // The callback may be null when nobody waits for the outcome.
        http.GetToFile(
            "https://127.0.0.1:" + std::to_string(peer.Port()) + "/", data / "1.dat", nullptr);
        http.Poll();
        // The temporary file exists although the peer has sent nothing, so an unfinished request
        // already has something to clean up. Destroying Http does that, as the count of 0 below
        // shows.
        EXPECT_EQ(FilesIn(data), 1u);
    }
    EXPECT_EQ(FilesIn(data), 0u);
}

// --- Form posts ---

TEST_F(HttpTest, AFormWithoutFileIsUrlEncodedInOrder)
{
    Http http(Trusting());
    std::optional<HttpResponse> outcome;
    // The login holds a space, an ampersand and an equals sign. Sent unescaped, "anna b&c=d" would
    // split into a second field named c. Passing no file selects the URL-encoded form.
    http.PostForm(Url("/echo"), {{"login", "anna b&c=d"}, {"token", "ab12"}, {"level", "100"}},
        std::nullopt, [&](const HttpResponse& r) { outcome = r; });
    ASSERT_TRUE(Drive(http, outcome));
    EXPECT_EQ(outcome->result, kHttpOk);
    EXPECT_EQ(outcome->body, "stored");
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(arrived.contentType, "application/x-www-form-urlencoded");
    EXPECT_TRUE(arrived.files.empty());
    std::vector<std::pair<std::string, std::string>> expected{
        {"level", "100"}, {"login", "anna b&c=d"}, {"token", "ab12"}}; // httplib keeps them sorted
    EXPECT_EQ(arrived.params, expected);
}

TEST_F(HttpTest, AFormWithFileIsMultipartWithTheDataPart)
{
    Http http(Trusting());
    std::optional<HttpResponse> outcome;
    // Chosen to break text handling: a zero byte that would end a C string, 255, and a line break
    // followed by two dashes, which is how a multipart boundary begins.
    std::vector<uint8_t> bytes{'P', 'K', 0, 1, 2, 255, '\r', '\n', '-', '-'};
    http.PostForm(Url("/echo"), {{"login", "anna"}, {"iter", "57"}},
        std::span<const uint8_t>(bytes), [&](const HttpResponse& r) { outcome = r; });
    ASSERT_TRUE(Drive(http, outcome));
    EXPECT_EQ(outcome->result, kHttpOk);
    std::lock_guard<std::mutex> hold(lock);
    // rfind with position 0 tests for a prefix. The full header also carries the boundary, so it
    // cannot be compared for equality.
    EXPECT_EQ(arrived.contentType.rfind("multipart/form-data", 0), 0u) << arrived.contentType;
    ASSERT_EQ(arrived.files.count("data"), 1u);
    const auto& part = arrived.files.at("data");
    EXPECT_EQ(part.filename, "level.dat");
    EXPECT_EQ(part.content_type, "application/octet-stream");
    EXPECT_EQ(part.content, std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(arrived.files.count("login"), 1u);
    EXPECT_EQ(arrived.files.at("login").content, "anna");
    EXPECT_TRUE(arrived.files.at("login").filename.empty());
    EXPECT_EQ(arrived.files.at("iter").content, "57");
}

TEST_F(HttpTest, EachOutcomeCarriesTheIdOfItsRequest)
{
    Http http(Trusting());
    std::vector<HttpResponse> outcomes;
    uint64_t first
        = http.Get(Url("/missing"), [&](const HttpResponse& r) { outcomes.push_back(r); });
    uint64_t second = http.Get(Url("/text"), [&](const HttpResponse& r) { outcomes.push_back(r); });
    EXPECT_NE(first, second);
    auto end = Clock::now() + std::chrono::seconds(10);
    // Drive waits for a single outcome, so two requests in flight need their own loop with the
    // same ten-second limit.
    while (outcomes.size() < 2 && Clock::now() < end) {
        http.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(outcomes.size(), 2u);
    // The outcomes may come in either order, so each is matched to its request by id and not by
    // its place in the list.
    for (const HttpResponse& r : outcomes)
        EXPECT_EQ(r.result, r.id == first ? kHttpProtocol : kHttpOk);
}

} // namespace
} // namespace mirvella::net
