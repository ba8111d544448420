// Event reports are limited per address and in all, so no one can replace the kept reports in a
// moment; reports that come together are all kept.

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "tests/server/TestServer.h"

namespace mirvella::server::testing {
namespace {

TEST(ReportLimitsTest, AnAddressGetsItsShareAndNoMore)
{
    TestServer server;
    server.config.reportLimits.maxFailures = 3;
    server.config.reportLimits.freeFailures = 3;
    ASSERT_TRUE(server.Start());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(server.Get("log.php?log=download_error_" + std::to_string(i)), "0");
    EXPECT_EQ(server.Get("log.php?log=download_error_9"), "HTTP 429");
}

TEST(ReportLimitsTest, AllAddressesTogetherAreCapped)
{
    TestServer server;
    server.config.allReportLimits.maxFailures = 2;
    server.config.allReportLimits.freeFailures = 2;
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.Get("log.php?log=a"), "0");
    EXPECT_EQ(server.Get("log.php?log=b"), "0");
    EXPECT_EQ(server.Get("log.php?log=c"), "HTTP 429");
}

class ReportBatchTest : public ::testing::TestWithParam<Store> {
protected:
    TestServer server{GetParam()};
};

TEST_P(ReportBatchTest, ReportsSentTogetherAreAllKept)
{
    server.config.reportLimits.maxFailures = 1000;
    server.config.reportLimits.freeFailures = 1000;
    ASSERT_TRUE(server.Start());
    std::vector<std::future<std::string>> answers;
    for (int i = 0; i < 24; ++i) {
        answers.push_back(std::async(std::launch::async,
            [this, i] { return server.Get("log.php?log=r" + std::to_string(i)); }));
    }
    for (auto& answer : answers)
        EXPECT_EQ(answer.get(), "0");
    EXPECT_EQ(server.KeptReports().size(), 24u);
}

INSTANTIATE_TEST_SUITE_P(Stores, ReportBatchTest, ::testing::ValuesIn(kStores), StoreCaseName);

} // namespace
} // namespace mirvella::server::testing
