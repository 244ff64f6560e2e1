/*
 * Tests that DeviceRatePlan picks an internal rate for each device rate, and that RateConverter
 * turns a stream pulled from a source callback into output at another rate. Each RateConverter
 * test calls Prepare with a rate pair, then Process for blocks of output frames. Process asks the
 * source for input frames as it needs them. Reset clears the state between runs so that each run
 * starts from the same point. The tests check pitch, level, channel symmetry, that the output is
 * the same for any block size, and that LatencySamples matches the measured delay.
 */
#include "effects/RateConverter.h"
#include "tests/PitchMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace
{
// Device rates that are exact multiples of 44100 or 48000 keep that rate with hold set to the
// multiple minus one, so 352800 gives 44100 with hold 7. Any other rate is converted from the
// nearer of the two rates: 46000 takes 44100, and 46050, the exact midpoint, takes 48000. Even
// 44100.5 converts.
TEST (DeviceRatePlan, MultiplesAreHeldAndEveryOtherRateIsConvertedFromTheNearerRate)
{
    struct Case
    {
        double device;
        float internal;
        int hold;
        bool converts;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {
             Case { 44100, 44100, 0, false }, { 48000, 48000, 0, false }, { 88200, 44100, 1, false },
             { 96000, 48000, 1, false }, { 132300, 44100, 2, false }, { 144000, 48000, 2, false },
             { 176400, 44100, 3, false }, { 192000, 48000, 3, false }, { 352800, 44100, 7, false },
             { 384000, 48000, 7, false },
             { 8000, 44100, 0, true }, { 11025, 44100, 0, true }, { 22050, 44100, 0, true },
             { 32000, 44100, 0, true }, { 46000, 44100, 0, true }, { 46050, 48000, 0, true },
             { 50000, 48000, 0, true }, { 64000, 48000, 0, true }, { 100000, 48000, 0, true },
             { 44100.5, 44100, 0, true },
             // Nothing to convert to: played as it is computed, and never a crash.
             { 0, 44100, 0, false }, { -48000, 44100, 0, false }, { nan, 44100, 0, false } })
    {
        const auto plan = DeviceRatePlan::For (c.device);
        EXPECT_EQ (plan.internalRate, c.internal) << c.device;
        EXPECT_EQ (plan.holdSamples, c.hold) << c.device;
        EXPECT_EQ (plan.converts, c.converts) << c.device;
    }
}

struct RatePair
{
    double from, to;
};
// Each pair is the internal rate and device rate of a converting row in the table above.
const RatePair ratePairs[] = { { 44100, 8000 }, { 44100, 22050 }, { 44100, 32000 },
                               { 48000, 50000 }, { 48000, 64000 }, { 48000, 100000 } };

// A sine at the input rate, frame after frame however the converter asks for it.
struct SineSource
{
    // Radians per input frame.
    double step;
    // Carried across calls, so consecutive pulls continue the sine without a jump.
    double phase = 0.0;
    void operator() (float* left, float* right, int frames)
    {
        ASSERT_GE (frames, 1);
        // The converter must ask for between 1 and maxInputFrames frames per call.
        ASSERT_LE (frames, RateConverter::maxInputFrames);
        for (int i = 0; i < frames; ++i, phase += step)
        {
            left[i] = static_cast<float> (0.5 * std::sin (phase));
            // The right channel is the negated left, so a test can compare the two outputs sample
            // for sample.
            right[i] = -left[i];
        }
    }
};

// `total` output frames in blocks of the sizes given, in turn.
std::vector<float> Convert (RateConverter& converter, SineSource source, int total, std::vector<int> blocks,
                            std::vector<float>* rightOut = nullptr)
{
    std::vector<float> left (static_cast<size_t> (total)), right (left.size());
    for (int done = 0, b = 0; done < total; ++b)
    {
        // Block sizes repeat in turn and the last block is cut short. With {7, 1, 300} the blocks
        // are 7, 1, 300, 7, 1, 300 and so on.
        const int n = std::min (total - done, blocks[static_cast<size_t> (b) % blocks.size()]);
        converter.Process (left.data() + done, right.data() + done, n, source);
        done += n;
    }
    if (rightOut != nullptr)
        *rightOut = right;
    return left;
}

// The pitch and level of a tone survive the conversion, and the output does not depend on how a
// host cuts it into blocks (one frame at a time included).
TEST (RateConverter, KeepsPitchAndLevelInAnyBlockSize)
{
    for (const auto& pair : ratePairs)
    {
        SCOPED_TRACE (::testing::Message() << pair.from << " -> " << pair.to);
        RateConverter converter;
        ASSERT_TRUE (converter.Prepare (pair.from, pair.to));
        const double tone = 1000.0;
        // At 44100 Hz the 1000 Hz tone advances about 0.1425 rad per frame.
        const SineSource sine { 2.0 * M_PI * tone / pair.from };
        const int total = static_cast<int> (pair.to); // a second
        std::vector<float> right;
        const auto whole = Convert (converter, sine, total, { total }, &right);

        // Past the leading silence and the filter's rise.
        const std::vector<float> steady (whole.begin() + total / 10, whole.end());
        const double measured = PitchMeasure::FundamentalHz (steady, pair.to, tone);
        // The pitch error in cents (1200 times log2 of the frequency ratio) must be within 0.05.
        EXPECT_NEAR (1200.0 * std::log2 (measured / tone), 0.0, 0.05);
        float peak = 0.0f;
        for (std::size_t n = 0; n < steady.size(); ++n)
        {
            peak = std::max (peak, std::abs (steady[n]));
            // The right channel is offset by total / 10 to line up with steady, and it must be the
            // exact negation.
            ASSERT_EQ (right[n + total / 10], -steady[n]) << "the channels are converted alike";
        }
        // A 1% amplitude tolerance is about 0.086 dB.
        EXPECT_NEAR (peak, 0.5f, 0.5f * 0.01f); // within 0.1 dB

        for (const auto& blocks : { std::vector<int> { 1 }, { 7, 1, 300 }, { 4096 }, { 255, 257 } })
        {
            // Without Reset the state left by the previous run would change the output. With it,
            // each block pattern must reproduce the single-block run bit for bit.
            converter.Reset();
            EXPECT_EQ (Convert (converter, sine, total, blocks), whole) << "blocks of " << blocks[0];
        }
    }
}

// A click made at the source between two blocks comes out as late as the converter reports.
TEST (RateConverter, ReportsTheDelayAnEventReallyHas)
{
    for (const auto& pair : ratePairs)
    {
        SCOPED_TRACE (::testing::Message() << pair.from << " -> " << pair.to);
        RateConverter converter;
        ASSERT_TRUE (converter.Prepare (pair.from, pair.to));
        // The latency is in output samples at pair.to.
        const int latency = converter.LatencySamples();
        std::printf ("%.0f -> %.0f Hz: latency %d samples (%.2f ms)\n", pair.from, pair.to, latency, 1000.0 * latency / pair.to);
        EXPECT_GT (latency, 0);
        // Half the sinc's length: some 46 samples at the lower of the two rates.
        EXPECT_LT (latency * std::min (pair.from, pair.to) / pair.to, 50.0);

        for (const int blockSize : { 1, 64, 500 })
            for (const int clickBlock : { 0, 3, 10 })
            {
                SCOPED_TRACE (::testing::Message() << "blocks of " << blockSize << ", click in block " << clickBlock);
                converter.Reset();
                bool clickNext = false;
                // The source emits silence, with a unit click on the first frame of the first pull
                // after clickNext is set.
                auto source = [&] (float* left, float* right, int frames) {
                    std::fill (left, left + frames, 0.0f);
                    std::fill (right, right + frames, 0.0f);
                    if (clickNext)
                        left[0] = 1.0f;
                    clickNext = false;
                };
                // The run covers the click's block plus four times the latency and 64 frames of
                // margin, so the delayed peak falls inside it.
                const int total = (clickBlock + 1) * blockSize + 4 * latency + 64;
                std::vector<float> left (static_cast<size_t> (total)), right (left.size());
                for (int done = 0, b = 0; done < total; ++b)
                {
                    const int n = std::min (total - done, blockSize);
                    // The flag stays set until the source is called, because a block may be served
                    // from input the converter already holds.
                    clickNext = clickNext || b == clickBlock;
                    converter.Process (left.data() + done, right.data() + done, n, source);
                    done += n;
                }
                const auto peakAt = std::max_element (left.begin(), left.end(), [] (float a, float b) {
                    return std::abs (a) < std::abs (b);
                }) - left.begin();
                // For example, blocks of 64 with the click in block 3 put the peak at 192 +
                // latency, give or take 1.5 samples.
                EXPECT_NEAR (static_cast<double> (peakAt), clickBlock * blockSize + latency, 1.5);
            }
    }
}

TEST (RateConverter, RefusesWhatCannotBeConverted)
{
    RateConverter converter;
    // Zero rates, negative rates and a 1000-fold ratio are all refused.
    for (const RatePair& pair : { RatePair { 44100, 0 }, { 0, 44100 }, { 44100, -8000 }, { 44100, 44100 * 1000.0 } })
    {
        EXPECT_FALSE (converter.Prepare (pair.from, pair.to)) << pair.from << " -> " << pair.to;
        EXPECT_FALSE (converter.IsActive());
        EXPECT_EQ (converter.LatencySamples(), 0);
    }
    // Unprepared, it gives silence and asks its source for nothing.
    float left[16], right[16];
    std::fill (left, left + 16, 1.0f);
    converter.Process (left, right, 16, [] (float*, float*, int) { FAIL() << "source called"; });
    // Unprepared, Process overwrites the 1.0 fill with zeros.
    EXPECT_EQ (left[15], 0.0f);
}
} // namespace
