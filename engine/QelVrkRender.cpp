#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "CombStep.h"
#include "QelVrk.h"

namespace
{
// Tangent noise: a chaotic 64-bit map whose fractional part is the noise, run every sample.
inline float NextNoise (double& state)
{
    const double x = state * state;
    const double m = x - std::trunc (x);
    state = m + 19.0;
    return static_cast<float> (2.0 * (m - 0.5)) * 0.35f;
}

constexpr float kSilenceLevel = 0.001f;

inline float ReleaseDropThreshold (int key) { return key <= 51 ? -0.13f : -0.03f; }

struct StringSums
{
    float y = 0.0f;   // dispersed string signals
    float d = 0.0f;   // comb-shaped excitations
};

inline int HighestBit (std::uint64_t mask)
{
#if defined(__GNUC__)
    return 63 - __builtin_clzll (mask);
#else
    int bit = 63;
    while ((mask >> bit) == 0)
        --bit;
    return bit;
#endif
}

// One sample of every sounding string: envelope, excitation comb, loop, damper pitch drop and
// silence detection. Each string's steps keep their order; only independent work of different
// strings is regrouped, and the strings are summed from the highest key down.
StringSums RenderStrings (CQelVrk::CVrk& e, float nb)
{
    // Scratch filled up to `count` (left uninitialised: clearing it costs more than a string).
    std::array<std::size_t, Vrkns::kKeyCount> keys;   // sounding keys, highest first
    std::size_t count = 0;
    for (std::uint64_t mask = e.activeKeys; mask != 0; ++count)
    {
        const int k = HighestBit (mask);
        mask &= ~(std::uint64_t { 1 } << k);
        keys[count] = static_cast<std::size_t> (k);
    }

    // Tangent pulse through the excitation comb, and the read of each string.
    std::array<float, Vrkns::kKeyCount> excitation;
    std::array<float, Vrkns::kKeyCount> ys;
    for (std::size_t n = 0; n < count; ++n)
    {
        auto& envelope = e.envelopes[keys[n]];
        envelope.StepKey();
        const float g = envelope.value + envelope.value * nb;
        excitation[n] = g - PushComb (e.hammerLines[keys[n]], g);
        ys[n] = e.voices[keys[n]].ReadInterpolated();
    }

    // Dispersion, four strings at a time.
    std::size_t n = 0;
    for (; n + 4 <= count; n += 4)
    {
        std::array<float, 4> four { ys[n], ys[n + 1], ys[n + 2], ys[n + 3] };
        DisperseFour ({ &e.voices[keys[n]], &e.voices[keys[n + 1]], &e.voices[keys[n + 2]], &e.voices[keys[n + 3]] }, four);
        std::copy (four.begin(), four.end(), ys.begin() + static_cast<std::ptrdiff_t> (n));
    }
    for (; n < count; ++n)
        ys[n] = e.voices[keys[n]].Disperse (ys[n]);

    StringSums sums;
    for (n = 0; n < count; ++n)
    {
        const std::size_t key = keys[n];
        const float y = ys[n];
        const float d = excitation[n];
        auto& voice = e.voices[key];
        voice.LossAndWrite (y, e.feedbackIn + d);
        sums.y += y;
        sums.d += d;

        if (! e.keyReleased[key])
            continue;

        // The damped string sags in pitch as the yarn lets it go slack.
        if (e.detune[key] > ReleaseDropThreshold (static_cast<int> (key)))
        {
            e.detune[key] -= e.releaseDropRate;
            voice.SetShortening (e.detune[key]);
        }

        const float level = std::fabs (y);
        e.follower[key] = (e.follower[key] - level) * e.followerCoef + level;
        if (e.follower[key] < kSilenceLevel)
        {
            voice.Clear();
            e.keyActive[key] = false;
            e.activeKeys &= ~(std::uint64_t { 1 } << key);
        }
    }
    return sums;
}
} // namespace

float CQelVrk::RenderSample()
{
    auto& e = *vrk;

    e.tangentNoiseFilter.Process (NextNoise (e.noiseState));
    const float nb = e.tangentNoiseFilter.band;

    if (e.bendEnvelope.state != KeyEnvelope::Idle)
    {
        // When a fall has just ended the last bend stays, as the envelope stops before reaching it.
        if (e.bendEnvelope.StepBend())
        {
            const float value = e.bendEnvelope.value;
            if (value > 0.0f)
                e.pitchBend = 0.24f * value;
            else if (value < 0.0f)
                e.pitchBend = 0.05f * value;
        }
        UpdateStringDelays();
    }

    const StringSums strings = RenderStrings (e, nb);
    const float sumY = strings.y;
    const float sumD = strings.d;

    // All strings together: a share goes back into every string (sympathetic coupling).
    e.stringHighpass.Process ((sumY + sumD) * 0.09f);
    const float h = e.stringHighpass.high;
    e.feedbackIn = sumD * 0.01f + h * 0.005f + e.pickupFeedbackIn;

    e.resonanceFilter.Process (1.5f * h);
    float x = e.resonanceFilter.band + h;
    x += e.sampler.RenderVoice (CEasySamplePlayer::kThumpVoice);

    const float n = x - e.neckLine.gain * PushComb (e.neckLine, x);
    const float b = x - e.bridgeLine.gain * PushComb (e.bridgeLine, x);
    const float p = e.bridgeWeight * b + e.neckWeight * n;

    e.brilliantFilter.Process (p);
    e.trebleFilter.Process (p);
    e.mediumFilter.Process (p);
    e.softFilter.Process (p);
    const float tone = e.trebleWeight * e.trebleFilter.high + e.brilliantWeight * e.brilliantFilter.high
                       + e.mediumWeight * e.mediumFilter.low + e.softWeight * e.softFilter.low;

    return (e.sampler.RenderVoice (CEasySamplePlayer::kCowbellVoice) + tone) * e.outputGain;
}

void CQelVrk::FeedbackTap (float t)
{
    // Soft limit: whatever the level, the feedback entering the strings stays below 1.
    vrk->feedbackHighpass.Process (t / (std::fabs (t) + 1.0f));
    vrk->pickupFeedbackIn = vrk->feedbackHighpass.high;
}
