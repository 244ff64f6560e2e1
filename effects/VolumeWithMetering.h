#pragma once

#include "effects/AlwaysInline.h"
#include "effects/ExactZero.h"
#include "effects/SmoothingCoefficient.h"
#include "effects/StereoSample.h"

#include <atomic>
#include <cmath>

// Master volume (linear in the parameter, smoothed over about 100 samples) and the peak-hold
// meter of the mid signal that the editor's logo follows.
class SimpleVolumeWithMetering
{
public:
    float volume = 1.0f; // target gain
    float smoothedVolume = 0.0f; // starts at 0, so a rebuilt chain fades in
    float volumeCoef = 0.99f;
    float volumeInput = 1.0f - 0.99f;
    float sampleRate;
    float meterLevel = 0.0f;
    float meterRelease; // falls by 99 % in 5 s
    std::atomic<float> meterValue { 0.0f }; // read by the editor on the message thread

    explicit SimpleVolumeWithMetering (float rate)
        : sampleRate (rate), meterRelease (SmoothingCoefficient (5000.0f, rate))
    {
    }

    void SetVolume (float v) { volume = v; }

    float MeterValue() const { return meterValue.load (std::memory_order_relaxed); }

    KLAVEX_ALWAYS_INLINE StereoSample Process (StereoSample in)
    {
        ProcessBlock (&in, 1);
        return in;
    }

    // `count` pairs in place; the same as `count` calls of Process (the editor's copy of the
    // meter is written once, at the end).
    KLAVEX_ALWAYS_INLINE void ProcessBlock (StereoSample* io, int count)
    {
        // In locals for the run, so that they can stay in registers.
        const float target = volume * volumeInput;
        const float coef = volumeCoef;
        const float release = meterRelease;
        float gain = smoothedVolume;
        float level = meterLevel;

        for (int n = 0; n < count; ++n)
        {
            gain = target + (gain + 0.000001f) * coef;
            const StereoSample in = io[n];

            // The mid signal: opposite channels cancel, as they would on a mono speaker.
            const float mid = std::fabs (0.5f * (gain * in.right + gain * in.left));
            level = mid > level ? mid : mid + (level - mid) * release;

            io[n] = { gain * in.left, gain * in.right };
        }

        smoothedVolume = gain;
        meterLevel = level;
        meterValue.store (level, std::memory_order_relaxed);
    }

    // `count` pairs of zeros, which stay zeros (the gain is never negative): the gain glides on
    // and the meter falls.
    void AdvanceSilent (int count)
    {
        const float target = volume * volumeInput;
        smoothedVolume = GlideSilent (smoothedVolume, count, [target, this] (float g) { return target + (g + 0.000001f) * volumeCoef; });
        const float mid = 0.0f;
        meterLevel = GlideSilent (meterLevel, count, [mid, this] (float level) { return mid > level ? mid : mid + (level - mid) * meterRelease; });
        meterValue.store (meterLevel, std::memory_order_relaxed);
    }
};
