#include "effects/WahWah.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831853f;

float Sine (int n, float amplitude) { return amplitude * std::sin (kTwoPi * 220.0f * static_cast<float> (n) / 44100.0f); }

struct RateFigures
{
    float rate;
    float floorCoefficient; // control value 0: 640 Hz
    float topCoefficient;   // control value 1: 2600 Hz
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo (const RateFigures& f, std::ostream* os) { *os << f.rate << " Hz"; }

class WahWahAtRate : public ::testing::TestWithParam<RateFigures>
{
};

TEST_P (WahWahAtRate, FilterCoefficientRunsFrom640To2600Hz)
{
    CWahWah wah (GetParam().rate);
    wah.mode = CWahWah::kModeEnvelope;

    wah.Process (0.0f); // silence keeps the follower at exactly 0
    EXPECT_NEAR (wah.filter.coefficient, GetParam().floorCoefficient, 5e-7f);

    for (int n = 0; n < 5000; ++n) // loud enough that the follower passes 1 and is limited there
        wah.Process (1.0f);
    EXPECT_GT (wah.follower.level, 1.0f);
    EXPECT_NEAR (wah.filter.coefficient, GetParam().topCoefficient, 5e-7f);
}

TEST_P (WahWahAtRate, FollowerCovers99PercentIn40msUpAnd100msDown)
{
    const float rate = GetParam().rate;
    const CWahWah wah (rate);
    EXPECT_NEAR (std::pow (wah.follower.attack, 0.040 * rate), 0.01, 1e-4);
    EXPECT_NEAR (std::pow (wah.follower.release, 0.100 * rate), 0.01, 1e-4);
}

INSTANTIATE_TEST_SUITE_P (Rates, WahWahAtRate,
                          ::testing::Values (RateFigures { 44100.0f, 0.058050f, 0.235828f },
                                             RateFigures { 48000.0f, 0.053333f, 0.216667f }));

TEST (WahWah, FollowerCoefficientsAt44100)
{
    const CWahWah wah (44100.0f);
    EXPECT_NEAR (wah.follower.attack, 0.9973928f, 1e-7f);
    EXPECT_NEAR (wah.follower.release, 0.9989563f, 1e-7f);
}

TEST (WahWah, DisabledPassesInputUnchangedAndFreezesItsState)
{
    WahWahWrapper wrapper (44100.0f);
    for (int n = 0; n < 100; ++n) // give the states something to hold
        wrapper.wah.Process (Sine (n, 0.5f));
    const CWahWah before = wrapper.wah;

    for (int n = 0; n < 1000; ++n)
    {
        const float x = Sine (n, 0.7f);
        ASSERT_EQ (wrapper.Process (x), x);
    }
    EXPECT_EQ (wrapper.wah.lfo.phase, before.lfo.phase);
    EXPECT_EQ (wrapper.wah.smoothed, before.smoothed);
    EXPECT_EQ (wrapper.wah.filter.band, before.filter.band);
}

// Only the band output is used, so the first sample of an impulse is 0.4 x g x (4 x inputGain x).
TEST (WahWah, FilterInputIsFourTimesInputGainTimesTheSample)
{
    CWahWah wah (44100.0f);
    wah.mode = CWahWah::kModeEnvelope;
    wah.sensitivity = 0.0f; // control stays at 0
    const float x = 0.1f;
    const float y = 0.4f * (640.0f * 4.0f / 44100.0f) * (4.0f * 0.5713999f * x);
    EXPECT_NEAR (wah.Process (x), 1.5f * y - 0.5f * y * y * y, 1e-6f);
}

class WahWahMode : public ::testing::TestWithParam<int>
{
};

TEST_P (WahWahMode, LoudInputNeverLeavesFullScale)
{
    WahWahWrapper wrapper (44100.0f);
    wrapper.enabled = true;
    wrapper.wah.mode = GetParam();
    wrapper.wah.pedal = 1.0f;
    float peak = 0.0f;
    for (int n = 0; n < 44100; ++n)
    {
        const float y = wrapper.Process (Sine (n, 100.0f));
        ASSERT_LE (std::fabs (y), 1.0f);
        peak = std::max (peak, std::fabs (y));
    }
    EXPECT_EQ (peak, 1.0f); // driven hard, the clip reaches exactly full scale
}

INSTANTIATE_TEST_SUITE_P (AllModes, WahWahMode, ::testing::Values (1, 2, 3));

// Any mode but 1 and 2 follows the pedal, including 4 (the host's value 1.0 of the choice list).
TEST (WahWah, EveryOtherModeIsThePedal)
{
    CWahWah reference (44100.0f);
    reference.mode = 3;
    reference.pedal = 0.8f;
    for (const int mode : { 0, 4, -1, 7 })
    {
        CWahWah wah (44100.0f);
        wah.mode = mode;
        wah.pedal = 0.8f;
        CWahWah expected = reference;
        for (int n = 0; n < 2000; ++n)
            ASSERT_EQ (wah.Process (Sine (n, 0.5f)), expected.Process (Sine (n, 0.5f))) << "mode " << mode;
    }
}

TEST (WahWah, PedalMovesTheCentreWithA23msTimeConstant)
{
    CWahWah wah (44100.0f);
    wah.mode = 3;
    wah.pedal = 1.0f; // controller value 127
    for (int n = 0; n < 1000; ++n) // about 22.7 ms
        wah.Process (0.0f);
    EXPECT_NEAR (wah.smoothed, 1.0f - std::pow (0.999f, 1000.0f), 2e-3f);

    for (int n = 0; n < 20000; ++n)
        wah.Process (0.0f);
    EXPECT_NEAR (wah.filter.coefficient, 0.235828f, 3e-4f); // settles at the top, 2600 Hz
}

// The LFO drives a smoothed square wave: toe during the first and last quarter of each cycle.
TEST (WahWah, LfoRocksBetweenHeelAndToe)
{
    CWahWah wah (44100.0f);
    wah.SetRateSens (0.5f); // 2.5 Hz: 17640 samples per cycle
    const float floor = 0.058050f;
    const float top = 0.235828f;
    const float nearly = 0.05f * (top - floor); // the smoother needs a few thousand samples
    for (int n = 0; n < 3528; ++n) // 0.2 of the cycle
        wah.Process (0.0f);
    EXPECT_NEAR (wah.filter.coefficient, top, nearly);
    for (int n = 0; n < 5292; ++n) // on to 0.5
        wah.Process (0.0f);
    EXPECT_NEAR (wah.filter.coefficient, floor, nearly);
}

TEST (WahWah, LfoAtRateZeroHoldsTheSquareWavesCurrentLevel)
{
    for (const float phase : { 0.1f, 0.5f })
    {
        CWahWah wah (44100.0f);
        wah.SetRateSens (0.0f);
        wah.lfo.phase = phase;
        for (int n = 0; n < 20000; ++n)
            wah.Process (0.0f);
        EXPECT_EQ (wah.lfo.phase, phase);
        EXPECT_NEAR (wah.smoothed, phase < 0.25f ? 1.0f : 0.0f, 2e-3f) << "phase " << phase;
    }
}

TEST (WahWah, EnvelopeReleasesTo1PercentIn100ms)
{
    CWahWah wah (44100.0f);
    wah.mode = CWahWah::kModeEnvelope;
    for (int n = 0; n < 4410; ++n)
        wah.Process (0.05f);
    const float held = wah.follower.level;
    ASSERT_GT (held, 0.0f);
    for (int n = 0; n < 4410; ++n)
        wah.Process (0.0f);
    EXPECT_NEAR (wah.follower.level / held, 0.01f, 1e-4f);
}

TEST (WahWah, SensitivityZeroMakesTheEnvelopeDeaf)
{
    CWahWah wah (44100.0f);
    wah.mode = CWahWah::kModeEnvelope;
    wah.SetRateSens (0.0f);
    for (int n = 0; n < 1000; ++n)
        wah.Process (Sine (n, 1.0f));
    EXPECT_EQ (wah.follower.level, 0.0f);
    EXPECT_EQ (wah.lfo.increment, 0.0f);
}

TEST (WahWah, ClearingEmptiesTheFilterButKeepsTheSweep)
{
    WahWahWrapper wrapper (44100.0f);
    wrapper.enabled = true;
    for (int n = 0; n < 500; ++n)
        wrapper.Process (Sine (n, 0.5f));
    const float phase = wrapper.wah.lfo.phase;
    const float smoothed = wrapper.wah.smoothed;
    wrapper.ClearStates();
    EXPECT_EQ (wrapper.wah.filter.low, 0.0f);
    EXPECT_EQ (wrapper.wah.filter.band, 0.0f);
    EXPECT_EQ (wrapper.wah.filter.high, 0.0f);
    EXPECT_EQ (wrapper.wah.lfo.phase, phase);
    EXPECT_EQ (wrapper.wah.smoothed, smoothed);
}
} // namespace
