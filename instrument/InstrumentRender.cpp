#include "effects/ExactZero.h"
#include "effects/OutputSaturation.h"
#include "instrument/KlavexInstrument.h"

#include <algorithm>
#include <type_traits>

// The block is cut at every event: each piece starts as a block would (taking what other threads
// handed over), its events act, and it renders up to the next event. So an event acts at its own
// sample, and blocks of any size give the samples of blocks cut at the events. While each
// computed pair is held for several device samples, events act at the start of the pair that
// holds them, so that the pairs stay whole.
void KlavexInstrument::Process (float* left, float* right, int numSamples, const MidiEvent* events, int numEvents) noexcept
{
    if (engine.Current() == nullptr)
        return;

    const int last = std::max (0, numSamples - 1);
    const int grid = rateConverter.IsActive() ? 1 : holdSamples + 1;
    const auto offsetOf = [last, grid] (const MidiEvent& event) { return std::clamp (event.sampleOffset, 0, last) / grid * grid; };
    int position = 0;
    int next = 0;
    for (;;)
    {
        ApplyPendingChanges();
        for (; next < numEvents && offsetOf (events[next]) <= position; ++next)
            HandleMidi (events[next]);
        const int end = next < numEvents ? offsetOf (events[next]) : numSamples;
        RenderPiece (left + position, right + position, end - position);
        position = end;
        if (next >= numEvents)
            break;
    }
    outputLevel.store (outputVolume->MeterValue(), std::memory_order_relaxed);
}

void KlavexInstrument::RenderPiece (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    if (rateConverter.IsActive())
    {
        rateConverter.Process (left, right, numSamples,
                               [this] (float* l, float* r, int n) { RenderSamples (l, r, n, 1); });
        // Between full-scale samples the converted signal can overshoot a little: held at full
        // scale too.
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = std::clamp (left[i], -1.0f, 1.0f);
            right[i] = std::clamp (right[i], -1.0f, 1.0f);
        }
    }
    else
        RenderSamples (left, right, numSamples, holdSamples + 1);
}
void KlavexInstrument::RenderSamples (float* left, float* right, int numSamples, int stride) noexcept
{
    // The chain runs in short runs, every sample through the same arithmetic in the same order
    // as a sample-by-sample loop:
    // - the engine, then the mono stages (wah, phaser, amplifier, saturation) and the muting fade
    //   sample by sample. With pickup feedback, each output feeds the engine's next sample, so
    //   the engine goes sample by sample with them; without it (amount 0, the feedback return
    //   carries only zeros) the engine renders the whole run first, and the processor can then
    //   overlap one sample's effects with the next one's instead of waiting on each in turn.
    //   While a fade is pending the engine also goes sample by sample, since the fade's actions
    //   may change its settings (a recalled program's) at any sample.
    // - the stereo stages (delay, reverb, volume) a run at a time, which keeps their states in
    //   registers. A run is cut at a fade's bottom: that sample's gain is taken, and the fade's
    //   actions run, once every stage has processed it, so that what the actions change starts
    //   with the very next sample in every stage.
    constexpr int kRunLength = 256;
    float mono[kRunLength];
    float fade[kRunLength];
    StereoSample pairs[kRunLength];

    // Local references: the stores could otherwise alias the objects' float members and make the
    // compiler reload every pointer each sample.
    // A fade's action may swap the engine (see AdoptRebuiltEngine): it is looked up again then.
    auto* vrk = engine.Current();
    auto& wah = *wahWah;
    auto& phase = *phaser;
    auto& amp = *ampSim;
    auto& delay = *pingPongDelay;
    auto& rev = *reverb;
    auto& volume = *outputVolume;
    auto& muting = mutingSystem;
    float feedbackAmount = pickupFeedback; // an action may change it

    // Mono stages and fade gains for samples [from, to); returns where it stopped: `to`, or just
    // after a fade's bottom, whose gain is left to take (`bottomAt`).
    int bottomAt = -1;
    auto monoStages = [&] (auto engineRendered, int from, int to)
    {
        for (int i = from; i < to; ++i)
        {
            float x;
            if constexpr (engineRendered)
                x = mono[i];
            else
                x = vrk->RenderSample();
            x = wah.Process (x);
            x = phase.Process (x);
            x = amp.Process (x);
            const float y = OutputSaturation (x);
            if constexpr (! engineRendered)
                vrk->FeedbackTap (feedbackAmount * y);
            mono[i] = y;

            if (muting.ActionsRunNext())
            {
                bottomAt = i;
                return i + 1;
            }
            fade[i] = muting.NextGain();
        }
        return to;
    };

    for (int n = 0; n < numSamples;)
    {
        const int count = std::min (kRunLength, (numSamples - n + stride - 1) / stride);
        const bool engineAhead = feedbackAmount == 0.0f && muting.IsIdle();
        // An engine at rest in its build state gives zeros: the effects' last traces are let go
        // (with or without the shortcut, so that both compute the same).
        if (engineAhead && vrk->IsSilentAsBuilt())
            ZeroEffectsDeadBand();
        if (engineAhead && vrk->RenderSamples (mono, count, restShortcut != RestShortcut::None)
            && restShortcut == RestShortcut::EngineAndEffects && IsExactZero (mono[0]) && RestThroughEffects (count))
        {
            // Exactly what the stages would give: zeros, held `stride` times.
            const int end = std::min (numSamples, n + count * stride);
            std::fill (left + n, left + end, 0.0f);
            std::fill (right + n, right + end, 0.0f);
            n = end;
            ++restingRuns;
            continue;
        }
        // The delay and reverb may write what is not zero now.
        effectLinesEmpty = false;

        for (int from = 0; from < count;)
        {
            const int to = engineAhead ? monoStages (std::true_type {}, from, count)
                                       : monoStages (std::false_type {}, from, count);
            const int length = to - from;
            delay.ProcessBlock (mono + from, pairs + from, length);
            rev.ProcessBlock (pairs + from, length);
            volume.ProcessBlock (pairs + from, length);
            if (bottomAt >= 0)
            {
                fade[bottomAt] = muting.NextGain(); // runs the actions
                feedbackAmount = pickupFeedback;
                vrk = engine.Current();
                bottomAt = -1;
            }
            from = to;
        }

        for (int i = 0; i < count; ++i)
        {
            const StereoSample pair = CMutingSystem::Apply (fade[i], pairs[i]);
            // The delay and the reverb add to the saturated signal: the output is held at full
            // scale, which leaves every sample within it untouched.
            const float outLeft = std::clamp (pair.left, -1.0f, 1.0f);
            const float outRight = std::clamp (pair.right, -1.0f, 1.0f);
            for (const int end = std::min (numSamples, n + stride); n < end; ++n)
            {
                left[n] = outLeft;
                right[n] = outRight;
            }
        }
    }
}


