#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "EngineConstants.h"
#include "StringsProperties.h"

// One string: a circular delay loop read through a first-order all-pass interpolator, followed by
// a chain of dispersion all-passes, a one-pole loss filter and the loop gain.
struct StringVoice
{
    std::vector<float> buffer;   // wrapLength + 1 floats
    int wrapLength = 0;
    int writePos = 0;
    float nominalDelay = 0.0f;
    float delay = 0.0f;
    float interpState = 0.0f;
    float lossCoef = 0.0f;
    float lossCoefComplement = 1.0f;
    float lossState = 0.0f;
    float loopGain = 0.0f;
    float dispersionCoef = 0.0f;
    float dispersionState[Vrkns::kMaxDispersionStages] = {};
    int dispersionStages = 1;

    // Sizes the loop for a string sounding near `frequency` and silences it. The line is 16 times
    // the loop length so that every delay the pitch controls can reach stays inside it.
    // Allocates: never call on the audio thread.
    void Build (float sampleRate, float frequency, const Vrkns::StringProperties& stiffness)
    {
        nominalDelay = sampleRate / frequency - 1.0f;
        wrapLength = 16 * static_cast<int> (nominalDelay);
        buffer.assign (static_cast<std::size_t> (wrapLength) + 1, 0.0f);
        delay = nominalDelay;
        dispersionStages = stiffness.stages;
        dispersionCoef = stiffness.coef;
        ResetStates();
    }

    // Silences the loop without touching its tuning.
    void Clear()
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        ResetStates();
    }

    void SetLoss (float coefficient)
    {
        lossCoef = coefficient;
        lossCoefComplement = 1.0f - coefficient;
    }

    // Pitch control: a positive shortening raises the pitch.
    void SetShortening (float shortening) { delay = (1.0f - shortening) * nominalDelay; }

    // One loop step: reads the string, disperses and filters it, and writes it back with `input`
    // added. Returns the dispersed signal, which is what the pickups hear. The engine runs the
    // same three stages, interleaving the dispersion of several strings.
    inline float Tick (float input)
    {
        const float y = Disperse (ReadInterpolated());
        LossAndWrite (y, input);
        return y;
    }

    // Reads the line `delay` samples back through a first-order all-pass interpolator whose
    // coefficient is the fractional part of the position.
    inline float ReadInterpolated()
    {
        float pos = static_cast<float> (writePos) - delay;
        if (pos < 0.0f)
            pos += static_cast<float> (wrapLength);
        const int i = static_cast<int> (pos);
        const int j = (i < 1) ? i - 1 + wrapLength : i - 1;
        const float frac = pos - static_cast<float> (i);
        const float y = (buffer[static_cast<std::size_t> (i)] - interpState) * frac + buffer[static_cast<std::size_t> (j)];
        interpState = y;
        return y;
    }

    // Dispersion stage `step` (0 first): the all-passes run from the last state down to the first.
    inline float DisperseStage (int step, float y)
    {
        float& state = dispersionState[dispersionStages - 1 - step];
        const float t = state - dispersionCoef * y;
        state = y + dispersionCoef * t;
        return t;
    }

    inline float Disperse (float y)
    {
        for (int step = 0; step < dispersionStages; ++step)
            y = DisperseStage (step, y);
        return y;
    }

    // Loss filter and loop gain, then the write that closes the loop.
    inline void LossAndWrite (float y, float input)
    {
        lossState = lossState * lossCoef + lossCoefComplement * y;
        buffer[static_cast<std::size_t> (writePos)] = input + lossState * loopGain;
        writePos = (writePos + 1 >= wrapLength) ? 0 : writePos + 1;
    }

private:
    void ResetStates()
    {
        writePos = 0;
        interpState = 0.0f;
        lossState = 0.0f;
        std::fill (std::begin (dispersionState), std::end (dispersionState), 0.0f);
    }
};

// Disperses four strings at once. Each string's arithmetic is unchanged; interleaving their
// all-pass chains lets the processor overlap them instead of waiting on one long dependency chain.
inline void DisperseFour (const std::array<StringVoice*, 4>& voices, std::array<float, 4>& ys)
{
    float y0 = ys[0], y1 = ys[1], y2 = ys[2], y3 = ys[3];
    const int common = std::min (std::min (voices[0]->dispersionStages, voices[1]->dispersionStages),
                                 std::min (voices[2]->dispersionStages, voices[3]->dispersionStages));
    for (int step = 0; step < common; ++step)
    {
        y0 = voices[0]->DisperseStage (step, y0);
        y1 = voices[1]->DisperseStage (step, y1);
        y2 = voices[2]->DisperseStage (step, y2);
        y3 = voices[3]->DisperseStage (step, y3);
    }
    for (int step = common; step < voices[0]->dispersionStages; ++step)
        y0 = voices[0]->DisperseStage (step, y0);
    for (int step = common; step < voices[1]->dispersionStages; ++step)
        y1 = voices[1]->DisperseStage (step, y1);
    for (int step = common; step < voices[2]->dispersionStages; ++step)
        y2 = voices[2]->DisperseStage (step, y2);
    for (int step = common; step < voices[3]->dispersionStages; ++step)
        y3 = voices[3]->DisperseStage (step, y3);
    ys = { y0, y1, y2, y3 };
}
