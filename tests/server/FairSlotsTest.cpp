// The slow hashes' slots go to their waiters in the order they came, a waiter that gives up
// leaves the queue, and no more than the slots run at once.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "server/FairSlots.h"

namespace mirvella::server {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kLong{60000}; // never reached: each wait ends by a release

// Runs until `slots` has `n` waiters; the waiters announce themselves by queueing, not by time.
void UntilWaiting(const FairSlots& slots, size_t n)
{
    while (slots.Waiting() != n)
        std::this_thread::yield();
}

TEST(FairSlotsTest, WaitersGetTheSlotInTheOrderTheyCame)
{
    FairSlots slots(1);
    ASSERT_TRUE(slots.AcquireFor(kLong));
    std::mutex orderMutex;
    std::vector<int> order;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 5; ++i) {
        waiters.emplace_back([&, i] {
            ASSERT_TRUE(slots.AcquireFor(kLong));
            {
                std::lock_guard<std::mutex> lock(orderMutex);
                order.push_back(i);
            }
            slots.Release();
        });
        UntilWaiting(slots, static_cast<size_t>(i) + 1); // the next one comes after this one
    }
    slots.Release();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(slots.Waiting(), 0u);
}

TEST(FairSlotsTest, AWaiterThatGivesUpLeavesTheQueueAndTheNextOneIsServed)
{
    FairSlots slots(1);
    ASSERT_TRUE(slots.AcquireFor(kLong));
    EXPECT_FALSE(slots.AcquireFor(milliseconds(0))) << "no slot was free";
    EXPECT_EQ(slots.Waiting(), 0u) << "the one that gave up is still queued";
    slots.Release();
    EXPECT_TRUE(slots.AcquireFor(milliseconds(0))) << "a queue left behind would block this";
}

TEST(FairSlotsTest, AsManyRunAtOnceAsThereAreSlotsAndNoMore)
{
    FairSlots slots(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(slots.AcquireFor(milliseconds(0))) << "slot " << i;
    EXPECT_FALSE(slots.AcquireFor(milliseconds(0))) << "a fourth at once";
    slots.Release();
    EXPECT_TRUE(slots.AcquireFor(milliseconds(0)));
}

} // namespace
} // namespace mirvella::server
