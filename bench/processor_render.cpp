// Real-time factor of the whole processor at 44100 Hz in blocks of 512, as a host runs it: MIDI,
// engine, effect chain, muting, and the message-thread work after every block.
//
//   klavex_bench --benchmark_filter=ProcessorRender --benchmark_repetitions=5
#include "bench/processor_bench_support.h"
#include "tests/BuildPaths.h"
#include "tools/render/MidiBlockFeeder.h"
#include "tools/render/MidiFileLoader.h"

#include <memory>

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

// The heaviest load the instrument knows: all 60 keys held down (a held key never falls
// silent) through every effect.
void ProcessorRenderAllKeysEveryEffect (benchmark::State& state)
{
    KlavexAudioProcessor processor (PreparedFolder().Path());
    EveryEffectOn (processor);
    juce::MidiBuffer allKeys;
    for (int note = 41; note <= 100; ++note)
        allKeys.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
    RenderHeldBlocks (state, processor, allKeys);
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

BENCHMARK (ProcessorRenderAllKeysEveryEffect)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessorRenderDemoPhrase)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessorRenderSilenceEveryEffect)->ArgName ("shortcut")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessorRenderSilenceAfterPlaying)->ArgName ("shortcut")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessorRenderSilenceDefaultProgram256)->ArgName ("shortcut")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
