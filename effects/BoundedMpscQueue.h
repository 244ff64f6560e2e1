#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// Fixed-capacity FIFO that any number of threads may push to while one thread pops, without
// locks and without allocating after construction. Each cell carries a sequence number that says
// whose turn it is: a producer claims a position, fills the cell and then publishes it; the
// consumer takes a cell only once it is published. Items keep the order of their positions.
template <typename T, std::size_t Capacity>
class BoundedMpscQueue
{
    static_assert (Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");
    static_assert (std::is_trivially_copyable_v<T>, "items are copied while other threads run");

public:
    BoundedMpscQueue() noexcept
    {
        for (std::size_t i = 0; i < Capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    BoundedMpscQueue (const BoundedMpscQueue&) = delete;
    BoundedMpscQueue& operator= (const BoundedMpscQueue&) = delete;

    // Any thread. Returns false, leaving the queue unchanged, when all cells are taken.
    bool TryPush (const T& item) noexcept
    {
        std::size_t pos = enqueuePos.load (std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = cells[pos & kMask];
            const std::size_t seq = cell.sequence.load (std::memory_order_acquire);
            const auto lag = static_cast<std::intptr_t> (seq) - static_cast<std::intptr_t> (pos);
            if (lag == 0)
            {
                if (enqueuePos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                {
                    cell.item = item;
                    cell.sequence.store (pos + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (lag < 0)
            {
                return false; // the consumer has not freed this cell yet: full
            }
            else
            {
                pos = enqueuePos.load (std::memory_order_relaxed); // another producer took it
            }
        }
    }

    // Consumer thread only. Returns false when nothing is published at the head (an item whose
    // producer is still writing it shows up on a later call).
    bool TryPop (T& item) noexcept
    {
        const std::size_t pos = dequeuePos;
        Cell& cell = cells[pos & kMask];
        const std::size_t seq = cell.sequence.load (std::memory_order_acquire);
        if (seq != pos + 1)
            return false;
        item = cell.item;
        cell.sequence.store (pos + Capacity, std::memory_order_release);
        dequeuePos = pos + 1;
        return true;
    }

    // Consumer thread only: whether TryPop would find an item now. A cheap test for a consumer
    // that polls often; TryPop itself synchronises with the producer.
    bool HasPublished() const noexcept
    {
        const std::size_t pos = dequeuePos;
        return cells[pos & kMask].sequence.load (std::memory_order_relaxed) == pos + 1;
    }

private:
    static constexpr std::size_t kMask = Capacity - 1;

    struct Cell
    {
        std::atomic<std::size_t> sequence;
        T item;
    };

    std::array<Cell, Capacity> cells;
    alignas (64) std::atomic<std::size_t> enqueuePos { 0 };
    alignas (64) std::size_t dequeuePos = 0; // consumer only
};
