#pragma once

#include "effects/AlwaysInline.h"
#include "engine/DelayLine.h"

// Per-sample operations of the effects on the shared circular delay record. The wrap point is
// `length`; the buffer's last slot (maxLength) is never addressed.
//
// They are written once for two ways of reaching the line: through the record, for one sample at
// a time (DelayLineInPlace), or through copies of its buffer address, write position and wrap
// point in locals, for a run of samples (DelayLineCursor). In locals they can stay in registers,
// where every buffer write would make the compiler read the record again; a cursor puts the
// position back with Store when its run ends.
template <typename Access>
struct DelayLineSteps : Access
{
    using Access::Access;

    KLAVEX_ALWAYS_INLINE void WriteAndAdvance (float value)
    {
        const int pos = this->Position();
        this->Buffer()[pos] = value;
        const int next = pos + 1;
        this->SetPosition (next < this->Length() ? next : 0);
    }

    // The sample written `length` samples ago, which the next write replaces.
    KLAVEX_ALWAYS_INLINE float Oldest() const { return this->Buffer()[this->Position()]; }

    // Linear interpolation at read offset r (0..length): r = length - d reads the sample written
    // d samples ago, so r = length wraps to the oldest sample.
    KLAVEX_ALWAYS_INLINE float ReadInterpolated (float r) const
    {
        const int n = this->Length();
        const int whole = static_cast<int> (r);
        int i = whole + this->Position();
        if (i >= n)
            i -= n;
        const int j = i + 1 < n ? i + 1 : 0; // i is below n here, so only i + 1 = n wraps
        const float* samples = this->Buffer();
        const float a = samples[i];
        const float b = samples[j];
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
};

class DelayLineRecordAccess
{
public:
    explicit DelayLineRecordAccess (DelayLine& l) noexcept : line (l) {}

    float* Buffer() const noexcept { return line.buffer.data(); }
    int Position() const noexcept { return line.writePos; }
    void SetPosition (int pos) noexcept { line.writePos = pos; }
    int Length() const noexcept { return line.length; }

private:
    DelayLine& line;
};

class DelayLineLocalAccess
{
public:
    explicit DelayLineLocalAccess (DelayLine& line) noexcept
        : buffer (line.buffer.data()), position (line.writePos), length (line.length)
    {
    }

    float* Buffer() const noexcept { return buffer; }
    int Position() const noexcept { return position; }
    void SetPosition (int pos) noexcept { position = pos; }
    int Length() const noexcept { return length; }

    void Store (DelayLine& line) const noexcept { line.writePos = position; }

private:
    float* buffer;
    int position;
    int length;
};

using DelayLineInPlace = DelayLineSteps<DelayLineRecordAccess>;
using DelayLineCursor = DelayLineSteps<DelayLineLocalAccess>;
