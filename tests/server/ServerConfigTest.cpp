// The command line and the local certificates.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "server/ServerConfig.h"
#include "tests/server/TestServer.h"

namespace mirvella::server::testing {
namespace {

struct ArgsCase {
    const char* name;
    std::vector<std::string_view> args;
    const char* errorPart; // nullptr: parses
};

void PrintTo(const ArgsCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<std::string_view> kRequired
    = {"--data-dir", "d", "--content", "c", "--cert", "cert.pem", "--key", "key.pem"};

std::vector<std::string_view> With(std::vector<std::string_view> extra)
{
    std::vector<std::string_view> args = kRequired;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

std::vector<ArgsCase> ArgsCases()
{
    return {
        {"NoDataDir", {"--content", "c", "--cert", "a", "--key", "b"}, "--data-dir"},
        {"NoKey", {"--data-dir", "d", "--content", "c", "--cert", "a"}, "--key"},
        {"UnknownFlag", With({"--verbose", "1"}), "unknown flag"},
        {"MissingValue", With({"--port"}), "missing value"},
        {"PortTooHigh", With({"--port", "70000"}), "--port"},
        {"PortNotANumber", With({"--port", "84a"}), "--port"},
        {"BasePathWithoutMirvella", With({"--base-path", "/app/"}), "--base-path"},
        {"BasePathWithDotDot", With({"--base-path", "/../mirvella/"}), "--base-path"},
        {"AppIdWithSlash", With({"--app-id", "a/b"}), "--app-id"},
        {"NoThreads", With({"--threads", "0"}), "--threads"},
        {"UnknownHashCost", With({"--hash-cost", "cheap"}), "--hash-cost"},
        {"DatabaseOfAnotherKind", With({"--database", "mysql://h/db"}), "--database"},
        {"DatabaseSqliteWithoutAPath", With({"--database", "sqlite:"}), "--database"},
        {"DatabaseSqlite", With({"--database", "sqlite:/srv/m.sqlite"}), nullptr},
        {"DatabasePostgresql", With({"--database", "postgresql://m@db.example/m"}), nullptr},
        {"RequiredOnly", kRequired, nullptr},
        {"Everything",
            With({"--listen", "0.0.0.0", "--port", "9443", "--base-path", "/x/mirvella/",
                "--app-id", "org.example.App", "--threads", "4", "--hash-cost", "min",
                "--max-reports", "9"}),
            nullptr},
    };
}

class ServerArgsTest : public ::testing::TestWithParam<ArgsCase> { };

TEST_P(ServerArgsTest, MatchesTable)
{
    const auto& c = GetParam();
    std::string error;
    auto config = ParseServerArgs(c.args, error);
    if (c.errorPart) {
        EXPECT_FALSE(config);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    } else {
        EXPECT_TRUE(config) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Args, ServerArgsTest, ::testing::ValuesIn(ArgsCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartLineTest, NamesTheDatabaseWithoutItsPassword)
{
    ServerConfig config;
    config.dataDir = "/srv/mirvella";
    EXPECT_NE(StartLine(config, 8443).find("database sqlite:/srv/mirvella/server.sqlite)"),
        std::string::npos)
        << StartLine(config, 8443);
    config.database = "postgresql://mirvella:s3cret@db.example/learners";
    std::string line = StartLine(config, 8443);
    EXPECT_NE(line.find("database postgresql://mirvella@db.example/learners)"), std::string::npos)
        << line;
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST(ServerArgsTest, DefaultsAndValuesAreRead)
{
    std::string error;
    auto defaults = ParseServerArgs(kRequired, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->listen, "127.0.0.1");
    EXPECT_EQ(defaults->basePath, "/mirvella/");
    EXPECT_EQ(defaults->appId, "com.TambleStudios.Mirvella");
    EXPECT_EQ(defaults->threads, 32);
    EXPECT_EQ(defaults->verifier.cost, HashCost::Interactive);
    EXPECT_EQ(defaults->accountLimits.maxFailures, 100);
    auto set
        = ParseServerArgs(With({"--port", "9443", "--threads", "4", "--hash-cost", "min"}), error);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->port, 9443);
    EXPECT_EQ(set->threads, 4);
    EXPECT_EQ(set->verifier.cost, HashCost::Minimum);
}

TEST(CertificatesTest, TheServerIsTrustedByNameAndAddressThroughTheCaFile)
{
    TestServer server;
    ASSERT_TRUE(server.Start());
    for (const char* host : {"127.0.0.1", "localhost"}) {
        auto result = server.Client(host)->Get("/mirvella/privacy-policy.html");
        ASSERT_TRUE(result) << host << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200);
    }
    struct stat info { };
    ASSERT_EQ(::stat(server.Certs().keyFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(CertificatesTest, AnotherCaIsNotTrusted)
{
    TestServer server;
    ASSERT_TRUE(server.Start());
    TempDir other;
    CertFiles otherFiles;
    std::string error;
    ASSERT_TRUE(GenerateCertificates(other.path, "127.0.0.1", otherFiles, error)) << error;
    httplib::SSLClient client("127.0.0.1", server.Port());
    client.set_ca_cert_path(otherFiles.caFile.c_str());
    client.enable_server_certificate_verification(true);
    auto result = client.Get("/mirvella/privacy-policy.html");
    EXPECT_FALSE(result);
}

TEST(CertificatesTest, AHostThatCouldInjectNamesIsRefused)
{
    TempDir dir;
    CertFiles files;
    std::string error;
    EXPECT_FALSE(GenerateCertificates(dir.path, "a.test,IP:10.0.0.1", files, error));
    EXPECT_FALSE(GenerateCertificates(dir.path, "", files, error));
    EXPECT_TRUE(GenerateCertificates(dir.path, "mirvella.test", files, error)) << error;
}

TEST(ServerProgramTest, GenCertThenServeFromTheCommandLine)
{
    TempDir dir;
    std::string program = MIRVELLA_BINARY_DIR "/server/mirvella-server";
    std::string certs = (dir.path / "certs").string();
    ASSERT_EQ(std::system((program + " gen-cert --out " + certs + " > /dev/null").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "certs" / "ca.pem"));
    EXPECT_NE(std::system((program + " --port 1 > /dev/null 2>&1").c_str()), 0)
        << "missing required flags";
}

} // namespace
} // namespace mirvella::server::testing

namespace mirvella::server::testing {
namespace {

// A stop that comes before the serving thread has begun listening must still end it; the
// library alone would miss it and the join would wait for ever.
TEST(ServerBindTest, AStopRightAfterStartEndsTheServer)
{
    for (int round = 0; round < 20; ++round) {
        TestServer server;
        ASSERT_TRUE(server.Start());
        server.Stop();
    }
    TestServer again;
    ASSERT_TRUE(again.Start());
    EXPECT_NE(again.Get("privacy-policy.html").find("<"), std::string::npos)
        << "serves after the rounds";
}

TEST(ServerBindTest, ASecondServerCannotTakeTheSamePort)
{
    TestServer first;
    ASSERT_TRUE(first.Start());
    TestServer second;
    second.config.port = first.Port();
    std::string error;
    auto server = Server::Create(second.config, error);
    ASSERT_TRUE(server) << error;
    EXPECT_FALSE(server->Bind(error));
    EXPECT_NE(error.find("cannot listen"), std::string::npos);
    EXPECT_EQ(first.Get("privacy-policy.html").find("HTTP "), std::string::npos)
        << "the first still serves";
}

} // namespace
} // namespace mirvella::server::testing
