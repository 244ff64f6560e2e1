#include "effects/Reverb.h"

#include <algorithm>
#include <cmath>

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

double FX_Reverb::TailSeconds (float levelValue, float decayValue, float dampingValue, float sizeValue)
{
    if (LevelFor (levelValue) <= 0.0f)
        return 0.0;
    // The table lists the four diffusers, then branch A's three lines, then branch B's.
    const auto baseLengths = [] (int from, int to)
    {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += kLineLayouts[i].baseLength;
        return sum;
    };
    constexpr double baseRate = 32768.0, lowerRate = 44100.0;
    const double size = SizeFactorFor (sizeValue);
    const double diffusers = baseLengths (0, 4);
    const double pole = std::clamp (static_cast<double> (dampingValue), 0.0, 0.999);
    const double pass = std::max (baseLengths (4, 7), baseLengths (7, 10)) * size / baseRate + pole / (1.0 - pole) / lowerRate;
    const double d = DecayFor (decayValue);
    const double passes = d > 0.0 ? std::log (1.0e-3) / std::log (d) : 0.0;
    return diffusers * size / baseRate + pass * (1.0 + passes);
}

FX_Reverb::FX_Reverb (float rate) : rateScale (rate * 0.000030517578125f), fadeStep (1.0f / (kFadeSeconds * rate))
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
    FreeRetiredLines();
    // Every program recall sends the size again: the same size keeps the lines and their tail.
    if (size == builtSize)
        return;
    builtSize = size;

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
}

void FX_Reverb::ProcessAcrossNewLines (StereoSample* io, int count) noexcept
{
    while (count > 0)
    {
        const bool waiting = pending.load (std::memory_order_relaxed) != nullptr;
        // Both branch outputs below -120 dBFS: there is no tail to fade (a resting instrument hums
        // at about 1e-8). A ringing tail is that small in both branches at once too rarely, and
        // then too quietly, to be heard.
        constexpr float inaudible = 1.0e-6f;
        const bool silentTank = std::fabs (dampStateA) < inaudible && std::fabs (dampStateB) < inaudible;
        if (waiting && (wetGain <= 0.0f || silentTank))
        {
            AdoptPendingLines();
            continue;
        }
        if (! waiting && wetGain >= 1.0f)
        {
            wetGain = 1.0f;
            ProcessWithCurrentLines (io, count);
            return;
        }

        // Towards silence while a set waits, back to full otherwise; up to the end of the fade.
        const float step = waiting ? -fadeStep : fadeStep;
        LineSet l (*lines);
        Settings settings = CurrentSettings();
        const float fullLevel = settings.level;
        float stateA = dampStateA;
        float stateB = dampStateB;
        float gain = wetGain;
        int n = 0;
        while (n < count)
        {
            gain = std::clamp (gain + step, 0.0f, 1.0f);
            settings.level = fullLevel * gain;
            io[n] = Step (l, settings, stateA, stateB, io[n]);
            ++n;
            if (gain == 0.0f || gain == 1.0f)
                break;
        }
        dampStateA = stateA;
        dampStateB = stateB;
        l.Store (*lines);
        wetGain = gain;
        io += n;
        count -= n;
    }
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

bool FX_Reverb::LinesHoldOnlyZeros() const noexcept
{
    for (const auto& layout : kLineLayouts)
    {
        const DelayLine& line = (*lines).*layout.line;
        if (! HoldsOnlyZeros (line.buffer.data(), line.length))
            return false;
    }
    return true;
}

void FX_Reverb::AdvanceSilent (int count) noexcept
{
    for (const auto& layout : kLineLayouts)
    {
        DelayLine& line = (*lines).*layout.line;
        line.writePos = static_cast<int> ((static_cast<long long> (line.writePos) + count) % line.length);
    }
}
