// A writer killed at a random moment loses nothing it had flushed, and leaves a sound file.
#include "platform/store/Preferences.h"

#include "tests/platform/store/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace mirvella::store {
namespace {

constexpr int kKeys = 1000;

std::string Key(int i)
{
    return "0_1_level_" + std::to_string(i);
}

// Every third key holds a stored level of about 7.6 KB, so frames also span several pages.
std::string Text(int i)
{
    std::string text = "level " + std::to_string(i) + ":";
    if (i % 3 == 0)
        text.resize(7600, static_cast<char>('A' + i % 26));
    return text;
}

// The child: writes keys 0, 1, 2, ... in frames of one to five writes and, after each successful
// Flush(), reports how many keys are now durable. It keeps writing until it is killed, however
// fast it runs; once the parent stops reading, the full pipe holds it in write(). Never returns
// but by a failure.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& file, int reportFd, unsigned seed)
{
    std::string error;
    auto prefs = Preferences::Open(file, error);
    if (!prefs)
        ::_exit(3);
    std::mt19937 random(seed);
    int next = 0;
    for (;;) {
        int frame = 1 + static_cast<int>(random() % 5);
        for (int w = 0; w < frame; ++w, ++next) {
            if (next % 2 == 0)
                prefs->WriteInt(Key(next), next * 7);
            else
                prefs->WriteString(Key(next), Text(next));
        }
        if (!prefs->Flush())
            ::_exit(4);
        if (::write(reportFd, &next, sizeof next) != sizeof next)
            ::_exit(5);
    }
}

bool HasCorrectValue(const Preferences& prefs, int i)
{
    if (i % 2 == 0)
        return prefs.ReadInt(Key(i), -1) == i * 7;
    return prefs.ReadString(Key(i), "") == Text(i);
}

class PreferencesCrashTest : public ::testing::TestWithParam<int> { };

TEST_P(PreferencesCrashTest, EveryFlushedWriteSurvivesSigkill)
{
    testing::TempDir dir;
    const auto file = dir.path / "prefs.sqlite";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Kill once the child has acknowledged a random number of keys, after a random pause; the
    // child is still writing then, whatever its speed.
    const int killAfter = 1 + static_cast<int>(random() % kKeys);
    const int pauseMicros = static_cast<int>(random() % 3000);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        WriteUntilKilled(file, fds[1], seed);
    }
    ::close(fds[1]);

    int acknowledged = 0;
    int value = 0;
    while (acknowledged < killAfter && ::read(fds[0], &value, sizeof value) == sizeof value)
        acknowledged = value;
    ::usleep(static_cast<useconds_t>(pauseMicros));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(fds[0], &value, sizeof value) == sizeof value)
        acknowledged = value; // acknowledgements written before the kill
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer failed before the kill, status " << status;
    ASSERT_GE(acknowledged, killAfter);

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    std::string verdict;
    sqlite3_exec(
        raw, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            return 0;
        },
        &verdict, nullptr);
    sqlite3_close(raw);
    EXPECT_EQ(verdict, "ok");

    std::string error;
    auto prefs = Preferences::Open(file, error);
    ASSERT_TRUE(prefs.has_value()) << error;
    Preferences::ReadBatch batch(*prefs);
    for (int i = 0; i < acknowledged; ++i)
        ASSERT_TRUE(HasCorrectValue(*prefs, i))
            << "acknowledged key " << i << " of " << acknowledged;
    // Frames after the last acknowledgement may or may not have landed, but whole and in order:
    // the stored keys are exactly 0 .. n-1 for some n, each with its value.
    const auto stored = static_cast<int>(prefs->List().size());
    ASSERT_GE(stored, acknowledged);
    for (int i = acknowledged; i < stored; ++i)
        ASSERT_TRUE(HasCorrectValue(*prefs, i)) << "unacknowledged key " << i << " of " << stored;
}

INSTANTIATE_TEST_SUITE_P(RandomMoments, PreferencesCrashTest, ::testing::Range(0, 5));

} // namespace
} // namespace mirvella::store
