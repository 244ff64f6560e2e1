#pragma once

#include <cstddef>
#include <vector>

// Circular float delay shared by the engine's combs, the ping-pong delay and the reverb.
// The buffer holds maxLength + 1 floats; length is the wrap point (at most maxLength).
struct DelayLine
{
    std::vector<float> buffer;
    int maxLength = 0;
    int length = 0;
    int writePos = 0;
    float gain = 1.0f;

    // Allocates maxLength + 1 zeros and rewinds; never call on the audio thread.
    void Allocate (int newMaxLength)
    {
        maxLength = newMaxLength;
        buffer.assign (static_cast<std::size_t> (newMaxLength) + 1, 0.0f);
        writePos = 0;
    }

    void Clear()
    {
        for (auto& s : buffer)
            s = 0.0f;
        writePos = 0;
    }
};
