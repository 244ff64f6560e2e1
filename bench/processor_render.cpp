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
                       int samplesPerBlock = blockSize)
{
    OfflineRenderer renderer (processor, rate, samplesPerBlock);
    renderer.RenderBlock (firstBlock, samplesPerBlock);
    juce::MidiBuffer none;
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

// Nothing played: what the instrument costs while it sits in a session, effects running.
void ProcessorRenderSilenceEveryEffect (benchmark::State& state)
{
    KlavexAudioProcessor processor (PreparedFolder().Path());
    EveryEffectOn (processor);
    RenderHeldBlocks (state, processor, {});
}

// What an idle instrument costs a host: the default program (only the reverb on), nothing
// played, in the 256-sample periods of the host measurement (tests/scripts/measure_lv2_host_cpu.sh).
void ProcessorRenderSilenceDefaultProgram256 (benchmark::State& state)
{
    KlavexAudioProcessor processor (PreparedFolder().Path());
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
BENCHMARK (ProcessorRenderSilenceEveryEffect)->Unit (benchmark::kMicrosecond);
BENCHMARK (ProcessorRenderSilenceDefaultProgram256)->Unit (benchmark::kMicrosecond);