void KlavexInstrument::ZeroEffectsDeadBand() noexcept
{
    wahWah->ZeroDeadBand();
    phaser->ZeroDeadBand();
    ampSim->ZeroDeadBand();
    pingPongDelay->ZeroDeadBand();
    reverb->ZeroDeadBand();
}

bool KlavexInstrument::RestThroughEffects (int count) noexcept
{
    auto& delay = *pingPongDelay;
    auto& rev = *reverb;
    if (! (wahWah->IsSilent() && phaser->IsSilent() && ampSim->IsSilent() && delay.IsSilentBesideLines()
           && rev.IsSilentBesideLines()))
    {
        linesLookInterval = 1;
        return false;
    }
    if (! effectLinesEmpty)
    {
        // Reading the lines costs about as much as a run through them: while their echoes die
        // away, they are read at doubling intervals, up to about one in 64 runs.
        if (linesLookWait > 0)
        {
            --linesLookWait;
            return false;
        }
        effectLinesEmpty = delay.LinesHoldOnlyZeros() && rev.LinesHoldOnlyZeros();
        if (! effectLinesEmpty)
        {
            linesLookWait = linesLookInterval;
            linesLookInterval = std::min (2 * linesLookInterval, 64);
            return false;
        }
        linesLookInterval = 1;
    }
    if (! mutingSystem.IsSteady())
        return false;

    mutingSystem.SkipSteady (count);
    wahWah->AdvanceSilent (count);
    phaser->AdvanceSilent (count);
    delay.AdvanceSilent (count);
    rev.AdvanceSilent (count);
    outputVolume->AdvanceSilent (count);
    return true;
}
