// The account service as the app reads it: state, add, load and save with their exact answers.

#include <gtest/gtest.h>

#include "tests/server/TestServer.h"

namespace mirvella::server::testing {
namespace {

// Sends account requests to a running test server and compares its answers word for word, once for
// each store in kStores. Google Test builds a new fixture for every case, so each test has a
// server of its own that holds no accounts yet. Tests that save or load add the account first,
// change it through the helpers and then read the outcome back with State or Load. An add or save
// answers "0" when accepted and "1" when refused, while an HTTP error status appears as text such
// as "HTTP 403".
class AccountServiceTest : public ::testing::TestWithParam<Store> {
protected:
    // A fatal failure here makes Google Test skip the test body, so no request is sent to a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(server.Start()); }

    httplib::Params Account(const std::string& login = "ada", const std::string& password = "pw1")
    {
        return {{"login", login}, {"token", TokenOf(password)}};
    }

    std::string State(const std::string& login = "ada", const std::string& password = "pw1")
    {
        return server.AccountState(login, password);
    }

    std::string Add(const std::string& login = "ada", const std::string& password = "pw1")
    {
        return server.AddAccount(login, password);
    }

    std::string Save(int level, int iter, const std::vector<uint8_t>& archive,
        const std::string& password = "pw1", const std::string& login = "ada")
    {
        return server.PostParts("user/save",
            SaveParts(
                login, password, std::to_string(level), std::to_string(iter), AsString(archive)));
    }

    std::string Load(int level, const std::string& password = "pw1")
    {
        auto fields = Account("ada", password);
        // Params is a multimap: emplace adds a field and would not replace one of the same name,
        // so Account must not supply "level" itself.
        fields.emplace("level", std::to_string(level));
        return server.PostForm("user/load", fields);
    }

