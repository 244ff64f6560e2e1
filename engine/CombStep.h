#pragma once

#include "DelayLine.h"

// One step of a feed-forward comb: stores x, advances the write position (wrapping at `length`,
// which also folds a position left beyond a shortened length back to 0) and returns the sample now
// under it, written length - 1 steps earlier.
inline float PushComb (DelayLine& line, float x)
{
    line.buffer[static_cast<std::size_t> (line.writePos)] = x;
    if (++line.writePos >= line.length)
        line.writePos = 0;
    return line.buffer[static_cast<std::size_t> (line.writePos)];
}
