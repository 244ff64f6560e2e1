#pragma once

#include "effects/AlwaysInline.h"
#include "effects/ExactZero.h"
#include "effects/OutputSaturation.h"
#include "effects/SmoothingCoefficient.h"
#include "engine/StateVariableFilter.h"

#include <algorithm>
#include <cmath>

// Resonant band-pass whose centre (640..2600 Hz) is swept by an LFO, an envelope follower or the
// pedal controller. The filtered signal replaces the dry one and is soft-clipped.
struct CWahWah
{
    static constexpr int kModeLfo = 1;
    static constexpr int kModeEnvelope = 2; // every other value follows the pedal
    static constexpr float kFloorHz = 640.0f;

    struct Lfo
    {
        float phase = 0.0f;
        float period = 0.0f;
        float increment = 0.0f;
    };

    struct EnvelopeFollower
    {
        float level = 0.0f;
        float input = 0.0f; // last rectified input
        float attack = 0.0f;
        float release = 0.0f;
    };

    int mode = kModeLfo;
    float range = 1960.0f; // sweep width above the floor, Hz
    float sensitivity = 7.5f;
    float pedal = 0.5f; // 0..1 from the wah-pedal controller
    StateVariableFilter filter;
    float smoothed = 0.0f; // shared by the LFO and pedal modes, so switching between them glides
    float smoothCoef = 0.999f;
    float smoothInput = 1.0f - 0.999f;
    Lfo lfo;
    EnvelopeFollower follower;
    float sampleRate;

    explicit CWahWah (float rate) : sampleRate (rate)
    {
        filter.period = 1.0f / rate;
        filter.damping = 0x1.4e5572p-2f;   // 0.3264978
        filter.inputGain = 0x1.248e86p-1f; // 0.5713999, the square root of the damping
        lfo.period = 1.0f / rate;
        lfo.increment = 2.2f / rate;
        follower.attack = SmoothingCoefficient (40.0f, rate);
        follower.release = SmoothingCoefficient (100.0f, rate);
    }

    // "sld_WahRateSens" drives both the LFO speed (0..10 Hz, squared law) and the follower gain.
    void SetRateSens (float v)
    {
        lfo.increment = 10.0f * (v * v) / sampleRate;
        sensitivity = 15.0f * v;
    }

    void ClearStates() { filter.low = filter.band = filter.high = 0.0f; }

    KLAVEX_ALWAYS_INLINE float Process (float x)
    {
        const float c = ControlValue (x);
        const float g = (c * range + kFloorHz) * filter.period * 4.0f;
        filter.coefficient = g;

        // The shared filter step without its notch output, which the wah does not use. The input
        // is 2u = 4x: 4 * x is exactly 2 * (2 * x), one multiplication fewer on the signal path.
        const float band = filter.band;
        const float low = filter.low + g * band;
        const float high = filter.inputGain * (4.0f * x) - low - filter.damping * band;
        const float newBand = band + g * high;
        filter.low = low;
        filter.high = high;
        filter.band = newBand;

        return SoftClipCubic (std::clamp (0.4f * newBand, -1.0f, 1.0f));
    }

    // Silent when its filter holds exact zeros: zeros in then give zeros out.
    bool IsSilent() const { return AreExactZeros (filter.low, filter.band, filter.high); }
    void ZeroDeadBand() { ::ZeroDeadBand (filter.low, filter.band, filter.high); }

    // `count` samples of zeros through a silent wah, which stays silent: only the sweep moves,
    // exactly as Process would move it.
    void AdvanceSilent (int count)
    {
        if (count <= 0)
            return;
        float c = 0.0f;
        if (mode == kModeLfo)
        {
            c = AdvanceLfoSilent (count);
        }
        else if (mode == kModeEnvelope)
        {
            for (int n = 0; n < count && ! AreExactZeros (follower.level, follower.input); ++n)
                c = ControlValue (0.0f);
        }
        else
        {
            smoothed = GlideSilent (smoothed, count, [this] (float s) { return (s + 0.000001f) * smoothCoef + pedal * smoothInput; });
            c = smoothed;
        }
        filter.coefficient = (c * range + kFloorHz) * filter.period * 4.0f;
    }

private:
    // The LFO branch of ControlValue, `count` times; the smoother's step is left out while it
    // would not change its value (it waits at its target between two flips of the square).
    float AdvanceLfoSilent (int count)
    {
        float phase = lfo.phase;
        float s = smoothed;
        float settledAt = -1.0f; // the target at which s no longer moves, or none
        for (int n = 0; n < count; ++n)
        {
            phase = phase + lfo.increment;
            if (phase > 1.0f)
                phase -= 1.0f;
            const float triangle = std::fabs (2.0f * phase - 1.0f);
            const float target = triangle > 0.5f ? 1.0f : 0.0f;
            if (target == settledAt)
                continue;
            const float next = (s + 0.000001f) * smoothCoef + target * smoothInput;
            settledAt = next == s ? target : -1.0f;
            s = next;
        }
        lfo.phase = phase;
        smoothed = s;
        return s;
    }

    // The 1e-6 keeps the smoother out of denormals when its target is 0.
    KLAVEX_ALWAYS_INLINE float Smooth (float target)
    {
        smoothed = (smoothed + 0.000001f) * smoothCoef + target * smoothInput;
        return smoothed;
    }

    // Sweep position 0..1 for this sample.
    KLAVEX_ALWAYS_INLINE float ControlValue (float x)
    {
        if (mode == kModeLfo)
        {
            float phase = lfo.phase + lfo.increment;
            if (phase > 1.0f)
                phase -= 1.0f;
            lfo.phase = phase;
            const float triangle = std::fabs (2.0f * phase - 1.0f);
            // A square wave, smoothed: the wah rocks between heel and toe.
            return Smooth (triangle > 0.5f ? 1.0f : 0.0f);
        }
        if (mode == kModeEnvelope)
        {
            const float in = std::fabs (sensitivity * (2.0f * x));
            follower.input = in;
            const float k = in > follower.level ? follower.attack : follower.release;
            follower.level = in + (follower.level - in) * k;
            return std::min (follower.level, 1.0f);
        }
        return Smooth (pedal);
    }
};

// The wah as the processor holds it: switched in and out only at the bottom of a muting fade.
struct WahWahWrapper
{
    CWahWah wah;
    bool enabled = false; // while false nothing advances, so re-enabling resumes where it stopped

    explicit WahWahWrapper (float rate) : wah (rate) {}

    KLAVEX_ALWAYS_INLINE float Process (float x) { return enabled ? wah.Process (x) : x; }

    void ClearStates() { wah.ClearStates(); }

    bool IsSilent() const { return ! enabled || wah.IsSilent(); }
    void ZeroDeadBand() { wah.ZeroDeadBand(); }
    void AdvanceSilent (int count)
    {
        if (enabled)
            wah.AdvanceSilent (count);
    }
};
