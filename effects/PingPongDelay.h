#pragma once

#include "effects/AlwaysInline.h"
#include "effects/DelayLineOps.h"
#include "effects/ExactZero.h"
#include "effects/SmoothingCoefficient.h"
#include "effects/StereoSample.h"

#include <algorithm>
#include <cmath>

// Two cross-coupled 0.5 s lines turn the mono signal into stereo: the input enters the left line,
// the left output feeds the right line and the right output returns, scaled by the feedback, into
// the left one, so echoes alternate left, right, left. The dry signal is on both sides.
class CPingPongDelay
{
public:
    DelayLine left;
    DelayLine right;
    float level = 0.0f;    // wet level target
    float time = 0.0f;     // left delay as a fraction of the line, 0..1
    float feedback = 0.0f; // right output returned into the left line
    float spread = 0.0f;   // right delay as a fraction of the left one, 0..1
    float tapLeft = 0.0f;
    float tapRight = 0.0f;
    float smoothedTime = 0.0f;
    float timeCoef;
    float smoothedLevel = 0.0f;
    float levelCoef = 0.99f;
    float levelInput = 1.0f - 0.99f;

    explicit CPingPongDelay (float rate) : timeCoef (SmoothingCoefficient (250.0f, rate))
    {
        const int length = std::max (1, static_cast<int> (kLineSeconds * rate));
        for (DelayLine* line : { &left, &right })
        {
            line->Allocate (length);
            line->length = length;
            line->gain = 0.5f;
        }
        leftLength = static_cast<float> (left.length);
        rightLength = static_cast<float> (right.length);
    }

    // Parameter setters from the normalised value. Time and spread are kept within 0..1 because
    // they set read offsets: outside that range the reads would leave the buffers.
    void SetLevel (float v) { level = LevelFor (v); }
    void SetTime (float v) { time = TimeFor (v); }
    void SetFeedback (float v) { feedback = FeedbackFor (v); }
    void SetSpread (float v) { spread = SpreadFor (v); }

    // Seconds until the echoes of these parameter values (0..1, as the setters take them) have
    // fallen 60 dB below the sound that went in; 0 when the echoes are not heard (level 0). Each
    // round trip, the left line's delay and then the right one's, scales them by the feedback.
    static double TailSeconds (float levelValue, float timeValue, float feedbackValue, float spreadValue)
    {
        if (LevelFor (levelValue) <= 0.0f)
            return 0.0;
        const double roundTrip = kLineSeconds * TimeFor (timeValue) * (1.0 + SpreadFor (spreadValue));
        const double f = FeedbackFor (feedbackValue);
        const double roundTrips = f > 0.0 ? std::log (1.0e-3) / std::log (f) : 0.0;
        return roundTrip * (1.0 + roundTrips);
    }

    // Empties both lines in place (no allocation) and jumps to the target time, so a recalled
    // program starts with neither the old echoes nor a time glide. The taps go too: the right tap
    // would otherwise feed one old sample back into the emptied left line.
    void Reset()
    {
        smoothedTime = time;
        left.Clear();
        right.Clear();
        tapLeft = tapRight = 0.0f;
    }

    KLAVEX_ALWAYS_INLINE StereoSample Process (float c)
    {
        StereoSample out;
        ProcessBlock (&c, &out, 1);
        return out;
    }

    // `count` mono samples in, as many stereo pairs out; the same as `count` calls of Process.
    KLAVEX_ALWAYS_INLINE void ProcessBlock (const float* in, StereoSample* out, int count)
    {
        // Line positions, settings and states in locals for the run, so that they can stay in
        // registers.
        DelayLineCursor leftLine (left);
        DelayLineCursor rightLine (right);
        const Settings settings = CurrentSettings();
        Glides glides = CurrentGlides();
        for (int n = 0; n < count; ++n)
            out[n] = Step (leftLine, rightLine, settings, glides, in[n]);
        StoreGlides (glides);
        leftLine.Store (left);
        rightLine.Store (right);
    }

    // Silent, besides its lines, when the taps hold exact zeros; then, with lines of zeros, zeros
    // in give zeros out.
    bool IsSilentBesideLines() const { return AreExactZeros (tapLeft, tapRight); }
    void ZeroDeadBand() { ::ZeroDeadBand (tapLeft, tapRight); }
    bool LinesHoldOnlyZeros() const
    {
        return HoldsOnlyZeros (left.buffer.data(), left.length) && HoldsOnlyZeros (right.buffer.data(), right.length);
    }

    // `count` samples of zeros through a silent delay: the glides and the line positions move.
    void AdvanceSilent (int count)
    {
        const Settings s = CurrentSettings();
        smoothedTime = GlideSilent (smoothedTime, count, [&s] (float t) { return s.time + (t - s.time) * s.timeCoef; });
        smoothedLevel = GlideSilent (smoothedLevel, count, [&s] (float l) { return (l + 0.000001f) * s.levelCoef + s.levelTarget; });
        for (DelayLine* line : { &left, &right })
            line->writePos = static_cast<int> ((static_cast<long long> (line->writePos) + count) % line->length);
    }

private:
    static constexpr float kLineSeconds = 0.5f;
    static float LevelFor (float v) { return v * v; }
    static float TimeFor (float v) { return std::clamp (v, 0.0f, 1.0f); }
    static float FeedbackFor (float v) { return 0.95f * v; }
    static float SpreadFor (float v) { return v > 0.0f ? std::min (v, 1.0f) : 0.001f; }

    // The line lengths as floats, converted once: they are fixed at construction.
    float leftLength;
    float rightLength;

    struct Settings
    {
        float time, timeCoef, feedback, spread, levelCoef, levelTarget, leftLength, rightLength;
    };

    // The states that carry from one sample to the next, besides the lines.
    struct Glides
    {
        float smoothedTime, smoothedLevel, tapLeft, tapRight;
    };

    Settings CurrentSettings() const noexcept
    {
        return { time, timeCoef, feedback, spread, levelCoef, level * levelInput, leftLength, rightLength };
    }

    Glides CurrentGlides() const noexcept { return { smoothedTime, smoothedLevel, tapLeft, tapRight }; }

    void StoreGlides (const Glides& g) noexcept
    {
        smoothedTime = g.smoothedTime;
        smoothedLevel = g.smoothedLevel;
        tapLeft = g.tapLeft;
        tapRight = g.tapRight;
    }

    KLAVEX_ALWAYS_INLINE static StereoSample Step (DelayLineCursor& leftLine, DelayLineCursor& rightLine, const Settings& s,
                                                   Glides& g, float c)
    {
        // Gliding the read position (rather than jumping) avoids clicks; the echoes bend in pitch.
        g.smoothedTime = s.time + (g.smoothedTime - s.time) * s.timeCoef;

        g.tapLeft = leftLine.ReadInterpolated (s.leftLength - g.smoothedTime * s.leftLength);
        leftLine.WriteAndAdvance (c + s.feedback * g.tapRight); // the right tap of the sample before
        g.tapRight = rightLine.ReadInterpolated (s.rightLength - (g.smoothedTime * s.spread) * s.rightLength);
        rightLine.WriteAndAdvance (g.tapLeft);

        g.smoothedLevel = (g.smoothedLevel + 0.000001f) * s.levelCoef + s.levelTarget;
        return { c + g.smoothedLevel * g.tapLeft, c + g.smoothedLevel * g.tapRight };
    }
};
