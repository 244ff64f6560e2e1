#pragma once

#include <cstdint>

#include "Lanes.h"

// The arithmetic of one step of a string loop, written once for a single string (float, int) and
// for the lanes of a vector (Lanes::Vector), so that both give the same bits.
namespace StringLoop
{
using Lanes::Select;
using Lanes::ToFloat;
using Lanes::Truncate;

// Loop delay, in samples, of a string sounding `frequency` (the interpolator adds the last one).
inline float NominalDelay (float sampleRate, float frequency) { return sampleRate / frequency - 1.0f; }

// The line is 16 times the loop so that every delay the pitch controls can reach stays inside it.
inline int WrapLength (float nominalDelay) { return 16 * static_cast<int> (nominalDelay); }

// Pitch control: a positive shortening raises the pitch.
template <typename F>
[[gnu::always_inline]] inline F Shortened (F nominalDelay, F shortening)
{
    return (1.0f - shortening) * nominalDelay;
}

// Where to read `delay` samples behind the write position: the slot at or before that point, the
// slot before it, and the fractional part that weights them.
template <typename F, typename I>
[[gnu::always_inline]] inline void LocateRead (I writePos, F delay, I wrapLength, I& index, I& previous, F& frac)
{
    F pos = ToFloat (writePos) - delay;
    pos = Select (pos < 0.0f, pos + ToFloat (wrapLength), pos);
    index = Truncate (pos);
    previous = Select (index < 1, index - 1 + wrapLength, index - 1);
    frac = pos - ToFloat (index);
}

// First-order all-pass interpolation whose coefficient is the fractional part of the position.
template <typename F>
[[gnu::always_inline]] inline F Interpolate (F atIndex, F atPrevious, F frac, F& interpState)
{
    const F y = (atIndex - interpState) * frac + atPrevious;
    interpState = y;
    return y;
}

// One dispersion all-pass (z^-1 - c) / (1 - c z^-1).
template <typename F>
[[gnu::always_inline]] inline F DisperseStage (F& state, F coef, F y)
{
    const F t = state - coef * y;
    state = y + coef * t;
    return t;
}

// The one-pole loss filter, and what the loop writes back with `input` added.
template <typename F>
[[gnu::always_inline]] inline F LossAndFeedback (F& lossState, F lossCoef, F lossCoefComplement, F loopGain, F y, F input)
{
    lossState = lossState * lossCoef + lossCoefComplement * y;
    return input + lossState * loopGain;
}

template <typename I>
[[gnu::always_inline]] inline I NextWritePos (I writePos, I wrapLength)
{
    const I next = writePos + 1;
    return Select (next >= wrapLength, I {}, next);
}
} // namespace StringLoop
