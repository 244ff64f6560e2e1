#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "DispersionChains.h"
#include "EngineConstants.h"
#include "Lanes.h"
#include "StringLoop.h"
#include "StringsProperties.h"

// The engine's 60 strings, each the loop of StringVoice, stored field by field so that W
// neighbouring keys (a group: 4, 8 or 16 by the processor, see LaneWidth.h) step together in the
// lanes of one vector. Entry k of every array belongs to key k; group g of width W holds keys
// W g..W g + W - 1. The arrays are padded to whole groups of 16 with keys that never sound.
//
// A sample is computed in three passes over the sounding strings (read, disperse, write) rather
// than string after string, so that the long all-pass chains of different strings can overlap.
// Groups with several sounding keys step as vectors; a key sounding alone in its group steps as a
// single string, which costs less than carrying silent lanes.
//
// A silent string is all zeros (Clear), and a loop of zeros computes zeros, so the lanes of silent
// keys may run along with their group: only their line writes and write positions are held back.
struct StringBank
{
    static constexpr int kLaneKeys = Vrkns::kLaneKeys;
    static_assert (kLaneKeys % Lanes::kMaxWidth == 0, "keys fill whole groups");
    static_assert (Vrkns::StagesNeverRiseWithKey(), "the dispersion passes expect the longer chains in the lower groups");

    template <int W>
    static constexpr int kGroups = kLaneKeys / W;

    template <typename T>
    using PerKey = Vrkns::PerKey<T>;

    PerKey<std::vector<float>> buffer;   // wrapLength + 1 floats each
    alignas (64) PerKey<std::int32_t> wrapLength {};
    alignas (64) PerKey<std::int32_t> writePos {};
    alignas (64) PerKey<std::int32_t> dispersionStages {};
    alignas (64) PerKey<float> nominalDelay {};
    alignas (64) PerKey<float> delay {};
    alignas (64) PerKey<float> interpState {};
    alignas (64) PerKey<float> lossCoef {};
    alignas (64) PerKey<float> lossCoefComplement {};
    alignas (64) PerKey<float> lossState {};
    alignas (64) PerKey<float> loopGain {};
    alignas (64) PerKey<float> dispersionCoef {};
    // dispersionState[m][k] holds all-pass state m of key k. A key with fewer stages than its
    // group's longest lets its signal pass the extra steps untouched.
    alignas (64) float dispersionState[Vrkns::kMaxDispersionStages][kLaneKeys] = {};

    // Strings of no length yet, with their stiffness from Vrkns::StringsProperties.
    StringBank();

    // Sizes key `key`'s loop for a string sounding near `frequency` and silences it. Allocates.
    void Build (int key, float sampleRate, float frequency);
    // Silences a loop without touching its tuning.
    void Clear (int key);

    void SetLoss (int key, float coefficient)
    {
        lossCoef[static_cast<std::size_t> (key)] = coefficient;
        lossCoefComplement[static_cast<std::size_t> (key)] = 1.0f - coefficient;
    }

    void SetShortening (int key, float shortening)
    {
        const auto k = static_cast<std::size_t> (key);
        delay[k] = StringLoop::Shortened (nominalDelay[k], shortening);
    }

    // Every key's delay from its own shortening plus the two shared ones, summed in that order.
    void ShortenAll (const PerKey<float>& ownShortening, float pitchShortening, float pressureShortening);

    // The three passes of one loop step, for groups of W keys (StringBankPasses.h, where the
    // engine's render includes them): Read, DisperseGroups and Write. Read gives the interpolated
    // line output of a group; DisperseGroups runs the all-pass chains of `count` groups, listed
    // in ascending order, over their signals `ys`; Write filters a group's dispersed signal, adds
    // `input` and writes it back into the lines. Each takes the group's sounding lanes (bit l for
    // key W group + l): the others are silent, all zeros, and stay so.
    template <int W>
    using Float = typename Lanes::Vector<W>::Float;
    template <int W>
    using Int = typename Lanes::Vector<W>::Int;

    template <int W>
    [[gnu::always_inline]] inline Float<W> Read (int group, unsigned soundingLanes);
    template <int W>
    [[gnu::always_inline]] inline void DisperseGroups (const int* groups, const unsigned* soundingLanes, int count, Float<W>* ys);
    template <int W>
    [[gnu::always_inline]] inline void Write (int group, unsigned soundingLanes, Float<W> y, Float<W> input);

    // The same passes for keys that sound alone in their group, one string at a time.
    [[gnu::always_inline]] inline float ReadKey (int key);
    [[gnu::always_inline]] inline void DisperseKeys (const int* keys, int count, float* ys);
    [[gnu::always_inline]] inline void WriteKey (int key, float y, float input);
};

inline void StringBank::DisperseKeys (const int* keys, int count, float* ys)
{
    DispersionChains::Chain<float> chains[kGroups<Lanes::kWidth>];   // at most one lone key per group
    for (int n = 0; n < count; ++n)
    {
        const auto k = static_cast<std::size_t> (keys[n]);
        chains[n] = { &dispersionState[0][k], dispersionCoef[k], dispersionStages[k] };
    }
    DispersionChains::Run (chains, count, ys);
}

inline float StringBank::ReadKey (int key)
{
    const auto k = static_cast<std::size_t> (key);
    int index = 0;
    int previous = 0;
    float frac = 0.0f;
    StringLoop::LocateRead (writePos[k], delay[k], wrapLength[k], index, previous, frac);
    const float* line = buffer[k].data();
    return StringLoop::Interpolate (line[index], line[previous], frac, interpState[k]);
}

inline void StringBank::WriteKey (int key, float y, float input)
{
    const auto k = static_cast<std::size_t> (key);
    buffer[k][static_cast<std::size_t> (writePos[k])] = StringLoop::LossAndFeedback (lossState[k], lossCoef[k], lossCoefComplement[k], loopGain[k], y, input);
    writePos[k] = StringLoop::NextWritePos (writePos[k], wrapLength[k]);
}
