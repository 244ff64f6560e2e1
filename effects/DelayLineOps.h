#pragma once

#include "effects/AlwaysInline.h"
#include "engine/DelayLine.h"

// Per-sample operations of the effects on the shared circular delay record, for a run of samples.
// The cursor copies the record's buffer address, write position and wrap point into locals, where
// they can stay in registers (every buffer write through the record would make the compiler read
// the record again); Store puts the position back when the run ends. The wrap point is `length`;
// the buffer's last slot (maxLength) is never addressed.
class DelayLineCursor
{
public:
    explicit DelayLineCursor (DelayLine& line) noexcept
        : buffer (line.buffer.data()), position (line.writePos), length (line.length)
    {
    }

    void Store (DelayLine& line) const noexcept { line.writePos = position; }

    KLAVEX_ALWAYS_INLINE void WriteAndAdvance (float value)
    {
        buffer[position] = value;
        const int next = position + 1;
        position = next < length ? next : 0;
    }

    // The sample written `length` samples ago, which the next write replaces.
    KLAVEX_ALWAYS_INLINE float Oldest() const { return buffer[position]; }

    // Linear interpolation at read offset r (0..length): r = length - d reads the sample written
    // d samples ago, so r = length wraps to the oldest sample.
    KLAVEX_ALWAYS_INLINE float ReadInterpolated (float r) const
    {
        const int whole = static_cast<int> (r);
        int i = whole + position;
        if (i >= length)
            i -= length;
        const int j = i + 1 < length ? i + 1 : 0; // i is below length here, so only i + 1 wraps
        const float a = buffer[i];
        const float b = buffer[j];
        return a + (r - static_cast<float> (whole)) * (b - a);
    }

    // Schroeder all-pass with gain 0.5 built on the line; returns the all-pass output.
    KLAVEX_ALWAYS_INLINE float AllPassStep (float x)
    {
        const float d = Oldest();
        const float y = d - 0.5f * x;
        WriteAndAdvance (x + 0.5f * y);
        return y;
    }

private:
    float* buffer;
    int position;
    int length;
};
