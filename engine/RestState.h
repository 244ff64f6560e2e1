#pragma once

#include <algorithm>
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
    static constexpr std::size_t kFilters = 7;
    std::array<float, 4 * kFilters + 2 * CEasySamplePlayer::kVoiceCount + 2> values;

    explicit Snapshot (const CQelVrk::CVrk& e) { Visit (const_cast<CQelVrk::CVrk&> (e), [] (float& v, float& s) { v = s; }); }

    // Puts the taken values back into `e`.
    void Restore (CQelVrk::CVrk& e) const { const_cast<Snapshot*> (this)->Visit (e, [] (float& v, float& s) { s = v; }); }

    // Bit for bit: a zero of the other sign, or a NaN, is a change.
    bool operator== (const Snapshot& other) const { return std::memcmp (values.data(), other.values.data(), sizeof values) == 0; }

private:
    template <typename Action>
    void Visit (CQelVrk::CVrk& e, Action action)
    {
        std::size_t n = 0;
        auto each = [&] (float& state) { action (values[n++], state); };
        for (StateVariableFilter* f : { &e.stringHighpass, &e.resonanceFilter, &e.brilliantFilter, &e.trebleFilter,
                                        &e.mediumFilter, &e.softFilter, &e.feedbackHighpass })
        {
            each (f->low);
            each (f->band);
            each (f->high);
            each (f->notch);
        }
        for (auto& voice : e.sampler.voices)
        {
            each (voice.y1);
            each (voice.y2);
        }
        each (e.feedbackIn);
        each (e.pickupFeedbackIn);
    }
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

// A settled engine goes back to the state it was built in: its filters, its combs and its ended
// recordings (whose filters settle at their offset) empty. It would otherwise rest on constants far
// below hearing (the offset, the dead band of a filter whose steps round to nothing), which the
// effects carry on for ever; from empty, it gives exact zeros, and so do the effects after it.
// Called only once nothing sounds and one more sample would change nothing, seconds after the
// last sound.
inline bool IsAsBuilt (const CQelVrk::CVrk& e)
{
    const Snapshot states (e);
    for (const float v : states.values)
        if (v != 0.0f)
            return false;
    for (const auto& voice : e.sampler.voices)
        if (voice.lpCoef != 0.0f)
            return false;
    return e.neckLine.buffer[0] == 0.0f && e.bridgeLine.buffer[0] == 0.0f;
}

inline void ReturnToBuildState (CQelVrk::CVrk& e)
{
    Snapshot empty (e);
    empty.values.fill (0.0f);
    empty.Restore (e);
    for (auto& voice : e.sampler.voices)
        voice.lpCoef = 0.0f;
    for (DelayLine* comb : { &e.neckLine, &e.bridgeLine })
        std::fill (comb->buffer.begin(), comb->buffer.end(), 0.0f);
}

// Where `count` pushes would leave the write position.
inline void Advance (DelayLine& line, int count)
{
    line.writePos = static_cast<int> ((static_cast<long long> (line.writePos) + count) % line.length);
}
} // namespace RestState
