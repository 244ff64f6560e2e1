/*
 * Checks CAmpSim by reading its public fields after construction, ChangeType, SetOverdrive and
 * Process. It covers the per-type coefficient table, the coefficients derived from the sample
 * rate, the drive settings, the DC gain of each type's cabinet, which calls clear the filter
 * states, and how AmpSimWrapper passes, freezes or clears the amp. The tests compare members
 * directly, so they depend on those fields staying public under these names.
 */
#include "effects/AmpSim.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using CQelAmpSim::AmpType;
using CQelAmpSim::CAmpSim;

// A 330 Hz sine at amplitude 0.5 for sample n at 44100 Hz, used as a non-silent input that stirs
// every state.
float Sine (int n) { return 0.5f * std::sin (6.2831853f * 330.0f * static_cast<float> (n) / 44100.0f); }

TEST (AmpSim, TypeTableHoldsTheFiveVoicings)
{
    // Rows in AmpType's field order; the EXPECT_EQ checks below compare floats exactly, so the
    // table's literals must match these bit for bit.
    const AmpType expected[] = {
        { 2280.0f, 0.9873f, 1.0f, 0.4488f, 0.8141f, 0.55f, 0.70f },     // TWIN
        { 2700.0f, 0.9958f, 0.9527f, 0.26772f, 0.8582f, 0.60f, 0.55f }, // JCM
        { 1260.0f, 0.9873f, 0.8425f, 0.2992f, 0.9685f, 0.60f, 0.85f },  // AC
        { 2200.0f, 0.9927f, 0.1653f, 0.0472f, 0.9606f, 0.65f, 0.56f },  // RJC
        { 630.0f, 0.9990f, 0.9291f, 0.8897f, 0.1889f, 0.70f, 0.85f },   // BASS
    };
    for (int t = 0; t < CAmpSim::kNumTypes; ++t)
    {
        CAmpSim amp (44100.0f);
        amp.ChangeType (t);
        const AmpType& row = expected[t];
        EXPECT_EQ (amp.type, t);
        EXPECT_EQ (amp.c1, row.c1) << "type " << t;
        EXPECT_EQ (amp.c2, row.c2) << "type " << t;
        EXPECT_EQ (amp.c3, row.c3) << "type " << t;
        EXPECT_EQ (amp.c4, row.c4) << "type " << t;
        EXPECT_EQ (amp.cabinetFeedback, row.cabinetFeedback) << "type " << t;
        EXPECT_EQ (amp.cabinetTap, row.cabinetTap) << "type " << t;
        // The tone coefficient is 4 x frequency / rate: for type 0, 4 x 2280 / 44100 = 0.206803.
        EXPECT_NEAR (amp.tone.coefficient, 4.0f * row.toneFrequency / 44100.0f, 1e-7f) << "type " << t;
    }
}

