#pragma once

// Tangent excitation envelope of one key: a linear rise to the peak, then a linear fall.
struct KeyEnvelope
{
    enum State : int { Idle = 0, Rising = 1, Falling = 2 };

    int state = Idle;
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

    // One sample of a key's tangent pulse. The turning points are not clamped: the pulse shape,
    // overshoot included, is part of the excitation.
    inline void StepKey()
    {
        if (state == Falling)
        {
            value -= fallStep;
            if (value <= 0.0f)
                state = Idle;
        }
        else if (state == Rising)
        {
            value += riseStep;
            if (value >= peak)
                state = Falling;
        }
        else
        {
            value = 0.0f;
        }
    }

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
