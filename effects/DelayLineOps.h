#pragma once

#include "effects/AlwaysInline.h"
#include "engine/DelayLine.h"

// Per-sample operations of the effects on the shared circular delay record. The wrap point is
// `length`; the buffer's last slot (maxLength) is never addressed.

KLAVEX_ALWAYS_INLINE void WriteAndAdvance (DelayLine& line, float value)
{
    const int pos = line.writePos;
    line.buffer[static_cast<size_t> (pos)] = value;
    const int next = pos + 1;
    line.writePos = next < line.length ? next : 0;
}

// The sample written `length` samples ago, which the next write replaces.
KLAVEX_ALWAYS_INLINE float Oldest (const DelayLine& line)
{
    return line.buffer[static_cast<size_t> (line.writePos)];
}

// Linear interpolation at read offset r (0..length): r = length - d reads the sample written d
// samples ago, so r = length wraps to the oldest sample.
KLAVEX_ALWAYS_INLINE float ReadInterpolated (const DelayLine& line, float r)
{
    const int n = line.length;
    const int whole = static_cast<int> (r);
    int i = whole + line.writePos;
    if (i >= n)
        i -= n;
    const int j = i + 1 < n ? i + 1 : 0; // i is below n here, so only i + 1 = n wraps
    const float a = line.buffer[static_cast<size_t> (i)];
    const float b = line.buffer[static_cast<size_t> (j)];
    return a + (r - static_cast<float> (whole)) * (b - a);
}

// Schroeder all-pass with gain 0.5 built on the line; returns the all-pass output.
KLAVEX_ALWAYS_INLINE float AllPassStep (DelayLine& line, float x)
{
    const float d = Oldest (line);
    const float y = d - 0.5f * x;
    WriteAndAdvance (line, x + 0.5f * y);
    return y;
}
