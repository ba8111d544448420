// The worker pool's bounded queue: a job past the bound is refused at once, the queued ones run.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>

#include "server/WorkerPool.h"

namespace mirvella::server {
namespace {

TEST(WorkerPoolTest, AJobPastTheQueuesBoundIsRefusedAndTheQueuedOnesRun)
{
    WorkerPool pool(1, 2);
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::promise<void> started;
    std::latch done(3);
    std::atomic<int> ran{0};
    auto job = [&] {
        ++ran;
        done.count_down();
    };
    ASSERT_TRUE(pool.TryPost([&] {
        started.set_value();
        gate.wait();
        job();
    }));
    started.get_future().wait(); // the only thread is busy from here on
    EXPECT_TRUE(pool.TryPost(job));
    EXPECT_TRUE(pool.TryPost(job));
    EXPECT_FALSE(pool.TryPost(job)) << "the queue holds two";
    release.set_value();
    done.wait();
    EXPECT_EQ(ran, 3);
    pool.Stop();
    EXPECT_FALSE(pool.TryPost(job)) << "a stopped pool takes nothing";
}

} // namespace
} // namespace mirvella::server
