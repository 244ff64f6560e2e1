#pragma once

#include <cstdint>

// One short MIDI message of a block, at its sample inside the block. Longer messages (system
// exclusive) are none of the instrument's business: a front end passes their first bytes or
// nothing.
struct MidiEvent
{
    int sampleOffset = 0;
    std::uint8_t bytes[3] {};
    int size = 0; // 1..3

    static MidiEvent From (int offset, const std::uint8_t* data, int numBytes) noexcept
    {
        MidiEvent event;
        event.sampleOffset = offset;
        event.size = numBytes < 3 ? numBytes : 3;
        for (int i = 0; i < event.size; ++i)
            event.bytes[i] = data[i];
        return event;
    }
};
