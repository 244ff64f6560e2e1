#pragma once

#include "effects/AlwaysInline.h"
#include "effects/ExactZero.h"

#include <array>
#include <cmath>

// Seven first-order all-passes swept together by a triangle LFO, fed back and subtracted from the
// dry signal. Only the band above about 500 Hz enters the chain, so bass and DC pass untouched.
struct CPhaser
{
    struct Section
    {
        float state = 0.0f;
        float coefficient = 0.5f;
    };

    struct InputFilter
    {
        float coefficient = 0.0f;
        float state = 0.0f;
    };

    struct Lfo
    {
        float period = 0.0f;
        float phase = 0.0f; // -0.5..0.5
        float increment = 0.0f;
    };

    std::array<Section, 7> sections {};
    InputFilter inputFilter;
    Lfo lfo;
    bool bypass = false; // while true nothing advances
    float depth = 0.0f;  // largest all-pass coefficient
    float feedbackState = 0.0f;

    explicit CPhaser (float rate)
    {
        inputFilter.coefficient = 2.0f * std::sin (1570.7964f / rate); // 2 sin(pi * 500 / rate)
        lfo.period = 1.0f / rate;
        lfo.increment = 1.0f / rate;
    }

    // "sld_PhaserRate": 0..20 Hz on a squared law.
    void SetRate (float v) { lfo.increment = 20.0f * (v * v) * lfo.period; }

    // "sld_PhaserDepth": the sweep reaches 0.5..0.8.
    void SetDepth (float v) { depth = 0.5f + 0.3f * v; }

    KLAVEX_ALWAYS_INLINE float Process (float x)
    {
        if (bypass)
            return x;

        float phase = lfo.phase + lfo.increment;
        if (phase > 0.5f)
            phase -= 1.0f;
        lfo.phase = phase;
        const float a = 2.0f * std::fabs (phase) * depth;

        const float lowBand = inputFilter.state;
        inputFilter.state = lowBand - (lowBand - x) * inputFilter.coefficient;

        float signal = x - lowBand - feedbackState;
        // Unrolled, the seven stages address their states directly instead of through a counter.
#pragma GCC unroll 7
        for (auto& section : sections)
        {
            section.coefficient = a;
            const float y = section.state - a * signal;
            section.state = signal + a * y;
            signal = y;
        }
        feedbackState = 0.4f * signal;
        return x - signal;
    }

    // Silent when every state is an exact zero: zeros in then give zeros out.
    bool IsSilent() const
    {
        if (bypass)
            return true;
        bool silent = AreExactZeros (inputFilter.state, feedbackState);
        for (const auto& section : sections)
            silent = silent && IsExactZero (section.state);
        return silent;
    }

    void ZeroDeadBand()
    {
        auto& s = sections;
        ::ZeroDeadBand (inputFilter.state, feedbackState, s[0].state, s[1].state, s[2].state, s[3].state, s[4].state,
                        s[5].state, s[6].state);
    }

    // `count` samples of zeros through a silent phaser, which stays silent: only the LFO moves.
    void AdvanceSilent (int count)
    {
        if (bypass || count <= 0)
            return;
        float phase = lfo.phase;
        for (int n = 0; n < count; ++n)
        {
            phase = phase + lfo.increment;
            if (phase > 0.5f)
                phase -= 1.0f;
        }
        lfo.phase = phase;
        const float a = 2.0f * std::fabs (phase) * depth;
        for (auto& section : sections)
            section.coefficient = a;
    }
};
