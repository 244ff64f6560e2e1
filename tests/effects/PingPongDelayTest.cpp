#include "effects/PingPongDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct Taps
{
    std::vector<float> left, right;
};

// Feeds an impulse at sample 0 and records both taps for `length` samples.
Taps RecordImpulse (CPingPongDelay& delay, int length)
{
    Taps taps;
    for (int n = 0; n < length; ++n)
    {
        delay.Process (n == 0 ? 1.0f : 0.0f);
        taps.left.push_back (delay.tapLeft);
        taps.right.push_back (delay.tapRight);
    }
    return taps;
}

int PeakIn (const std::vector<float>& v, int from, int to)
{
    return static_cast<int> (std::max_element (v.begin() + from, v.begin() + to,
                                               [] (float a, float b) { return std::fabs (a) < std::fabs (b); })
                             - v.begin());
}

class PingPongDelayAt44100 : public ::testing::Test
{
protected:
    CPingPongDelay delay { 44100.0f };

    void Configure (float time, float spread, float feedback)
    {
        delay.SetTime (time);
        delay.SetSpread (spread);
        delay.SetFeedback (feedback);
        delay.SetLevel (1.0f);
        delay.Reset(); // jump to the time instead of gliding there
    }
};

TEST_F (PingPongDelayAt44100, LinesHoldHalfASecond)
{
    EXPECT_EQ (delay.left.length, 22050);
    EXPECT_EQ (delay.right.length, 22050);
    EXPECT_EQ (delay.left.buffer.size(), 22051u);
    EXPECT_EQ (CPingPongDelay (48000.0f).left.length, 24000);
}

// Time 0.6: left echo 13230 samples after the input, right echo 13230 after that, and the next
// left echo, scaled by the feedback, 13231 later (the feedback uses the previous sample's tap).
TEST_F (PingPongDelayAt44100, EchoesAlternateLeftRightLeft)
{
    Configure (0.6f, 1.0f, 0.5f);
    const Taps taps = RecordImpulse (delay, 45000);

    EXPECT_EQ (PeakIn (taps.left, 1, 26000), 13230);
    EXPECT_NEAR (taps.left[13230], 1.0f, 2e-3f);
    EXPECT_EQ (PeakIn (taps.right, 1, 39000), 26460);
    EXPECT_NEAR (taps.right[26460], 1.0f, 3e-3f);
    EXPECT_EQ (PeakIn (taps.left, 26000, 45000), 39691);
    EXPECT_NEAR (taps.left[39691], 0.95f * 0.5f, 3e-3f);
}

TEST_F (PingPongDelayAt44100, FeedbackZeroGivesASingleEchoEachSide)
{
    Configure (0.6f, 1.0f, 0.0f);
    const Taps taps = RecordImpulse (delay, 60000);
    for (int n = 13232; n < 60000; ++n)
        ASSERT_EQ (taps.left[n], 0.0f) << n;
    for (int n = 26463; n < 60000; ++n) // the interpolated echo spans three samples
        ASSERT_EQ (taps.right[n], 0.0f) << n;
    EXPECT_GT (taps.right[26460], 0.9f);
}

TEST_F (PingPongDelayAt44100, SpreadZeroPutsTheRightEchoJustAfterTheLeft)
{
    Configure (0.6f, 0.0f, 0.0f);
    EXPECT_EQ (delay.spread, 0.001f);
    const Taps taps = RecordImpulse (delay, 14000);
    EXPECT_EQ (PeakIn (taps.right, 1, 14000), 13230 + 13); // 0.001 x 13230 samples later
}

// Time 0 reads the slot about to be overwritten: a full half-second delay.
TEST_F (PingPongDelayAt44100, TimeZeroIsTheFullLine)
{
    Configure (0.0f, 1.0f, 0.0f);
    const Taps taps = RecordImpulse (delay, 23000);
    EXPECT_EQ (PeakIn (taps.left, 1, 23000), 22050);
    EXPECT_EQ (taps.left[22050], 1.0f);
}

TEST_F (PingPongDelayAt44100, TimeChangeGlidesOver250ms)
{
    Configure (0.2f, 1.0f, 0.0f);
    delay.SetTime (0.8f);
    for (int n = 0; n < 5512; ++n)
        delay.Process (0.0f);
    EXPECT_GT (std::fabs (delay.smoothedTime - 0.8f), 0.05f); // still on its way at 125 ms
    for (int n = 0; n < 5513; ++n)
        delay.Process (0.0f);
    EXPECT_NEAR (delay.smoothedTime, 0.8f, 0.0105f * 0.6f); // 99 % there at 250 ms
}

TEST (PingPongDelay, TimeCoefficientAtBothRates)
{
    EXPECT_NEAR (CPingPongDelay (44100.0f).timeCoef, 0.9995824f, 1e-7f);
    EXPECT_NEAR (CPingPongDelay (48000.0f).timeCoef, 0.9996163f, 1e-7f);
}

// A fresh delay at level 0 is exactly dry. Once echoes circulate, the level smoother's denormal
// guard (1e-6 added every sample) settles at about 1e-4, so the wet signal stays 80 dB down.
TEST_F (PingPongDelayAt44100, LevelZeroIsDry)
{
    Configure (0.1f, 1.0f, 0.9f);
    delay.SetLevel (0.0f);
    for (int n = 0; n < 40000; ++n)
    {
        const float c = 0.8f * std::sin (0.05f * static_cast<float> (n));
        const StereoSample out = delay.Process (c);
        if (n < 2205) // before the first echo
        {
            ASSERT_EQ (out.left, c);
            ASSERT_EQ (out.right, c);
        }
        ASSERT_LE (std::fabs (out.left - c), 1e-4f * std::fabs (delay.tapLeft) + 1e-7f) << n;
        ASSERT_LE (std::fabs (out.right - c), 1e-4f * std::fabs (delay.tapRight) + 1e-7f) << n;
    }
}

TEST_F (PingPongDelayAt44100, ResetEmptiesTheEchoesAndJumpsToTheTime)
{
    Configure (0.3f, 1.0f, 0.9f);
    for (int n = 0; n < 30000; ++n)
        delay.Process (n == 0 ? 1.0f : 0.0f);
    delay.SetTime (0.7f);
    delay.Reset();
    EXPECT_EQ (delay.smoothedTime, 0.7f);
    for (int n = 0; n < 50000; ++n)
    {
        const StereoSample out = delay.Process (0.0f);
        ASSERT_EQ (out.left, 0.0f) << n;
        ASSERT_EQ (out.right, 0.0f) << n;
    }
}

TEST (PingPongDelay, OutOfRangeTimeAndSpreadStayInsideTheLines)
{
    CPingPongDelay delay (44100.0f);
    delay.SetTime (1.5f);
    delay.SetSpread (-2.0f);
    EXPECT_EQ (delay.time, 1.0f);
    EXPECT_EQ (delay.spread, 0.001f);
    delay.SetTime (-1.0f);
    delay.SetSpread (3.0f);
    EXPECT_EQ (delay.time, 0.0f);
    EXPECT_EQ (delay.spread, 1.0f);
}
} // namespace
