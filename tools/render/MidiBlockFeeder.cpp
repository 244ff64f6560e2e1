#include "tools/render/MidiBlockFeeder.h"

#include <cmath>

MidiBlockFeeder::MidiBlockFeeder (const juce::MidiMessageSequence& sequence, double sampleRate)
{
    events.reserve (static_cast<size_t> (sequence.getNumEvents()));
    for (const auto* holder : sequence)
    {
        // Nearest sample: a time that lands on a sample boundary stays there despite rounding
        // in the tempo conversion.
        const auto sample = static_cast<juce::int64> (std::llround (holder->message.getTimeStamp() * sampleRate));
        events.push_back ({ std::max<juce::int64> (sample, 0), holder->message });
    }
}

void MidiBlockFeeder::Fill (juce::int64 blockStart, int numSamples, juce::MidiBuffer& midi)
{
    const auto blockEnd = blockStart + numSamples;
    for (; next < events.size() && events[next].sample < blockEnd; ++next)
    {
        const auto offset = std::max<juce::int64> (events[next].sample - blockStart, 0);
        midi.addEvent (events[next].message, static_cast<int> (offset));
    }
}
