/*
 * Checks the lock that keeps two running programs off one data directory. Acquire creates the
 * directory if needed and returns an owner of the lock, or null with the reason in error;
 * destroying the owner frees the lock.
 */
#include "app/desktop/DataDirLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/TempDir.h"

namespace mirvella::desktop {
namespace {

// Both attempts come from this process, so the holder named in the message is its own id, from
// getpid.
TEST(DataDirLockTest, ASecondHolderIsRefusedNamingTheFirstAndTouchesNothing)
{
    testing::TempDir dir;
    const auto data = dir.path / "data";
    std::string error;
    auto first = DataDirLock::Acquire(data, error);
    ASSERT_NE(first, nullptr) << error;
    auto second = DataDirLock::Acquire(data, error);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(error,
        "the data directory " + data.string() + " is in use by another mirvella, process "
            + std::to_string(getpid()) + "; close it or start with another --data-dir");
    EXPECT_FALSE(std::filesystem::exists(data / "prefs.sqlite"));
    // The directory did not exist before, so these are the rights Acquire gave it: full access for
    // the owner and none for others.
    EXPECT_EQ(std::filesystem::status(data).permissions(), std::filesystem::perms::owner_all);
}

TEST(DataDirLockTest, TheLockIsFreeAgainOnceReleased)
{
    testing::TempDir dir;
    std::string error;
    auto first = DataDirLock::Acquire(dir.path, error);
    ASSERT_NE(first, nullptr) << error;
    first.reset();
    EXPECT_NE(DataDirLock::Acquire(dir.path, error), nullptr) << error;
}

// The parent of the wanted path is a regular file, so no directory can be made under it.
TEST(DataDirLockTest, AFolderThatCannotBeMadeIsAnError)
{
    testing::TempDir dir;
    const auto file = dir.path / "file";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::string error;
    EXPECT_EQ(DataDirLock::Acquire(file / "data", error), nullptr);
    // rfind with position 0 tests for a prefix, which leaves the end of the message open.
    EXPECT_EQ(error.rfind("cannot make the data directory " + (file / "data").string(), 0), 0u)
        << error;
}

} // namespace
} // namespace mirvella::desktop
