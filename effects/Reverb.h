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
        ProcessBlock (&in, 1);
        return in;
    }

    // `count` pairs in place. A set of lines published during the run is taken in at the start of
    // the next one; while a rebuild is under way the output is silent (the dry signal too) and
    // nothing advances.
    KLAVEX_ALWAYS_INLINE void ProcessBlock (StereoSample* io, int count)
    {
        if (pending.load (std::memory_order_relaxed) != nullptr)
            AdoptPendingLines();

        // Line positions, settings and states in locals for the run, so that they can stay in
        // registers.
        LineSet l (*lines);
        const Settings settings = CurrentSettings();
        float stateA = dampStateA;
        float stateB = dampStateB;
        for (int n = 0; n < count; ++n)
            io[n] = busy.load (std::memory_order_acquire) ? StereoSample {} : Step (l, settings, stateA, stateB, io[n]);
        dampStateA = stateA;
        dampStateB = stateB;
        l.Store (*lines);
    }

private:
    struct Settings
    {
        float decay, dampA, dampInputA, dampB, dampInputB, level;
    };

    // The ten lines of a set, as a sample's step reaches them.
    struct LineSet
    {
        DelayLineCursor diffuser1, diffuser2, diffuser3, diffuser4;
        DelayLineCursor tankA1, tankA2, tankB1, tankB2;
        DelayLineCursor delayA, delayB;

        explicit LineSet (Lines& l) noexcept
            : diffuser1 (l.diffuser1), diffuser2 (l.diffuser2), diffuser3 (l.diffuser3), diffuser4 (l.diffuser4),
              tankA1 (l.tankA1), tankA2 (l.tankA2), tankB1 (l.tankB1), tankB2 (l.tankB2), delayA (l.delayA),
              delayB (l.delayB)
        {
        }

        void Store (Lines& l) const noexcept
        {
            diffuser1.Store (l.diffuser1);
            diffuser2.Store (l.diffuser2);
            diffuser3.Store (l.diffuser3);
            diffuser4.Store (l.diffuser4);
            tankA1.Store (l.tankA1);
            tankA2.Store (l.tankA2);
            tankB1.Store (l.tankB1);
            tankB2.Store (l.tankB2);
            delayA.Store (l.delayA);
            delayB.Store (l.delayB);
        }
    };

    Settings CurrentSettings() const noexcept { return { decay, dampA, dampInputA, dampB, dampInputB, level }; }

    // One sample through the diffusers and the tank.
    KLAVEX_ALWAYS_INLINE static StereoSample Step (LineSet& l, const Settings& s, float& stateA, float& stateB, StereoSample in)
    {
        const float x = 0.5f * (in.left + in.right);
        const float x4 = l.diffuser4.AllPassStep (l.diffuser3.AllPassStep (l.diffuser2.AllPassStep (l.diffuser1.AllPassStep (x))));

        const float a = l.delayB.Oldest() * s.decay + x4;
        const float yA = l.tankA2.AllPassStep (l.tankA1.AllPassStep (a));
        stateA = stateA * s.dampA + yA * s.dampInputA;
        l.delayA.WriteAndAdvance (stateA);

        const float b = l.delayA.Oldest() * s.decay + x4;
        const float yB = l.tankB2.AllPassStep (l.tankB1.AllPassStep (b));
        stateB = stateB * s.dampB + yB * s.dampInputB;
        l.delayB.WriteAndAdvance (stateB);

        return { in.left + s.level * stateA, in.right + s.level * stateB };
    }

    std::unique_ptr<Lines> lines;              // owned by the audio thread
    std::atomic<Lines*> pending { nullptr };   // built, not yet adopted
    std::atomic<Lines*> retired { nullptr };   // dropped by the audio thread, freed by the next rebuild
    std::mutex rebuildMutex;                   // serialises rebuilders; the audio thread never takes it

    void AdoptPendingLines() noexcept;
    void FreeRetiredLines() noexcept;
};
