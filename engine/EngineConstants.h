#pragma once

#include <array>

// Key layout of the instrument, shared by the engine, its tuning pass and its tests.
namespace Vrkns
{
constexpr int kKeyCount = 60;
constexpr int kFirstKeyNote = 41;                 // note index of key 0
constexpr int kLastKeyNote = kFirstKeyNote + kKeyCount - 1;
constexpr int kStringNoteOffset = 29;             // key k sounds MIDI note 29 + k (one octave below its index)
constexpr int kLastLowGroupKey = 22;              // keys 0..22 form the lower group (loss, peak, combs)
constexpr int kMaxDispersionStages = 18;

constexpr bool IsLowGroupKey (int key) { return key <= kLastLowGroupKey; }

// The keys padded to whole groups of the widest lanes (16): the padding keys never sound.
constexpr int kLaneKeys = 64;

// One value for each key, entry k for key k, and for the padding keys after the last.
template <typename T>
using PerKey = std::array<T, kLaneKeys>;
} // namespace Vrkns
