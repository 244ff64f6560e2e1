// Real-time factor of the engine alone at 44100 Hz: seconds of audio rendered per second of CPU,
// reported as the counter "realtime_x".
//
//   klavex_engine_bench --benchmark_filter=EngineRender --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Time depends on what else the machine runs; instruction counts do not. The "Counted" cases
// render a fixed 96 blocks (49152 samples, 1.11 s of audio), so that the instructions per sample
// can be read from callgrind, counting only inside the engine:
//
//   valgrind --tool=callgrind --toggle-collect='CQelVrk::RenderSample()' \
//       klavex_engine_bench --benchmark_filter='EngineRenderCounted/keys:60/'
//   (instructions per sample = "Collected" / 49152)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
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

// Renders one block per iteration; `beforeBlock` (given the block's number) plays the notes.
template <typename Events>
void RenderBlocks (benchmark::State& state, CQelVrk& engine, Events beforeBlock)
{
    float sink = 0.0f;
    int block = 0;
    for (auto _ : state)
    {
        beforeBlock (block++);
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
    RenderBlocks (state, engine, [] (int) {});
}

// All 60 keys with the strings stepped 4, 8 or 16 at a time by the argument (Lanes.h).
void EngineRenderLanes (benchmark::State& state)
{
    auto& engine = QuietEngine();
    const int before = engine.Impl().laneWidth;
    if (! engine.UseLaneWidth (static_cast<int> (state.range (0))))
    {
        state.SkipWithError ("this processor has no vectors of that width");
        return;
    }
    for (int key = 0; key < 60; ++key)
        engine.NoteOn (41 + key, 100);
    RenderBlocks (state, engine, [] (int) {});
    engine.UseLaneWidth (before);
}

// A typical passage: a bass note and a seven-note voicing in the middle of the keyboard.
void EngineRenderPassage (benchmark::State& state)
{
    auto& engine = QuietEngine();
    for (int key : { 12, 24, 28, 31, 36, 40, 43, 47 })
        engine.NoteOn (41 + key, 100);
    RenderBlocks (state, engine, [] (int) {});
}

// A funk riff: one bar of sixteenths at about 107 bpm (six blocks each), short chord stabs,
// ghost notes and a bass line, with a bend key; most strings are being damped or struck.
struct RiffStep
{
    std::array<int, 3> keys;   // -1: none
    int velocity;
    int blocks;   // how long the keys stay down
};

void EngineRenderRiff (benchmark::State& state)
{
    static constexpr RiffStep bar[16] = {
        { { 24, 28, 31 }, 110, 2 }, { { 24, -1, -1 }, 60, 1 }, { { -1, -1, -1 }, 0, 0 }, { { 26, 30, -1 }, 100, 2 },
        { { 24, 28, 31 }, 115, 3 }, { { -1, -1, -1 }, 0, 0 }, { { 19, -1, -1 }, 90, 1 }, { { 21, -1, -1 }, 95, 2 },
        { { 24, 28, 31 }, 110, 2 }, { { -1, -1, -1 }, 0, 0 }, { { 31, 35, -1 }, 100, 1 }, { { 33, -1, -1 }, 80, 1 },
        { { 24, 28, 31 }, 120, 4 }, { { -1, -1, -1 }, 0, 0 }, { { 12, -1, -1 }, 100, 2 }, { { 14, -1, -1 }, 90, 1 },
    };
    constexpr int kStepBlocks = 6;
    constexpr int kBendStep = 7;
    auto& engine = QuietEngine();
    RenderBlocks (state, engine, [&engine] (int block) {
        const int index = (block / kStepBlocks) % 16;
        const int offset = block % kStepBlocks;
        const RiffStep& step = bar[index];
        for (int key : step.keys)
        {
            if (key < 0)
                continue;
            if (offset == 0)
                engine.NoteOn (41 + key, step.velocity);
            if (offset == step.blocks)
                engine.NoteOff (41 + key);
        }
        if (offset == 0 && index == kBendStep)
            engine.NoteOn (2, 100);
        if (offset == 0 && index == kBendStep + 2)
            engine.NoteOff (2);
    });
}
} // namespace

BENCHMARK (EngineRender)->ArgName ("keys")->Arg (60)->Arg (8)->Arg (6)->Arg (0);
BENCHMARK (EngineRenderLanes)->ArgName ("lanes")->Arg (4)->Arg (8)->Arg (16);
BENCHMARK (EngineRenderPassage);
BENCHMARK (EngineRenderRiff);
// One bar of the riff each (96 blocks).
BENCHMARK (EngineRender)->Name ("EngineRenderCounted")->ArgName ("keys")->Arg (60)->Arg (8)->Arg (0)->Iterations (96);
BENCHMARK (EngineRenderPassage)->Name ("EngineRenderPassageCounted")->Iterations (96);
BENCHMARK (EngineRenderRiff)->Name ("EngineRenderRiffCounted")->Iterations (96);
