// Time to build the processor in a data folder that holds its options and program bank, with
// a valid tuning file (every start but the first) and without one (the strings are measured
// and the file written).
//
//   klavex_bench --benchmark_filter=ProcessorConstruct
#include "bench/processor_bench_support.h"

using namespace ProcessorBench;

namespace
{
void Construct (benchmark::State& state, bool withTuningFile)
{
    const auto& folder = PreparedFolder();
    juce::MemoryBlock tuning;
    folder.TuningFile().loadFileAsData (tuning);
    for (auto _ : state)
    {
        state.PauseTiming();
        if (withTuningFile)
            folder.TuningFile().replaceWithData (tuning.getData(), tuning.getSize());
        else
            folder.TuningFile().deleteFile();
        state.ResumeTiming();

        auto processor = std::make_unique<KlavexAudioProcessor> (folder.Path());

        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
    folder.TuningFile().replaceWithData (tuning.getData(), tuning.getSize());
}

void ProcessorConstructWithTuningFile (benchmark::State& state) { Construct (state, true); }
void ProcessorConstructWithoutTuningFile (benchmark::State& state) { Construct (state, false); }
} // namespace

BENCHMARK (ProcessorConstructWithTuningFile)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (ProcessorConstructWithoutTuningFile)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
