#pragma once

#include "effects/AlwaysInline.h"
#include "effects/StereoSample.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Applies changes that would click (an effect switched in or out, the amplifier retyped) while the
// output is silent: each request restarts a 50 ms countdown; when it runs out the output fades out
// over 50 ms, every waiting change is applied at gain 0, and the output fades back in. Requests
// close together share one fade. The restarts end once the first waiting request has waited
// 150 ms (three countdowns): requests that never pause for 50 ms (a pedal sweeping a switch's
// controller) would otherwise hold every waiting change back for as long as they go on.
//
// Each kind of change is a row (the wah switch, the amplifier type...) with one action that takes
// the requested value. Only a row's latest value matters, so a row's later request replaces its
// pending one: at most one request per row ever waits, and no request can be lost, however many
// arrive while no audio runs. The waiting rows run in the order of their latest requests.
//
// MuteQ may be called from any thread; the per-sample step runs on the audio thread. A request is
// one atomic word per row (its ticket and value), which the audio thread collects when a shared
// counter tells it something was published. The countdown restarts when the audio thread collects
// a request, at the start of the next step: for a request made between two steps that is exactly
// the moment the request was made.
class CMutingSystem
{
public:
    static constexpr int kMaxRows = 8;

    // Runs on the audio thread with the row's latest requested value; must only write effect
    // settings (no allocation, no lock, no I/O).
    using RowAction = void (*) (void* context, float value);

    static constexpr int kRestOrFadingIn = 0;
    static constexpr int kFadingOut = 1;

    float gain = 1.0f;
    float step; // a full fade takes 50 ms
    int state = kRestOrFadingIn;
    int countdown = 0; // samples left before a fade-out starts
    int countdownReload;
    // The longest a request waits for its fade-out to start, however often later requests restart
    // the countdown.
    static constexpr int kLongestWaitInCountdowns = 3;

    explicit CMutingSystem (float rate) : step (StepFor (rate)), countdownReload (CountdownFor (rate)) {}

    CMutingSystem (const CMutingSystem&) = delete;
    CMutingSystem& operator= (const CMutingSystem&) = delete;

    // Before any request of that row, while no other thread uses the system.
    void SetRowAction (int row, RowAction action, void* context) noexcept
    {
        rows[static_cast<std::size_t> (row)] = { action, context };
    }

    // Any thread; never fails and never waits. A request older than the row's pending one (from a
    // thread that lost a race) is dropped in favour of the newer.
    void MuteQ (int row, float value) noexcept
    {
        const std::uint32_t ticket = tickets.fetch_add (1, std::memory_order_relaxed) + 1;
        const std::uint64_t request = (static_cast<std::uint64_t> (ticket) << 32) | BitsOf (value);
        auto& cell = latest[static_cast<std::size_t> (row)];
        std::uint64_t held = cell.load (std::memory_order_relaxed);
        while (IsNewer (request, held)
               && ! cell.compare_exchange_weak (held, request, std::memory_order_release, std::memory_order_relaxed))
        {
        }
        published.fetch_add (1, std::memory_order_release);
    }

    // Audio thread, between samples: applies a row's change at once, where the caller knows the
    // output is silent. It replaces the row's pending request, which would otherwise undo it.
    void ApplyNow (int row, float value) noexcept
    {
        MoveRequestsToWaiting();
        const auto r = static_cast<std::size_t> (row);
        if (waiting[r])
        {
            waiting[r] = false;
            --waitingCount;
        }
        if (rows[r].action != nullptr)
            rows[r].action (rows[r].context, value);
    }

    // While no block runs (the processor's rate change): the waiting requests are discarded, the
    // output is at full gain, and the fade takes its time at the new rate.
    void Reset (float rate) noexcept
    {
        step = StepFor (rate);
        countdownReload = CountdownFor (rate);
        gain = 1.0f;
        state = kRestOrFadingIn;
        countdown = 0;
        countdownGiven = 0;
        waitLeft = 0;
        lastPublished = published.load (std::memory_order_acquire);
        for (std::size_t r = 0; r < kMaxRows; ++r)
        {
            seen[r] = latest[r].load (std::memory_order_acquire);
            waiting[r] = false;
        }
        waitingCount = 0;
    }

    // Audio thread: rows collected and waiting for the bottom of a fade.
    std::size_t WaitingCount() const { return waitingCount; }

    KLAVEX_ALWAYS_INLINE StereoSample Process (StereoSample in) { return Apply (NextGain(), in); }

    // The per-sample step without the pair: advances the fade (running the waiting actions at its
    // bottom) and returns the gain for this sample. A caller that processes the stereo stages a
    // block at a time takes the gains sample by sample, where the actions must run, and applies
    // them to the pairs afterwards.
    KLAVEX_ALWAYS_INLINE float NextGain()
    {
        CollectRequests();

        if (state == kFadingOut)
        {
            if (gain > 0.0f)
            {
                gain -= step;
            }
            else
            {
                gain = 0.0f;
                RunWaitingActions();
                state = kRestOrFadingIn;
            }
        }
        else if (state == kRestOrFadingIn && gain < 1.0f)
        {
            gain += step; // the last step may overshoot 1 slightly; it is harmless
        }
        const float current = gain;

        if (countdown > 0)
        {
            --countdown;
            if (countdown == 1 && waitingCount > 0)
                state = kFadingOut;
        }
        return current;
    }

