// Failed sign-ins: the limiter's waits and caps on a virtual clock, and the real server holding
// back a guesser per login and per address.

#include <gtest/gtest.h>

#include <thread>

#include "server/RateLimiter.h"
#include "tests/server/TestServer.h"

namespace mirvella::server::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = RateLimiter::Clock;

RateLimitPolicy SmallPolicy()
{
    RateLimitPolicy policy;
    policy.maxFailures = 6;
    policy.freeFailures = 2;
    policy.firstDelay = milliseconds(1000);
    policy.maxDelay = milliseconds(4000);
    policy.window = seconds(3600);
    return policy;
}

TEST(RateLimiterTest, FreeFailuresCostNoWait)
{
    RateLimiter limiter(SmallPolicy());
    auto t = Clock::time_point() + seconds(100);
    limiter.RecordFailure("ada", t);
    limiter.RecordFailure("ada", t);
    EXPECT_TRUE(limiter.IsAllowed("ada", t));
}

TEST(RateLimiterTest, EachFailurePastTheFreeOnesDoublesTheWaitUpToItsCap)
{
    RateLimitPolicy policy = SmallPolicy();
    policy.maxFailures = 20;
    RateLimiter limiter(policy);
    auto t = Clock::time_point() + seconds(100);
    limiter.RecordFailure("ada", t);
    limiter.RecordFailure("ada", t);
    std::vector<milliseconds> waits;
    for (int i = 0; i < 3; ++i) {
        limiter.RecordFailure("ada", t);
        waits.push_back(limiter.WaitFor("ada", t));
        t += waits.back();
        EXPECT_TRUE(limiter.IsAllowed("ada", t));
    }
    EXPECT_EQ(waits,
        (std::vector<milliseconds>{milliseconds(1000), milliseconds(2000), milliseconds(4000)}));
    limiter.RecordFailure("ada", t);
    EXPECT_EQ(limiter.WaitFor("ada", t + milliseconds(3000)), milliseconds(1000))
        << "capped at 4 s";
}

TEST(RateLimiterTest, TheHourlyCapRefusesUntilTheOldestFailureAgesOut)
{
    RateLimiter limiter(SmallPolicy());
    auto start = Clock::time_point() + seconds(100);
    auto t = start;
    for (int i = 0; i < 6; ++i) {
        limiter.RecordFailure("ada", t);
        t += seconds(10);
    }
    EXPECT_FALSE(limiter.IsAllowed("ada", t + seconds(600)));
    EXPECT_FALSE(limiter.IsAllowed("ada", start + seconds(3599)));
    EXPECT_TRUE(limiter.IsAllowed("ada", start + seconds(3600) + seconds(10) * 3))
        << "the oldest failures have left the window and the newest wait is long over";
}

TEST(RateLimiterTest, KeysAreCountedApartAndClearForgets)
{
    RateLimiter limiter(SmallPolicy());
    auto t = Clock::time_point() + seconds(100);
    for (int i = 0; i < 6; ++i)
        limiter.RecordFailure("ada", t);
    EXPECT_FALSE(limiter.IsAllowed("ada", t));
    EXPECT_TRUE(limiter.IsAllowed("bob", t));
    limiter.Clear("ada");
    EXPECT_TRUE(limiter.IsAllowed("ada", t));
}

TEST(RateLimiterTest, TrackedKeysStayBounded)
{
    RateLimitPolicy policy = SmallPolicy();
    policy.maxKeys = 50;
    RateLimiter limiter(policy);
    auto t = Clock::time_point() + seconds(100);
    for (int i = 0; i < 1000; ++i) {
        for (int j = 0; j < 6; ++j)
            limiter.RecordFailure("key" + std::to_string(i), t);
    }
    int locked = 0;
    for (int i = 0; i < 1000; ++i)
        locked += limiter.IsAllowed("key" + std::to_string(i), t) ? 0 : 1;
    EXPECT_LE(locked, 50);
    EXPECT_FALSE(limiter.IsAllowed("key999", t)) << "the newest key is still counted";
}

class BruteForceTest : public ::testing::TestWithParam<Store> {
protected:
    // A new account's token is remembered at once; these tests want every attempt checked.
    void NothingRemembered() { server.config.verifier.rememberFor = std::chrono::seconds(0); }
    void Create(const std::string& login, const std::string& password)
    {
        ASSERT_EQ(server.AddAccount(login, password), "0");
    }
    std::string State(const std::string& login, const std::string& password)
    {
        return server.AccountState(login, password);
    }
    TestServer server{GetParam()};
};

TEST_P(BruteForceTest, AfterTheCapEvenTheRightPasswordIsDenied)
{
    NothingRemembered();
    server.config.accountLimits.maxFailures = 5;
    server.config.accountLimits.freeFailures = 5;
    ASSERT_TRUE(server.Start());
    Create("ada", "right");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(State("ada", "guess" + std::to_string(i)), "denied");
    EXPECT_EQ(State("ada", "right"), "denied");
    Create("bob", "right");
    EXPECT_EQ(State("bob", "right"), "ok|") << "another login is not locked";
}

TEST_P(BruteForceTest, GrowingWaitsHoldBackEveryAttemptUntilTheyPass)
{
    NothingRemembered();
    server.config.accountLimits.freeFailures = 2;
    server.config.accountLimits.firstDelay = milliseconds(300);
    ASSERT_TRUE(server.Start());
    Create("ada", "right");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(State("ada", "guess" + std::to_string(i)), "denied");
    EXPECT_EQ(State("ada", "right"), "denied") << "inside the wait after the third failure";
    std::this_thread::sleep_for(milliseconds(400));
    EXPECT_EQ(State("ada", "right"), "ok|");
}

TEST_P(BruteForceTest, OneAddressGuessingManyLoginsIsCapped)
{
    NothingRemembered();
    server.config.addressLimits.maxFailures = 4;
    server.config.addressLimits.freeFailures = 4;
    ASSERT_TRUE(server.Start());
    Create("victim", "right");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(State("login" + std::to_string(i), "guess"), "none");
    EXPECT_EQ(State("victim", "right"), "denied");
}

TEST_P(BruteForceTest, ARememberedTokenSkipsTheLimits)
{
    server.config.accountLimits.maxFailures = 3;
    server.config.accountLimits.freeFailures = 3;
    ASSERT_TRUE(server.Start());
    Create("ada", "right");
    ASSERT_EQ(State("ada", "right"), "ok|");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(State("ada", "guess" + std::to_string(i)), "denied");
    EXPECT_EQ(State("ada", "right"), "ok|") << "the learner's own sync goes on";
}

TEST_P(BruteForceTest, AccountCreationIsCappedPerAddress)
{
    server.config.createLimits.maxFailures = 3;
    server.config.createLimits.freeFailures = 3;
    ASSERT_TRUE(server.Start());
    for (int i = 0; i < 3; ++i)
        Create("user" + std::to_string(i), "pw");
    EXPECT_EQ(server.AddAccount("user9", "pw"), "1");
}

INSTANTIATE_TEST_SUITE_P(Stores, BruteForceTest, ::testing::ValuesIn(kStores), StoreCaseName);

} // namespace
} // namespace mirvella::server::testing
