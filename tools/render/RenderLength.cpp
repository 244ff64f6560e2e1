/*
 * Decides block by block how many samples remain to render. The positions are rounded once in the
 * constructor, and Observe keeps a count of consecutive quiet samples up to date after each block.
 */
#include "tools/render/RenderLength.h"

#include <algorithm>
#include <cmath>

RenderLength::RenderLength (double lastEventSeconds, std::optional<double> fixedTailSeconds, double sampleRate)
    : fixed (fixedTailSeconds.has_value()),
      lastEvent (static_cast<juce::int64> (std::llround (lastEventSeconds * sampleRate))),
      limit (static_cast<juce::int64> (std::llround ((lastEventSeconds + fixedTailSeconds.value_or (maxTailSeconds)) * sampleRate))),
      quietSamples (static_cast<juce::int64> (std::llround (quietSeconds * sampleRate)))
{
}

int RenderLength::NextBlock (juce::int64 position, int blockSize) const
{
    // Example at 48000 Hz, with the last event at 2 s and no tail: limit is 1536000 and
    // quietSamples is 24000. With quietRun at 23800, a 512-sample block shrinks to 200, and at
    // 24000 the result is 0.
    juce::int64 left = limit - position;
    if (! fixed && position >= lastEvent)
        left = std::min (left, quietSamples - quietRun); // ends as the quiet half-second is complete
    return static_cast<int> (std::clamp<juce::int64> (left, 0, blockSize));
}

void RenderLength::Observe (const juce::AudioBuffer<float>& block, juce::int64 position)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        float level = 0.0f;
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            level = std::max (level, std::abs (block.getSample (ch, i)));
        peak = std::max (peak, level);
        // Peak covers every sample, but the quiet run starts at the last event, and any sample at
        // or above quietLevel resets it.
        if (position + i < lastEvent)
            continue;
        quietRun = level < quietLevel ? quietRun + 1 : 0;
    }
}
