#pragma once

#include "effects/AlwaysInline.h"
#include "effects/DelayLineOps.h"
#include "effects/SmoothingCoefficient.h"
#include "effects/StereoSample.h"

#include <algorithm>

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
        const int length = std::max (1, static_cast<int> (0.5f * rate));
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
    void SetLevel (float v) { level = v * v; }
    void SetTime (float v) { time = std::clamp (v, 0.0f, 1.0f); }
    void SetFeedback (float v) { feedback = 0.95f * v; }
    void SetSpread (float v) { spread = v > 0.0f ? std::min (v, 1.0f) : 0.001f; }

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
        // Settings and taps read once: the buffer writes below could otherwise make the compiler
        // read them again.
        const float target = time;
        const float echoFeedback = feedback;
        const float rightRatio = spread;
        const float lastTapRight = tapRight;

        // Gliding the read position (rather than jumping) avoids clicks; the echoes bend in pitch.
        const float glide = target + (smoothedTime - target) * timeCoef;
        smoothedTime = glide;

        const float newTapLeft = ReadInterpolated (left, leftLength - glide * leftLength);
        WriteAndAdvance (left, c + echoFeedback * lastTapRight);

        const float newTapRight = ReadInterpolated (right, rightLength - (glide * rightRatio) * rightLength);
        WriteAndAdvance (right, newTapLeft);
        tapLeft = newTapLeft;
        tapRight = newTapRight;

        const float wet = (smoothedLevel + 0.000001f) * levelCoef + level * levelInput;
        smoothedLevel = wet;
        return { c + wet * newTapLeft, c + wet * newTapRight };
    }

private:
    // The line lengths as floats, converted once: they are fixed at construction.
    float leftLength;
    float rightLength;
};
