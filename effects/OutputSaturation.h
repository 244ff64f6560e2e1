#pragma once

#include "effects/AlwaysInline.h"

#include <algorithm>

// Cubic soft clip of a sample already limited to -1..1; maps +-1 to +-1 with zero slope there.
KLAVEX_ALWAYS_INLINE float SoftClipCubic (float y)
{
    return 1.5f * y - 0.5f * (y * y * y);
}

// Ends the mono part of the chain, whatever effects are on: halves the level, then clips softly,
// so the delay, the reverb and the pickup-feedback path never see more than full scale.
KLAVEX_ALWAYS_INLINE float OutputSaturation (float x)
{
    return SoftClipCubic (std::clamp (0.5f * x, -1.0f, 1.0f));
}
