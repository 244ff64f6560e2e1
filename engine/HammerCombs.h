#pragma once

#include <algorithm>
#include <array>

#include "DelayLine.h"
#include "EngineConstants.h"
#include "TuningData.h"

// Lengths of the per-key excitation combs, which shape the tangent pulse: a longer comb gives a
// softer, rounder strike. Both are fractions of the string's loop period.
namespace HammerCombs
{
// The construction length, equal to what a hardness of 0.5 gives up to float rounding.
inline int InitialLength (const TuningData& tuning, int key, float sampleRate)
{
    const float fraction = Vrkns::IsLowGroupKey (key) ? 0.2f : 0.23f;
    return std::max (1, static_cast<int> (sampleRate / tuning.LoopFrequency (key) * fraction));
}

inline int LengthForHardness (const TuningData& tuning, int key, float sampleRate, float hardness)
{
    const float base = Vrkns::IsLowGroupKey (key) ? 0.1f : 0.13f;
    return std::max (1, static_cast<int> ((base + 0.2f * hardness) * (sampleRate / tuning.LoopFrequency (key))));
}

// Sizes every comb for the longest length the hardness range 0..1 (or construction) can give,
// then sets it to its construction length. Allocates.
inline void Allocate (std::array<DelayLine, Vrkns::kKeyCount>& lines, const TuningData& tuning, float sampleRate)
{
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
    {
        auto& line = lines[static_cast<std::size_t> (k)];
        const int initial = InitialLength (tuning, k, sampleRate);
        line.Allocate (std::max (initial, LengthForHardness (tuning, k, sampleRate, 1.0f)));
        line.length = line.maxLength = initial;
        line.gain = 1.0f;
    }
}

// Gives every comb its length for `hardness`, emptied and rewound, within the buffer it already
// has (a hardness beyond 1 is held at the longest length the buffer takes). Real-time safe.
inline void Resize (std::array<DelayLine, Vrkns::kKeyCount>& lines, const TuningData& tuning, float sampleRate, float hardness)
{
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
    {
        auto& line = lines[static_cast<std::size_t> (k)];
        const int capacity = static_cast<int> (line.buffer.size()) - 1;
        const int length = std::min (capacity, LengthForHardness (tuning, k, sampleRate, hardness));
        line.length = line.maxLength = length;
        std::fill (line.buffer.begin(), line.buffer.begin() + length + 1, 0.0f);
        line.writePos = 0;
    }
}
} // namespace HammerCombs
