#include "effects/Reverb.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
// In the order: diffusers 1-4, branch A all-passes, branch B all-passes, delayA, delayB.
using Lengths = std::array<int, 10>;

Lengths LengthsOf (const FX_Reverb::Lines& l)
{
    return { l.diffuser1.length, l.diffuser2.length, l.diffuser3.length, l.diffuser4.length, l.tankA1.length,
             l.tankA2.length,    l.tankB1.length,    l.tankB2.length,    l.delayA.length,    l.delayB.length };
}

template <typename Check>
void ForEachLine (const FX_Reverb::Lines& l, Check check)
{
    for (const DelayLine* line : { &l.diffuser1, &l.diffuser2, &l.diffuser3, &l.diffuser4, &l.tankA1, &l.tankA2,
                                   &l.tankB1, &l.tankB2, &l.delayA, &l.delayB })
        check (*line);
}

void ExpectEmpty (const FX_Reverb::Lines& lines)
{
    ForEachLine (lines, [] (const DelayLine& line) {
        EXPECT_EQ (line.writePos, 0);
        for (const float s : line.buffer)
            ASSERT_EQ (s, 0.0f);
    });
}

StereoSample Noise (int n)
{
    const float t = static_cast<float> (n);
    return { 0.5f * std::sin (0.37f * t) + 0.2f * std::sin (2.1f * t), 0.4f * std::sin (0.11f * t) };
}

void Feed (FX_Reverb& reverb, int samples)
{
    for (int n = 0; n < samples; ++n)
        reverb.Process (Noise (n));
}

