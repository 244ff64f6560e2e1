#include "tests/AllocationCounter.h"
#include "tests/core/ProcessorTestSupport.h"

// Block processing with MIDI program changes and effect switches allocates nothing.
TEST (ProcessorAllocation, BlocksWithProgramChangesAndSwitchesAllocateNothing)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    p.prepareToPlay (44100, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    p.processBlock (buffer, midi); // the first block takes the bank's snapshot in

    allocations.store (0);
    counting = true;
    for (int block = 0; block < 60; ++block)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 30, (juce::uint8) 100), 0);
        if (block % 6 == 0)
            midi.addEvent (juce::MidiMessage::programChange (1, (block / 6) % p.getNumPrograms()), 0);
        if (block % 10 == 3)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 84, block % 20 == 3 ? 127 : 0), 0); // amp switch
        p.processBlock (buffer, midi);
    }
    counting = false;
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (p.getCurrentProgram(), 9);
}

// At a rate that is converted (the converter's buffers are made by prepareToPlay), in blocks of
// every size, one sample and larger than prepared ones included.
TEST (ProcessorAllocation, ConvertedRatesAllocateNothingInBlocksOfAnySize)
{
    TempDataFolder data { TempDataFolder::BothRates {} };
    KlavexAudioProcessor p (data.Path());
    for (const double rate : { 32000.0, 64000.0 })
    {
        p.prepareToPlay (rate, 512);
        ASSERT_TRUE (p.isConvertingRate());
        juce::AudioBuffer<float> buffer (2, 4096);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        p.processBlock (buffer, midi);

        allocations.store (0);
        counting = true;
        int block = 0;
        for (const int size : { 1, 1, 3, 64, 511, 512, 4096, 1, 777 })
            for (int i = 0; i < 8; ++i, ++block)
            {
                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 30, (juce::uint8) 100), 0);
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, size);
                p.processBlock (view, midi);
            }
        counting = false;
        EXPECT_EQ (allocations.load(), 0) << rate << " Hz";
        EXPECT_GT (buffer.getMagnitude (0, 0, 4096), 0.0f) << rate << " Hz: nothing sounded";
    }
}
