#pragma once

#include "EngineConstants.h"
#include "Lanes.h"
#include "StringLoop.h"

// Runs the dispersion all-pass chains of several strings (F = float) or groups of strings
// (F = a vector of Lanes) side by side. A chain is a long serial dependency, one multiply and subtract
// after another, so a processor waits on it unless independent chains are interleaved with it.
namespace DispersionChains
{
template <typename F>
struct Chain
{
    float* states;   // all-pass state m at states + m * Vrkns::kLaneKeys
    F coef;
    int stages;
};

template <typename F>
[[gnu::always_inline]] inline F Stage (float* states, F coef, int m, F y)
{
    float* p = states + m * Vrkns::kLaneKeys;
    F state;
    Lanes::LoadInto (state, p);
    y = StringLoop::DisperseStage (state, coef, y);
    Lanes::Store (p, state);
    return y;
}

// Up to four chains, listed by non-increasing length, each from its last stage down to stage 0.
// The longer chains start alone; each shorter one joins when the others reach its length. The
// chains are copied to locals first: the state stores could otherwise alias them, and the
// compiler would reload every field after every stage.
template <typename F>
[[gnu::always_inline]] inline void RunFour (const Chain<F>* chains, int count, F* ys)
{
    const Chain<F> c0 = chains[0];
    const Chain<F> c1 = count > 1 ? chains[1] : Chain<F> { c0.states, c0.coef, 0 };
    const Chain<F> c2 = count > 2 ? chains[2] : Chain<F> { c0.states, c0.coef, 0 };
    const Chain<F> c3 = count > 3 ? chains[3] : Chain<F> { c0.states, c0.coef, 0 };
    F y0 = ys[0];
    F y1 = count > 1 ? ys[1] : F {};
    F y2 = count > 2 ? ys[2] : F {};
    F y3 = count > 3 ? ys[3] : F {};

    int m = c0.stages - 1;
    for (; m >= c1.stages; --m)
        y0 = Stage (c0.states, c0.coef, m, y0);
    for (; m >= c2.stages; --m)
    {
        y0 = Stage (c0.states, c0.coef, m, y0);
        y1 = Stage (c1.states, c1.coef, m, y1);
    }
    for (; m >= c3.stages; --m)
    {
        y0 = Stage (c0.states, c0.coef, m, y0);
        y1 = Stage (c1.states, c1.coef, m, y1);
        y2 = Stage (c2.states, c2.coef, m, y2);
    }
    for (; m >= 0; --m)
    {
        y0 = Stage (c0.states, c0.coef, m, y0);
        y1 = Stage (c1.states, c1.coef, m, y1);
        y2 = Stage (c2.states, c2.coef, m, y2);
        y3 = Stage (c3.states, c3.coef, m, y3);
    }

    ys[0] = y0;
    if (count > 1)
        ys[1] = y1;
    if (count > 2)
        ys[2] = y2;
    if (count > 3)
        ys[3] = y3;
}

// Any number of chains listed by non-increasing length, four at a time.
template <typename F>
[[gnu::always_inline]] inline void Run (const Chain<F>* chains, int count, F* ys)
{
    for (int n = 0; n < count; n += 4)
        RunFour (chains + n, count - n < 4 ? count - n : 4, ys + n);
}
} // namespace DispersionChains
