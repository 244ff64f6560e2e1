#pragma once

#include <atomic>

// Carries a new hammer-tip hardness from the thread that dispatches the parameter to the audio
// thread, which resizes the excitation combs between blocks. Only the latest value matters, so a
// single atomic value plus a "something new" flag is enough and nobody ever waits.
class HammerTipsHandover
{
public:
    void Post (float hardness)
    {
        pendingHardness.store (hardness, std::memory_order_relaxed);
        pending.store (true, std::memory_order_release);
    }

    // True when a value was posted since the last call; `hardness` then holds the latest one.
    // A value posted while this runs is picked up again by the next call.
    bool Take (float& hardness)
    {
        if (! pending.exchange (false, std::memory_order_acquire))
            return false;
        hardness = pendingHardness.load (std::memory_order_relaxed);
        return true;
    }

private:
    std::atomic<float> pendingHardness { 0.0f };
    std::atomic<bool> pending { false };
};
