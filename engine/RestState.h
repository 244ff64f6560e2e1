#pragma once

#include <array>
#include <cstring>

#include "QelVrk.h"

// A silent engine settles: with no string, bend or recording sounding, the filters, the samplers'
// smoothers and the pickup combs converge on values that one more sample leaves exactly as they
// are (the samplers' 1e-8 offset keeps them a hair above zero). From then on every sample is the
// same until something is played; only the tangent noise, which the next strike reads, runs on.
namespace RestState
{
// Nothing that moves by itself: no sounding key, bend or recording.
inline bool CanRest (const CQelVrk::CVrk& e)
{
    for (const auto& voice : e.sampler.voices)
        if (voice.data != nullptr)
            return false;
    return e.activeKeys == 0 && e.bendEnvelope.state == KeyEnvelope::Idle;
}

// Everything a silent sample reads and writes, besides the noise and the combs.
struct Snapshot
{
    std::array<float, 34> values;

    explicit Snapshot (const CQelVrk::CVrk& e)
    {
        std::size_t n = 0;
        auto add = [&] (float v) { values[n++] = v; };
        for (const StateVariableFilter* f : { &e.stringHighpass, &e.resonanceFilter, &e.brilliantFilter, &e.trebleFilter,
                                              &e.mediumFilter, &e.softFilter, &e.feedbackHighpass })
        {
            add (f->low);
            add (f->band);
            add (f->high);
            add (f->notch);
        }
        for (const auto& voice : e.sampler.voices)
        {
            add (voice.y1);
            add (voice.y2);
        }
        add (e.feedbackIn);
        add (e.pickupFeedbackIn);
    }

    // Bit for bit: a zero of the other sign, or a NaN, is a change.
    bool operator== (const Snapshot& other) const { return std::memcmp (values.data(), other.values.data(), sizeof values) == 0; }
};

// A comb whose every sample is the same reads the same whatever its write position.
inline bool IsUniform (const DelayLine& line)
{
    const float* samples = line.buffer.data();
    for (int i = 1; i < line.length; ++i)
        if (std::memcmp (&samples[i], &samples[0], sizeof (float)) != 0)
            return false;
    return true;
}

// Where `count` pushes would leave the write position.
inline void Advance (DelayLine& line, int count)
{
    line.writePos = static_cast<int> ((static_cast<long long> (line.writePos) + count) % line.length);
}
} // namespace RestState
