// Time to build the processor in a data folder that holds its options and program bank, with
// a valid tuning file (every start but the first) and without one (the strings are measured
// and the file written); and a host's first prepareToPlay at 48000 Hz, when only the 44100 Hz
// table exists: how long the call takes, and how long until the strings measured at 48000 Hz play
// (the "Retuner" measures them while blocks run with the provisional engine).
//
//   klavex_bench --benchmark_filter='ProcessorConstruct|ProcessorFirstPrepare'
#include <chrono>
#include <thread>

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

void ProcessorFirstPrepareAt48000 (benchmark::State& state)
{
    const auto& folder = PreparedFolder();
    const auto table48000 = juce::File (folder.Path()).getChildFile ("VoruvIdorav48000.bin");
    double prepareMs = 0.0, calibratedMs = 0.0;
    for (auto _ : state)
    {
        table48000.deleteFile();
        KlavexAudioProcessor processor (folder.Path());
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        const auto start = std::chrono::steady_clock::now();
        processor.prepareToPlay (48000.0, 64);
        const auto prepared = std::chrono::steady_clock::now();
        // A host's audio thread: a block every 1.33 ms until the measured engine plays.
        while (processor.isRetuning() || processor.getEngine()->Impl().provisionalTuning)
        {
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (1333));
        }
        const auto calibrated = std::chrono::steady_clock::now();
        prepareMs += std::chrono::duration<double, std::milli> (prepared - start).count();
        calibratedMs += std::chrono::duration<double, std::milli> (calibrated - start).count();
    }
    state.counters["prepare_ms"] = prepareMs / static_cast<double> (state.iterations());
    state.counters["calibrated_after_ms"] = calibratedMs / static_cast<double> (state.iterations());
}

void ProcessorConstructWithTuningFile (benchmark::State& state) { Construct (state, true); }
void ProcessorConstructWithoutTuningFile (benchmark::State& state) { Construct (state, false); }
} // namespace

BENCHMARK (ProcessorConstructWithTuningFile)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (ProcessorConstructWithoutTuningFile)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
BENCHMARK (ProcessorFirstPrepareAt48000)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
