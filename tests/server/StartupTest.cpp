// Starting and stopping as an operator sees it: the data folder's refusals and --init, errors
// that say why, the index page, the access log, and the program's --help, --version and
// gen-cert --force.

#include <gtest/gtest.h>

#include <fstream>

#include "server/AccessLog.h"
#include "tests/server/TestServer.h"
#include "tests/support/ProgramRun.h"

namespace mirvella::server::testing {
namespace {

using mirvella::testing::ProgramOutcome;
using mirvella::testing::RunCommandLine;

const std::string kProgram = MIRVELLA_BINARY_DIR "/server/mirvella-server";

TEST(StartupTest, AnEmptyDatabaseFileIsRefusedUntilInitAsksForANewOne)
{
    TestServer server;
    std::filesystem::create_directories(server.config.dataDir);
    std::ofstream(server.DatabaseFile()).flush();
    std::string error;
    EXPECT_FALSE(Server::Create(server.config, error));
    EXPECT_NE(error.find("is empty"), std::string::npos) << error;
    server.config.init = true;
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.AddAccount("ada", "pw"), "0");
}

class SecretStartupTest : public ::testing::TestWithParam<Store> { };

TEST_P(SecretStartupTest, AMissingSecretIsRefusedOnlyWhileAccountsDependOnIt)
{
    TestServer server(GetParam());
    const auto secret = server.config.dataDir / "server.secret";
    ASSERT_TRUE(server.Start());
    server.Stop();
    std::filesystem::remove(secret);
    ASSERT_TRUE(server.Start()) << "no accounts yet: a new secret is made";
    ASSERT_EQ(server.AddAccount("ada", "pw"), "0");
    server.Stop();
    std::filesystem::remove(secret);
    server.config.init = true;
    std::string error;
    EXPECT_FALSE(Server::Create(server.config, error)) << "not even --init replaces it";
    EXPECT_NE(error.find("1 accounts"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(secret));
}

INSTANTIATE_TEST_SUITE_P(Stores, SecretStartupTest, ::testing::ValuesIn(kStores), StoreCaseName);

TEST(StartupTest, ListenAndCertificateErrorsSayWhy)
{
    TestServer server;
    std::string error;
    auto missing = server.config;
    missing.certFile = server.Root() / "nowhere.pem";
    EXPECT_FALSE(Server::Create(missing, error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    auto garbage = server.config;
    garbage.certFile = server.Root() / "garbage.pem";
    std::ofstream(garbage.certFile) << "not a certificate\n";
    EXPECT_FALSE(Server::Create(garbage, error));
    EXPECT_NE(error.find("cannot load the certificate"), std::string::npos) << error;
    auto badAddress = server.config;
    badAddress.listen = "999.1.1.1";
    auto created = Server::Create(badAddress, error);
    ASSERT_TRUE(created) << error;
    EXPECT_FALSE(created->Bind(error));
    EXPECT_NE(error.find("not an IP address"), std::string::npos) << error;
}

TEST(StartupTest, TheIndexPageLinksBothPages)
{
    TestServer server;
    ASSERT_TRUE(server.Start());
    std::string page = server.Get("");
    EXPECT_NE(page.find("href=\"/mirvella/privacy-policy.html\""), std::string::npos) << page;
    EXPECT_NE(page.find("href=\"/mirvella/data-management\""), std::string::npos) << page;
}

TEST(AccessLogTest, EachRequestIsALineWithoutItsQueryOrFields)
{
    TestServer server;
    const auto logFile = server.Root() / "access.log";
    server.config.accessLog = logFile.string();
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(server.AddAccount("ada.secret", "pw"), "0");
    server.Get("privacy-policy.html?token=abcdef");
    server.Stop();
    std::string log = ReadAll(logFile);
    EXPECT_NE(log.find(" 127.0.0.1 POST /mirvella/user/add/com.TambleStudios.Mirvella 200 1 "),
        std::string::npos)
        << log;
    EXPECT_NE(log.find(" 127.0.0.1 GET /mirvella/privacy-policy.html 200 "), std::string::npos)
        << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << "no login";
    EXPECT_EQ(log.find("abcdef"), std::string::npos) << "no query";
    EXPECT_EQ(log.find(TokenOf("pw")), std::string::npos) << "no token";
}

TEST(LogSafeTest, BytesThatCouldForgeALineAreEscaped)
{
    EXPECT_EQ(LogSafe("/a b\n2026 x\\"), "/a\\x20b\\x0a2026\\x20x\\x5c");
}

TEST(ServerProgramTest, HelpShowsTheDefaultsAndVersionTheVersion)
{
    ProgramOutcome help = RunCommandLine(kProgram + " --help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* shown : {"--port N", "(default 8443)", "--listen ADDR", "(default 127.0.0.1)",
             "--threads N", "(default 32)", "(default com.TambleStudios.Mirvella)",
             "--max-connections N", "(default 20000)", "--init", "--database URL",
             "(default sqlite:DIR/server.sqlite)", "migrate --from"}) {
        EXPECT_NE(help.output.find(shown), std::string::npos) << shown;
    }
    ProgramOutcome version = RunCommandLine(kProgram + " --version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.output.starts_with("mirvella-server ")) << version.output;
}

TEST(ServerProgramTest, GenCertReplacesFilesOnlyWithForce)
{
    TempDir dir;
    std::string out = " gen-cert --out " + (dir.path / "certs").string() + " 2>&1";
    ASSERT_EQ(RunCommandLine(kProgram + out).exitCode, 0);
    std::string before = ReadAll(dir.path / "certs" / "key.pem");
    ProgramOutcome again = RunCommandLine(kProgram + out);
    EXPECT_NE(again.exitCode, 0);
    EXPECT_NE(again.output.find("--force"), std::string::npos) << again.output;
    EXPECT_EQ(ReadAll(dir.path / "certs" / "key.pem"), before);
    EXPECT_EQ(RunCommandLine(kProgram + out + " --force").exitCode, 0);
    EXPECT_NE(ReadAll(dir.path / "certs" / "key.pem"), before);
}

TEST(ServerArgsTest, InitIsASwitchAnywhereAmongTheFlags)
{
    std::string error;
    std::vector<std::string_view> args
        = {"--init", "--data-dir", "d", "--content", "c", "--cert", "a", "--key", "b"};
    auto first = ParseServerArgs(args, error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(first->init);
    std::rotate(args.begin(), args.begin() + 1, args.end());
    auto last = ParseServerArgs(args, error);
    ASSERT_TRUE(last) << error;
    EXPECT_TRUE(last->init);
    args.pop_back();
    EXPECT_FALSE(ParseServerArgs(args, error)->init);
}

} // namespace
} // namespace mirvella::server::testing
