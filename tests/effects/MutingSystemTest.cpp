#include "effects/MutingSystem.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>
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

// Feeds a constant 1.0 so the output is the gain, and logs every action as it runs. Each row's
// action logs its row and the value it was given (the request's number).
class MutingAt44100 : public ::testing::Test
{
protected:
    struct Run
    {
        int row;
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
        for (int row = 0; row < CMutingSystem::kMaxRows; ++row)
            muting.SetRowAction (row, &MutingAt44100::Log, &contexts[static_cast<size_t> (row)]);
    }

    void Request (int row, int id) { muting.MuteQ (row, static_cast<float> (id)); }
    // One row per request, for requests that must not replace each other.
    void Request (int id) { Request (id % CMutingSystem::kMaxRows, id); }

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

    // Exactly these (row, request) actions ran, in this order, at the bottom of a single fade.
    void ExpectOneBottomRunning (const std::vector<std::pair<int, int>>& expected) const
    {
        std::vector<std::pair<int, int>> ran;
        for (const auto& run : runs)
        {
            ran.emplace_back (run.row, run.request);
            EXPECT_EQ (run.sample, runs.front().sample);
        }
        EXPECT_EQ (ran, expected);
        EXPECT_EQ (SilentStretches(), 1);
    }

    // An action's hook into the fixture, run after the log entry (may request more).
    std::function<void (int row)> onRun;

private:
    struct RowContext
    {
        MutingAt44100* fixture;
        int row;
    };
    std::array<RowContext, CMutingSystem::kMaxRows> contexts = MakeContexts();

    std::array<RowContext, CMutingSystem::kMaxRows> MakeContexts()
    {
        std::array<RowContext, CMutingSystem::kMaxRows> all {};
        for (int row = 0; row < CMutingSystem::kMaxRows; ++row)
            all[static_cast<size_t> (row)] = { this, row };
        return all;
    }

    static void Log (void* context, float value)
    {
        auto& c = *static_cast<RowContext*> (context);
        auto& f = *c.fixture;
        f.runs.push_back ({ c.row, static_cast<int> (value), f.now, f.muting.gain });
        if (f.onRun)
            f.onRun (c.row);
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
    Request (1);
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
        Request (id);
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
    Request (0);
    Advance (3000); // the fade-out started at 2204
    Request (1);
    Advance (30000);

    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[0].request, 0);
    EXPECT_EQ (runs[1].request, 1);
    EXPECT_EQ (runs[1].sample, runs[0].sample);
    EXPECT_EQ (SilentStretches(), 1);
}

TEST_F (MutingAt44100, RequestDuringFadeInStartsANewFadeAfterItsCountdown)
{
    Request (0);
    Advance (5000); // action ran near 4410; fading in now
    ASSERT_LT (out.back(), 1.0f);
    Request (1);
    Advance (30000);

    EXPECT_EQ (FirstFadedSample (runs[0].sample + 2206), 5000 + 2204);
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[1].request, 1);
    EXPECT_EQ (runs[1].gain, 0.0f);
    EXPECT_EQ (SilentStretches(), 2);
}

// A switch's controller swept by a pedal: a request every 64 samples, never a 50 ms pause. The
// restarts stop 150 ms after the first waiting request, so a fade still comes, and each bottom
// runs the latest request made before it; then the next request waits at most as long again.
TEST_F (MutingAt44100, RequestsThatNeverPauseStillReachABottomWithinABoundedTime)
{
    constexpr int every = 64;
    constexpr int longestWait = CMutingSystem::kLongestWaitInCountdowns * 2205;
    for (int id = 0; id * every < 2 * 44100; ++id)
    {
        Request (0, id);
        Advance (every);
    }

    EXPECT_EQ (FirstFadedSample(), longestWait - 1);
    ASSERT_GE (runs.size(), 8u);
    int madeAt = 0; // the first request still waiting
    for (const auto& run : runs)
    {
        EXPECT_EQ (run.gain, 0.0f);
        EXPECT_EQ (run.request, run.sample / every) << "the latest request, collected at this sample";
        EXPECT_LE (run.sample - madeAt, longestWait + 2206) << "restarted past the longest wait";
        madeAt = (run.sample / every + 1) * every;
    }
}

// An action that requests another change: the new one runs at the same bottom, after it.
TEST_F (MutingAt44100, RequestMadeByAnActionRunsAtTheSameBottom)
{
    onRun = [this] (int row) {
        if (row == 0)
            Request (1);
    };
    Request (0);
    Advance (20000);
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[1].request, 1);
    EXPECT_EQ (runs[1].sample, runs[0].sample);
    EXPECT_EQ (SilentStretches(), 1);
}

// A row's later request replaces its pending one and takes its place in the order: what runs is
// each row's last value, once, in the order of those last requests.
TEST_F (MutingAt44100, LaterRequestOfARowReplacesItsPendingOne)
{
    Request (0, 10);
    Request (1, 11);
    Advance (100); // collected and waiting
    Request (0, 12);
    Advance (20000);

    ExpectOneBottomRunning ({ { 1, 11 }, { 0, 12 } });
}

// Thousands of switch changes with no audio running (a host that has not started yet, a long
// program-recall burst): none is refused, and the last state of each row is what applies.
TEST_F (MutingAt44100, ThousandsOfRequestsWithNoAudioEndInTheLastStateOfEachRow)
{
    for (int i = 0; i < 2000; ++i)
        for (int row = 0; row < 3; ++row)
            Request (row, i * 10 + row);
    Request (1, 7); // row 1's last word comes after the others'
    Advance (20000);

    ExpectOneBottomRunning ({ { 0, 19990 }, { 2, 19992 }, { 1, 7 } });
}

// A rate change resets the muting system: whatever waited never runs, the output is at full gain
// at once, and the fade takes its time at the new rate.
TEST_F (MutingAt44100, ResetDiscardsWaitingRequestsAndTakesTheNewRate)
{
    Request (0);
    Advance (3000); // fading out
    ASSERT_LT (out.back(), 1.0f);
    muting.Reset (48000.0f);
    EXPECT_EQ (muting.countdownReload, 2400);
    EXPECT_FLOAT_EQ (muting.step, 1.0f / 2400.0f);
    EXPECT_EQ (muting.WaitingCount(), 0u);
    out.clear();
    Advance (10000);
    for (const float y : out)
        ASSERT_EQ (y, 1.0f);
    EXPECT_TRUE (runs.empty());

    Request (2); // and it still serves later requests
    Advance (20000);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0].request, 2);
}
} // namespace
