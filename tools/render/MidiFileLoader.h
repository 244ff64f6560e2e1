#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A standard MIDI file flattened to one time line: every track's channel and system-exclusive
// events, time-stamped in seconds through the file's tempo map.
struct LoadedMidi
{
    juce::MidiMessageSequence events;
    double endSeconds = 0.0; // the last event of any track, end-of-track markers included
};

// False with a one-line `error` when the file is missing or is not a readable MIDI file.
bool LoadMidiFile (const juce::File& file, LoadedMidi& loaded, juce::String& error);
