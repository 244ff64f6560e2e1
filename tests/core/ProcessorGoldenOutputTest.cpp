#include "tests/core/ProcessorTestSupport.h"
#include "tests/effects/GoldenOutputSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cinttypes>
#include <cstdio>

// The processor's output must stay the same to the last bit whatever is done to make its block
// loop faster: these hashes were taken from the straightforward loop (every stage called sample
// by sample). A performance with every effect on, effects switched while notes ring (their muted
// changes run at the bottom of a fade, somewhere inside a block), a program recall (whose values
// and emptying of the delay and reverb land at such a bottom too, the pickup feedback going off),
// MIDI controllers and a bend, at both internal rates, through the zero-order hold, and in block
// sizes that do not divide anything evenly.
namespace
{
struct Event
{
    int block;
    enum Kind { NoteOn, NoteOff, Controller, Bend, Parameter, Program } kind;
    int a;
    int b;
    float value;
};

// Block numbers are those of 512-sample blocks at 44100 Hz; a case with another rate or size
// places each event in the block that holds the same moment.
constexpr Event kPerformance[] = {
    { 0, Event::Parameter, Klavex::WahSwitch, 0, 1.0f },
    { 0, Event::Parameter, Klavex::WahType, 0, 1.0f / 3.0f },
    { 0, Event::Parameter, Klavex::PhaserSwitch, 0, 1.0f },
    { 0, Event::Parameter, Klavex::AmpSwitch, 0, 1.0f },
    { 0, Event::Parameter, Klavex::Overdrive, 0, 0.5f },
    { 0, Event::Parameter, Klavex::DelayLevel, 0, 0.5f },
    { 0, Event::Parameter, Klavex::ReverbLevel, 0, 0.4f },
    { 12, Event::NoteOn, 48, 100, 0 },
    { 12, Event::NoteOn, 55, 90, 0 },
    { 20, Event::NoteOff, 55, 0, 0 },
    { 22, Event::NoteOn, 60, 127, 0 },
    { 25, Event::Controller, 11, 90, 0 },   // the wah pedal
    { 27, Event::Parameter, Klavex::AmpType, 0, 0.5f },
    { 30, Event::Bend, 12000, 0, 0 },
    { 34, Event::Parameter, Klavex::PhaserSwitch, 0, 0.0f },
    { 35, Event::Controller, 20, 30, 0 },   // delay time
    { 38, Event::Bend, 8192, 0, 0 },
    { 40, Event::NoteOff, 48, 0, 0 },
    { 41, Event::NoteOff, 60, 0, 0 },
    { 44, Event::Parameter, Klavex::PickupFeedback, 0, 0.3f },
    { 46, Event::NoteOn, 72, 110, 0 },
    { 50, Event::Parameter, Klavex::WahSwitch, 0, 0.0f },
    { 52, Event::Parameter, Klavex::AmpSwitch, 0, 0.0f },
    { 58, Event::Program, 3, 0, 0 },
    { 64, Event::NoteOn, 64, 80, 0 },
    { 66, Event::Parameter, Klavex::AmpSwitch, 0, 1.0f },
    { 70, Event::NoteOff, 72, 0, 0 },
    { 80, Event::NoteOff, 64, 0, 0 },
};
constexpr int kPerformanceBlocks = 110;

struct Rendered
{
    std::uint64_t hash;
    float peak;
};

Rendered RenderPerformance (double rate, int blockSize)
{
    TempDataFolder data;
    // One table at both rates, as when these hashes were recorded: they guard the block loop, and
    // each rate's own table is tested elsewhere.
    TempDataFolder::SharedTuningFile (44100.0f).copyFileTo (data.File ("VoruvIdorav48000.bin"));
    KlavexAudioProcessor processor (data.Path());
    processor.prepareToPlay (rate, blockSize);

    const double secondsPerReferenceBlock = 512.0 / 44100.0;
    const int numBlocks = static_cast<int> (kPerformanceBlocks * secondsPerReferenceBlock * rate / blockSize) + 1;
    juce::AudioBuffer<float> buffer (2, blockSize);
    GoldenOutput::Hash hash;
    float peak = 0.0f;
    std::size_t next = 0;

    for (int b = 0; b < numBlocks; ++b)
    {
        const double blockEnd = (b + 1) * static_cast<double> (blockSize) / rate;
        juce::MidiBuffer midi;
        while (next < std::size (kPerformance) && kPerformance[next].block * secondsPerReferenceBlock < blockEnd)
        {
            const Event& e = kPerformance[next++];
            // At the block's start: these hashes were recorded when every event acted there. An
            // event inside a block acts at its own sample, which the instrument's tests compare
            // with blocks cut at the events.
            const int offset = 0;
            switch (e.kind)
            {
                case Event::NoteOn: midi.addEvent (juce::MidiMessage::noteOn (1, e.a, static_cast<juce::uint8> (e.b)), offset); break;
                case Event::NoteOff: midi.addEvent (juce::MidiMessage::noteOff (1, e.a), offset); break;
                case Event::Controller: midi.addEvent (juce::MidiMessage::controllerEvent (1, e.a, e.b), offset); break;
                case Event::Bend: midi.addEvent (juce::MidiMessage::pitchWheel (1, e.a), offset); break;
                case Event::Parameter: SetParameter (processor, e.a, e.value); break;
                case Event::Program: processor.setCurrentProgram (e.a); break;
            }
        }
        buffer.clear();
        processor.processBlock (buffer, midi);
        processor.ServicePendingWork();
        for (int n = 0; n < blockSize; ++n)
        {
            hash.Add (buffer.getSample (0, n));
            hash.Add (buffer.getSample (1, n));
        }
        peak = std::max (peak, Peak (buffer));
    }
    return { hash.value, peak };
}
} // namespace

// Recorded again when the reverb stopped cutting its tail at a program change: the recall sends
// the room size again, which rebuilt the reverb and cut its tail the next block; now the same size
// keeps the tail, and a new size fades it out first.
TEST (ProcessorGoldenOutput, BlockLoopKeepsEveryBit)
{
    struct Case
    {
        double rate;
        int blockSize;
        std::uint64_t expected;
    };
    const Case cases[] = {
        { 44100.0, 512, 0x93b01de91fd37aa6ull },
        { 44100.0, 333, 0x4c6e44a6de5e9dc6ull },
        { 48000.0, 1024, 0xf1d53aff5b8ef5eeull },
        { 96000.0, 500, 0x1d67620ef4e18ca1ull },
        { 176400.0, 257, 0x46945a1342b86ea9ull },
    };
    for (const auto& c : cases)
    {
        const Rendered r = RenderPerformance (c.rate, c.blockSize);
        char text[32];
        std::snprintf (text, sizeof text, "0x%016" PRIx64, r.hash);
        SCOPED_TRACE (::testing::Message() << c.rate << " Hz, blocks of " << c.blockSize << ": " << text);
        EXPECT_GT (r.peak, 0.05f); // a hash of silence would guard nothing
        EXPECT_EQ (r.hash, c.expected);
    }
}
