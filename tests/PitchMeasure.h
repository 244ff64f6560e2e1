#pragma once

#include <cmath>
#include <complex>
#include <vector>

// The first partial of a held note, for the pitch checks of the engine and of the processor.
namespace PitchMeasure
{
inline void Fft (std::vector<std::complex<double>>& a)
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
inline double FundamentalHz (const std::vector<float>& signal, double rate, double expected)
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
} // namespace PitchMeasure
