#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

// Where a render ends. With a fixed tail: that long after the last MIDI event. Without one: once
// the output has stayed below -90 dBFS for half a second after the last event, so that nothing
// the instrument still plays is cut off, and at most maxTailSeconds after it.
class RenderLength
{
public:
    static constexpr float quietLevel = 3.16227766e-5f; // -90 dBFS
    static constexpr double quietSeconds = 0.5;
    static constexpr double maxTailSeconds = 30.0;

    RenderLength (double lastEventSeconds, std::optional<double> fixedTailSeconds, double sampleRate);

    // How many samples the next block renders (at most `blockSize`), starting at `position`;
    // 0 when the render is complete.
    int NextBlock (juce::int64 position, int blockSize) const;
    // Follows the level of the block just rendered from `position`.
    void Observe (const juce::AudioBuffer<float>& block, juce::int64 position);

    // The longest the render can be, in samples (its exact length with a fixed tail).
    juce::int64 MostSamples() const noexcept { return limit; }
    // Whether the render stopped at the cap with the sound still going.
    bool StoppedAtCap (juce::int64 position) const noexcept { return ! fixed && position >= limit && quietRun < quietSamples; }
    float Peak() const noexcept { return peak; }

private:
    const bool fixed;
    const juce::int64 lastEvent;
    const juce::int64 limit;
    const juce::int64 quietSamples;
    juce::int64 quietRun = 0; // quiet samples in a row, counted from the last event on
    float peak = 0.0f;
};
