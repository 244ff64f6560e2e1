/*
 * Measures the pitch a StringVoice really sounds and raises its loop frequency until that pitch
 * reaches the target. Each trial rebuilds the voice 0.1 Hz higher, strikes it with a KeyEnvelope,
 * records the response and finds its period by autocorrelation. MeasurePeriod computes the
 * autocorrelation once for every lag from two below the range to two above it.
 */
#include "TuningCalibration.h"

#include <cmath>
#include <vector>

#include "KeyEnvelope.h"

namespace
{
// Normalised autocorrelation of x at lag L, with every sum taken in index order.
double Autocorrelation (const std::vector<double>& x, int lag)
{
    const std::size_t count = x.size() - static_cast<std::size_t> (lag);
    const double* head = x.data();
    const double* tail = x.data() + lag;
    double cross = 0.0;
    double headEnergy = 0.0;
    double tailEnergy = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        cross += head[i] * tail[i];
        headEnergy += head[i] * head[i];
        tailEnergy += tail[i] * tail[i];
    }
    return cross / std::sqrt (headEnergy * tailEnergy);
}

// The period of x in samples, between lagMin and lagMax, refined between lags by a parabola
// through the autocorrelation peak and its neighbours.
double MeasurePeriod (const std::vector<double>& x, int lagMin, int lagMax)
{
    // Two spare lags on each side let the search start at lagMin - 1 and still read both
    // neighbours of any peak.
    const int first = lagMin - 2;
    std::vector<double> r (static_cast<std::size_t> (lagMax + 2 - first + 1));
    for (int lag = first; lag <= lagMax + 2; ++lag)
        r[static_cast<std::size_t> (lag - first)] = Autocorrelation (x, lag);

    auto at = [&] (int lag) { return r[static_cast<std::size_t> (lag - first)]; };
    int best = lagMin - 1;
    for (int lag = lagMin; lag <= lagMax + 1; ++lag)
        if (at (lag) > at (best))
            best = lag;

    const double a = at (best - 1);
    const double b = at (best);
    const double c = at (best + 1);
    // The vertex of the parabola: a = 0.5, b = 1, c = 0.7 gives best + 0.1 / 0.8 = best + 0.125.
    return best + 0.5 * (c - a) / (2.0 * b - a - c);
}
} // namespace

namespace TuningCalibration
{
Result CalibrateString (StringVoice& voice, int key, float target, float sampleRate, float lossLow, float lossHigh,
                        const std::atomic<bool>* cancel)
{
    const double rate = sampleRate;
    // The search covers pitches from 0.7 to 1.1 times the target. At 44100 Hz and a target of 441
    // Hz, lagMin is 90 and lagMax is 142.
    const int lagMin = static_cast<int> (rate / (1.1 * target));
    const int lagMax = static_cast<int> (rate / (0.7 * target));
    // The largest lag, lagMax + 2, still leaves lagMax overlapping samples: 286 - 144 = 142.
    const std::size_t trialLength = 2 * static_cast<std::size_t> (lagMax) + 2;

    const float lossCoef = Vrkns::IsLowGroupKey (key) ? 0.2f * lossLow : 0.02f * lossHigh;
    // Rises by 0.0001 per key, from 0.992 at key 0.
    const float loopGain = static_cast<float> (key) * (1.0f / 60.0f) * 0.006f + 0.982f + 0.01f;
    KeyEnvelope envelope (sampleRate);
    envelope.riseStep = 1.0f / (sampleRate * 0.0005f);
    envelope.fallStep = 1.0f / (static_cast<float> (61 - key) * 0.00005f * sampleRate);

    const auto& stiffness = Vrkns::StringsProperties[static_cast<std::size_t> (key)];
    std::vector<double> response (trialLength);
    float adjustment = 0.0f;
    double measured = 0.0;
    do
    {
        if (cancel != nullptr && cancel->load (std::memory_order_relaxed))
            return { adjustment, measured, true };
        // Added before the first build, so the first trial already sounds target + 0.1 Hz.
        adjustment += 0.1f;
        voice.Build (sampleRate, target + adjustment, stiffness);
        voice.SetLoss (lossCoef);
        voice.loopGain = loopGain;
        envelope.peak = 1.0f;
        envelope.Start();

        // The bare string struck by the envelope alone: no noise, comb or coupling.
        for (auto& sample : response)
        {
            envelope.StepKey();
            sample = voice.Tick (envelope.value);
        }
        // Leaves the voice silent between trials and on return.
        voice.Clear();

        measured = rate / MeasurePeriod (response, lagMin, lagMax);
    } while (! (measured >= target));

    return { adjustment, measured };
}
} // namespace TuningCalibration
