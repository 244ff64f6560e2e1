#pragma once

#include "effects/AlwaysInline.h"
#include "effects/BoundedMpscQueue.h"
#include "effects/MuteAction.h"
#include "effects/StereoSample.h"

#include <array>
#include <cstddef>

// Applies changes that would click (an effect switched in or out, the amplifier retyped) while the
// output is silent: each request restarts a 50 ms countdown; when it runs out the output fades out
// over 50 ms, every queued action runs at gain 0, and the output fades back in. Requests close
// together share one fade.
//
// MuteQ may be called from any thread; the per-sample step runs on the audio thread. Requests
// travel through a preallocated lock-free queue and are moved, on the audio thread, into the list
// of actions waiting for the next fade. The countdown restarts when the audio thread collects a
// request, at the start of the next step: for a request made between two steps that is exactly
// the moment the request was made.
class CMutingSystem
{
public:
    // Generous: a program recall queues four requests, and the audio thread collects them at
    // every sample. If it is ever full (thousands of requests with no audio running), MuteQ
    // refuses the request and returns false; the change is then not applied.
    static constexpr std::size_t kQueueCapacity = 1024;

    static constexpr int kRestOrFadingIn = 0;
    static constexpr int kFadingOut = 1;

    float gain = 1.0f;
    float step; // a full fade takes 50 ms
    int state = kRestOrFadingIn;
    int countdown = 0; // samples left before a fade-out starts
    int countdownReload;

    explicit CMutingSystem (float rate)
        : step (1.0f / (0.05f * rate)), countdownReload (static_cast<int> (0.05f * rate))
    {
    }

    CMutingSystem (const CMutingSystem&) = delete;
    CMutingSystem& operator= (const CMutingSystem&) = delete;

    // Any thread. `action` must be a trivially copyable callable of at most MuteAction::kMaxSize
    // bytes that only writes effect settings (it runs on the audio thread). Returns false, and
    // drops the request, only when the queue is full.
    template <typename F>
    bool MuteQ (const F& action) noexcept
    {
        return requests.TryPush (MuteAction::From (action));
    }

    // Audio thread: actions collected and waiting for the bottom of a fade.
    std::size_t WaitingCount() const { return waitingCount; }

    KLAVEX_ALWAYS_INLINE StereoSample Process (StereoSample in) { return Apply (NextGain(), in); }

    // The per-sample step without the pair: advances the fade (running the queued actions at its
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

    static StereoSample Apply (float fadeGain, StereoSample in) { return { fadeGain * in.left, fadeGain * in.right }; }

private:
    BoundedMpscQueue<MuteAction, kQueueCapacity> requests;
    std::array<MuteAction, kQueueCapacity> waiting;
    std::size_t waitingCount = 0;

    // Runs every sample, and the queue is almost always empty: only that test is inline.
    KLAVEX_ALWAYS_INLINE void CollectRequests() noexcept
    {
        if (requests.HasPublished())
            MoveRequestsToWaiting();
    }

    [[gnu::noinline]] void MoveRequestsToWaiting() noexcept
    {
        while (waitingCount < waiting.size() && requests.TryPop (waiting[waitingCount]))
        {
            ++waitingCount;
            countdown = countdownReload;
        }
    }

    // Runs in request order. Requests arriving meanwhile (from another thread, or from an action
    // itself) run at this same bottom, after the others.
    [[gnu::noinline]] void RunWaitingActions()
    {
        for (std::size_t i = 0; i < waitingCount; ++i)
            waiting[i]();
        waitingCount = 0;

        MuteAction late;
        while (requests.TryPop (late))
        {
            late();
            countdown = countdownReload;
        }
    }
};
