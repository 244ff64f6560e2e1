#pragma once

#include "effects/AlwaysInline.h"
#include "effects/ExactZero.h"

#include <algorithm>

namespace CQelAmpSim
{
// The voicing of one amplifier type: tone-stage centre and the cabinet lattice.
struct AmpType
{
    float toneFrequency; // Hz
    float c1, c2, c3, c4; // lattice reflection coefficients
    float cabinetFeedback;
    float cabinetTap;
};

// Guitar amplifier and cabinet: optional overdrive (rational saturation plus a resonant two-pole
// smoother), a fixed tone stage and a four-section all-pass lattice with feedback.
class CAmpSim
{
public:
    static constexpr int kNumTypes = 5;
    // Row n is item n + 1 of "cmb_AmpType": "TWIN", "JCM", "AC", "RJC", "BASS".
    static constexpr AmpType AmpTypes[kNumTypes] = {
        { 2280.0f, 0.9873f, 1.0f, 0.4488f, 0.8141f, 0.55f, 0.70f },
        { 2700.0f, 0.9958f, 0.9527f, 0.26772f, 0.8582f, 0.60f, 0.55f },
        { 1260.0f, 0.9873f, 0.8425f, 0.2992f, 0.9685f, 0.60f, 0.85f },
        { 2200.0f, 0.9927f, 0.1653f, 0.0472f, 0.9606f, 0.65f, 0.56f },
        { 630.0f, 0.9990f, 0.9291f, 0.8897f, 0.1889f, 0.70f, 0.85f },
    };

    // A state-variable filter reduced to what the tone stage needs (damping 1, unit input).
    struct ToneFilter
    {
        float low = 0.0f;
        float band = 0.0f;
        float high = 0.0f;
        float period = 0.0f;
        float coefficient = 0.0f;
    };

    float drive = 1.0f; // the overdrive stage runs only above 1
    float driveGain = 1.0f;
    float toneGain1 = 0.6f;
    float toneGain2 = 0.6f;
    float toneGain3 = 0.6f;
    float cabinetFeedback = 0.0f;
    float cabinetState = 0.0f;
    float lattice[4] = {};
    float c1 = 0.0f, c2 = 0.0f, c3 = 0.0f, c4 = 0.0f;
    float cabinetTap = 0.0f;
    int type = 0;
    float smoothCoef;
    float smoothResonance;
    float smooth1 = 0.0f;
    float smooth2 = 0.0f;
    ToneFilter tone;

    explicit CAmpSim (float rate)
        : smoothCoef (std::clamp (48000.0f / rate * 0.45f, 0.0001f, 0.9999f)),
          smoothResonance (0.3f / (1.0f - smoothCoef) + 0.3f)
    {
        tone.period = 1.0f / rate;
        LoadType (0);
    }

    // "sld_Overdrive": drive 1..66 on a squared law, with the make-up gain falling as it rises.
    void SetOverdrive (float v)
    {
        drive = 65.0f * (v * v) + 1.0f;
        driveGain = (v + 0.5f) / (0.5f * drive);
    }

    // Runs at the bottom of a muting fade, so clearing the states cannot click. Reselecting the
    // current type keeps them. Types outside the table are clamped to it rather than read past it.
    void ChangeType (int t)
    {
        t = std::clamp (t, 0, kNumTypes - 1);
        if (t == type)
            return;
        type = t;
        ClearStates();
        LoadType (t);
    }

    void ClearStates()
    {
        tone.low = tone.band = tone.high = 0.0f;
        cabinetState = 0.0f;
        for (auto& s : lattice)
            s = 0.0f;
        smooth1 = smooth2 = 0.0f;
    }

    KLAVEX_ALWAYS_INLINE float Process (float x)
    {
        if (drive > 1.0f)
        {
            const float d = drive * x;
            const float d2 = d * d;
            const float w = d * (d2 + 27.0f) / (9.0f * d2 + 27.0f) * driveGain;
            smooth1 = smooth1 + smoothCoef * (w - smooth1 + (smooth1 - smooth2) * smoothResonance);
            smooth2 = smooth2 + smoothCoef * (smooth1 - smooth2);
            x = smooth2;
        }

        const float u = 0.75f * x;
        tone.low = tone.low + tone.coefficient * tone.band;
        tone.high = u - tone.low - tone.band;
        tone.band = tone.band + tone.coefficient * tone.high;
        const float m = u + toneGain1 * tone.low + toneGain2 * tone.band + toneGain3 * tone.band;

        // Four first-order all-pass sections in lattice form: output = state - c * input,
        // new state = input + c * output.
        const float e = m - cabinetFeedback * cabinetState;
        const float y1 = lattice[0] - c1 * e;
        const float y2 = lattice[1] - c2 * y1;
        const float y3 = lattice[2] - c3 * y2;
        const float y4 = lattice[3] - c4 * y3;
        lattice[0] = e + c1 * y1;
        lattice[1] = y1 + c2 * y2;
        lattice[2] = y2 + c3 * y3;
        lattice[3] = y3 + c4 * y4;
        cabinetState = y4;
        return m - cabinetTap * y4;
    }

    // Silent when every state is an exact zero: zeros in then give zeros out, and nothing else
    // moves.
    bool IsSilent() const
    {
        return AreExactZeros (tone.low, tone.band, tone.high, cabinetState, lattice[0], lattice[1], lattice[2], lattice[3],
                              smooth1, smooth2);
    }

    void ZeroDeadBand()
    {
        ::ZeroDeadBand (tone.low, tone.band, tone.high, cabinetState, lattice[0], lattice[1], lattice[2], lattice[3], smooth1,
                        smooth2);
    }

private:
    void LoadType (int t)
    {
        const AmpType& row = AmpTypes[t];
        tone.coefficient = row.toneFrequency * tone.period * 4.0f;
        c1 = row.c1;
        c2 = row.c2;
        c3 = row.c3;
        c4 = row.c4;
        cabinetFeedback = row.cabinetFeedback;
        cabinetTap = row.cabinetTap;
    }
};
} // namespace CQelAmpSim

// The amplifier as the processor holds it: switched and retyped only at the bottom of a fade.
struct AmpSimWrapper
{
    CQelAmpSim::CAmpSim amp;
    bool enabled = false; // while false nothing advances

    explicit AmpSimWrapper (float rate) : amp (rate) {}

    KLAVEX_ALWAYS_INLINE float Process (float x) { return enabled ? amp.Process (x) : x; }

    void ClearStates() { amp.ClearStates(); }

    bool IsSilent() const { return ! enabled || amp.IsSilent(); }
    void ZeroDeadBand() { amp.ZeroDeadBand(); }
};
