// What cutting a block at its MIDI events costs: ten keys held through every effect, blocks of
// 512 at 44100 Hz with no event against blocks with 16 controller events spread over the block
// (each cut starts a piece as a block would). The controller sets the volume to the value it
// already has, so both cases render the same sound and only the cuts differ.
//
//   klavex_bench --benchmark_filter=ProcessorRenderEventsPerBlock --benchmark_repetitions=5
#include "bench/processor_bench_support.h"

using namespace ProcessorBench;

namespace
{
void ProcessorRenderEventsPerBlock (benchmark::State& state)
{
    const int eventsPerBlock = static_cast<int> (state.range (0));
    KlavexAudioProcessor processor (PreparedFolder().Path());
    EveryEffectOn (processor);
    Set (processor, Klavex::Volume, 100.0f / 127.0f);
    OfflineRenderer renderer (processor, rate, blockSize);
    juce::MidiBuffer keys;
    for (int note = 60; note < 70; ++note)
        keys.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
    renderer.RenderBlock (keys, blockSize);

    // The renderer empties the buffer after each block, keeping its memory: it is filled again.
    juce::MidiBuffer events;
    const auto volume = juce::MidiMessage::controllerEvent (1, 7, 100);
    for (auto _ : state)
    {
        for (int i = 0; i < eventsPerBlock; ++i)
            events.addEvent (volume, (i * blockSize) / eventsPerBlock + 7);
        benchmark::DoNotOptimize (renderer.RenderBlock (events, blockSize).getReadPointer (0));
    }
    ReportRealTimeFactor (state, static_cast<double> (state.iterations()) * blockSize / rate);
}
} // namespace

BENCHMARK (ProcessorRenderEventsPerBlock)->ArgName ("events")->Arg (0)->Arg (16)->Unit (benchmark::kMicrosecond);
