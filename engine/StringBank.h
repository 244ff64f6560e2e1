#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "DispersionChains.h"
#include "EngineConstants.h"
#include "Lanes.h"
#include "StringLoop.h"
#include "StringsProperties.h"

// The engine's 60 strings, each the loop of StringVoice, stored field by field so that four
// neighbouring keys (a group) step together in the lanes of one vector. Entry k of every array
// belongs to key k; group g holds keys 4g..4g+3.
//
// A sample is computed in three passes over the sounding strings (read, disperse, write) rather
// than string after string, so that the long all-pass chains of different strings can overlap.
// Groups with several sounding keys step as vectors; a key sounding alone in its group steps as a
// single string, which costs less than carrying three silent lanes.
//
// A silent string is all zeros (Clear), and a loop of zeros computes zeros, so the lanes of silent
// keys may run along with their group: only their line writes and write positions are held back.
struct StringBank
{
    static constexpr int kGroups = Vrkns::kKeyCount / Lanes::kWidth;
    static_assert (Vrkns::kKeyCount % Lanes::kWidth == 0, "keys fill whole groups");
    static_assert (Vrkns::StagesNeverRiseWithKey(), "the dispersion passes expect the longer chains in the lower groups");

    template <typename T>
    using PerKey = Vrkns::PerKey<T>;

    PerKey<std::vector<float>> buffer;   // wrapLength + 1 floats each
    alignas (16) PerKey<std::int32_t> wrapLength {};
    alignas (16) PerKey<std::int32_t> writePos {};
    alignas (16) PerKey<std::int32_t> dispersionStages {};
    alignas (16) PerKey<float> nominalDelay {};
    alignas (16) PerKey<float> delay {};
    alignas (16) PerKey<float> interpState {};
    alignas (16) PerKey<float> lossCoef {};
    alignas (16) PerKey<float> lossCoefComplement {};
    alignas (16) PerKey<float> lossState {};
    alignas (16) PerKey<float> loopGain {};
    alignas (16) PerKey<float> dispersionCoef {};
    // dispersionState[g][m] holds all-pass state m of the four keys of group g, lane by lane. A key
    // with fewer stages than its group's longest lets its signal pass the extra steps untouched.
    alignas (16) float dispersionState[kGroups][Vrkns::kMaxDispersionStages][Lanes::kWidth] = {};
    std::array<int, kGroups> groupStages {};         // the most stages of any key in the group
    std::array<int, kGroups> groupCommonStages {};   // the stages every key of the group runs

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

    // The three passes of one loop step. Read gives the interpolated line output of a group;
    // DisperseGroups runs the all-pass chains of `count` groups, listed in ascending order, over
    // their signals `ys`; Write filters a group's dispersed signal, adds `input` and writes it back
    // into the lines of the lanes in `soundingLanes` (bit l for key 4 group + l).
    inline Lanes::Float4 Read (int group);
    inline void DisperseGroups (const int* groups, int count, Lanes::Float4* ys);
    inline void Write (int group, unsigned soundingLanes, Lanes::Float4 y, Lanes::Float4 input);

    // The same passes for keys that sound alone in their group, one string at a time.
    inline float ReadKey (int key);
    inline void DisperseKeys (const int* keys, int count, float* ys);
    inline void WriteKey (int key, float y, float input);
};

inline Lanes::Float4 StringBank::Read (int group)
{
    using namespace Lanes;
    const auto first = static_cast<std::size_t> (group * kWidth);
    Int4 index;
    Int4 previous;
    Float4 frac;
    StringLoop::LocateRead (Load (&writePos[first]), Load (&delay[first]), Load (&wrapLength[first]), index, previous, frac);
    const float* line0 = buffer[first].data();
    const float* line1 = buffer[first + 1].data();
    const float* line2 = buffer[first + 2].data();
    const float* line3 = buffer[first + 3].data();
    const Float4 atIndex { line0[index[0]], line1[index[1]], line2[index[2]], line3[index[3]] };
    const Float4 atPrevious { line0[previous[0]], line1[previous[1]], line2[previous[2]], line3[previous[3]] };
    Float4 interp = Load (&interpState[first]);
    const Float4 y = StringLoop::Interpolate (atIndex, atPrevious, frac, interp);
    Store (&interpState[first], interp);
    return y;
}

inline void StringBank::DisperseGroups (const int* groups, int count, Lanes::Float4* ys)
{
    using namespace Lanes;
    DispersionChains::Chain<Float4> chains[kGroups];
    for (int n = 0; n < count; ++n)
    {
        const auto g = static_cast<std::size_t> (groups[n]);
        const auto first = g * kWidth;
        chains[n] = { dispersionState[g][0], Load (&dispersionCoef[first]), groupCommonStages[g] };
        // The last stages, which only the stiffer strings of a mixed group have, pass the others'
        // signals through untouched.
        if (groupStages[g] > groupCommonStages[g])
        {
            const Int4 stages = Load (&dispersionStages[first]);
            for (int m = groupStages[g] - 1; m >= groupCommonStages[g]; --m)
                ys[n] = Select (stages > m, DispersionChains::Stage (chains[n].states, chains[n].coef, m, ys[n]), ys[n]);
        }
    }
    DispersionChains::Run (chains, count, ys);
}

inline void StringBank::DisperseKeys (const int* keys, int count, float* ys)
{
    DispersionChains::Chain<float> chains[kGroups];   // at most one lone key per group
    for (int n = 0; n < count; ++n)
    {
        const auto k = static_cast<std::size_t> (keys[n]);
        chains[n] = { &dispersionState[k / Lanes::kWidth][0][k % Lanes::kWidth], dispersionCoef[k], dispersionStages[k] };
    }
    DispersionChains::Run (chains, count, ys);
}

inline void StringBank::Write (int group, unsigned soundingLanes, Lanes::Float4 y, Lanes::Float4 input)
{
    using namespace Lanes;
    const auto first = static_cast<std::size_t> (group * kWidth);
    Float4 loss = Load (&lossState[first]);
    const Float4 written = StringLoop::LossAndFeedback (loss, Load (&lossCoef[first]), Load (&lossCoefComplement[first]),
                                                        Load (&loopGain[first]), y, input);
    Store (&lossState[first], loss);

    // Silent lanes write a zero where their all-zero lines hold one already, so that every lane
    // can store without a branch; they keep their write positions.
    const Int4 sounding = MaskOfBits (soundingLanes);
    const Float4 value = Select (sounding, written, Float4 {});
    const Int4 w = Load (&writePos[first]);
    buffer[first][static_cast<std::size_t> (w[0])] = value[0];
    buffer[first + 1][static_cast<std::size_t> (w[1])] = value[1];
    buffer[first + 2][static_cast<std::size_t> (w[2])] = value[2];
    buffer[first + 3][static_cast<std::size_t> (w[3])] = value[3];
    Store (&writePos[first], Select (sounding, StringLoop::NextWritePos (w, Load (&wrapLength[first])), w));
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
