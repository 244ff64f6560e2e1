#include <gtest/gtest.h>

#include "tools/render/MidiBlockFeeder.h"

// Which block an event of the time line acts in: the block that holds its sample.

namespace
{
constexpr double rate = 1000.0; // one sample a millisecond keeps the arithmetic readable

juce::MidiMessageSequence NotesAt (std::initializer_list<double> seconds)
{
    juce::MidiMessageSequence sequence;
    int note = 60;
    for (double t : seconds)
        sequence.addEvent (juce::MidiMessage::noteOn (1, note++, 0.5f), t);
    return sequence;
}

// (note, offset) pairs of one block.
std::vector<std::pair<int, int>> Block (MidiBlockFeeder& feeder, juce::int64 start, int length)
{
    juce::MidiBuffer midi;
    feeder.Fill (start, length, midi);
    std::vector<std::pair<int, int>> events;
    for (const auto metadata : midi)
        events.emplace_back (metadata.getMessage().getNoteNumber(), metadata.samplePosition);
    return events;
}

using Events = std::vector<std::pair<int, int>>;
} // namespace

TEST (MidiBlockFeeder, EventsGoToTheBlockHoldingTheirSampleAtTheirOffset)
{
    // Samples 0, 99 (last of block 0), 100 (first of block 1), 250, 250 and 399.
    MidiBlockFeeder feeder (NotesAt ({ 0.0, 0.099, 0.1, 0.25, 0.25, 0.399 }), rate);
    EXPECT_EQ (Block (feeder, 0, 100), (Events { { 60, 0 }, { 61, 99 } }));
    EXPECT_EQ (Block (feeder, 100, 100), (Events { { 62, 0 } }));
    EXPECT_EQ (Block (feeder, 200, 100), (Events { { 63, 50 }, { 64, 50 } })); // same time: file order
    EXPECT_EQ (Block (feeder, 300, 100), (Events { { 65, 99 } }));
    EXPECT_TRUE (feeder.Finished());
    EXPECT_EQ (Block (feeder, 400, 100), Events {});
}

TEST (MidiBlockFeeder, TimesRoundToTheNearestSample)
{
    // 0.0995 s is sample 99.5: it rounds up into the next block, as 0.0994 s stays in this one.
    MidiBlockFeeder feeder (NotesAt ({ 0.0994, 0.0996 }), rate);
    EXPECT_EQ (Block (feeder, 0, 100), (Events { { 60, 99 } }));
    EXPECT_EQ (Block (feeder, 100, 100), (Events { { 61, 0 } }));
}

// Held steps of two samples (an output rate twice the internal one): times round to the nearest
// step, as they would to the nearest sample at the internal rate, never to an odd sample.
TEST (MidiBlockFeeder, TimesRoundToTheNearestStepWhenSamplesAreHeld)
{
    MidiBlockFeeder feeder (NotesAt ({ 0.0103, 0.0106, 0.0505 }), rate, 2);
    EXPECT_EQ (Block (feeder, 0, 100), (Events { { 60, 10 }, { 61, 10 }, { 62, 50 } }));
}

TEST (MidiBlockFeeder, EmptyBlocksTakeNothingAndRewindStartsAgain)
{
    MidiBlockFeeder feeder (NotesAt ({ 0.0, 0.05 }), rate);
    EXPECT_EQ (Block (feeder, 0, 0), Events {});
    EXPECT_EQ (Block (feeder, 0, 100), (Events { { 60, 0 }, { 61, 50 } }));
    feeder.Rewind();
    EXPECT_FALSE (feeder.Finished());
    // After a rewind the events come again; those before the block play at its start.
    EXPECT_EQ (Block (feeder, 30, 100), (Events { { 60, 0 }, { 61, 20 } }));
}