    // Whether no action can run before a new request arrives and a full countdown and fade-out
    // pass: nothing waits and no fade-out is under way.
    KLAVEX_ALWAYS_INLINE bool IsIdle() const { return waitingCount == 0 && state != kFadingOut; }

    // Whether the next NextGain is the bottom of a fade, where the waiting actions run.
    KLAVEX_ALWAYS_INLINE bool ActionsRunNext() const { return state == kFadingOut && ! (gain > 0.0f); }

    // Whether the next gains are all this one with no action to run, for a caller that skips
    // them (SkipSteady): nothing waits and no fade is under way. Collects new requests first.
    KLAVEX_ALWAYS_INLINE bool IsSteady()
    {
        CollectRequests();
        return waitingCount == 0 && state == kRestOrFadingIn && ! (gain < 1.0f);
    }

    // Where `count` calls of NextGain would leave a steady fade (only its countdown runs on).
    void SkipSteady (int count) { countdown = countdown > count ? countdown - count : 0; }

    static StereoSample Apply (float fadeGain, StereoSample in) { return { fadeGain * in.left, fadeGain * in.right }; }

private:
    struct Row
    {
        RowAction action = nullptr;
        void* context = nullptr;
    };

    std::array<Row, kMaxRows> rows {};

    // Shared: per row the latest request, ticket in the high half and value bits in the low half
    // (0 = none yet); the ticket counter; a count of publications the audio thread watches.
    std::array<std::atomic<std::uint64_t>, kMaxRows> latest {};
    std::atomic<std::uint32_t> tickets { 0 };
    std::atomic<std::uint32_t> published { 0 };

    // Audio thread only.
    std::uint32_t lastPublished = 0;
    std::array<std::uint64_t, kMaxRows> seen {};
    std::array<bool, kMaxRows> waiting {};
    std::size_t waitingCount = 0;
    int countdownGiven = 0; // the countdown as the last request set it
    int waitLeft = 0;       // samples the first waiting request may still wait, as of that moment

    static float StepFor (float rate) { return 1.0f / (0.05f * rate); }
    static int CountdownFor (float rate) { return static_cast<int> (0.05f * rate); }

    static std::uint32_t BitsOf (float value) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }
    static float ValueOf (std::uint64_t request) noexcept
    {
        const auto bits = static_cast<std::uint32_t> (request);
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }
    static std::uint32_t TicketOf (std::uint64_t request) noexcept { return static_cast<std::uint32_t> (request >> 32); }
    // Tickets wrap around: compared by their difference.
    static bool IsNewer (std::uint64_t a, std::uint64_t b) noexcept
    {
        return static_cast<std::int32_t> (TicketOf (a) - TicketOf (b)) > 0;
    }

    // Runs every sample, and nothing is published almost always: only that test is inline.
    KLAVEX_ALWAYS_INLINE void CollectRequests() noexcept
    {
        if (published.load (std::memory_order_relaxed) != lastPublished)
            MoveRequestsToWaiting();
    }

    [[gnu::noinline]] void MoveRequestsToWaiting() noexcept
    {
        lastPublished = published.load (std::memory_order_acquire);
        const bool alreadyWaiting = waitingCount > 0;
        bool collected = false;
        for (std::size_t r = 0; r < kMaxRows; ++r)
        {
            const std::uint64_t request = latest[r].load (std::memory_order_acquire);
            if (request == seen[r])
                continue;
            seen[r] = request;
            if (! waiting[r])
            {
                waiting[r] = true;
                ++waitingCount;
            }
            collected = true;
        }
        if (collected)
            RestartCountdown (alreadyWaiting);
    }

    // A full countdown, cut short where the first waiting request would otherwise wait longer
    // than kLongestWaitInCountdowns countdowns. The countdown falls by one each sample, so the
    // time since the last restart is what it gave minus what is left: no per-sample bookkeeping.
    void RestartCountdown (bool alreadyWaiting) noexcept
    {
        waitLeft = alreadyWaiting ? waitLeft - (countdownGiven - countdown)
                                  : kLongestWaitInCountdowns * countdownReload;
        // 2 is the shortest countdown that still starts a fade (at its step down to 1).
        countdown = std::min (countdownReload, std::max (waitLeft, 2));
        countdownGiven = countdown;
    }

    // The waiting row whose latest request is the oldest, or -1.
    int OldestWaitingRow() const noexcept
    {
        int oldest = -1;
        for (std::size_t r = 0; r < kMaxRows; ++r)
            if (waiting[r] && (oldest < 0 || IsNewer (seen[(std::size_t) oldest], seen[r])))
                oldest = static_cast<int> (r);
        return oldest;
    }

    // Runs in request order. Requests arriving meanwhile (from another thread, or from an action
    // itself) run at this same bottom, after the others.
    [[gnu::noinline]] void RunWaitingActions()
    {
        for (;;)
        {
            MoveRequestsToWaiting();
            const int row = OldestWaitingRow();
            if (row < 0)
                break;
            const auto r = static_cast<std::size_t> (row);
            waiting[r] = false;
            --waitingCount;
            if (rows[r].action != nullptr)
                rows[r].action (rows[r].context, ValueOf (seen[r]));
        }
    }
};