struct SizeCase
{
    float rate, size;
    Lengths lengths;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo (const SizeCase& c, std::ostream* os) { *os << c.rate << " Hz, size " << c.size; }

class ReverbSize : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P (ReverbSize, LineLengthsScaleWithRateAndSize)
{
    FX_Reverb reverb (GetParam().rate);
    reverb.MakeRevBuffers (GetParam().size);
    reverb.Process ({}); // takes the new lines in
    EXPECT_EQ (LengthsOf (reverb.CurrentLines()), GetParam().lengths);
    ForEachLine (reverb.CurrentLines(), [] (const DelayLine& line) {
        EXPECT_EQ (line.maxLength, line.length);
        EXPECT_EQ (line.buffer.size(), static_cast<size_t> (line.length) + 1);
    });
}

INSTANTIATE_TEST_SUITE_P (
    RatesAndSizes, ReverbSize,
    ::testing::Values (
        SizeCase { 44100.0f, 0.5f, { 82, 164, 487, 777, 1329, 1530, 1450, 1248, 2101, 1981 } },
        SizeCase { 44100.0f, 1.0f, { 165, 329, 975, 1555, 2658, 3060, 2901, 2497, 4203, 3963 } },
        SizeCase { 44100.0f, 1.5f, { 248, 494, 1463, 2333, 3987, 4590, 4352, 3746, 6304, 5945 } },
        SizeCase { 48000.0f, 0.5f, { 90, 179, 531, 846, 1446, 1665, 1579, 1359, 2287, 2156 } },
        SizeCase { 48000.0f, 1.0f, { 180, 358, 1062, 1693, 2893, 3331, 3158, 2718, 4574, 4313 } },
        SizeCase { 48000.0f, 1.5f, { 270, 538, 1593, 2540, 4339, 4996, 4737, 4078, 6862, 6470 } }));

TEST (Reverb, ConstructionBuildsSizeOne)
{
    const FX_Reverb reverb (44100.0f);
    EXPECT_EQ (LengthsOf (reverb.CurrentLines()), (Lengths { 165, 329, 975, 1555, 2658, 3060, 2901, 2497, 4203, 3963 }));
}

TEST (Reverb, LevelZeroPassesTheInputPairExactly)
{
    FX_Reverb reverb (44100.0f);
    reverb.SetLevel (0.0f);
    reverb.SetDecay (1.0f);
    for (int n = 0; n < 20000; ++n)
    {
        const StereoSample in = Noise (n);
        const StereoSample out = reverb.Process (in);
        ASSERT_EQ (out.left, in.left);
        ASSERT_EQ (out.right, in.right);
    }
    EXPECT_NE (reverb.dampStateA, 0.0f); // the tank ran all along
}

// A size change while the tail rings: the old tail fades out over 20 ms (no cut, no click), the new
// empty lines take over and the wet signal fades back in. The dry signal is never touched.
TEST (Reverb, ASizeChangeFadesTheOldTailOutAndTheNewLinesIn)
{
    constexpr float rate = 44100.0f;
    FX_Reverb reverb (rate);
    reverb.SetLevel (1.0f);
    reverb.SetDecay (0.8f);
    reverb.SetDamping (0.3f);
    Feed (reverb, 10000);
    const auto rms = [] (const std::vector<float>& x, size_t from, size_t to) {
        double sum = 0.0;
        for (size_t n = from; n < to; ++n)
            sum += static_cast<double> (x[n]) * x[n];
        return std::sqrt (sum / static_cast<double> (to - from));
    };
    std::vector<float> before;
    for (int n = 0; n < 400; ++n)
        before.push_back (reverb.Process ({}).left); // the tail alone: no dry signal from here on
    const int oldLength = reverb.CurrentLines().delayA.length;

    reverb.MakeRevBuffers (0.8f);
    const int fade = static_cast<int> (FX_Reverb::kFadeSeconds * rate);
    std::vector<float> after;
    for (int n = 0; n < 3 * fade; ++n)
    {
        after.push_back (reverb.Process ({}).left);
        if (n == fade / 2)
        {
            EXPECT_EQ (reverb.CurrentLines().delayA.length, oldLength) << "the old tail plays on while it fades";
            EXPECT_NEAR (reverb.WetGain(), 0.5f, 0.01f);
        }
        if (n == fade + 1)
            EXPECT_EQ (reverb.CurrentLines().delayA.length, static_cast<int> (reverb.rateScale * 3123.0f * 0.8f));
    }
    EXPECT_EQ (reverb.WetGain(), 1.0f);

    const double tail = rms (before, 0, before.size());
    EXPECT_GT (rms (after, 0, 200), 0.5 * tail) << "the tail is not cut at once";
    EXPECT_LT (rms (after, static_cast<size_t> (fade) - 100, static_cast<size_t> (fade)), 0.2 * tail);
    // Then an empty tank: only the damping states' last values remain, dying out at once.
    float late = 0.0f;
    for (size_t n = static_cast<size_t> (fade) + 200; n < after.size(); ++n)
        late = std::max (late, std::fabs (after[n]));
    EXPECT_LT (late, 1e-20f);
}

TEST (Reverb, TheDrySignalPassesASizeChangeUntouched)
{
    FX_Reverb reverb (44100.0f);
    reverb.SetLevel (0.0f);
    Feed (reverb, 5000);
    reverb.MakeRevBuffers (1.5f);
    for (int n = 0; n < 3000; ++n)
    {
        const StereoSample in = Noise (n);
        const StereoSample out = reverb.Process (in);
        ASSERT_EQ (out.left, in.left) << n;
        ASSERT_EQ (out.right, in.right) << n;
    }
}

// Nothing to fade: a tank that has heard nothing takes new lines with its first sample.
TEST (Reverb, ASilentTankTakesNewLinesAtOnce)
{
    FX_Reverb reverb (48000.0f);
    for (int n = 0; n < 100; ++n)
        reverb.Process ({});
    reverb.MakeRevBuffers (0.5f);
    reverb.Process ({ 0.5f, 0.5f });
    EXPECT_EQ (reverb.CurrentLines().delayB.length, static_cast<int> (reverb.rateScale * 2945.0f * 0.5f));
    EXPECT_EQ (reverb.WetGain(), 1.0f);
}

// Every program recall sends the size again: the same size is no change.
TEST (Reverb, TheSameSizeAgainKeepsTheLinesAndTheirTail)
{
    FX_Reverb reverb (44100.0f);
    reverb.MakeRevBuffers (1.2f);
    Feed (reverb, 5000);
    const FX_Reverb::Lines* lines = &reverb.CurrentLines();
    reverb.MakeRevBuffers (1.2f);
    Feed (reverb, 100);
    EXPECT_EQ (&reverb.CurrentLines(), lines);
    EXPECT_EQ (reverb.WetGain(), 1.0f);
}

TEST (Reverb, ResetEmptiesTheLinesButKeepsSizeAndDamping)
{
    FX_Reverb reverb (48000.0f);
    reverb.MakeRevBuffers (1.5f);
    Feed (reverb, 10000);
    const Lengths lengths = LengthsOf (reverb.CurrentLines());
    const float dampStateB = reverb.dampStateB;

    reverb.Reset();
    ExpectEmpty (reverb.CurrentLines());
    EXPECT_EQ (LengthsOf (reverb.CurrentLines()), lengths);
    EXPECT_EQ (reverb.dampStateB, dampStateB);
}

// With the longest decay and no damping the tail still dies away: each pass into the other
// branch is scaled by at most 0.85 and nothing in the loop amplifies.
TEST (Reverb, TailDiesAwayAtTheLongestDecay)
{
    FX_Reverb reverb (44100.0f);
    reverb.SetLevel (1.0f);
    reverb.SetDecay (1.0f);
    reverb.SetDamping (0.0f);
    reverb.Process ({ 1.0f, 1.0f });
    float early = 0.0f;
    for (int n = 0; n < 44100; ++n)
        early = std::max (early, std::fabs (reverb.Process ({}).left));
    for (int n = 0; n < 20 * 44100; ++n)
        reverb.Process ({});
    float late = 0.0f;
    for (int n = 0; n < 44100; ++n)
        late = std::max (late, std::fabs (reverb.Process ({}).left));
    EXPECT_GT (early, 0.01f);
    EXPECT_LT (late, early * 1e-3f);
}

// Damping 1 lets nothing new into the branches: the wet output holds its last values.
TEST (Reverb, FullDampingFreezesTheWetOutput)
{
    FX_Reverb reverb (44100.0f);
    Feed (reverb, 5000);
    reverb.SetDamping (1.0f);
    const float heldA = reverb.dampStateA;
    for (int n = 0; n < 1000; ++n)
    {
        const StereoSample out = reverb.Process (Noise (n));
        ASSERT_EQ (reverb.dampStateA, heldA);
        ASSERT_EQ (out.left, Noise (n).left + reverb.level * heldA);
    }
}
} // namespace
