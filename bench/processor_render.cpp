// Real-time factor of the whole processor at 44100 Hz in blocks of 512, as a host runs it: MIDI,
// engine, effect chain, muting, and the message-thread work after every block.
//
//   klavex_bench --benchmark_filter=ProcessorRender --benchmark_repetitions=5
#include "bench/processor_bench_support.h"
#include "engine/LaneWidth.h"
#include "tests/BuildPaths.h"
#include "tools/render/MidiBlockFeeder.h"
#include "tools/render/MidiFileLoader.h"

#include <memory>
#include <vector>

using namespace ProcessorBench;

namespace
{
void RenderHeldBlocks (benchmark::State& state, KlavexAudioProcessor& processor, juce::MidiBuffer firstBlock,
                       int samplesPerBlock = blockSize, double secondsBefore = 0.0)
{
    OfflineRenderer renderer (processor, rate, samplesPerBlock);
    renderer.RenderBlock (firstBlock, samplesPerBlock);
    juce::MidiBuffer none;
    while (renderer.Position() < secondsBefore * rate)
        renderer.RenderBlock (none, samplesPerBlock);
    for (auto _ : state)
        benchmark::DoNotOptimize (renderer.RenderBlock (none, samplesPerBlock).getReadPointer (0));
    ReportRealTimeFactor (state, static_cast<double> (state.iterations()) * samplesPerBlock / rate);
}

// Engines built while it lives step their strings `width` at a time (Lanes.h); then the default
// again. Reports an error to the benchmark when the processor has no such vectors.
class LaneWidthForNewEngines
{
public:
    LaneWidthForNewEngines (benchmark::State& state, int width) : before (Lanes::DefaultWidth())
    {
        taken = Lanes::SetDefaultWidth (width);
        if (! taken)
            state.SkipWithError ("this processor has no vectors of that width");
    }
    ~LaneWidthForNewEngines() { Lanes::SetDefaultWidth (before); }

