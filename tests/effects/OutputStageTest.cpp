/*
 * Checks the output stage against fixed numbers: the saturation curve by exact input-output pairs
 * and a fine monotonic sweep, and the volume stage by its meter release at two rates and by runs
 * of samples at 44100 Hz. Each fixture test starts from a new stage, whose gain rises from zero on
 * the first samples.
 */
#include "effects/OutputSaturation.h"
#include "effects/VolumeWithMetering.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct SaturationCase
{
    float in, out;
};

// Exact equality holds because these outputs are exact binary fractions; inputs of magnitude 2 and
// beyond sit at full scale ±1.
TEST (OutputSaturation, HalvesThenClipsSoftly)
{
    for (const SaturationCase& c : { SaturationCase { 0.0f, 0.0f }, SaturationCase { 0.5f, 0.3671875f },
                                     SaturationCase { 1.0f, 0.6875f }, SaturationCase { -1.0f, -0.6875f },
                                     SaturationCase { 2.0f, 1.0f }, SaturationCase { -2.0f, -1.0f },
                                     SaturationCase { 50.0f, 1.0f }, SaturationCase { -50.0f, -1.0f } })
        EXPECT_EQ (OutputSaturation (c.in), c.out) << "in " << c.in;
}

TEST (OutputSaturation, RisesMonotonicallyToFullScale)
{
    float previous = OutputSaturation (-3.0f);
    // Repeated 0.001 steps pick up float rounding, so x only comes near each thousandth; only the
    // order of the outputs is checked.
    for (float x = -3.0f; x <= 3.0f; x += 0.001f)
    {
        const float y = OutputSaturation (x);
        ASSERT_GE (y, previous) << x;
        previous = y;
    }
}

TEST (VolumeWithMetering, MeterReleaseAtBothRates)
{
    // Set so that 5 s of samples take the meter to 1 %: 0.01^(1/220500) ≈ 0.9999791 and
    // 0.01^(1/240000) ≈ 0.9999808.
    EXPECT_NEAR (SimpleVolumeWithMetering (44100.0f).meterRelease, 0.9999791f, 1e-7f);
    EXPECT_NEAR (SimpleVolumeWithMetering (48000.0f).meterRelease, 0.9999808f, 1e-7f);
}

class VolumeAt44100 : public ::testing::Test
{
protected:
    SimpleVolumeWithMetering stage { 44100.0f };

    StereoSample Run (int samples, StereoSample in)
    {
        StereoSample out;
        for (int n = 0; n < samples; ++n)
            out = stage.Process (in);
        return out;
    }
};

TEST_F (VolumeAt44100, FadesInAfterConstruction)
{
    EXPECT_NEAR (stage.Process ({ 1.0f, 1.0f }).left, 0.01f, 1e-5f); // one 100-sample smoothing step
    EXPECT_NEAR (Run (1000, { 1.0f, -0.5f }).right, -0.5f, 1e-3f);
}

TEST_F (VolumeAt44100, AClickRaisesTheMeterAtOnceAndItFallsTo1PercentIn5s)
{
    Run (2000, {}); // let the volume settle at 1
    stage.Process ({ 1.0f, 1.0f });
    const float peak = stage.MeterValue();
    EXPECT_NEAR (peak, 1.0f, 2e-4f);
    Run (5 * 44100, {});
    EXPECT_NEAR (stage.MeterValue() / peak, 0.01f, 1e-4f);
}

TEST_F (VolumeAt44100, OppositeChannelsReadZeroOnTheMeter)
{
    for (int n = 0; n < 3000; ++n)
    {
        const float x = std::sin (0.01f * static_cast<float> (n));
        stage.Process ({ x, -x });
        // A channel and its negation hold the meter at exactly zero, so the meter reads a mix of
        // the channels that cancels, not each channel's own level.
        ASSERT_EQ (stage.MeterValue(), 0.0f);
    }
}

TEST_F (VolumeAt44100, VolumeZeroDecaysToSilenceWithA100SampleSmoothing)
{
    Run (2000, { 0.8f, 0.8f });
    stage.SetVolume (0.0f);
    // 0.99^460 is below 1 %; the smoother's denormal guard leaves about 1e-4 of gain.
    const StereoSample out = Run (460, { 0.8f, 0.8f });
    EXPECT_LT (out.left, 0.8f * 0.0101f);
    EXPECT_LT (Run (5000, { 0.8f, 0.8f }).left, 0.8f * 1e-4f);
    EXPECT_LT (stage.MeterValue(), 0.8f); // falling, with the 5 s release
}
} // namespace
