// The worst block: a hard session at 44100 Hz in blocks of 64 samples (1.45 ms each), timed block
// by block. One late block is an audible click at such a buffer, so what counts is the tail of
// the distribution, reported as fractions of the block period: median, 99th and 99.9th
// percentile and the maximum of the CPU time of the thread that runs the blocks (target: maximum
// under 0.30). "wall_max" is the longest block by the clock, which on a busy machine also holds
// the time the thread waited for a core.
//
// The session, 20 s: a 60-key chord struck every 5 s and held for 1 s, a fast run over the
// keyboard, a program change every half second, every MIDI controller of the parameter table
// sweeping, reverb-size and hammer-tip changes every quarter second, and a retune started on
// another thread after 5 s. The message-thread work (buffer rebuilds, editor messages, freeing
// replaced objects) runs between blocks every 13 blocks (19 ms), untimed, as the processor's
// timer does in a host.
//
// Blocks are paced in real time, as a host's audio callback is, so that the retune's measuring
// and engine hand-over fall inside the session: one repetition takes 20 s.
//
// The maxima of the blocks holding a program change ("max_program"), the first block after a
// hammer-tip/reverb-size rebuild ("max_rebuild"), the blocks played while the "Retuner" thread
// measures and the block in which the retuned engine takes over and the one after ("max_retune";
// "engine_swaps" counts the take-overs), a chord strike or release ("max_chord") and all others
// ("max_other") tell which operation makes the largest blocks; "faulting_blocks" counts the
// blocks that took a page fault and "max_block_faults" the faults of the largest block.
//
//   klavex_bench --benchmark_filter=ProcessorWorstBlock --benchmark_repetitions=3
#include "bench/processor_bench_support.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace ProcessorBench;

namespace
{
constexpr int kBlock = 64;
constexpr double kRate = 44100.0;
constexpr double kPeriodSeconds = kBlock / kRate;
constexpr int kBlocksPerSecond = static_cast<int> (kRate / kBlock);
constexpr int kSessionBlocks = 20 * kBlocksPerSecond;
constexpr int kLowestKey = 41;
constexpr int kHighestKey = 100;

// What a block holds, to tell the causes of the largest blocks apart.
enum BlockKind { ProgramChange, Rebuild, Retune, Chord, Other, numKinds };
constexpr const char* kKindCounters[numKinds] = { "max_program", "max_rebuild", "max_retune", "max_chord", "max_other" };

double ThreadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1e-9;
}

// Page faults of the calling thread so far (a fault inside a block is kernel work it pays for).
long ThreadPageFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The run's key at a given step: up and down over the keyboard, one key per step.
int RunKey (int step)
{
    const int span = kHighestKey - kLowestKey;
    const int position = step % (2 * span);
    return kLowestKey + (position <= span ? position : 2 * span - position);
}

// Adds the session's MIDI for block `block`; returns whether it holds a program change or chord.
BlockKind AddSessionEvents (juce::MidiBuffer& midi, int block)
{
    auto kind = Other;
    const int inChordCycle = block % (5 * kBlocksPerSecond);
    if (inChordCycle == 0 || inChordCycle == kBlocksPerSecond)
    {
        for (int note = kLowestKey; note <= kHighestKey; ++note)
            midi.addEvent (inChordCycle == 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 90)
                                             : juce::MidiMessage::noteOff (1, note),
                           0);
        kind = Chord;
    }

    // The run: a new key every 3 blocks (a 32nd note at about 230 bpm), legato.
    if (block % 3 == 0)
    {
        const int step = block / 3;
        midi.addEvent (juce::MidiMessage::noteOn (1, RunKey (step), (juce::uint8) (60 + step % 60)), 5);
        if (step > 0)
            midi.addEvent (juce::MidiMessage::noteOff (1, RunKey (step - 1)), 5);
    }

    if (block % (kBlocksPerSecond / 2) == 0)
    {
        midi.addEvent (juce::MidiMessage::programChange (1, (block / (kBlocksPerSecond / 2)) % 12), 10);
        kind = ProgramChange;
    }

    // Every controller of the parameter table sweeps up and down over two seconds, one of them
    // sent each block.
    static const auto controllers = []
    {
        std::vector<int> numbers;
        for (const auto& row : Klavex::Parameters)
            if (row.midiCC >= 0)
                numbers.push_back (row.midiCC);
        return numbers;
    }();
    const int controller = controllers[static_cast<std::size_t> (block) % controllers.size()];
    const int phase = block % (2 * kBlocksPerSecond);
    const int value = phase < kBlocksPerSecond ? 127 * phase / kBlocksPerSecond
                                               : 127 * (2 * kBlocksPerSecond - phase) / kBlocksPerSecond;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 20);
    if (block % 200 == 0)
        midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 37) % 16384), 30);
    return kind;
}

