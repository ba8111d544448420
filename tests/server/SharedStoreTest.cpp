// Several instances on one PostgreSQL database, as behind a load balancer: the sign-in and
// creation limits hold across them as on one instance, and of two saves of one level reaching
// two instances at once exactly the newer stays.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <vector>

#include "server/PgConnection.h"
#include "tests/server/TestServer.h"

namespace mirvella::server::testing {
namespace {

// The shared limits' wall clock in these tests, moved by hand.
std::atomic<int64_t> virtualNowMs{0};
int64_t VirtualNow()
{
    return virtualNowMs.load();
}
constexpr int64_t kHourMs = 3600 * 1000;

// `count` instances on one fresh database with one secret file. `configure` adjusts each
// instance's settings before it starts.
class Instances {
public:
    template <typename Configure> Instances(int count, Configure configure)
    {
        for (int i = 0; i < count; ++i) {
            servers_.push_back(i == 0 ? std::make_unique<TestServer>(Store::Postgresql)
                                      : std::make_unique<TestServer>());
            TestServer& server = *servers_.back();
            server.config.database = servers_.front()->config.database;
            server.config.secretFile = servers_.front()->Root() / "shared.secret";
            server.config.limitClock = VirtualNow;
            configure(server.config);
        }
    }
    bool Start()
    {
        for (auto& server : servers_) {
            if (!server->Start())
                return false;
        }
        return true;
    }
    TestServer& operator[](size_t i) { return *servers_[i % servers_.size()]; }

private:
    std::vector<std::unique_ptr<TestServer>> servers_;
};

// Failed sign-ins cost no wait until the hourly cap of 100, so the count alone decides.
void CapOnly(ServerConfig& config)
{
    config.verifier.rememberFor = std::chrono::seconds(0); // every attempt checked
    config.accountLimits.maxFailures = 100;
    config.accountLimits.freeFailures = 100;
    config.loginLimits.maxFailures = 100;
    config.loginLimits.freeFailures = 100;
    config.addressLimits.maxFailures = 1000;
    config.addressLimits.freeFailures = 1000;
}

TEST(SharedLimitsOnPostgresTest, WrongTokensSpreadOverThreeInstancesAreLimitedAsOnOne)
{
    virtualNowMs = 1000 * kHourMs;
    Instances instances(3, CapOnly);
    ASSERT_TRUE(instances.Start());
    ASSERT_EQ(instances[0].AddAccount("ada", "right"), "0");
    for (int i = 0; i < 150; ++i) {
        virtualNowMs += 10;
        ASSERT_EQ(instances[i].AccountState("ada", "guess" + std::to_string(i)), "denied");
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(instances[i].AccountState("ada", "right"), "denied") << "instance " << i;
    // The hour after the first counted failure the oldest leave the window one by one.
    virtualNowMs += kHourMs - 150 * 10 + 10;
    EXPECT_EQ(instances[2].AccountState("ada", "right"), "ok|");
}

struct BoundCase {
    const char* name;
    int wrongTokens;
    const char* rightTokenAnswer;
};

void PrintTo(const BoundCase& c, std::ostream* os)
{
    *os << c.name;
}

const BoundCase kBoundCases[] = {
    {"TheHundredthFailureLimits", 100, "denied"},
    {"NinetyNineFailuresDoNot", 99, "ok|"},
};

class SharedLimitBoundOnPostgresTest : public ::testing::TestWithParam<BoundCase> { };

TEST_P(SharedLimitBoundOnPostgresTest, CountsEveryInstancesFailures)
{
    const BoundCase& c = GetParam();
    virtualNowMs = 2000 * kHourMs;
    Instances instances(3, CapOnly);
    ASSERT_TRUE(instances.Start());
    ASSERT_EQ(instances[0].AddAccount("ada", "right"), "0");
    for (int i = 0; i < c.wrongTokens; ++i)
        ASSERT_EQ(instances[i].AccountState("ada", "guess"), "denied");
    EXPECT_EQ(instances[c.wrongTokens].AccountState("ada", "right"), c.rightTokenAnswer);
}

INSTANTIATE_TEST_SUITE_P(Bounds, SharedLimitBoundOnPostgresTest, ::testing::ValuesIn(kBoundCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SharedLimitsOnPostgresTest, AccountCreationIsCountedOverEveryInstance)
{
    virtualNowMs = 3000 * kHourMs;
    Instances instances(3, [](ServerConfig& config) {
        config.createLimits.maxFailures = 4;
        config.createLimits.freeFailures = 4;
    });
    ASSERT_TRUE(instances.Start());
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(instances[i].AddAccount("user" + std::to_string(i), "pw"), "0");
    EXPECT_EQ(instances[4].AddAccount("user4", "pw"), "1") << "the fifth from one address";
    virtualNowMs += kHourMs;
    EXPECT_EQ(instances[5].AddAccount("user4", "pw"), "0");
}

TEST(SharedLimitsOnPostgresTest, ASignInOnOneInstanceSparesTheOwnerOnAnother)
{
    virtualNowMs = 4000 * kHourMs;
    Instances instances(2, [](ServerConfig& config) {
        config.verifier.rememberFor = std::chrono::seconds(0);
        config.loginLimits.maxFailures = 3;
        config.loginLimits.freeFailures = 3;
    });
    ASSERT_TRUE(instances.Start());
    ASSERT_EQ(instances[0].AddAccount("ada", "right"), "0");
    ASSERT_EQ(instances[0].AccountState("ada", "right"), "ok|");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(instances[1].AccountState("ada", "guess"), "denied");
    // The login is held for every address but the one its owner signed in from, on either
    // instance. The pair limit (5 free failures) has not been reached.
    EXPECT_EQ(instances[1].AccountState("ada", "right"), "ok|");
}

TEST(SharedLimitsOnPostgresTest, LimitsThatCannotBeReadRefuseRatherThanLetAttemptsThrough)
{
    virtualNowMs = 5000 * kHourMs;
    Instances instances(
        1, [](ServerConfig& config) { config.verifier.rememberFor = std::chrono::seconds(0); });
    ASSERT_TRUE(instances.Start());
    ASSERT_EQ(instances[0].AddAccount("ada", "right"), "0");
    std::string error;
    auto db = PgConnection::Open(instances[0].config.database, error);
    ASSERT_TRUE(db) << error;
    ASSERT_TRUE(db->Run("ALTER TABLE limit_failures RENAME TO limit_failures_away").IsOk());
    EXPECT_EQ(instances[0].AccountState("ada", "guess"), "HTTP 500");
    EXPECT_EQ(instances[0].AccountState("ada", "right"), "HTTP 500");
    EXPECT_EQ(instances[0].AddAccount("bob", "pw"), "HTTP 500");
    ASSERT_TRUE(db->Run("ALTER TABLE limit_failures_away RENAME TO limit_failures").IsOk());
    EXPECT_EQ(instances[0].AccountState("ada", "right"), "ok|");
}

TEST(SharedSavesOnPostgresTest, OfTwoSavesOfOneLevelAtOnceExactlyTheNewerStays)
{
    Instances instances(2, [](ServerConfig&) {});
    ASSERT_TRUE(instances.Start());
    ASSERT_EQ(instances[0].AddAccount("ada", "pw"), "0");
    for (int round = 1; round <= 12; ++round) {
        int older = 2 * round;
        auto olderPack = AsString(LevelArchive(2, older));
        auto newerPack = AsString(LevelArchive(3, older + 1));
        // The newer pack goes to either instance by turns.
        TestServer& first = instances[static_cast<size_t>(round)];
        TestServer& second = instances[static_cast<size_t>(round + 1)];
        auto olderAnswer = std::async(std::launch::async, [&] {
            return first.PostParts(
                "user/save", SaveParts("ada", "pw", "100", std::to_string(older), olderPack));
        });
        auto newerAnswer = std::async(std::launch::async, [&] {
            return second.PostParts(
                "user/save", SaveParts("ada", "pw", "100", std::to_string(older + 1), newerPack));
        });
        std::string olderResult = olderAnswer.get();
        EXPECT_EQ(newerAnswer.get(), "0") << "round " << round;
        EXPECT_TRUE(olderResult == "0" || olderResult == "1") << olderResult;
        EXPECT_EQ(first.AccountState("ada", "pw"), "ok|100=" + std::to_string(older + 1));
        EXPECT_EQ(second.PostForm(
                      "user/load", {{"login", "ada"}, {"token", TokenOf("pw")}, {"level", "100"}}),
            newerPack)
            << "round " << round;
    }
}

} // namespace
} // namespace mirvella::server::testing