    bool taken = false;

private:
    int before;
};

// The heaviest load the instrument knows: all 60 keys held down (a held key never falls
// silent) through every effect, with the strings stepped 4, 8 or 16 at a time by the argument.
void ProcessorRenderAllKeysEveryEffect (benchmark::State& state)
{
    const LaneWidthForNewEngines lanes (state, static_cast<int> (state.range (0)));
    if (! lanes.taken)
        return;
    KlavexAudioProcessor processor (PreparedFolder().Path());
    EveryEffectOn (processor);
    juce::MidiBuffer allKeys;
    for (int note = 41; note <= 100; ++note)
        allKeys.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
    RenderHeldBlocks (state, processor, allKeys);
}

// Many instruments in one session: 8 processors in one process, each holding 10 keys (spread over
// the keyboard, a different set each) through every effect, a block of each in turn.
// `realtime_x` is for the eight together; `per_instance_x` is seconds of one instrument's audio
// per second of CPU time, and `instance_us` the CPU time of one instrument's block.
void ProcessorRenderEightInstancesTenKeys (benchmark::State& state)
{
    constexpr int kInstances = 8;
    constexpr int kKeysEach = 10;
    std::vector<std::unique_ptr<KlavexAudioProcessor>> processors;
    std::vector<std::unique_ptr<OfflineRenderer>> renderers;
    juce::MidiBuffer none;
    for (int i = 0; i < kInstances; ++i)
    {
        processors.push_back (std::make_unique<KlavexAudioProcessor> (PreparedFolder().Path()));
        EveryEffectOn (*processors.back());
        renderers.push_back (std::make_unique<OfflineRenderer> (*processors.back(), rate, blockSize));
        juce::MidiBuffer keys;
        for (int k = 0; k < kKeysEach; ++k)
            keys.addEvent (juce::MidiMessage::noteOn (1, 41 + (k * 6 + i) % 60, static_cast<juce::uint8> (100)), 0);
        renderers.back()->RenderBlock (keys, blockSize);
    }
    for (auto _ : state)
        for (auto& renderer : renderers)
            benchmark::DoNotOptimize (renderer->RenderBlock (none, blockSize).getReadPointer (0));
    const double seconds = static_cast<double> (state.iterations()) * blockSize / rate;
    ReportRealTimeFactor (state, seconds);
    state.counters["per_instance_x"] = benchmark::Counter (seconds * kInstances, benchmark::Counter::kIsRate);
    state.counters["instance_us"] = benchmark::Counter (static_cast<double> (state.iterations()) * kInstances * 1e-6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What a silent processor leaves out, by the benchmark's argument: 1 the samples of its resting
// engine only (as before the silent effects were skipped), 2 those and the silent effects.
KlavexAudioProcessor::RestShortcut ShortcutOf (const benchmark::State& state)
{
    return state.range (0) == 1 ? KlavexAudioProcessor::RestShortcut::Engine
                                : KlavexAudioProcessor::RestShortcut::EngineAndEffects;
}

// Nothing played: what the instrument costs while it sits in a session, effects running.
void ProcessorRenderSilenceEveryEffect (benchmark::State& state)
{
    KlavexAudioProcessor processor (PreparedFolder().Path());
    processor.setRestShortcut (ShortcutOf (state));
    EveryEffectOn (processor);
    RenderHeldBlocks (state, processor, {});
}

// The same a minute after a chord was struck and released: the engine has settled and the
// echoes and the hall have died away to exact zeros.
void ProcessorRenderSilenceAfterPlaying (benchmark::State& state)
{
    KlavexAudioProcessor processor (PreparedFolder().Path());
    processor.setRestShortcut (ShortcutOf (state));
    EveryEffectOn (processor);
    juce::MidiBuffer chord;
    for (const int note : { 0, 48, 55, 64 })   // the cowbell recording and three keys
    {
        chord.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
        chord.addEvent (juce::MidiMessage::noteOff (1, note), blockSize - 1);
    }
    RenderHeldBlocks (state, processor, chord, blockSize, 60.0);
}

// What an idle instrument costs a host: the default program (only the reverb on), nothing
// played, in the 256-sample periods of the host measurement (tests/scripts/measure_lv2_host_cpu.sh).
void ProcessorRenderSilenceDefaultProgram256 (benchmark::State& state)
{
    KlavexAudioProcessor processor (PreparedFolder().Path());
    processor.setRestShortcut (ShortcutOf (state));
    RenderHeldBlocks (state, processor, {}, 256);
}

// The demo phrase with its program (wah pedal, amplifier, delay), played over and over with two
// seconds of ring-out each time.
void ProcessorRenderDemoPhrase (benchmark::State& state)
{
    LoadedMidi phrase;
    juce::String error;
    if (! LoadMidiFile (juce::File (BuildPaths::DemoMidi()), phrase, error))
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }
    KlavexAudioProcessor processor (PreparedFolder().Path());
    processor.setCurrentProgram (3);
    OfflineRenderer renderer (processor, rate, blockSize);
    MidiBlockFeeder feeder (phrase.events, rate);
    const auto phraseLength = static_cast<juce::int64> ((phrase.endSeconds + 2.0) * rate);

    juce::int64 phraseStart = 0;
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        if (renderer.Position() - phraseStart >= phraseLength)
        {
            phraseStart = renderer.Position();
            feeder.Rewind();
        }
        feeder.Fill (renderer.Position() - phraseStart, blockSize, midi);
        benchmark::DoNotOptimize (renderer.RenderBlock (midi, blockSize).getReadPointer (0));
    }
    ReportRealTimeFactor (state, static_cast<double> (state.iterations()) * blockSize / rate);
}
} // namespace

BENCHMARK (ProcessorRenderAllKeysEveryEffect)->ArgName ("lanes")->Arg (4)->Arg (8)->Arg (16)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessorRenderEightInstancesTenKeys)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessorRenderDemoPhrase)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessorRenderSilenceEveryEffect)->ArgName ("shortcut")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessorRenderSilenceAfterPlaying)->ArgName ("shortcut")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessorRenderSilenceDefaultProgram256)->ArgName ("shortcut")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
