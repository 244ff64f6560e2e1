#include "effects/Phaser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
float Sine (int n) { return 0.5f * std::sin (6.2831853f * 1000.0f * static_cast<float> (n) / 44100.0f); }

TEST (Phaser, InputFilterCoefficientAtBothRates)
{
    EXPECT_NEAR (CPhaser (44100.0f).inputFilter.coefficient, 0.071223f, 5e-7f);
    EXPECT_NEAR (CPhaser (48000.0f).inputFilter.coefficient, 0.065438f, 5e-7f);
}

TEST (Phaser, BypassedPassesInputUnchangedAndFreezesTheLfo)
{
    CPhaser phaser (44100.0f);
    phaser.SetRate (0.5f);
    for (int n = 0; n < 100; ++n)
        phaser.Process (Sine (n));
    phaser.bypass = true;
    const CPhaser before = phaser;
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (phaser.Process (Sine (n)), Sine (n));
    EXPECT_EQ (phaser.lfo.phase, before.lfo.phase);
    EXPECT_EQ (phaser.sections[6].state, before.sections[6].state);
    EXPECT_EQ (phaser.inputFilter.state, before.inputFilter.state);
}

// DC never reaches the all-pass chain, so once the input filter has settled only the input
// remains, whatever the sweep is doing.
TEST (Phaser, DirectCurrentComesOutUnchanged)
{
    for (const float dc : { 0.5f, -0.25f, 1.0f })
    {
        CPhaser phaser (44100.0f);
        phaser.SetRate (0.6f);
        phaser.SetDepth (1.0f);
        float y = 0.0f;
        for (int n = 0; n < 20000; ++n)
            y = phaser.Process (dc);
        EXPECT_NEAR (y, dc, 1e-5f) << "dc " << dc;
    }
}

TEST (Phaser, SweepReachesButNeverExceedsTheDepth)
{
    for (const float v : { 0.0f, 1.0f })
    {
        CPhaser phaser (44100.0f);
        phaser.SetDepth (v);
        phaser.SetRate (1.0f); // 20 Hz: 2205 samples per cycle
        float highest = 0.0f;
        for (int n = 0; n < 4410; ++n)
        {
            phaser.Process (Sine (n));
            highest = std::max (highest, phaser.sections[0].coefficient);
            ASSERT_EQ (phaser.sections[6].coefficient, phaser.sections[0].coefficient);
        }
        const float depth = 0.5f + 0.3f * v;
        EXPECT_LE (highest, depth);
        EXPECT_NEAR (highest, depth, 1e-3f) << "v " << v;
    }
}

TEST (Phaser, RateZeroStopsTheSweep)
{
    CPhaser phaser (44100.0f);
    phaser.SetDepth (0.5f);
    phaser.SetRate (0.0f);
    phaser.lfo.phase = 0.2f;
    for (int n = 0; n < 1000; ++n)
        phaser.Process (Sine (n));
    EXPECT_EQ (phaser.lfo.phase, 0.2f);
    EXPECT_FLOAT_EQ (phaser.sections[3].coefficient, 2.0f * 0.2f * 0.65f);
}

// Built with depth 0 the chain is a plain seven-sample delay of the band above 500 Hz: a
// high-frequency impulse comes back inverted seven samples later.
TEST (Phaser, ConstructionStateDelaysTheHighBandBySevenSamples)
{
    CPhaser phaser (44100.0f);
    float out[9] = {};
    for (int n = 0; n < 9; ++n)
        out[n] = phaser.Process (n == 0 ? 1.0f : 0.0f);
    EXPECT_EQ (out[0], 1.0f);
    for (int n = 1; n < 7; ++n)
        EXPECT_EQ (out[n], 0.0f) << n;
    EXPECT_NEAR (out[7], -1.0f, 1e-6f); // x - p at the impulse was 1, p still 0
}
} // namespace
