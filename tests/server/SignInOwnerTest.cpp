// Sign-in limits that cannot be turned against the owner: wrong tokens from many addresses hold
// the login back for other addresses only, a held login is told to come back rather than that
// its password is wrong, a limited unknown login is still offered an account, and account
// fields come from the POST body only.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/server/RawConnection.h"

namespace mirvella::server::testing {
namespace {

class SignInOwnerTest : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override
    {
        // Every attempt is checked, none answered from the cache of verified tokens.
        server.config.verifier.rememberFor = std::chrono::seconds(0);
    }

    // The state request for `login` from `source`: "HTTP <status>" past 200, else the body.
    std::string StateFrom(const char* source, const std::string& login, const std::string& password)
    {
        std::string body = "login=" + login + "&token=" + TokenOf(password);
        RawConnection connection(server, source);
        if (!connection.Handshake()
            || !connection.Send(
                "POST /mirvella/user/state HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                + std::to_string(body.size()) + "\r\n\r\n" + body))
            return "ERROR";
        std::string answer = connection.ReadAnswer();
        if (!answer.starts_with("HTTP/1.1 200"))
            return "HTTP " + answer.substr(9, 3);
        return answer.substr(answer.find("\r\n\r\n") + 4);
    }

    TestServer server{GetParam()};
};

TEST_P(SignInOwnerTest, WrongTokensFromManyAddressesNeverKeepTheOwnerOut)
{
    // The login's wait outlasts the test however slow the machine is: the last check below must
    // not depend on how long the guesses took.
    server.config.loginLimits.firstDelay = std::chrono::hours(1);
    server.config.loginLimits.maxDelay = std::chrono::hours(1);
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(server.AddAccount("ada", "right"), "0");
    ASSERT_EQ(StateFrom("127.0.0.1", "ada", "right"), "ok|");
    // 30 addresses of 6 wrong tokens each (denied, then held): past every per-address wait and
    // the login's hourly cap of 100. The owner signs in after each address, as a sync a minute
    // would.
    for (int address = 0; address < 30; ++address) {
        std::string source = "127.0.1." + std::to_string(address + 1);
        for (int guess = 0; guess < 6; ++guess)
            EXPECT_NE(StateFrom(source.c_str(), "ada", "guess" + std::to_string(guess)), "ok|");
        EXPECT_EQ(StateFrom("127.0.0.1", "ada", "right"), "ok|") << "after address " << source;
    }
    // From a place the login has not signed in from lately, the login is held: the app is told
    // to try again, not that the password is wrong.
    EXPECT_EQ(StateFrom("127.0.2.1", "ada", "right"), "HTTP 503");
}

TEST_P(SignInOwnerTest, ALimitedAddressStillOffersAnUnknownLoginAnAccount)
{
    server.config.addressLimits.maxFailures = 3;
    server.config.addressLimits.freeFailures = 3;
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(server.AddAccount("ada", "right"), "0");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(StateFrom("127.0.3.1", "ada", "guess" + std::to_string(i)), "denied");
    EXPECT_EQ(StateFrom("127.0.3.1", "ada", "right"), "denied") << "the address is limited";
    EXPECT_EQ(StateFrom("127.0.3.1", "newcomer", "pw"), "none");
}

TEST_P(SignInOwnerTest, AccountFieldsInTheQueryAreNotRead)
{
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(server.AddAccount("ada", "right"), "0");
    EXPECT_EQ(server.PostForm("user/state?login=ada&token=" + TokenOf("right"), {}), "HTTP 400");
    EXPECT_EQ(server.PostForm("user/state?login=ada", {{"token", TokenOf("right")}}), "HTTP 400");
    EXPECT_EQ(
        server.PostForm("user/state", {{"login", "ada"}, {"token", TokenOf("right")}}), "ok|");
}

INSTANTIATE_TEST_SUITE_P(Stores, SignInOwnerTest, ::testing::ValuesIn(kStores), StoreCaseName);

} // namespace
} // namespace mirvella::server::testing
