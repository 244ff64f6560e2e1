#pragma once

#include "effects/AlwaysInline.h"
#include "effects/DelayLineOps.h"
#include "effects/StereoSample.h"

#include <atomic>
#include <memory>
#include <mutex>

// Four input all-pass diffusers feeding a two-branch figure-eight tank (two all-passes, a damping
// low-pass and a long delay per branch, each branch feeding the other through the decay). Branch A
// is added to the left channel and branch B to the right one.
//
// The lines are resized when the size changes, which happens off the audio thread while audio is
// running. So the lines are never resized in place: MakeRevBuffers builds a complete new set aside
// and publishes it, the audio thread adopts it between two samples, and the set it drops is handed
// back to be freed off the audio thread. While a rebuild is in progress the output is silence.
class FX_Reverb
{
public:
    struct Lines
    {
        DelayLine diffuser1, diffuser2, diffuser3, diffuser4;
        DelayLine tankA1, tankA2, tankB1, tankB2;
        DelayLine delayA, delayB;
        Lines* nextRetired = nullptr; // link in the list of sets waiting to be freed
    };

    std::atomic<bool> busy { false }; // a rebuild is in progress: output silence
    float rateScale;                  // lengths are given for 32768 Hz
    float level = 0.25f;
    float decay = 0.425f; // cross-feedback between the branches
    float dampStateA = 0.0f, dampA = 0.5f, dampInputA = 0.5f;
    float dampStateB = 0.0f, dampB = 0.5f, dampInputB = 0.5f;

    explicit FX_Reverb (float rate);
    ~FX_Reverb();
    FX_Reverb (const FX_Reverb&) = delete;
    FX_Reverb& operator= (const FX_Reverb&) = delete;

    // Rebuilds all ten lines, empty, for size factor 0.5..1.5. Allocates: never call it on the
    // audio thread. Safe to call while the audio thread processes; callers are serialised.
    void MakeRevBuffers (float size);

    // Empties the lines in place, keeping the size and the damping states. Audio thread (or while
    // no audio runs).
    void Reset();

    void SetLevel (float v) { level = v * v; }
    void SetDecay (float v) { decay = 0.85f * v; }
    void SetDamping (float v)
    {
        dampA = dampB = v;
        dampInputA = dampInputB = 1.0f - v;
    }

    // The set the audio thread works on; audio thread only.
    const Lines& CurrentLines() const { return *lines; }

    KLAVEX_ALWAYS_INLINE StereoSample Process (StereoSample in)
    {
        if (busy.load (std::memory_order_acquire))
            return {};
        if (pending.load (std::memory_order_relaxed) != nullptr)
            AdoptPendingLines();

        Lines& l = *lines;
        // Read once: the buffer writes below could otherwise make the compiler read it again.
        const float decayGain = decay;
        const float x = 0.5f * (in.left + in.right);
        const float x4 = AllPassStep (l.diffuser4,
                                      AllPassStep (l.diffuser3, AllPassStep (l.diffuser2, AllPassStep (l.diffuser1, x))));

        const float a = Oldest (l.delayB) * decayGain + x4;
        const float yA = AllPassStep (l.tankA2, AllPassStep (l.tankA1, a));
        const float stateA = dampStateA * dampA + yA * dampInputA;
        WriteAndAdvance (l.delayA, stateA);

        const float b = Oldest (l.delayA) * decayGain + x4;
        const float yB = AllPassStep (l.tankB2, AllPassStep (l.tankB1, b));
        const float stateB = dampStateB * dampB + yB * dampInputB;
        WriteAndAdvance (l.delayB, stateB);

        dampStateA = stateA;
        dampStateB = stateB;
        return { in.left + level * stateA, in.right + level * stateB };
    }

private:
    std::unique_ptr<Lines> lines;              // owned by the audio thread
    std::atomic<Lines*> pending { nullptr };   // built, not yet adopted
    std::atomic<Lines*> retired { nullptr };   // dropped by the audio thread, freed by the next rebuild
    std::mutex rebuildMutex;                   // serialises rebuilders; the audio thread never takes it

    void AdoptPendingLines() noexcept;
    void FreeRetiredLines() noexcept;
};
