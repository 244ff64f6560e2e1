#include <cmath>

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

    float sumY = 0.0f;
    float sumD = 0.0f;
    for (int k = Vrkns::kKeyCount - 1; k >= 0; --k)
    {
        const auto key = static_cast<std::size_t> (k);
        if (! e.keyActive[key])
            continue;

        auto& envelope = e.envelopes[key];
        envelope.StepKey();
        const float g = envelope.value + envelope.value * nb;
        const float d = g - PushComb (e.hammerLines[key], g);

        auto& voice = e.voices[key];
        const float y = voice.Tick (e.feedbackIn + d);
        sumY += y;
        sumD += d;

        if (! e.keyReleased[key])
            continue;

        // The damped string sags in pitch as the yarn lets it go slack.
        if (e.detune[key] > ReleaseDropThreshold (k))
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
        }
    }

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
