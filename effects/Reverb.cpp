#include "effects/Reverb.h"

#include <algorithm>

namespace
{
struct LineLayout
{
    DelayLine FX_Reverb::Lines::*line;
    float baseLength; // samples at 32768 Hz and size 1
};

constexpr LineLayout kLineLayouts[] = {
    { &FX_Reverb::Lines::diffuser1, 123.0f }, { &FX_Reverb::Lines::diffuser2, 245.0f },
    { &FX_Reverb::Lines::diffuser3, 725.0f }, { &FX_Reverb::Lines::diffuser4, 1156.0f },
    { &FX_Reverb::Lines::tankA1, 1975.0f },   { &FX_Reverb::Lines::tankA2, 2274.0f },
    { &FX_Reverb::Lines::delayA, 3123.0f },   { &FX_Reverb::Lines::tankB1, 2156.0f },
    { &FX_Reverb::Lines::tankB2, 1856.0f },   { &FX_Reverb::Lines::delayB, 2945.0f },
};
} // namespace

FX_Reverb::FX_Reverb (float rate) : rateScale (rate * 0.000030517578125f)
{
    MakeRevBuffers (1.0f);
    AdoptPendingLines();
}

FX_Reverb::~FX_Reverb()
{
    delete pending.exchange (nullptr, std::memory_order_acquire);
    FreeRetiredLines();
}

void FX_Reverb::MakeRevBuffers (float size)
{
    const std::lock_guard<std::mutex> rebuilding (rebuildMutex);
    busy.exchange (true, std::memory_order_acq_rel);
    FreeRetiredLines();

    auto fresh = std::make_unique<Lines>();
    for (const LineLayout& layout : kLineLayouts)
    {
        const int length = std::max (1, static_cast<int> (rateScale * layout.baseLength * size));
        DelayLine& line = (*fresh).*layout.line;
        line.Allocate (length);
        line.length = length;
        line.gain = 0.5f;
    }

    // A set published earlier but never adopted was never seen by the audio thread.
    delete pending.exchange (fresh.release(), std::memory_order_acq_rel);
    busy.exchange (false, std::memory_order_acq_rel);
}

void FX_Reverb::Reset()
{
    Lines& l = *lines;
    for (const LineLayout& layout : kLineLayouts)
        (l.*layout.line).Clear();
}

void FX_Reverb::AdoptPendingLines() noexcept
{
    Lines* fresh = pending.exchange (nullptr, std::memory_order_acq_rel);
    if (fresh == nullptr)
        return;
    if (Lines* old = lines.release())
    {
        // Lock-free push; the only other party takes the whole list at once.
        old->nextRetired = retired.load (std::memory_order_relaxed);
        while (! retired.compare_exchange_weak (old->nextRetired, old, std::memory_order_release,
                                                std::memory_order_relaxed))
        {
        }
    }
    lines.reset (fresh);
}

void FX_Reverb::FreeRetiredLines() noexcept
{
    Lines* set = retired.exchange (nullptr, std::memory_order_acquire);
    while (set != nullptr)
    {
        Lines* next = set->nextRetired;
        delete set;
        set = next;
    }
}
