#pragma once

#include <algorithm>
#include <vector>

#include "EngineConstants.h"
#include "StringLoop.h"
#include "StringsProperties.h"

// One string on its own: a circular delay loop read through a first-order all-pass interpolator,
// followed by a chain of dispersion all-passes, a one-pole loss filter and the loop gain. The
// tuning calibration measures strings with it; the engine runs the same loop several strings at a
// time (StringBank).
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

    // Sizes the loop for a string sounding near `frequency` and silences it. Allocates: never
    // call on the audio thread.
    void Build (float sampleRate, float frequency, const Vrkns::StringProperties& stiffness)
    {
        nominalDelay = StringLoop::NominalDelay (sampleRate, frequency);
        wrapLength = StringLoop::WrapLength (nominalDelay);
        buffer.assign (static_cast<std::size_t> (wrapLength) + 1, 0.0f);
        delay = nominalDelay;
        dispersionStages = stiffness.stages;
        dispersionCoef = stiffness.coef;
        Clear();
    }

    // Silences the loop without touching its tuning.
    void Clear()
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writePos = 0;
        interpState = 0.0f;
        lossState = 0.0f;
        std::fill (std::begin (dispersionState), std::end (dispersionState), 0.0f);
    }

    void SetLoss (float coefficient)
    {
        lossCoef = coefficient;
        lossCoefComplement = 1.0f - coefficient;
    }

    // One loop step: reads the string, disperses and filters it, and writes it back with `input`
    // added. Returns the dispersed signal, which is what the pickups hear.
    float Tick (float input)
    {
        int index = 0;
        int previous = 0;
        float frac = 0.0f;
        StringLoop::LocateRead (writePos, delay, wrapLength, index, previous, frac);
        float y = StringLoop::Interpolate (buffer[static_cast<std::size_t> (index)], buffer[static_cast<std::size_t> (previous)], frac, interpState);
        for (int m = dispersionStages - 1; m >= 0; --m)
            y = StringLoop::DisperseStage (dispersionState[m], dispersionCoef, y);
        buffer[static_cast<std::size_t> (writePos)] = StringLoop::LossAndFeedback (lossState, lossCoef, lossCoefComplement, loopGain, y, input);
        writePos = StringLoop::NextWritePos (writePos, wrapLength);
        return y;
    }
};
