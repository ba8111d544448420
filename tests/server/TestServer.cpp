/*
 * Gives the server tests a server on a chosen store, HTTPS requests to it, and the bodies those
 * requests carry. The constructor settles the database in config, so the choice is made before a
 * test calls Start. Each request method builds a new client, joins its path to config.basePath and
 * turns the result into one string through Outcome, so a test can compare an answer, a refusal or
 * a lost connection with a single EXPECT_EQ. KeptReports bypasses the server and reads the
 * database directly.
 */
#include "tests/server/TestServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/persistence/PackedForms.h"
#include "platform/codec/Md5.h"
#include "platform/codec/Zip.h"
#include "server/Storage.h"
#include "tests/server/PostgresCluster.h"

namespace mirvella::server::testing {

std::string StoreName(Store store)
{
    return store == Store::Sqlite ? "Sqlite" : "Postgresql";
}

std::string StoreCaseName(const ::testing::TestParamInfo<Store>& info)
{
    return StoreName(info.param);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Store to
// be used when a parameter is printed.
void PrintTo(Store store, std::ostream* os)
{
    *os << StoreName(store);
}

TestServer::TestServer(Store store)
    : LocalServer(8)
{
    if (store == Store::Sqlite)
        return;
    std::string error;
    auto url = NewPostgresDatabase(error);
    if (!url) {
        ADD_FAILURE() << "no PostgreSQL for the test: " << error;
        // Nowhere to connect: Start fails too rather than run on the SQLite file.
        config.database = "postgresql:///none?host=" + (Root() / "no-cluster").string();
        return;
    }
    config.database = *url;
}

std::string TestServer::DatabaseUrl() const
{
    return server::DatabaseUrl(config);
}

std::vector<std::string> TestServer::KeptReports() const
{
    std::string error;
    // A storage of its own, opened on the URL the server uses, so the check covers what was
    // written and not what the server would answer.
    auto store = OpenStorage(DatabaseUrl(), 1, error);
    auto reports = store ? store->NewestReports(1000000) : std::nullopt;
    if (!reports) {
        ADD_FAILURE() << "cannot read the reports: " << error;
        return {};
    }
    std::vector<std::string> texts;
    for (const Report& report : *reports)
        texts.push_back(report.text);
    return texts;
}

// Verification is on and the CA file is the test's, so a certificate from another issuer ends the
// request without an answer, which Outcome turns into ERROR.
std::unique_ptr<httplib::SSLClient> TestServer::Client(const std::string& host) const
{
    auto client = std::make_unique<httplib::SSLClient>(host, Port());
    client->set_ca_cert_path(Certs().caFile.c_str());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(5, 0);
    client->set_read_timeout(10, 0);
    return client;
}

namespace {

// A 503 gives "HTTP 503" and its body is dropped; a 200 with no body gives an empty string, which
// stays distinct from ERROR.
std::string Outcome(const httplib::Result& result)
{
    if (!result)
        return "ERROR";
    if (result->status != 200)
        return "HTTP " + std::to_string(result->status);
    return result->body;
}

} // namespace

// The path follows basePath directly, with no slash put between them, so callers pass "user/state"
// and not "/user/state".
std::string TestServer::PostForm(const std::string& path, const httplib::Params& fields) const
{
    return Outcome(Client()->Post(config.basePath + path, fields));
}

std::string TestServer::PostParts(
    const std::string& path, const httplib::MultipartFormDataItems& parts) const
{
    return Outcome(Client()->Post(config.basePath + path, parts));
}

std::string TestServer::Get(const std::string& path) const
{
    return Outcome(Client()->Get(config.basePath + path));
}

std::string TestServer::AddAccount(const std::string& login, const std::string& password) const
{
    return PostForm(
        "user/add/com.TambleStudios.Mirvella", {{"login", login}, {"token", TokenOf(password)}});
}

std::string TestServer::AccountState(const std::string& login, const std::string& password) const
{
    return PostForm("user/state", {{"login", login}, {"token", TokenOf(password)}});
}

std::string TokenOf(const std::string& password)
{
    return codec::Md5Hex(password);
}

httplib::MultipartFormDataItems SaveParts(const std::string& login, const std::string& password,
    const std::string& level, const std::string& iter, const std::string& data)
{
    return {{"login", login, "", ""}, {"token", TokenOf(password), "", ""},
        {"level", level, "", ""}, {"iter", iter, "", ""},
        {"data", data, "level.dat", "application/octet-stream"}};
}

std::vector<uint8_t> LevelArchive(int records, int32_t stamp)
{
    // LevelArchive(2, 7) packs questionIter 7 and 6, both with answerIter 7, and btime 300000000
    // and 300000001, so the records differ and no iter exceeds the stamp.
    std::vector<phraseState2> list;
    for (int i = 0; i < records; ++i) {
        phraseState2 record;
        record.questionIter = stamp - i;
        record.answerIter = stamp;
        record.learn = {3, 5, 1};
        record.listen = {1};
        record.state = 1;
        record.btime = 300000000 + i;
        list.push_back(record);
    }
    auto bytes = persistence::PackLevelBytes(1, list);
    auto archive = codec::Zip(bytes);
    EXPECT_TRUE(archive.has_value());
    return archive.value_or(std::vector<uint8_t>{});
}

std::vector<uint8_t> FavouritesArchive(const std::string& text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    auto archive = codec::Zip(bytes);
    EXPECT_TRUE(archive.has_value());
    return archive.value_or(std::vector<uint8_t>{});
}

std::string AsString(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace mirvella::server::testing
