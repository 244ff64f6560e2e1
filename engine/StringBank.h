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

    // The most stages of any key in a group of W keys, and the stages every key of it runs.
    template <int W>
    int GroupStages (int group) const { return groupStages[WidthIndex (W)][group]; }
    template <int W>
    int GroupCommonStages (int group) const { return groupCommonStages[WidthIndex (W)][group]; }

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

    // The three passes of one loop step, for groups of W keys. Read gives the interpolated line
    // output of a group; DisperseGroups runs the all-pass chains of `count` groups, listed in
    // ascending order, over their signals `ys`; Write filters a group's dispersed signal, adds
    // `input` and writes it back into the lines of the lanes in `soundingLanes` (bit l for key
    // W group + l).
    template <int W>
    using Float = typename Lanes::Vector<W>::Float;
    template <int W>
    using Int = typename Lanes::Vector<W>::Int;

    template <int W>
    [[gnu::always_inline]] inline Float<W> Read (int group);
    template <int W>
    [[gnu::always_inline]] inline void DisperseGroups (const int* groups, int count, Float<W>* ys);
    template <int W>
    [[gnu::always_inline]] inline void Write (int group, unsigned soundingLanes, Float<W> y, Float<W> input);

    // The same passes for keys that sound alone in their group, one string at a time.
    [[gnu::always_inline]] inline float ReadKey (int key);
    [[gnu::always_inline]] inline void DisperseKeys (const int* keys, int count, float* ys);
    [[gnu::always_inline]] inline void WriteKey (int key, float y, float input);

private:
    static constexpr int WidthIndex (int width) { return width == 4 ? 0 : width == 8 ? 1 : 2; }
    int groupStages[3][kLaneKeys / Lanes::kWidth] {};         // by WidthIndex, then group
    int groupCommonStages[3][kLaneKeys / Lanes::kWidth] {};
};

template <int W>
inline StringBank::Float<W> StringBank::Read (int group)
{
    using namespace Lanes;
    using F = Float<W>;
    using I = Int<W>;
    const auto first = static_cast<std::size_t> (group * W);
    I index;
    I previous;
    F frac;
    StringLoop::LocateRead (Load<I> (&writePos[first]), Load<F> (&delay[first]), Load<I> (&wrapLength[first]), index, previous, frac);
    F atIndex;
    F atPrevious;
    for (int l = 0; l < W; ++l)
    {
        const float* line = buffer[first + static_cast<std::size_t> (l)].data();
        atIndex[l] = line[index[l]];
        atPrevious[l] = line[previous[l]];
    }
    F interp = Load<F> (&interpState[first]);
    const F y = StringLoop::Interpolate (atIndex, atPrevious, frac, interp);
    Store (&interpState[first], interp);
    return y;
}

template <int W>
inline void StringBank::DisperseGroups (const int* groups, int count, Float<W>* ys)
{
    using namespace Lanes;
    using F = Float<W>;
    using I = Int<W>;
    DispersionChains::Chain<F> chains[kGroups<W>];
    for (int n = 0; n < count; ++n)
    {
        const int g = groups[n];
        const auto first = static_cast<std::size_t> (g * W);
        const int most = GroupStages<W> (g);
        const int common = GroupCommonStages<W> (g);
        chains[n] = { &dispersionState[0][first], Load<F> (&dispersionCoef[first]), common };
        // The last stages, which only the stiffer strings of a mixed group have, pass the others'
        // signals through untouched.
        if (most > common)
        {
            const I stages = Load<I> (&dispersionStages[first]);
            for (int m = most - 1; m >= common; --m)
                ys[n] = Select (stages > m, DispersionChains::Stage (chains[n].states, chains[n].coef, m, ys[n]), ys[n]);
        }
    }
    DispersionChains::Run (chains, count, ys);
}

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

template <int W>
inline void StringBank::Write (int group, unsigned soundingLanes, Float<W> y, Float<W> input)
{
    using namespace Lanes;
    using F = Float<W>;
    using I = Int<W>;
    const auto first = static_cast<std::size_t> (group * W);
    F loss = Load<F> (&lossState[first]);
    const F written = StringLoop::LossAndFeedback (loss, Load<F> (&lossCoef[first]), Load<F> (&lossCoefComplement[first]),
                                                   Load<F> (&loopGain[first]), y, input);
    Store (&lossState[first], loss);

    // Silent lanes write a zero where their all-zero lines hold one already, so that every lane
    // can store without a branch; they keep their write positions.
    const I sounding = MaskOfBits<I> (soundingLanes);
    const F value = Select (sounding, written, F {});
    const I w = Load<I> (&writePos[first]);
    for (int l = 0; l < W; ++l)
        buffer[first + static_cast<std::size_t> (l)][static_cast<std::size_t> (w[l])] = value[l];
    Store (&writePos[first], Select (sounding, StringLoop::NextWritePos (w, Load<I> (&wrapLength[first])), w));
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
