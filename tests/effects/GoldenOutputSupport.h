#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/DenormalMode.h"

// What the golden-output tests need besides the effects: a varied input signal that depends on
// nothing but integer and float arithmetic (no maths library, so it is the same on every build),
// a hash of output bits; the processor's denormal mode is in tests/DenormalMode.h.
namespace GoldenOutput
{
// 64-bit FNV-1a over the bit patterns of the floats fed to it.
class Hash
{
public:
    void Add (float x)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &x, sizeof bits);
        for (int i = 0; i < 4; ++i)
        {
            value ^= (bits >> (8 * i)) & 0xffu;
            value *= 0x100000001b3ull;
        }
    }

    std::uint64_t value = 0xcbf29ce484222325ull;
};

using FlushDenormals = ::FlushDenormals;

// A sinusoid by the two-term recursion y[n] = k y[n-1] - y[n-2], k = 2 cos(w), started so that it
// is amplitude x cos(n w); cos(w) comes from its series, so no library function is involved.
class Oscillator
{
public:
    Oscillator (double hz, double rate, float amplitude)
    {
        const double w = 6.283185307179586 * hz / rate;
        double term = 1.0, cosine = 1.0;
        for (int i = 1; i <= 10; ++i)
        {
            term *= -w * w / static_cast<double> ((2 * i - 1) * (2 * i));
            cosine += term;
        }
        k = static_cast<float> (2.0 * cosine);
        current = amplitude;
        previous = amplitude * static_cast<float> (cosine);
    }

    float Next()
    {
        const float out = current;
        const float next = k * current - previous;
        previous = current;
        current = next;
        return out;
    }

private:
    float k, current, previous;
};

// Uniform in [-1, 1) from a 32-bit linear congruential generator.
class Noise
{
public:
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (state >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }

private:
    std::uint32_t state = 12345u;
};

// Segments that exercise every path of the effects: noise bursts (loud and faint), quiet and
// overloaded sines, a bass-and-treble mix, silence, DC of both signs (one beyond the clip point)
// and sparse clicks; they repeat until `seconds` are filled.
inline std::vector<float> MakeSignal (float rate, float seconds)
{
    enum Kind { Burst, Sine, Silence, PositiveDc, LoudSine, FaintNoise, NegativeDc, Mix, Clicks };
    struct Segment
    {
        Kind kind;
        int milliseconds;
    };
    constexpr Segment kSegments[] = {
        { Burst, 70 },      { Sine, 100 },      { Silence, 25 },    { PositiveDc, 60 }, { LoudSine, 140 },
        { FaintNoise, 20 }, { NegativeDc, 45 }, { Mix, 115 },       { Clicks, 50 },
    };

    const auto total = static_cast<std::size_t> (rate * seconds);
    std::vector<float> signal;
    signal.reserve (total);
    Noise noise;
    for (std::size_t s = 0; signal.size() < total; ++s)
    {
        const Segment& segment = kSegments[s % (sizeof kSegments / sizeof kSegments[0])];
        const int length = static_cast<int> (rate) * segment.milliseconds / 1000;
        Oscillator low (segment.kind == LoudSine ? 1500.0 : (segment.kind == Mix ? 80.0 : 220.0), rate,
                        segment.kind == LoudSine ? 2.5f : (segment.kind == Mix ? 0.7f : 0.5f));
        Oscillator high (3000.0, rate, 0.2f);
        for (int i = 0; i < length && signal.size() < total; ++i)
        {
            float x = 0.0f;
            switch (segment.kind)
            {
                case Burst: x = 0.9f * noise.Next() * (1.0f - static_cast<float> (i) / static_cast<float> (length)); break;
                case Sine:
                case LoudSine: x = low.Next(); break;
                case Silence: break;
                case PositiveDc: x = 0.6f; break;
                case FaintNoise: x = 0.05f * noise.Next(); break;
                case NegativeDc: x = -1.7f; break;
                case Mix: x = low.Next() + high.Next(); break;
                case Clicks: x = i % 400 == 0 ? 1.0f : 0.0f; break;
            }
            signal.push_back (x);
        }
    }
    return signal;
}
} // namespace GoldenOutput
