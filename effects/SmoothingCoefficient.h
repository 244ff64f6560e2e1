#pragma once

#include <cmath>

// One-pole feedback coefficient that covers 99 % of a step in the given time (-4.6051702 is
// ln 0.01). Computed in single precision so every build gives the same bits.
inline float SmoothingCoefficient (float milliseconds, float rate)
{
    return std::exp (-4.6051702f / (milliseconds * rate * 0.001f));
}