    TestServer server{GetParam()};
};

TEST_P(AccountServiceTest, UnknownLoginIsNone)
{
    EXPECT_EQ(State(), "none");
}

TEST_P(AccountServiceTest, NewAccountIsCreatedOnceAndStartsEmpty)
{
    EXPECT_EQ(Add(), "0");
    EXPECT_EQ(Add(), "1");
    EXPECT_EQ(Add("ada", "another password"), "1");
    EXPECT_EQ(State(), "ok|");
}

TEST_P(AccountServiceTest, AddForAnotherAppIsRefused)
{
    EXPECT_EQ(server.PostForm("user/add/com.example.Other", Account()), "1");
    // The refusal looks the same as that for a login already taken, so the state is read to show
    // that no account was made.
    EXPECT_EQ(State(), "none");
}

TEST_P(AccountServiceTest, WrongTokenIsDeniedEverywhere)
{
    ASSERT_EQ(Add(), "0");
    ASSERT_EQ(Save(100, 57, LevelArchive(2, 57)), "0");
    EXPECT_EQ(State("ada", "pw2"), "denied");
    EXPECT_EQ(Load(100, "pw2"), "HTTP 403");
    // Stamp 90 is newer than the stored 57, so the token alone can cause this "1"; the state below
    // must still show 57.
    EXPECT_EQ(Save(100, 90, LevelArchive(2, 90), "pw2"), "1");
    EXPECT_EQ(State(), "ok|100=57");
}

TEST_P(AccountServiceTest, StateListsEveryStampInKeyOrder)
{
    ASSERT_EQ(Add(), "0");
    EXPECT_EQ(Save(100102, 3, LevelArchive(1, 3)), "0");
    EXPECT_EQ(Save(100, 57, LevelArchive(3, 57)), "0");
    EXPECT_EQ(Save(99101, 4, FavouritesArchive("4=005AC,012B")), "0");
    EXPECT_EQ(Save(100, 12, LevelArchive(3, 12), "pw1", "ada"), "1") << "not newer than 57";
    // Keys are ordered as numbers: 100, 99101, 100102. Ordered as text, 100102 would come before
    // 99101.
    EXPECT_EQ(State(), "ok|100=57&99101=4&100102=3");
}

TEST_P(AccountServiceTest, ALevelSavedByOneDeviceIsLoadedByAnother)
{
    ASSERT_EQ(Add(), "0");
    auto archive = LevelArchive(5, 812);
    ASSERT_EQ(Save(100502, 812, archive), "0");
    // The second device, on a connection of its own, knows only the login and password.
    EXPECT_EQ(State(), "ok|100502=812");
    EXPECT_EQ(Load(100502), AsString(archive));
    auto favourites = FavouritesArchive("900=");
    ASSERT_EQ(Save(199100, 900, favourites), "0");
    EXPECT_EQ(Load(199100), AsString(favourites));
}

TEST_P(AccountServiceTest, ANewerSaveReplacesTheStoredPack)
{
    ASSERT_EQ(Add(), "0");
    ASSERT_EQ(Save(100, 57, LevelArchive(2, 57)), "0");
    // An equal stamp is not newer: 57 against 57 is refused although the archive differs, and 58
    // is then accepted.
    EXPECT_EQ(Save(100, 57, LevelArchive(3, 57)), "1");
    auto newer = LevelArchive(4, 58);
    EXPECT_EQ(Save(100, 58, newer), "0");
    EXPECT_EQ(Load(100), AsString(newer));
    EXPECT_EQ(State(), "ok|100=58");
}

TEST_P(AccountServiceTest, LoadOfAMissingLevelIsNotFound)
{
    ASSERT_EQ(Add(), "0");
    EXPECT_EQ(Load(100), "HTTP 404");
    EXPECT_EQ(server.PostForm("user/load", Account()), "HTTP 400") << "no level field";
    auto fields = Account();
    fields.emplace("level", "35000");
    EXPECT_EQ(server.PostForm("user/load", fields), "HTTP 400") << "level 350 is out of range";
}

TEST_P(AccountServiceTest, AccountFieldsMustBePresentAndWellFormed)
{
    EXPECT_EQ(server.PostForm("user/state", {{"login", "ada"}}), "HTTP 400");
    EXPECT_EQ(server.PostForm("user/state", {{"token", TokenOf("pw1")}}), "HTTP 400");
    // A malformed token gets 400, unlike a well-formed but wrong one, which gets "denied".
    EXPECT_EQ(server.PostForm("user/state", {{"login", "ada"}, {"token", "PW1"}}), "HTTP 400");
    EXPECT_EQ(
        server.PostForm("user/state", {{"login", ""}, {"token", TokenOf("pw1")}}), "HTTP 400");
    EXPECT_EQ(
        server.PostForm("user/state", {{"login", std::string(65, 'a')}, {"token", TokenOf("pw1")}}),
        "HTTP 400");
    // Both logins really are sent, as the multimap keeps duplicate names; the server must refuse
    // rather than pick one.
    EXPECT_EQ(server.PostForm(
                  "user/state", {{"login", "ada"}, {"login", "bob"}, {"token", TokenOf("pw1")}}),
        "HTTP 400")
        << "a field given twice";
}

TEST_P(AccountServiceTest, MultipartAndUrlEncodedFormsAreReadAlike)
{
    ASSERT_EQ(Add(), "0");
    EXPECT_EQ(server.PostParts(
                  "user/state", {{"login", "ada", "", ""}, {"token", TokenOf("pw1"), "", ""}}),
        "ok|");
}

TEST_P(AccountServiceTest, AccountsAreSeparate)
{
    ASSERT_EQ(Add("ada", "pw1"), "0");
    ASSERT_EQ(Add("bob", "pw9"), "0");
    ASSERT_EQ(Save(100, 5, LevelArchive(1, 5)), "0");
    EXPECT_EQ(State("bob", "pw9"), "ok|");
    // The password of "ada" must not open the account of "bob".
    EXPECT_EQ(State("bob", "pw1"), "denied");
}

TEST_P(AccountServiceTest, StoredAccountsOutliveARestart)
{
    ASSERT_EQ(Add(), "0");
    ASSERT_EQ(Save(100, 57, LevelArchive(2, 57)), "0");
    // The same TestServer is stopped and started again, so both the stamps and the password check
    // must survive in the store.
    server.Stop();
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(State(), "ok|100=57");
    EXPECT_EQ(State("ada", "pw2"), "denied");
}

TEST_P(AccountServiceTest, PlainHttpIsNotServed)
{
    httplib::Client plain("127.0.0.1", server.Port());
    // A plain client on a TLS port may wait for an answer that does not come, so short timeouts
    // keep the test from hanging. Either no result or a status other than 200 passes.
    plain.set_connection_timeout(2, 0);
    plain.set_read_timeout(2, 0);
    auto result = plain.Post("/mirvella/user/state", Account());
    EXPECT_TRUE(!result || result->status != 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, AccountServiceTest, ::testing::ValuesIn(kStores), StoreCaseName);

} // namespace
} // namespace mirvella::server::testing
