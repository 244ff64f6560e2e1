#include "tests/host/AudioThread.h"
#include "tests/host/AudioThreadAllocations.h"

// The audio thread never allocates: after the first blocks, no heap allocation is made on the
// thread that runs processBlock, inside the plug-in or in the host's glue, through MIDI storms
// with program changes, automation set on that thread before each block (as hosts do) and
// settings whose buffers are rebuilt elsewhere, at a rate computed directly and at one converted.
using namespace PluginHost;

namespace
{
using HostedAllocations = HostedPlugin;
}

TEST_P (HostedAllocations, NoneOnTheAudioThreadThroughStormsProgramChangesAndAutomation)
{
    // A rate the instrument computes at, and one it converts from the nearer of those (its
    // resampler runs on the audio thread too).
    for (const double rate : { 44100.0, 32000.0 })
    {
        SCOPED_TRACE (rate);
        constexpr int blockSize = 64, warmUpBlocks = 3000, countedBlocks = 4000;
        auto plugin = Load (rate, blockSize);
        ASSERT_NE (plugin, nullptr);
        const auto parameters = InstrumentParameters (*plugin);
        ASSERT_EQ (parameters.size(), 32);

        MidiStorm storm;
        std::mt19937 random (13);
        std::atomic<int> allocated { 0 };
        AudioThread audio (
            *plugin, blockSize,
            [&] (int block, juce::MidiBuffer& midi) {
                // A storm of 40 events every tenth block, a few events otherwise; every 50th block a
                // program change, and a parameter moved before every block.
                storm.Fill (midi, blockSize, block % 10 == 0 ? 40 : 3);
                // The host's own event list grows to the largest block it has carried: give it one
                // larger than any storm before counting.
                if (block == 1)
                    for (int note = 0; note < 128; ++note)
                        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
                if (block % 50 == 0)
                    midi.addEvent (juce::MidiMessage::programChange (1, static_cast<int> (random() % 16u)), 0);
                auto* parameter = parameters[static_cast<int> (random() % 32u)];
                const float value = static_cast<float> (random() % 1001) / 1000.0f;
                if (block >= warmUpBlocks)
                    AudioThreadAllocations::Start();
                parameter->setValue (value);
            },
            [&] (int block) {
                if (block >= warmUpBlocks)
                    allocated += AudioThreadAllocations::Stop();
            });
        // The host's glue keeps what the plug-in reports for its interface in a queue that the message
        // loop empties: warmed up without the loop, the queue grows once to more than the counted
        // blocks, played with the loop running, ever hold. Then only the plug-in could allocate.
        audio.WaitUntil (warmUpBlocks);
        audio.PumpUntil (warmUpBlocks + countedBlocks);
        audio.Stop();
        EXPECT_EQ (allocated.load(), 0) << "heap allocations on the audio thread";
        EXPECT_TRUE (audio.check.Clean()) << audio.check;
        EXPECT_GT (audio.check.peak, 0.0f) << "nothing sounded";
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedAllocations, AllFormats(), FormatName);