// Figures one sample rate must give; the two tone coefficients are 4 x 2280 and 4 x 630 divided by
// the rate.
struct RateFigures
{
    float rate;
    float smoothCoef, smoothResonance;
    float toneCoefficientType0, toneCoefficientType4;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo (const RateFigures& f, std::ostream* os) { *os << f.rate << " Hz"; }

class AmpSimAtRate : public ::testing::TestWithParam<RateFigures>
{
};

TEST_P (AmpSimAtRate, CoefficientsFollowTheRate)
{
    const RateFigures& f = GetParam();
    CAmpSim amp (f.rate);
    EXPECT_NEAR (amp.smoothCoef, f.smoothCoef, 5e-5f);
    EXPECT_NEAR (amp.smoothResonance, f.smoothResonance, 5e-4f);
    EXPECT_NEAR (amp.tone.coefficient, f.toneCoefficientType0, 5e-7f);
    amp.ChangeType (4);
    EXPECT_NEAR (amp.tone.coefficient, f.toneCoefficientType4, 5e-7f);
}

// At 48000 the tone coefficients are 9120 / 48000 = 0.19 and 2520 / 48000 = 0.0525.
INSTANTIATE_TEST_SUITE_P (Rates, AmpSimAtRate,
                          ::testing::Values (RateFigures { 44100.0f, 0.4898f, 0.888f, 0.206803f, 0.057143f },
                                             RateFigures { 48000.0f, 0.45f, 0.845f, 0.19f, 0.0525f }));

struct OverdriveCase
{
    float v, drive, driveGain;
};

TEST (AmpSim, OverdriveSetsDriveAndMakeUpGain)
{
    // The figures fit drive = 65 v² + 1 and driveGain = (1 + 2v) / drive: at v = 0.5 that is 17.25
    // and 2 / 17.25 = 1 / 8.625; at v = 1 it is 66 and 3 / 66.
    for (const OverdriveCase& c : { OverdriveCase { 0.0f, 1.0f, 1.0f }, OverdriveCase { 0.5f, 17.25f, 1.0f / 8.625f },
                                    OverdriveCase { 1.0f, 66.0f, 1.5f / 33.0f } })
    {
        CAmpSim amp (44100.0f);
        amp.SetOverdrive (c.v);
        EXPECT_FLOAT_EQ (amp.drive, c.drive) << "v " << c.v;
        EXPECT_FLOAT_EQ (amp.driveGain, c.driveGain) << "v " << c.v;
    }
}

// Full drive on a full-scale sample: w = 66 x 4383 / 39231 x 1.5 / 33 (about 0.335), which the
// smoother's first step scales by its coefficient.
TEST (AmpSim, FullDriveSaturatesAFullScaleSample)
{
    CAmpSim amp (44100.0f);
    amp.SetOverdrive (1.0f);
    amp.Process (1.0f);
    EXPECT_NEAR (amp.smooth1 / amp.smoothCoef, 66.0 * 4383.0 / 39231.0 * (1.5 / 33.0), 1e-6);
}

TEST (AmpSim, OverdriveZeroSkipsTheSaturationStage)
{
    CAmpSim amp (44100.0f);
    amp.SetOverdrive (0.0f);
    float energy = 0.0f;
    for (int n = 0; n < 1000; ++n)
        energy += std::fabs (amp.Process (Sine (n)));
    // With drive off the two smoothers after the saturation stay at exactly zero, which shows the
    // stage is not run at all.
    EXPECT_EQ (amp.smooth1, 0.0f);
    EXPECT_EQ (amp.smooth2, 0.0f);
    EXPECT_GT (energy, 0.0f); // tone stage and cabinet still sound
}

// At DC the tone stage gives 0.75 x (1 + 0.6) = 1.2 (its band output, weighted 1.2, dies out) and
// every lattice section passes DC with gain 1, except one with coefficient exactly 1, which
// inverts. So the DC gain is 1.2 x (1 - tap x G / (1 + feedback x G)), G = +-1: a check of the
// tone weights, the feedback and the tap of every type.
TEST (AmpSim, DirectCurrentGainMatchesEachTypesCabinet)
{
    for (int t = 0; t < CAmpSim::kNumTypes; ++t)
    {
        CAmpSim amp (44100.0f);
        amp.ChangeType (t);
        const AmpType& row = CAmpSim::AmpTypes[t];
        const float latticeGain = t == 0 ? -1.0f : 1.0f; // TWIN's second section has c = 1
        const float expected = 1.2f * (1.0f - row.cabinetTap * latticeGain / (1.0f + row.cabinetFeedback * latticeGain));
        float y = 0.0f;
        // 400000 samples, about 9 s at 44100, give the filter and cabinet states time to settle on
        // their DC values.
        for (int n = 0; n < 400000; ++n)
            y = amp.Process (0.1f);
        EXPECT_NEAR (y / 0.1f, expected, 1e-3f) << "type " << t;
    }
}

TEST (AmpSim, ChangingTypeClearsTheStatesOnlyWhenTheTypeChanges)
{
    CAmpSim amp (44100.0f);
    amp.SetOverdrive (0.5f);
    amp.ChangeType (2);
    for (int n = 0; n < 500; ++n)
        amp.Process (Sine (n));
    // A copy of the whole amp, so both states and settings can be compared after the later calls.
    const CAmpSim before = amp;

    amp.ChangeType (2);
    EXPECT_EQ (amp.tone.band, before.tone.band);
    EXPECT_EQ (amp.lattice[3], before.lattice[3]);
    EXPECT_EQ (amp.smooth2, before.smooth2);
    // Guards against a vacuous pass: the equality checks above mean something only if the state
    // was nonzero.
    ASSERT_NE (before.tone.band, 0.0f);

    amp.ChangeType (3);
    EXPECT_EQ (amp.type, 3);
    for (const float s : { amp.tone.low, amp.tone.band, amp.tone.high, amp.cabinetState, amp.lattice[0], amp.lattice[1],
                           amp.lattice[2], amp.lattice[3], amp.smooth1, amp.smooth2 })
        EXPECT_EQ (s, 0.0f);
    EXPECT_EQ (amp.drive, before.drive); // settings survive
}

TEST (AmpSim, TypeOutsideTheTableIsClampedToIt)
{
    CAmpSim amp (44100.0f);
    // Out-of-range indices clamp to the ends of the table, 0 and kNumTypes - 1.
    amp.ChangeType (9);
    EXPECT_EQ (amp.type, 4);
    amp.ChangeType (-3);
    EXPECT_EQ (amp.type, 0);
}

TEST (AmpSim, DisabledPassesInputUnchangedAndFreezesItsState)
{
    // The wrapper's enabled flag is left as constructed; the test expects that state to pass input
    // through untouched.
    AmpSimWrapper wrapper (44100.0f);
    wrapper.amp.SetOverdrive (0.7f);
    for (int n = 0; n < 100; ++n)
        wrapper.amp.Process (Sine (n));
    const CAmpSim before = wrapper.amp;
    // Exact equality: while disabled, each output must be the input sample bit for bit, and the
    // amp must not advance.
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ (wrapper.Process (Sine (n)), Sine (n));
    EXPECT_EQ (wrapper.amp.smooth1, before.smooth1);
    EXPECT_EQ (wrapper.amp.cabinetState, before.cabinetState);
}

TEST (AmpSim, ClearingKeepsTypeAndSettings)
{
    AmpSimWrapper wrapper (44100.0f);
    wrapper.enabled = true;
    wrapper.amp.SetOverdrive (0.7f);
    wrapper.amp.ChangeType (1);
    for (int n = 0; n < 500; ++n)
        wrapper.Process (Sine (n));
    wrapper.ClearStates();
    EXPECT_EQ (wrapper.amp.cabinetState, 0.0f);
    EXPECT_EQ (wrapper.amp.tone.low, 0.0f);
    EXPECT_EQ (wrapper.amp.smooth1, 0.0f);
    EXPECT_EQ (wrapper.amp.type, 1);
    EXPECT_EQ (wrapper.amp.c1, CAmpSim::AmpTypes[1].c1);
    // 0.7 squared is 0.49, so clearing keeps the drive that SetOverdrive (0.7) set.
    EXPECT_FLOAT_EQ (wrapper.amp.drive, 65.0f * 0.49f + 1.0f);
}
} // namespace
