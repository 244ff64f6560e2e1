#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// For the shortcut of a silent chain: a state that is +0 (not -0, not a tiny value) stays +0 when
// only zeros come in, whatever the coefficients that multiply it, so a run of zeros through it is
// zeros again. A -0 could come out as -0, a different bit pattern, so it does not count.
inline bool IsExactZero (float v)
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits == 0;
}

template <typename... Floats>
inline bool AreExactZeros (Floats... values)
{
    return (IsExactZero (values) && ...);
}

// Below this a state is part of no sound (about -600 dB), but its steps can round to nothing: with
// flush-to-zero a filter's products with its coefficients fall below the smallest normal float and
// vanish, and it holds such values for ever instead of decaying to zero.
constexpr float kDeadBand = 0x1p-100f;

// Sets the states to +0 when every one of them is in the dead band (a filter still sounding keeps
// them all), for a stage that has had only zeros in for a while.
template <typename... States>
inline void ZeroDeadBand (States&... states)
{
    if (((std::fabs (states) < kDeadBand) && ...))
        ((states = 0.0f), ...);
}

// Whether a line holds nothing but +0.
inline bool HoldsOnlyZeros (const float* samples, int count)
{
    std::uint32_t any = 0;
    for (int i = 0; i < count; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &samples[i], sizeof bits);
        any |= bits;
    }
    return any == 0;
}

// A glide's step repeated `count` times, stopping early where it no longer changes its value.
template <typename Step>
inline float GlideSilent (float value, int count, Step step)
{
    for (int n = 0; n < count; ++n)
    {
        const float next = step (value);
        if (std::memcmp (&next, &value, sizeof value) == 0)
            break;
        value = next;
    }
    return value;
}
