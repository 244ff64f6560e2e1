#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Hands a time line of MIDI events (time stamps in seconds) to the processor block by block:
// each event goes into the block that holds its sample, at its offset inside that block.
class MidiBlockFeeder
{
public:
    // `samplesPerStep`: at a whole multiple of the instrument's internal rate each computed sample
    // is held for that many output samples, and events act at the start of a held step; times are
    // then rounded to the nearest step, so that the performance is the same at every multiple.
    MidiBlockFeeder (const juce::MidiMessageSequence& events, double sampleRate, int samplesPerStep = 1);

    // Appends the events of samples [blockStart, blockStart + numSamples) to `midi`. Blocks must
    // be asked for in order; an event earlier than the block (after a rewind) plays at offset 0.
    void Fill (juce::int64 blockStart, int numSamples, juce::MidiBuffer& midi);

    void Rewind() noexcept { next = 0; }
    bool Finished() const noexcept { return next >= events.size(); }

private:
    struct TimedEvent
    {
        juce::int64 sample;
        juce::MidiMessage message;
    };
    std::vector<TimedEvent> events;
    size_t next = 0;
};
