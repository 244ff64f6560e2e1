#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "EngineTestSupport.h"

namespace
{
void Fft (std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const std::complex<double> turn = std::polar (1.0, -2.0 * M_PI / static_cast<double> (length));
        for (std::size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0);
            for (std::size_t m = 0; m < length / 2; ++m)
            {
                const auto even = a[start + m];
                const auto odd = a[start + m + length / 2] * w;
                a[start + m] = even + odd;
                a[start + m + length / 2] = even - odd;
                w *= turn;
            }
        }
    }
}

// Frequency of the strongest spectral peak within 15 % of `expected`: the string's first partial.
// A Hann window, 4x zero padding and a parabola through the log magnitudes around the peak bin
// resolve it to well under a cent.
double FundamentalHz (const std::vector<float>& signal, double rate, double expected)
{
    std::size_t size = 1;
    while (size < 4 * signal.size())
        size <<= 1;
    std::vector<std::complex<double>> spectrum (size);
    for (std::size_t n = 0; n < signal.size(); ++n)
        spectrum[n] = signal[n] * (0.5 - 0.5 * std::cos (2.0 * M_PI * static_cast<double> (n) / static_cast<double> (signal.size() - 1)));
    Fft (spectrum);

    const double binHz = rate / static_cast<double> (size);
    const auto lo = static_cast<std::size_t> (expected * 0.85 / binHz);
    const auto hi = static_cast<std::size_t> (expected * 1.15 / binHz);
    std::size_t best = lo;
    for (std::size_t bin = lo; bin <= hi; ++bin)
        if (std::abs (spectrum[bin]) > std::abs (spectrum[best]))
            best = bin;
    const double a = std::log (std::abs (spectrum[best - 1]));
    const double b = std::log (std::abs (spectrum[best]));
    const double c = std::log (std::abs (spectrum[best + 1]));
    return (static_cast<double> (best) + 0.5 * (a - c) / (a - 2.0 * b + c)) * binHz;
}

// Plays every key alone with the default settings, as a player holding it would hear it, and
// returns its error against equal temperament at A4 = 440 in cents.
std::vector<double> KeyErrorsInCents (float rate)
{
    CQelVrk engine (rate, 440.0f, nullptr);   // calibrated for this very rate
    const int settle = static_cast<int> (0.1f * rate);
    const int window = static_cast<int> (0.5f * rate);
    std::vector<double> cents;
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
    {
        engine.NoteOn (Vrkns::kFirstKeyNote + k, 100);
        std::vector<float> held;
        for (int n = 0; n < settle + window; ++n)
        {
            const float y = engine.RenderSample();
            if (n >= settle)
                held.push_back (y);
        }
        engine.NoteOff (Vrkns::kFirstKeyNote + k);
        for (int n = 0; n < 5 * static_cast<int> (rate) && engine.Impl().keyActive[static_cast<std::size_t> (k)]; ++n)
            engine.RenderSample();

        const double target = EngineTest::EqualTempered (Vrkns::kStringNoteOffset + k);
        cents.push_back (1200.0 * std::log2 (FundamentalHz (held, rate, target) / target));
    }
    return cents;
}
} // namespace

// Tolerance: the calibration stops at the first 0.1 Hz step whose measured pitch reaches the
// target, which can leave a string up to one step sharp (4 cents at the lowest key). It measures
// over less than three periods right after the strike; for the stiffest low loops and the shortest
// high loops that reads a few cents high, so their sustained fundamental sounds up to about
// 10 cents flat (the top key the most). A misread step in the string model or the calibration
// (the loop length, the interpolator, the all-pass chain) moves keys by tens of cents.
TEST (EnginePitch, EveryKeySoundsItsNoteAtBothRates)
{
    const auto at44 = KeyErrorsInCents (44100.0f);
    const auto at48 = KeyErrorsInCents (48000.0f);

    std::printf ("key  note  target Hz   cents@44100  cents@48000\n");
    int worstKey = 0;
    double worst = 0.0;
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
    {
        const auto key = static_cast<std::size_t> (k);
        std::printf ("%3d  %4d  %9.3f   %+10.2f  %+11.2f%s\n", k, Vrkns::kStringNoteOffset + k,
                     EngineTest::EqualTempered (Vrkns::kStringNoteOffset + k), at44[key], at48[key],
                     std::fabs (at44[key]) > 5.0 || std::fabs (at48[key]) > 5.0 ? "   > 5 cents" : "");
        for (double cents : { at44[key], at48[key] })
        {
            EXPECT_GT (cents, -12.0) << "key " << k;
            EXPECT_LT (cents, 5.0) << "key " << k;
            if (std::fabs (cents) > std::fabs (worst))
            {
                worst = cents;
                worstKey = k;
            }
        }
    }
    std::printf ("worst: key %d, %+.2f cents\n", worstKey, worst);
}
