#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Parameter values changed on other threads, waiting for the audio thread to apply them at the
// start of its next block. Only the latest value of each parameter matters, so a slot per
// parameter and a bit mask replace a queue: posting never fails and never allocates.
template <int numSlots>
class PendingParameterValues
{
    static_assert (numSlots <= 32, "one bit per slot in a 32-bit mask");

public:
    void Post (int index, float value) noexcept
    {
        values[(size_t) index].store (value, std::memory_order_relaxed);
        dirty.fetch_or (1u << index, std::memory_order_release);
    }

    // Calls apply(index, value) for every slot posted since the last drain, in index order.
    // A value posted while draining is applied now or at the next drain, never lost.
    template <typename Apply>
    void Drain (Apply&& apply) noexcept
    {
        uint32_t mask = dirty.exchange (0, std::memory_order_acquire);
        for (int i = 0; mask != 0; ++i, mask >>= 1)
            if (mask & 1u)
                apply (i, values[(size_t) i].load (std::memory_order_relaxed));
    }

    // Forgets a posted value that a newer change elsewhere replaces.
    void Withdraw (int index) noexcept { dirty.fetch_and (~(1u << index), std::memory_order_acq_rel); }

    // Collects the posted indices without values (used for messages to the editor).
    uint32_t TakeMask() noexcept { return dirty.exchange (0, std::memory_order_acquire); }
    void Mark (int index) noexcept { dirty.fetch_or (1u << index, std::memory_order_release); }

private:
    static constexpr uint32_t allBits() { return numSlots == 32 ? 0xffffffffu : ((1u << numSlots) - 1u); }

    std::array<std::atomic<float>, (size_t) numSlots> values {};
    std::atomic<uint32_t> dirty { 0 };
};
