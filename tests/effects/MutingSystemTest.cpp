#include "effects/MutingSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST (MutingSystem, ConstructionAtBothRates)
{
    const CMutingSystem at44100 (44100.0f);
    EXPECT_EQ (at44100.countdownReload, 2205);
    EXPECT_FLOAT_EQ (at44100.step, 1.0f / 2205.0f);
    EXPECT_EQ (at44100.gain, 1.0f);
    EXPECT_EQ (CMutingSystem (48000.0f).countdownReload, 2400);
}

// Feeds a constant 1.0 so the output is the gain, and logs every action as it runs.
class MutingAt44100 : public ::testing::Test
{
protected:
    struct Run
    {
        int request;
        int sample;
        float gain;
    };

    CMutingSystem muting { 44100.0f };
    int now = 0; // index of the sample being processed
    std::vector<float> out;
    std::vector<Run> runs;

    void SetUp() override
    {
        out.reserve (100000);
        runs.reserve (2000);
    }

    bool Request (int id)
    {
        return muting.MuteQ ([this, id] { runs.push_back ({ id, now, muting.gain }); });
    }

    void Advance (int samples)
    {
        for (int n = 0; n < samples; ++n, ++now)
        {
            const StereoSample pair = muting.Process ({ 1.0f, 1.0f });
            ASSERT_EQ (pair.left, pair.right);
            out.push_back (pair.left);
        }
    }

    int FirstFadedSample (int from = 0) const
    {
        for (int n = from; n < static_cast<int> (out.size()); ++n)
            if (out[static_cast<size_t> (n)] < 1.0f)
                return n;
        return -1;
    }

    // Separate stretches of silence in the output so far.
    int SilentStretches() const
    {
        int stretches = 0;
        for (size_t n = 0; n < out.size(); ++n)
            if (out[n] <= 0.0f && (n == 0 || out[n - 1] > 0.0f))
                ++stretches;
        return stretches;
    }
};

TEST_F (MutingAt44100, NothingQueuedPassesTheSignalUnchanged)
{
    Advance (10000);
    for (const float y : out)
        ASSERT_EQ (y, 1.0f);
}

// Countdown 2205 reaches 1 after 2204 samples; 2205 samples down, the action at gain 0 on the
// next sample, 2205 samples back up: the change is heard about 100 ms after the request.
TEST_F (MutingAt44100, OneRequestFadesOnceAndRunsItsActionAtSilence)
{
    ASSERT_TRUE (Request (1));
    Advance (30000);

    EXPECT_EQ (FirstFadedSample(), 2204);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0].gain, 0.0f);
    EXPECT_EQ (out[static_cast<size_t> (runs[0].sample)], 0.0f);
    EXPECT_GE (runs[0].sample, 2204 + 2205);
    EXPECT_LE (runs[0].sample, 2204 + 2206);
    EXPECT_EQ (SilentStretches(), 1);

    const int backUp = runs[0].sample + 2206;
    EXPECT_GE (out[static_cast<size_t> (backUp)], 1.0f);
    for (size_t n = static_cast<size_t> (backUp); n < out.size(); ++n)
        ASSERT_GE (out[n], 1.0f) << n; // the fade-in may end a hair above 1; no second fade
}

TEST_F (MutingAt44100, RequestsCloseTogetherShareOneFadeInRequestOrder)
{
    for (int id = 0; id < 3; ++id)
    {
        ASSERT_TRUE (Request (id));
        Advance (441); // 10 ms
    }
    Advance (20000);

    EXPECT_EQ (FirstFadedSample(), 2 * 441 + 2204); // 50 ms after the third request
    ASSERT_EQ (runs.size(), 3u);
    for (int id = 0; id < 3; ++id)
    {
        EXPECT_EQ (runs[static_cast<size_t> (id)].request, id);
        EXPECT_EQ (runs[static_cast<size_t> (id)].sample, runs[0].sample);
        EXPECT_EQ (runs[static_cast<size_t> (id)].gain, 0.0f);
    }
    EXPECT_EQ (SilentStretches(), 1);
}

TEST_F (MutingAt44100, RequestDuringFadeOutJoinsThatFade)
{
    ASSERT_TRUE (Request (0));
    Advance (3000); // the fade-out started at 2204
    ASSERT_TRUE (Request (1));
    Advance (30000);

    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[0].request, 0);
    EXPECT_EQ (runs[1].request, 1);
    EXPECT_EQ (runs[1].sample, runs[0].sample);
    EXPECT_EQ (SilentStretches(), 1);
}

TEST_F (MutingAt44100, RequestDuringFadeInStartsANewFadeAfterItsCountdown)
{
    ASSERT_TRUE (Request (0));
    Advance (5000); // action ran near 4410; fading in now
    ASSERT_LT (out.back(), 1.0f);
    ASSERT_TRUE (Request (1));
    Advance (30000);

    EXPECT_EQ (FirstFadedSample (runs[0].sample + 2206), 5000 + 2204);
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[1].request, 1);
    EXPECT_EQ (runs[1].gain, 0.0f);
    EXPECT_EQ (SilentStretches(), 2);
}

// An action that requests another change: the new one runs at the same bottom, after it.
TEST_F (MutingAt44100, RequestMadeByAnActionRunsAtTheSameBottom)
{
    ASSERT_TRUE (muting.MuteQ ([this] {
        runs.push_back ({ 0, now, muting.gain });
        Request (1);
    }));
    Advance (20000);
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[1].request, 1);
    EXPECT_EQ (runs[1].sample, runs[0].sample);
    EXPECT_EQ (SilentStretches(), 1);
}

// ResetDSP replaces the muting system: whatever was queued in the old one never runs, and the new
// one starts at full gain.
TEST (MutingSystem, ReplacingItDiscardsQueuedActions)
{
    int runs = 0;
    {
        CMutingSystem old (44100.0f);
        ASSERT_TRUE (old.MuteQ ([&runs] { ++runs; }));
        for (int n = 0; n < 1000; ++n) // collected and waiting, not yet faded
            old.Process ({ 1.0f, 1.0f });
        EXPECT_EQ (old.WaitingCount(), 1u);
    }
    CMutingSystem fresh (44100.0f);
    for (int n = 0; n < 10000; ++n)
        ASSERT_EQ (fresh.Process ({ 0.3f, -0.3f }).left, 0.3f);
    EXPECT_EQ (runs, 0);
}

// Only thousands of requests with no audio running fill the queue; the overflow is refused.
TEST_F (MutingAt44100, FullQueueRefusesFurtherRequestsUntilTheAudioThreadCollects)
{
    int accepted = 0;
    while (Request (accepted))
        ++accepted;
    EXPECT_EQ (accepted, static_cast<int> (CMutingSystem::kQueueCapacity));

    Advance (1);
    EXPECT_TRUE (Request (accepted));
    Advance (20000);
    ASSERT_EQ (runs.size(), CMutingSystem::kQueueCapacity + 1);
    for (size_t i = 0; i < runs.size(); ++i)
        ASSERT_EQ (runs[i].request, static_cast<int> (i));
    EXPECT_EQ (SilentStretches(), 1);
}
} // namespace
