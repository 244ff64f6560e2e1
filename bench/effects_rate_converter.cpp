// The sample-rate converter alone, stereo, as the audio callback drives it for rates that are no
// multiple of 44100 or 48000 Hz: blocks of 256 device samples pulled through it from a source
// that costs nothing. The "realtime_x" counter is seconds of device audio per second of CPU time.
#include "effects/RateConverter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
void RateConverterStereo (benchmark::State& state)
{
    const double from = static_cast<double> (state.range (0)), to = static_cast<double> (state.range (1));
    constexpr int block = 256;
    RateConverter converter;
    if (! converter.Prepare (from, to))
    {
        state.SkipWithError ("ratio refused");
        return;
    }
    double phase = 0.0;
    const double step = 2.0 * M_PI * 440.0 / from;
    auto source = [&] (float* left, float* right, int frames) {
        for (int i = 0; i < frames; ++i, phase += step)
            left[i] = right[i] = static_cast<float> (0.25 * std::sin (phase));
    };
    std::vector<float> left (block), right (block);
    for (auto _ : state)
    {
        converter.Process (left.data(), right.data(), block, source);
        benchmark::DoNotOptimize (left.data());
    }
    state.counters["realtime_x"] = benchmark::Counter (static_cast<double> (state.iterations()) * block / to,
                                                       benchmark::Counter::kIsRate);
    state.counters["latency"] = converter.LatencySamples();
}
} // namespace

BENCHMARK (RateConverterStereo)
    ->Args ({ 44100, 8000 })
    ->Args ({ 44100, 22050 })
    ->Args ({ 44100, 32000 })
    ->Args ({ 48000, 50000 })
    ->Args ({ 48000, 64000 })
    ->Args ({ 48000, 100000 })
    ->Unit (benchmark::kMicrosecond);
