#pragma once

#include <cstdint>

#include "EngineConstants.h"
#include "Lanes.h"

// Tangent excitation envelope of a key: a linear rise to the peak, then a linear fall.
namespace KeyPulse
{
enum State : std::int32_t { Idle = 0, Rising = 1, Falling = 2 };

// One sample of a key's tangent pulse, for one key (float, int) or a group (Lanes::Vector).
// The turning points are not clamped: the pulse shape, overshoot included, is part of the
// excitation.
template <typename F, typename I>
[[gnu::always_inline]] inline void Step (I& state, F& value, F riseStep, F fallStep, F peak)
{
    using Lanes::Select;
    const auto falling = state == std::int32_t { Falling };
    const auto rising = state == std::int32_t { Rising };
    const F fallen = value - fallStep;
    const F risen = value + riseStep;
    const auto ended = falling & (fallen <= 0.0f);
    const auto turned = rising & (risen >= peak);
    state = Select (ended, I {}, Select (turned, I {} + std::int32_t { Falling }, state));
    value = Select (falling, fallen, Select (rising, risen, F {}));
}
} // namespace KeyPulse

// One envelope on its own: the bend keys' envelope, and the strike of the tuning calibration.
struct KeyEnvelope
{
    using State = KeyPulse::State;
    static constexpr State Idle = KeyPulse::Idle;
    static constexpr State Rising = KeyPulse::Rising;
    static constexpr State Falling = KeyPulse::Falling;

    std::int32_t state = Idle;
    float value = 0.0f;
    float sampleRate = 0.0f;
    float riseStep = 0.0f;
    float fallStep = 0.0f;
    float peak = 1.0f;

    KeyEnvelope() = default;
    explicit KeyEnvelope (float rate) : sampleRate (rate) {}

    // Starts a rise from zero: the first step brings value back to 0.
    void Start()
    {
        value = -riseStep;
        state = Rising;
    }

    void StepKey() { KeyPulse::Step (state, value, riseStep, fallStep, peak); }

    // One sample of the bend keys' envelope, which holds at its peak and stops exactly at zero;
    // only called while rising or falling. Returns false in the sample in which a fall ends, true otherwise.
    inline bool StepBend()
    {
        if (state == Rising)
        {
            value += riseStep;
            if (value >= peak)
            {
                value = peak;
                state = Idle;
            }
        }
        else
        {
            value -= fallStep;
            if (value <= 0.0f)
            {
                state = Idle;
                value = 0.0f;
                return false;
            }
        }
        return true;
    }
};

// The 60 keys' envelopes, field by field so that a group of keys steps as one vector (padded to 64 keys).
struct KeyEnvelopes
{
    float sampleRate = 0.0f;
    alignas (16) Vrkns::PerKey<std::int32_t> state {};
    alignas (16) Vrkns::PerKey<float> value {};
    alignas (16) Vrkns::PerKey<float> riseStep {};
    alignas (16) Vrkns::PerKey<float> fallStep {};
    alignas (16) Vrkns::PerKey<float> peak {};

    KeyEnvelopes() { peak.fill (1.0f); }
    explicit KeyEnvelopes (float rate) : KeyEnvelopes() { sampleRate = rate; }

    void Start (int key)
    {
        const auto k = static_cast<std::size_t> (key);
        value[k] = -riseStep[k];
        state[k] = KeyPulse::Rising;
    }
};