void WaitForRetune (const KlavexAudioProcessor& processor)
{
    while (processor.isRetuning())
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
}

void ProcessorWorstBlock (benchmark::State& state)
{
    const auto& folder = PreparedFolder();
    std::vector<double> fractions;
    double wallMax = 0.0;
    double kindMax[numKinds] {};
    int engineSwaps = 0;
    int faultingBlocks = 0;
    long maxBlockFaults = 0;
    for (auto _ : state)
    {
        KlavexAudioProcessor processor (folder.Path());
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        constexpr int serviceEvery = kBlocksPerSecond / 50;
        fractions.clear();
        fractions.reserve (static_cast<std::size_t> (kSessionBlocks));
        wallMax = 0.0;
        engineSwaps = 0;
        faultingBlocks = 0;
        maxBlockFaults = 0;
        double runningMax = -1.0;
        std::fill (std::begin (kindMax), std::end (kindMax), 0.0);
        std::thread retune;
        bool rebuildSwapNext = false;
        bool engineSwappedLastBlock = false;
        const auto sessionStart = std::chrono::steady_clock::now();
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double> (kPeriodSeconds));
        for (int b = 0; b < kSessionBlocks; ++b)
        {
            std::this_thread::sleep_until (sessionStart + b * period);
            midi.clear();
            auto kind = AddSessionEvents (midi, b);
            if (rebuildSwapNext && kind == Other)
                kind = Rebuild;
            if (engineSwappedLastBlock)
                kind = Retune;
            rebuildSwapNext = false;
            engineSwappedLastBlock = false;
            const auto* engineBefore = processor.getEngine();
            if (processor.isRetuning())
                kind = Retune;
            buffer.clear();

            const long faultsBefore = ThreadPageFaults();
            const auto wallStart = std::chrono::steady_clock::now();
            const double cpuStart = ThreadCpuSeconds();
            processor.processBlock (buffer, midi);
            const double cpu = ThreadCpuSeconds() - cpuStart;
            const auto wallEnd = std::chrono::steady_clock::now();
            const long faults = ThreadPageFaults() - faultsBefore;

            if (processor.getEngine() != engineBefore)
            {
                kind = Retune;
                engineSwappedLastBlock = true;
                ++engineSwaps;
            }
            const double fraction = cpu / kPeriodSeconds;
            if (faults > 0)
                ++faultingBlocks;
            if (fraction > runningMax)
            {
                runningMax = fraction;
                maxBlockFaults = faults;
            }
            fractions.push_back (fraction);
            kindMax[kind] = std::max (kindMax[kind], fraction);
            wallMax = std::max (wallMax, std::chrono::duration<double> (wallEnd - wallStart).count() / kPeriodSeconds);

            if (b % (kBlocksPerSecond / 4) == 0)
            {
                // Set on the block thread, as a host's automation is: the buffers are rebuilt by
                // the service below and swapped in by the next block.
                const float v = static_cast<float> ((b / (kBlocksPerSecond / 4)) % 11) / 10.0f;
                Set (processor, Klavex::ReverbSize, v);
                Set (processor, Klavex::HammerTipsHardness, 1.0f - v);
                processor.ServicePendingWork();
                rebuildSwapNext = true;
            }
            else if (b % serviceEvery == 0)
            {
                processor.ServicePendingWork();
            }
            if (b == 5 * kBlocksPerSecond)
                retune = std::thread ([&processor] { processor.SetGlobalOption ("GlobalTuning", "12"); });
        }
        if (retune.joinable())
            retune.join();
        WaitForRetune (processor);
        processor.SetGlobalOption ("GlobalTuning", "11"); // the folder's tuning back as it was
        WaitForRetune (processor);
    }

    std::sort (fractions.begin(), fractions.end());
    const auto at = [&] (double q) { return fractions[static_cast<std::size_t> (q * static_cast<double> (fractions.size() - 1))]; };
    state.counters["median"] = at (0.5);
    state.counters["p99"] = at (0.99);
    state.counters["p99_9"] = at (0.999);
    state.counters["max"] = fractions.back();
    state.counters["wall_max"] = wallMax;
    for (int k = 0; k < numKinds; ++k)
        state.counters[kKindCounters[k]] = kindMax[k];
    state.counters["engine_swaps"] = engineSwaps;
    state.counters["faulting_blocks"] = faultingBlocks;
    state.counters["max_block_faults"] = static_cast<double> (maxBlockFaults);
}
} // namespace

BENCHMARK (ProcessorWorstBlock)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
