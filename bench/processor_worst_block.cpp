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
// "engine_swaps" counts the take-overs), a chord strike or release ("max_chord"), the bottom of a
// muting fade where waiting switches and a recalled program's values and emptying run
// ("max_fade_bottom") and all others ("max_other") tell which operation makes the largest blocks.
//
// What tells the machine's share from the code's:
// - "max_best_of_runs": every repetition plays the same session, so each block does the same work
//   each time; the largest of the blocks' best times over the repetitions so far (in the last
//   repetition, over all of them) is the worst block with the machine's hiccups left out.
// - "probe_median", "probe_p99_9", "probe_max": a fixed register-only piece of work of about the
//   median block's cost, timed the same way half a period after each block. Its work never
//   changes, so its tail is the machine's alone.
// - "switched_blocks" counts the blocks in which the scheduler took the core away (involuntary
//   context switches) and "max_block_switches" those of the largest block; "faulting_blocks" and
//   "max_block_faults" the same for page faults.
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
enum BlockKind { ProgramChange, Rebuild, Retune, Chord, FadeBottom, Other, numKinds };
constexpr const char* kKindCounters[numKinds] = { "max_program", "max_rebuild", "max_retune", "max_chord", "max_fade_bottom", "max_other" };

double ThreadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1e-9;
}

// Kernel events of the calling thread so far: page faults (kernel work the block pays for) and
// involuntary context switches (the scheduler took the core away).
struct ThreadEvents
{
    long faults = 0;
    long switches = 0;

    static ThreadEvents Now()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return { usage.ru_minflt + usage.ru_majflt, usage.ru_nivcsw };
    }
    ThreadEvents operator- (const ThreadEvents& earlier) const { return { faults - earlier.faults, switches - earlier.switches }; }
};

// A fixed piece of work of about the median block's cost that touches no memory: one chain of
// dependent multiply-adds in registers. Its time can change only with the machine (the virtual
// CPU stalled or slowed by its neighbours, interrupts charged to the thread), never with the
// session, so its spread beside the blocks' shows how much of theirs is the machine's.
[[gnu::noinline]] double FixedWorkProbe()
{
    const double cpuStart = ThreadCpuSeconds();
    float x = 1.0f;
    for (int i = 0; i < 24000; ++i)
    {
        x = x * 0.999f + 1.0e-4f;
        // One dependent step at a time, kept in its register: not folded, not vectorised.
#if defined(__x86_64__) || defined(__i386__)
        asm volatile ("" : "+x"(x));
#else
        benchmark::DoNotOptimize (x);
#endif
    }
    benchmark::DoNotOptimize (x);
    return ThreadCpuSeconds() - cpuStart;
}

// The session is the same every repetition, and so is each block's work (only the retune's timing
// moves): a block's smallest time over the repetitions so far is its cost with the machine's
// stalls left out. Kept across the repetitions of one run of the program.
std::vector<double>& BestBlockFractions()
{
    static std::vector<double> best (static_cast<std::size_t> (kSessionBlocks), 1.0e9);
    return best;
}

double Percentile (std::vector<double> values, double q)
{
    std::sort (values.begin(), values.end());
    return values[static_cast<std::size_t> (q * static_cast<double> (values.size() - 1))];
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
    std::vector<double> probeFractions;
    double wallMax = 0.0;
    double kindMax[numKinds] {};
    int engineSwaps = 0;
    int faultingBlocks = 0;
    int switchedBlocks = 0;
    ThreadEvents largestBlockEvents;
    auto& best = BestBlockFractions();
    for (auto _ : state)
    {
        KlavexAudioProcessor processor (folder.Path());
        processor.setRateAndBufferSizeDetails (kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        const auto& muting = *processor.getMutingSystem();

        constexpr int serviceEvery = kBlocksPerSecond / 50;
        fractions.clear();
        fractions.reserve (static_cast<std::size_t> (kSessionBlocks));
        probeFractions.clear();
        probeFractions.reserve (static_cast<std::size_t> (kSessionBlocks));
        wallMax = 0.0;
        engineSwaps = 0;
        faultingBlocks = 0;
        switchedBlocks = 0;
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
            const bool fadingOut = muting.state == CMutingSystem::kFadingOut;
            buffer.clear();

            const auto eventsBefore = ThreadEvents::Now();
            const auto wallStart = std::chrono::steady_clock::now();
            const double cpuStart = ThreadCpuSeconds();
            processor.processBlock (buffer, midi);
            const double cpu = ThreadCpuSeconds() - cpuStart;
            const auto wallEnd = std::chrono::steady_clock::now();
            const auto events = ThreadEvents::Now() - eventsBefore;

            if (processor.getEngine() != engineBefore)
            {
                kind = Retune;
                engineSwappedLastBlock = true;
                ++engineSwaps;
            }
            // The waiting switches, a recalled program's values and emptying ran at the bottom.
            if (fadingOut && muting.state != CMutingSystem::kFadingOut && (kind == Other || kind == Rebuild))
                kind = FadeBottom;
            const double fraction = cpu / kPeriodSeconds;
            faultingBlocks += events.faults > 0 ? 1 : 0;
            switchedBlocks += events.switches > 0 ? 1 : 0;
            if (fraction > runningMax)
            {
                runningMax = fraction;
                largestBlockEvents = events;
            }
            fractions.push_back (fraction);
            auto& bestOfBlock = best[static_cast<std::size_t> (b)];
            bestOfBlock = std::min (bestOfBlock, fraction);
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

            // Half a period later, the machine's own share: the fixed probe.
            std::this_thread::sleep_until (sessionStart + b * period + period / 2);
            probeFractions.push_back (FixedWorkProbe() / kPeriodSeconds);
        }
        if (retune.joinable())
            retune.join();
        WaitForRetune (processor);
        processor.SetGlobalOption ("GlobalTuning", "11"); // the folder's tuning back as it was
        WaitForRetune (processor);
    }

    state.counters["median"] = Percentile (fractions, 0.5);
    state.counters["p99"] = Percentile (fractions, 0.99);
    state.counters["p99_9"] = Percentile (fractions, 0.999);
    state.counters["max"] = *std::max_element (fractions.begin(), fractions.end());
    state.counters["wall_max"] = wallMax;
    for (int k = 0; k < numKinds; ++k)
        state.counters[kKindCounters[k]] = kindMax[k];
    state.counters["engine_swaps"] = engineSwaps;
    state.counters["faulting_blocks"] = faultingBlocks;
    state.counters["max_block_faults"] = static_cast<double> (largestBlockEvents.faults);
    state.counters["switched_blocks"] = switchedBlocks;
    state.counters["max_block_switches"] = static_cast<double> (largestBlockEvents.switches);
    state.counters["max_best_of_runs"] = *std::max_element (best.begin(), best.end());
    state.counters["probe_median"] = Percentile (probeFractions, 0.5);
    state.counters["probe_p99_9"] = Percentile (probeFractions, 0.999);
    state.counters["probe_max"] = *std::max_element (probeFractions.begin(), probeFractions.end());
}
} // namespace

BENCHMARK (ProcessorWorstBlock)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
