#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "EngineTestSupport.h"
#include "tests/PitchMeasure.h"

namespace
{
// Plays every key alone with the default settings, as a player holding it would hear it, and
// returns its error against equal temperament at A4 = 440 in cents.
std::vector<double> KeyErrorsInCents (float rate)
{
    CQelVrk engine (rate, 440.0f, nullptr);   // calibrated for this very rate
    const int settle = static_cast<int> (0.1f * rate);
    const int window = static_cast<int> (0.5f * rate);
    std::vector<double> cents;
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
    {
        engine.NoteOn (Vrkns::kFirstKeyNote + k, 100);
        std::vector<float> held;
        for (int n = 0; n < settle + window; ++n)
        {
            const float y = engine.RenderSample();
            if (n >= settle)
                held.push_back (y);
        }
        engine.NoteOff (Vrkns::kFirstKeyNote + k);
        for (int n = 0; n < 5 * static_cast<int> (rate) && engine.Impl().keyActive[static_cast<std::size_t> (k)]; ++n)
            engine.RenderSample();

        const double target = EngineTest::EqualTempered (Vrkns::kStringNoteOffset + k);
        cents.push_back (1200.0 * std::log2 (PitchMeasure::FundamentalHz (held, rate, target) / target));
    }
    return cents;
}
} // namespace

// Tolerance: the calibration stops at the first 0.1 Hz step whose measured pitch reaches the
// target, which can leave a string up to one step sharp (4 cents at the lowest key). It measures
// over less than three periods right after the strike; for the stiffest low loops and the shortest
// high loops that reads a few cents high, so their sustained fundamental sounds up to about
// 10 cents flat (the top key the most). A misread step in the string model or the calibration
// (the loop length, the interpolator, the all-pass chain) moves keys by tens of cents.
TEST (EnginePitch, EveryKeySoundsItsNoteAtBothRates)
{
    const auto at44 = KeyErrorsInCents (44100.0f);
    const auto at48 = KeyErrorsInCents (48000.0f);

    std::printf ("key  note  target Hz   cents@44100  cents@48000\n");
    int worstKey = 0;
    double worst = 0.0;
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
    {
        const auto key = static_cast<std::size_t> (k);
        std::printf ("%3d  %4d  %9.3f   %+10.2f  %+11.2f%s\n", k, Vrkns::kStringNoteOffset + k,
                     EngineTest::EqualTempered (Vrkns::kStringNoteOffset + k), at44[key], at48[key],
                     std::fabs (at44[key]) > 5.0 || std::fabs (at48[key]) > 5.0 ? "   > 5 cents" : "");
        for (double cents : { at44[key], at48[key] })
        {
            EXPECT_GT (cents, -12.0) << "key " << k;
            EXPECT_LT (cents, 5.0) << "key " << k;
            if (std::fabs (cents) > std::fabs (worst))
            {
                worst = cents;
                worstKey = k;
            }
        }
    }
    std::printf ("worst: key %d, %+.2f cents\n", worstKey, worst);
}
