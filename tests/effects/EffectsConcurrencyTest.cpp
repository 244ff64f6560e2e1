// Run under ThreadSanitizer (-DKLAVEX_SANITIZE=thread) to check that the muting queue and the
// reverb rebuild are free of races between the threads that request and the audio thread.
#include "effects/MutingSystem.h"
#include "effects/Reverb.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// What the audio thread sees as actions run, per row; only the audio thread writes it while the
// test runs, and the test thread reads it after joining.
struct ActionLog
{
    static constexpr int kRows = 4;
    static constexpr int kMaxSources = 4;
    std::array<int, kRows> runs {};
    std::array<int, kRows> last {};  // the latest value applied
    // Per row and requesting thread, the latest of its values applied: a thread's requests for a
    // row must never run in an older-after-newer order.
    std::array<std::array<int, kMaxSources>, kRows> lastOfSource {};
    std::array<bool, kRows> backwards {};
    std::atomic<int> rowsAtTheirEnd { 0 };
    int endValue = 0;
    int sources = 1; // a value v comes from thread (v - 1) % sources

    struct Context
    {
        ActionLog* log;
        int row;
    };
    std::array<Context, kRows> contexts {};

    void Connect (CMutingSystem& muting, int endOfRequests, int numSources = 1)
    {
        endValue = endOfRequests;
        sources = numSources;
        for (int r = 0; r < kRows; ++r)
        {
            contexts[static_cast<size_t> (r)] = { this, r };
            muting.SetRowAction (r, &ActionLog::Record, &contexts[static_cast<size_t> (r)]);
        }
    }

    static void Record (void* context, float value)
    {
        auto& c = *static_cast<Context*> (context);
        auto& log = *c.log;
        const auto r = static_cast<size_t> (c.row);
        const int v = static_cast<int> (value);
        auto& previous = log.lastOfSource[r][static_cast<size_t> ((v - 1) % log.sources)];
        log.backwards[r] = log.backwards[r] || (v != log.endValue && v <= previous);
        previous = v;
        log.last[r] = v;
        ++log.runs[r];
        if (v == log.endValue)
            log.rowsAtTheirEnd.fetch_add (1, std::memory_order_relaxed);
    }
};

// Runs samples through reverb and muting, as the audio callback does, until every row has applied
// its last value and the requesters are done; gives up after a generous number of samples.
void RunAudio (FX_Reverb& reverb, CMutingSystem& muting, const ActionLog& log, const std::atomic<int>& requestersLeft)
{
    for (long n = 0; n < 400'000'000L; ++n)
    {
        const float x = (n & 64) != 0 ? 0.25f : -0.25f;
        muting.Process (reverb.Process ({ x, x }));
        if (requestersLeft.load (std::memory_order_acquire) == 0
            && log.rowsAtTheirEnd.load (std::memory_order_relaxed) == ActionLog::kRows)
            return;
    }
}

void Pause (int microseconds) { std::this_thread::sleep_for (std::chrono::microseconds (microseconds)); }

// Each thread's requests for a row go forward in time, and the last one requested is the last one
// applied.
void ExpectEveryRowEndsOnItsLastValue (const ActionLog& log)
{
    for (int r = 0; r < ActionLog::kRows; ++r)
    {
        const auto row = static_cast<size_t> (r);
        EXPECT_GT (log.runs[row], 0) << "row " << r;
        EXPECT_EQ (log.last[row], log.endValue) << "row " << r;
        EXPECT_FALSE (log.backwards[row]) << "row " << r;
    }
}

TEST (EffectsConcurrency, RequestsAndReverbRebuildsWhileAudioRuns)
{
    constexpr int kRequests = 300;
    FX_Reverb reverb (44100.0f);
    CMutingSystem muting (44100.0f);
    ActionLog log;
    log.Connect (muting, kRequests);
    std::atomic<int> requestersLeft { 1 };

    std::thread audio ([&] { RunAudio (reverb, muting, log, requestersLeft); });
    std::thread requester ([&] {
        for (int i = 1; i < kRequests; ++i)
        {
            muting.MuteQ (i % ActionLog::kRows, static_cast<float> (i));
            if (i % 10 == 0)
                reverb.MakeRevBuffers (0.5f + static_cast<float> (i % 7) / 6.0f);
            Pause (i % 3 == 0 ? 300 : 20); // bursts and gaps, so some requests join fades under way
        }
        for (int r = 0; r < ActionLog::kRows; ++r)
            muting.MuteQ (r, static_cast<float> (kRequests));
        requestersLeft.store (0, std::memory_order_release);
    });
    requester.join();
    audio.join();

    ExpectEveryRowEndsOnItsLastValue (log);
}

// Several threads may request at once (editor, program recall, MIDI, the "Retuner"), on the same
// rows: nothing is lost and no row goes back to an older value.
TEST (EffectsConcurrency, SeveralRequestersOnTheSameRows)
{
    constexpr int kRequesters = 3;
    constexpr int kEach = 2000;
    FX_Reverb reverb (44100.0f);
    CMutingSystem muting (44100.0f);
    ActionLog log;
    const int endValue = kEach * kRequesters + kRequesters + 1;
    log.Connect (muting, endValue, kRequesters);
    std::atomic<int> requestersLeft { kRequesters };

    std::thread audio ([&] { RunAudio (reverb, muting, log, requestersLeft); });
    std::array<std::thread, kRequesters> requesters;
    for (int r = 0; r < kRequesters; ++r)
        requesters[static_cast<size_t> (r)] = std::thread ([&, r] {
            for (int i = 0; i < kEach; ++i)
            {
                muting.MuteQ ((r + i) % ActionLog::kRows, static_cast<float> (i * kRequesters + r + 1));
                if (i % 50 == 0)
                    Pause (200);
            }
            if (requestersLeft.fetch_sub (1, std::memory_order_acq_rel) == 1)
                for (int row = 0; row < ActionLog::kRows; ++row)
                    muting.MuteQ (row, static_cast<float> (endValue));
        });
    for (auto& t : requesters)
        t.join();
    audio.join();

    ExpectEveryRowEndsOnItsLastValue (log);
}
// Size changes while audio runs: the dry signal is never silenced. With the wet level at 0 every
// pair out is the pair in, bit for bit, whatever the rebuilding thread is doing.
TEST (EffectsConcurrency, ReverbRebuildsNeverSilenceTheDrySignal)
{
    constexpr int kRebuilds = 200;
    FX_Reverb reverb (44100.0f);
    reverb.SetLevel (0.0f);
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    long altered = 0;

    std::thread audio ([&] {
        std::array<StereoSample, 64> block;
        while (! done.load (std::memory_order_acquire))
        {
            block.fill ({ 0.25f, -0.25f });
            reverb.ProcessBlock (block.data(), static_cast<int> (block.size()));
            for (const StereoSample& pair : block)
                altered += (pair.left != 0.25f || pair.right != -0.25f) ? 1 : 0;
            blocks.fetch_add (1, std::memory_order_release);
        }
    });
    for (int i = 0; i < kRebuilds; ++i)
    {
        // Each rebuild while the audio thread is under way.
        const int seen = blocks.load (std::memory_order_acquire);
        while (blocks.load (std::memory_order_acquire) == seen)
            std::this_thread::yield();
        reverb.MakeRevBuffers (0.5f + static_cast<float> (i % 7) / 6.0f);
    }
    done.store (true, std::memory_order_release);
    audio.join();
    EXPECT_EQ (altered, 0);
}
} // namespace
