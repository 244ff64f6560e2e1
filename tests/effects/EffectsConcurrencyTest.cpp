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
// What the audio thread records as actions run; only the audio thread writes it while the test
// runs, and the test thread reads it after joining.
struct ActionLog
{
    static constexpr int kMaxRuns = 4096;
    std::array<int, kMaxRuns> tags {};
    int count = 0;

    void Record (int tag)
    {
        if (count < kMaxRuns)
            tags[static_cast<size_t> (count)] = tag;
        ++count;
    }
};

// Runs samples through reverb and muting, as the audio callback does, until `expectedRuns`
// actions have run and the requesters are done; gives up after a generous number of samples.
void RunAudio (FX_Reverb& reverb, CMutingSystem& muting, const ActionLog& log, int expectedRuns,
               const std::atomic<int>& requestersLeft)
{
    for (long n = 0; n < 400'000'000L; ++n)
    {
        const float x = (n & 64) != 0 ? 0.25f : -0.25f;
        muting.Process (reverb.Process ({ x, x }));
        if (log.count >= expectedRuns && requestersLeft.load (std::memory_order_acquire) == 0)
            return;
    }
}

void Pause (int microseconds) { std::this_thread::sleep_for (std::chrono::microseconds (microseconds)); }

TEST (EffectsConcurrency, RequestsAndReverbRebuildsWhileAudioRuns)
{
    constexpr int kRequests = 300;
    FX_Reverb reverb (44100.0f);
    CMutingSystem muting (44100.0f);
    ActionLog log;
    std::atomic<int> requestersLeft { 1 };

    std::thread audio ([&] { RunAudio (reverb, muting, log, kRequests, requestersLeft); });
    std::thread requester ([&] {
        for (int i = 0; i < kRequests; ++i)
        {
            ActionLog* target = &log;
            while (! muting.MuteQ ([target, i] { target->Record (i); }))
                Pause (50);
            if (i % 10 == 0)
                reverb.MakeRevBuffers (0.5f + static_cast<float> (i % 7) / 6.0f);
            Pause (i % 3 == 0 ? 300 : 20); // bursts and gaps, so some requests join fades under way
        }
        requestersLeft.store (0, std::memory_order_release);
    });
    requester.join();
    audio.join();

    ASSERT_EQ (log.count, kRequests);
    for (int i = 0; i < kRequests; ++i)
        ASSERT_EQ (log.tags[static_cast<size_t> (i)], i);
}

// Several threads may request at once (editor, program recall, MIDI): each one's requests run
// once and in its own order.
TEST (EffectsConcurrency, SeveralRequestersKeepTheirOwnOrder)
{
    constexpr int kRequesters = 3;
    constexpr int kEach = 400;
    FX_Reverb reverb (44100.0f);
    CMutingSystem muting (44100.0f);
    ActionLog log;
    std::atomic<int> requestersLeft { kRequesters };

    std::thread audio ([&] { RunAudio (reverb, muting, log, kRequesters * kEach, requestersLeft); });
    std::array<std::thread, kRequesters> requesters;
    for (int r = 0; r < kRequesters; ++r)
        requesters[static_cast<size_t> (r)] = std::thread ([&, r] {
            for (int i = 0; i < kEach; ++i)
            {
                ActionLog* target = &log;
                const int tag = r * kEach + i;
                while (! muting.MuteQ ([target, tag] { target->Record (tag); }))
                    Pause (50);
                if (i % 50 == 0)
                    Pause (200);
            }
            requestersLeft.fetch_sub (1, std::memory_order_release);
        });
    for (auto& t : requesters)
        t.join();
    audio.join();

    ASSERT_EQ (log.count, kRequesters * kEach);
    std::array<int, kRequesters> next {};
    for (int i = 0; i < log.count; ++i)
    {
        const int tag = log.tags[static_cast<size_t> (i)];
        const int r = tag / kEach;
        ASSERT_EQ (tag % kEach, next[static_cast<size_t> (r)]++) << "requester " << r;
    }
}
} // namespace
