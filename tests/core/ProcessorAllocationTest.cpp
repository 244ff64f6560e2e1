#include "tests/AllocationCounter.h"
#include "tests/LockCounter.h"
#include "tests/core/ProcessorTestSupport.h"

#include <thread>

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

// A host may set parameters on its audio thread before the first block (or move the plug-in
// between threads): what the processor does with a change (the listener call the host's
// notification makes) only hands the value over, so neither it nor the blocks after it allocate
// or lock, and the values play from the next block. The buffers the reverb size needs are built
// by the message thread afterwards.
TEST (ProcessorAudioThread, ParametersSetOnTheAudioThreadBeforeTheFirstBlockNeitherAllocateNorLock)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    p.prepareToPlay (44100, 512);
    const int reverbLines = p.getReverb()->CurrentLines().delayA.length;
    std::thread audio ([&p] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        allocations.store (0);
        locksTaken.store (0);
        counting = true;
        countingLocks = true;
        for (int i = 0; i < Klavex::numParameters; ++i)
        {
            const float value = i == Klavex::Volume ? 0.3f : i == Klavex::ReverbSize ? 1.0f : 0.6f;
            p.getParameters().getUnchecked (i)->setValue (value);
            p.parameterValueChanged (i, value);
        }
        for (int block = 0; block < 20; ++block)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block, (juce::uint8) 100), block * 7);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 91, block), 300); // reverb level
            if (block == 10)
                midi.addEvent (juce::MidiMessage::programChange (1, 2), 400);
            p.processBlock (buffer, midi);
        }
        counting = false;
        countingLocks = false;
    });
    audio.join();
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (locksTaken.load(), 0);
    EXPECT_EQ (p.getCurrentProgram(), 2);

    TempDataFolder other;
    KlavexAudioProcessor q (other.Path());
    q.prepareToPlay (44100, 512);
    std::thread host ([&q] {
        q.getParameters().getUnchecked (Klavex::Volume)->setValue (0.3f);
        q.parameterValueChanged (Klavex::Volume, 0.3f);
        q.getParameters().getUnchecked (Klavex::ReverbSize)->setValue (1.0f);
        q.parameterValueChanged (Klavex::ReverbSize, 1.0f);
        RunBlock (q, 64);
    });
    host.join();
    EXPECT_EQ (q.getOutputVolume()->volume, 0.3f) << "the value plays from the next block";
    EXPECT_EQ (q.getReverb()->CurrentLines().delayA.length, reverbLines);
    EXPECT_TRUE (q.ServicePendingWork());
    RunBlock (q, 64);
    EXPECT_GT (q.getReverb()->CurrentLines().delayA.length, reverbLines);
}
