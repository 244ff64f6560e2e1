// Real-time factor of the engine alone at 44100 Hz: seconds of audio rendered per second of CPU,
// reported as the counter "realtime_x".
//
//   klavex_engine_bench --benchmark_filter=EngineRender --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Time depends on what else the machine runs; instruction counts do not. The "Counted" cases
// render a fixed 100 blocks (51200 samples, 1.16 s of audio), so that the instructions per sample
// can be read from callgrind, counting only inside the engine:
//
//   valgrind --tool=callgrind --toggle-collect='CQelVrk::RenderSample()' \
//       klavex_engine_bench --benchmark_filter='EngineRenderCounted/keys:60/'
//   (instructions per sample = "Collected" / 51200)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#if defined(__SSE__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include "engine/QelVrk.h"

namespace
{
constexpr float kRate = 44100.0f;
constexpr int kBlock = 512;

// The processor renders with denormals flushed; measure the engine the same way.
void FlushDenormals()
{
#if defined(__SSE__)
    _MM_SET_FLUSH_ZERO_MODE (_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE (_MM_DENORMALS_ZERO_ON);
#endif
}

// One calibrated engine for every case: calibration is measured separately.
CQelVrk& SharedEngine()
{
    static auto engine = std::make_unique<CQelVrk> (kRate, 440.0f, nullptr);
    return *engine;
}

// Releases every key and waits until all strings are silent.
CQelVrk& QuietEngine()
{
    FlushDenormals();
    auto& engine = SharedEngine();
    engine.AllNotesOff();
    while (std::any_of (engine.Impl().keyActive.begin(), engine.Impl().keyActive.end(), [] (bool a) { return a; }))
        engine.RenderSample();
    return engine;
}

void RenderBlocks (benchmark::State& state, CQelVrk& engine)
{
    float sink = 0.0f;
    for (auto _ : state)
    {
        engine.BeginBlock();
        for (int n = 0; n < kBlock; ++n)
            sink += engine.RenderSample();
        benchmark::DoNotOptimize (sink);
    }
    const double audioSeconds = static_cast<double> (state.iterations()) * kBlock / kRate;
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

// Held keys spread evenly over the whole keyboard, the low, costly strings included.
void EngineRender (benchmark::State& state)
{
    auto& engine = QuietEngine();
    const int keys = static_cast<int> (state.range (0));
    for (int n = 0; n < keys; ++n)
        engine.NoteOn (41 + (n * 60) / std::max (keys, 1) % 60, 100);
    RenderBlocks (state, engine);
}

// A typical passage: a bass note and a seven-note voicing in the middle of the keyboard.
void EngineRenderPassage (benchmark::State& state)
{
    auto& engine = QuietEngine();
    for (int key : { 12, 24, 28, 31, 36, 40, 43, 47 })
        engine.NoteOn (41 + key, 100);
    RenderBlocks (state, engine);
}
} // namespace

BENCHMARK (EngineRender)->ArgName ("keys")->Arg (60)->Arg (8)->Arg (6)->Arg (0);
BENCHMARK (EngineRenderPassage);
BENCHMARK (EngineRender)->Name ("EngineRenderCounted")->ArgName ("keys")->Arg (60)->Arg (8)->Arg (0)->Iterations (100);
BENCHMARK (EngineRenderPassage)->Name ("EngineRenderPassageCounted")->Iterations (100);
