#pragma once

#include <benchmark/benchmark.h>

#include "core/PluginProcessor.h"
#include "tools/render/OfflineRenderer.h"

// Shared by the processor benchmarks: data folders, the effect settings and the counter.

namespace ProcessorBench
{
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

// A data folder of the benchmark's own, removed when the program ends. With a tuning file the
// processor starts as it does on every start but the first; without one it measures the strings.
class DataFolder
{
public:
    DataFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("klavex-bench", "", false))
    {
        folder.createDirectory();
    }
    ~DataFolder() { folder.deleteRecursively(); }

    juce::String Path() const { return folder.getFullPathName() + "/"; }
    juce::File TuningFile() const { return folder.getChildFile ("VoruvIdorav.bin"); }

private:
    juce::File folder;
};

// A folder in which a processor has started once: bank, options and tuning file all present.
inline const DataFolder& PreparedFolder()
{
    static const DataFolder folder;
    static const bool prepared = [] { KlavexAudioProcessor first (folder.Path()); return true; }();
    juce::ignoreUnused (prepared);
    return folder;
}

inline void Set (KlavexAudioProcessor& processor, int index, float value)
{
    processor.getParameters().getUnchecked (index)->setValueNotifyingHost (value);
}

// Wah (LFO), phaser, amplifier, ping-pong delay and reverb all running.
inline void EveryEffectOn (KlavexAudioProcessor& processor)
{
    Set (processor, Klavex::WahSwitch, 1.0f);
    Set (processor, Klavex::PhaserSwitch, 1.0f);
    Set (processor, Klavex::AmpSwitch, 1.0f);
    Set (processor, Klavex::Overdrive, 0.5f);
    Set (processor, Klavex::DelayLevel, 0.5f);
    Set (processor, Klavex::ReverbLevel, 0.4f);
}

// Seconds of audio per second of CPU time, as "realtime_x".
inline void ReportRealTimeFactor (benchmark::State& state, double audioSeconds)
{
    state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
} // namespace ProcessorBench
