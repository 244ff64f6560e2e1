/*
 * Exercises a BoundedMpscQueue from a single thread: first-in first-out order across many
 * wrap-arounds of its ring, and refusal at capacity without losing any held item.
 */
#include "effects/BoundedMpscQueue.h"

#include <gtest/gtest.h>

namespace
{
TEST (BoundedMpscQueue, KeepsOrderAcrossManyWrapArounds)
{
    BoundedMpscQueue<int, 8> queue;
    int pushed = 0;
    int popped = 0;
    for (int round = 0; round < 100; ++round)
    {
        // Bursts of 1 to 8 items fill the queue up to its capacity of 8 and shift where each burst
        // starts in the ring.
        const int burst = 1 + round % 8; // up to the full capacity
        for (int i = 0; i < burst; ++i)
            ASSERT_TRUE (queue.TryPush (pushed++));
        int item = -1;
        while (queue.TryPop (item))
            ASSERT_EQ (item, popped++);
    }
    EXPECT_EQ (popped, pushed);
}

TEST (BoundedMpscQueue, FullRefusesWithoutLosingWhatItHolds)
{
    BoundedMpscQueue<int, 4> queue;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (queue.TryPush (i));
    EXPECT_FALSE (queue.TryPush (99));

    int item = -1;
    ASSERT_TRUE (queue.TryPop (item));
    EXPECT_EQ (item, 0);
    // The slot freed by one pop takes a new item, which comes out after the three older ones.
    EXPECT_TRUE (queue.TryPush (4));
    for (int expected = 1; expected <= 4; ++expected)
    {
        ASSERT_TRUE (queue.TryPop (item));
        EXPECT_EQ (item, expected);
    }
    EXPECT_FALSE (queue.TryPop (item));
}
} // namespace
