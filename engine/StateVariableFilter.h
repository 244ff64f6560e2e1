#pragma once

// Two-integrator state-variable filter shared by the engine and the effects.
// The coefficient is always 4 x centre frequency x period; the step order below is part of the
// sound (it is not the textbook Chamberlin order), so keep it as it is.
struct StateVariableFilter
{
    float period = 0.0f;       // 1 / sampleRate
    float coefficient = 0.0f;  // 4 * centre * period
    float damping = 0.0f;
    float inputGain = 0.0f;
    float low = 0.0f;
    float band = 0.0f;
    float high = 0.0f;
    float notch = 0.0f;

    StateVariableFilter() = default;

    StateVariableFilter (float sampleRate, float centreHz, float dampingValue, float inputGainValue)
        : period (1.0f / sampleRate), damping (dampingValue), inputGain (inputGainValue)
    {
        SetCentre (centreHz);
    }

    void SetCentre (float centreHz) { coefficient = 4.0f * centreHz * period; }

    inline void Process (float x)
    {
        low = low + coefficient * band;
        high = inputGain * x - low - damping * band;
        band = band + coefficient * high;
        notch = low + high;
    }

    void ClearStates() { low = band = high = notch = 0.0f; }
};
