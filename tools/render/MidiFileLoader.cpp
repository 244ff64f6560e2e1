#include "tools/render/MidiFileLoader.h"

#include <algorithm>
#include <vector>

bool LoadMidiFile (const juce::File& file, LoadedMidi& loaded, juce::String& error)
{
    if (file.isDirectory())
    {
        error = file.getFullPathName() + " is a folder, not a MIDI file";
        return false;
    }
    if (! file.existsAsFile())
    {
        error = "cannot read " + file.getFullPathName() + ": no such file";
        return false;
    }
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
    {
        error = "cannot read " + file.getFullPathName() + ": " + stream.getStatus().getErrorMessage();
        return false;
    }

    juce::MidiFile midi;
    // Note-offs are taken as written: inventing matching ones would change what the file plays.
    if (! midi.readFrom (stream, false) || midi.getNumTracks() == 0)
    {
        error = file.getFullPathName() + " is not a valid MIDI file";
        return false;
    }
    midi.convertTimestampTicksToSeconds();

    std::vector<juce::MidiMessage> messages;
    loaded = {};
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        for (const auto* event : *midi.getTrack (t))
        {
            const auto& message = event->message;
            loaded.endSeconds = std::max (loaded.endSeconds, message.getTimeStamp());
            if (! message.isMetaEvent())
                messages.push_back (message);
        }
    }
    // Stable, so events at the same time keep their track and file order; then each addition
    // lands at the end of the sequence, which keeps loading linear for big files.
    std::stable_sort (messages.begin(), messages.end(), [] (const auto& a, const auto& b)
                      { return a.getTimeStamp() < b.getTimeStamp(); });
    for (auto& message : messages)
        loaded.events.addEvent (std::move (message));
    return true;
}
