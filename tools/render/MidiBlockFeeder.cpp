/*
 * Converts each event's time to a sample once, rounded to a whole step. Fill then moves a cursor
 * forward through those events one block at a time.
 */
#include "tools/render/MidiBlockFeeder.h"

#include <algorithm>
#include <cmath>

MidiBlockFeeder::MidiBlockFeeder (const juce::MidiMessageSequence& sequence, double sampleRate, int samplesPerStep)
{
    const int step = std::max (1, samplesPerStep);
    events.reserve (static_cast<size_t> (sequence.getNumEvents()));
    for (const auto* holder : sequence)
    {
        // Nearest step: a time that lands on a step boundary stays there despite rounding in the
        // tempo conversion.
        const auto sample = step * static_cast<juce::int64> (std::llround (holder->message.getTimeStamp() * sampleRate / step));
        events.push_back ({ std::max<juce::int64> (sample, 0), holder->message });
    }
}

void MidiBlockFeeder::Fill (juce::int64 blockStart, int numSamples, juce::MidiBuffer& midi)
{
    const auto blockEnd = blockStart + numSamples;
    for (; next < events.size() && events[next].sample < blockEnd; ++next)
    {
        // Clamped to zero so that an event behind the block still goes in as the block's first
        // sample.
        const auto offset = std::max<juce::int64> (events[next].sample - blockStart, 0);
        midi.addEvent (events[next].message, static_cast<int> (offset));
    }
}
