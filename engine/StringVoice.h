#pragma once

#include <algorithm>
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
    // added. Returns the dispersed signal, which is what the pickups hear.
    inline float Tick (float input)
    {
        const int w = writePos;
        float pos = static_cast<float> (w) - delay;
        if (pos < 0.0f)
            pos += static_cast<float> (wrapLength);
        const int i = static_cast<int> (pos);
        const int j = (i < 1) ? i - 1 + wrapLength : i - 1;
        const float frac = pos - static_cast<float> (i);
        float y = (buffer[static_cast<std::size_t> (i)] - interpState) * frac + buffer[static_cast<std::size_t> (j)];
        interpState = y;

        const float c = dispersionCoef;
        for (int m = dispersionStages - 1; m >= 0; --m)
        {
            const float t = dispersionState[m] - c * y;
            dispersionState[m] = y + c * t;
            y = t;
        }

        lossState = lossState * lossCoef + lossCoefComplement * y;
        buffer[static_cast<std::size_t> (w)] = input + lossState * loopGain;
        writePos = (w + 1 >= wrapLength) ? 0 : w + 1;
        return y;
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
