// Event reports are limited per address and in all, so no one can replace the kept reports in a
// moment; reports that come together are all kept.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <future>
#include <vector>

#include "tests/server/TestServer.h"

namespace mirvella::server::testing {
namespace {

// How many reports the database file holds; -1 when it cannot be read.
int CountReports(const std::filesystem::path& db)
{
    sqlite3* handle = nullptr;
    int count = -1;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT count(*) FROM reports", -1, &stmt, nullptr)
                == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(handle);
    return count;
}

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

TEST(ReportBatchTest, ReportsSentTogetherAreAllKept)
{
    TestServer server;
    server.config.reportLimits.maxFailures = 1000;
    server.config.reportLimits.freeFailures = 1000;
    ASSERT_TRUE(server.Start());
    std::vector<std::future<std::string>> answers;
    for (int i = 0; i < 24; ++i) {
        answers.push_back(std::async(std::launch::async,
            [&server, i] { return server.Get("log.php?log=r" + std::to_string(i)); }));
    }
    for (auto& answer : answers)
        EXPECT_EQ(answer.get(), "0");
    EXPECT_EQ(CountReports(server.DatabaseFile()), 24);
}

} // namespace
} // namespace mirvella::server::testing
