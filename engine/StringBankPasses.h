#pragma once

#include "StringBank.h"

// StringBank's passes over groups of W keys. Only the engine's render includes them, compiled once
// for each width with the instructions its vectors need (QelVrkRender.cpp).

// The lines of the sounding lanes are read; the silent lanes' lines and interpolator states are
// zeros, which give zeros, so they take zeros without a read.
template <int W>
inline StringBank::Float<W> StringBank::Read (int group, unsigned soundingLanes)
{
    using namespace Lanes;
    using F = Float<W>;
    using I = Int<W>;
    const auto first = static_cast<std::size_t> (group * W);
    I index;
    I previous;
    F frac;
    StringLoop::LocateRead (Load<I> (&writePos[first]), Load<F> (&delay[first]), Load<I> (&wrapLength[first]), index, previous, frac);
    F atIndex {};
    F atPrevious {};
    for (unsigned lanes = soundingLanes; lanes != 0; lanes &= lanes - 1)
    {
        const int l = __builtin_ctz (lanes);
        const float* line = buffer[first + static_cast<std::size_t> (l)].data();
        atIndex[l] = line[index[l]];
        atPrevious[l] = line[previous[l]];
    }
    F interp = Load<F> (&interpState[first]);
    const F y = StringLoop::Interpolate (atIndex, atPrevious, frac, interp);
    Store (&interpState[first], interp);
    return y;
}

// A group runs the stages of its sounding keys: as many as its lowest sounding key has (the
// stiffest: stages never rise with the key), and all lanes together as far as its highest
// sounding key has them; the lanes with fewer pass the others through untouched. Silent lanes
// carry zeros through whatever they run, so their states stay zeros.
template <int W>
inline void StringBank::DisperseGroups (const int* groups, const unsigned* soundingLanes, int count, Float<W>* ys)
{
    using namespace Lanes;
    using F = Float<W>;
    using I = Int<W>;
    DispersionChains::Chain<F> chains[kGroups<W>];
    for (int n = 0; n < count; ++n)
    {
        const auto first = static_cast<std::size_t> (groups[n] * W);
        const int most = dispersionStages[first + static_cast<std::size_t> (__builtin_ctz (soundingLanes[n]))];
        const int common = dispersionStages[first + static_cast<std::size_t> (31 - __builtin_clz (soundingLanes[n]))];
        chains[n] = { &dispersionState[0][first], Load<F> (&dispersionCoef[first]), common };
        if (most > common)
        {
            const I stages = Load<I> (&dispersionStages[first]);
            for (int m = most - 1; m >= common; --m)
                ys[n] = Select (stages > m, DispersionChains::Stage (chains[n].states, chains[n].coef, m, ys[n]), ys[n]);
        }
    }
    DispersionChains::Run (chains, count, ys);
}

// Only the sounding lanes write their lines and move on; the silent ones keep their all-zero lines
// and their write positions.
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

    const I w = Load<I> (&writePos[first]);
    for (unsigned lanes = soundingLanes; lanes != 0; lanes &= lanes - 1)
    {
        const int l = __builtin_ctz (lanes);
        buffer[first + static_cast<std::size_t> (l)][static_cast<std::size_t> (w[l])] = written[l];
    }
    Store (&writePos[first], Select (MaskOfBits<I> (soundingLanes), StringLoop::NextWritePos (w, Load<I> (&wrapLength[first])), w));
}
