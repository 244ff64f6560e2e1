// Time of a full tuning pass: building an engine that must calibrate all 60 strings at 44100 Hz.
//
//   klavex_engine_bench --benchmark_filter=EngineCalibration
#include <benchmark/benchmark.h>

#include "engine/QelVrk.h"

namespace
{
void EngineCalibration (benchmark::State& state)
{
    for (auto _ : state)
    {
        CQelVrk engine (44100.0f, 440.0f, nullptr);
        benchmark::DoNotOptimize (engine.Impl().tuningData.adjustment[0]);
    }
}
} // namespace

BENCHMARK (EngineCalibration)->Unit (benchmark::kSecond)->Iterations (3);
