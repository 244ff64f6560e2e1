#pragma once

#include "effects/AlwaysInline.h"
#include "effects/DelayLineOps.h"
#include "effects/ExactZero.h"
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
// back to be freed off the audio thread. The old set plays on while the new one is built; once it
// is ready the wet signal fades out, the new (empty) set takes over and the wet signal fades back
// in, each fade 20 ms long, so the old tail never stops with a click. The dry signal passes
// untouched all along. A silent tank takes the new set in at once.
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

    float rateScale;                  // lengths are given for 32768 Hz
    float level = 0.25f;
    float decay = 0.425f; // cross-feedback between the branches
    float dampStateA = 0.0f, dampA = 0.5f, dampInputA = 0.5f;
    float dampStateB = 0.0f, dampB = 0.5f, dampInputB = 0.5f;

    explicit FX_Reverb (float rate);
    ~FX_Reverb();
    FX_Reverb (const FX_Reverb&) = delete;
    FX_Reverb& operator= (const FX_Reverb&) = delete;

    // Rebuilds all ten lines, empty, for size factor 0.5..1.5 (nothing when the lines already have
    // that size). Allocates: never call it on the audio thread. Safe to call while the audio
    // thread processes; callers are serialised.
    void MakeRevBuffers (float size);

    // Empties the lines in place, keeping the size and the damping states. Audio thread (or while
    // no audio runs).
    void Reset();

    // The size factor of a "sld_ReverbSize" value, for MakeRevBuffers.
    static float SizeFactorFor (float v) { return v + 0.5f; }

    void SetLevel (float v) { level = LevelFor (v); }
    void SetDecay (float v) { decay = DecayFor (v); }
    void SetDamping (float v)
    {
        dampA = dampB = v;
        dampInputA = dampInputB = 1.0f - v;
    }

    // Seconds until the tail of these parameter values (0..1, as the setters take them) has fallen
    // 60 dB below the sound that went in; 0 when the tail is not heard (level 0). Each pass from
    // one branch into the other scales the lowest frequencies, which last longest, by the decay and
    // takes the branch's lines plus the damping filter's delay at those frequencies (taken at the
    // lower internal rate, the longer in seconds). A damping at its top holds a constant value
    // (no sound); it counts as 0.999.
    static double TailSeconds (float levelValue, float decayValue, float dampingValue, float sizeValue);

    // The set the audio thread works on; audio thread only.
    const Lines& CurrentLines() const { return *lines; }

    KLAVEX_ALWAYS_INLINE StereoSample Process (StereoSample in)
    {
        ProcessBlock (&in, 1);
        return in;
    }

    // `count` pairs in place. A set of lines published by MakeRevBuffers is taken in once the wet
    // signal has faded out (at once when the tank is silent), then the wet signal fades back in.
    KLAVEX_ALWAYS_INLINE void ProcessBlock (StereoSample* io, int count)
    {
        if (pending.load (std::memory_order_relaxed) != nullptr || wetGain != 1.0f)
            ProcessAcrossNewLines (io, count);
        else
            ProcessWithCurrentLines (io, count);
    }

    // Silent, besides its lines, when its damping states hold exact zeros and no new set of lines
    // is on its way; then, with lines of zeros, zeros in give zeros out.
    bool IsSilentBesideLines() const
    {
        return AreExactZeros (dampStateA, dampStateB) && wetGain == 1.0f && pending.load (std::memory_order_relaxed) == nullptr;
    }
    bool LinesHoldOnlyZeros() const noexcept;
    void ZeroDeadBand() { ::ZeroDeadBand (dampStateA, dampStateB); }

    // `count` samples of zeros through a silent reverb: only the line positions move, each line
    // by one a sample.
    void AdvanceSilent (int count) noexcept;

    // The share of the wet signal now heard: 1, less while a new set of lines fades in or out.
    float WetGain() const noexcept { return wetGain; }
    static constexpr float kFadeSeconds = 0.02f;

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
    static float LevelFor (float v) { return v * v; }
    static float DecayFor (float v) { return 0.85f * v; }

    KLAVEX_ALWAYS_INLINE void ProcessWithCurrentLines (StereoSample* io, int count)
    {
        // Line positions, settings and states in locals for the run, so that they can stay in
        // registers.
        LineSet l (*lines);
        const Settings settings = CurrentSettings();
        float stateA = dampStateA;
        float stateB = dampStateB;
        for (int n = 0; n < count; ++n)
            io[n] = Step (l, settings, stateA, stateB, io[n]);
        dampStateA = stateA;
        dampStateB = stateB;
        l.Store (*lines);
    }

    // The run while a new set waits or the wet signal fades back in.
    void ProcessAcrossNewLines (StereoSample* io, int count) noexcept;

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

    float wetGain = 1.0f;                      // audio thread
    float fadeStep;                            // wet gain change per sample during a fade
    std::unique_ptr<Lines> lines;              // owned by the audio thread
    std::atomic<Lines*> pending { nullptr };   // built, not yet adopted
    std::atomic<Lines*> retired { nullptr };   // dropped by the audio thread, freed by the next rebuild
    std::mutex rebuildMutex;                   // serialises rebuilders; the audio thread never takes it
    float builtSize = 0.0f;                    // size of the latest set built; rebuildMutex held

    void AdoptPendingLines() noexcept;
    void FreeRetiredLines() noexcept;
};
