#pragma once

#include "core/PluginProcessor.h"
#include "tools/render/MidiBlockFeeder.h"

// Drives a processor the way a host does, without a sound card and without a message loop:
// one block after another, with the message-thread work the processor hands over done after
// every block, so the same input always gives the same samples.
class OfflineRenderer
{
public:
    // How long the processor runs before the first MIDI event, unheard. Preparing it sends every
    // effect switch again, and a switch waits 50 ms, fades out, applies and fades back in, 150 ms
    // in all: the switches must be in place, at full level, when the first note plays.
    static constexpr double settlingSeconds = 0.2;

    // Prepares the processor for `sampleRate` and blocks of at most `blockSize` samples (which
    // re-applies every parameter to the engine and effects), then lets it settle.
    OfflineRenderer (KlavexAudioProcessor& processor, double sampleRate, int blockSize);

    // Renders the next `numSamples` (at most the block size) with the events the feeder holds
    // for them, heard at their own time whatever the processor's latency (a converted rate). The
    // buffer stays valid until the next call.
    const juce::AudioBuffer<float>& RenderBlock (MidiBlockFeeder& feeder, int numSamples);
    // The same with the block's MIDI given directly (cleared after use): heard the processor's
    // latency later.
    const juce::AudioBuffer<float>& RenderBlock (juce::MidiBuffer& midi, int numSamples);

    juce::int64 Position() const noexcept { return position; }
    int BlockSize() const noexcept { return blockSize; }

private:
    KlavexAudioProcessor& processor;
    const int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::int64 position = 0; // samples rendered since the settling ended
    int latency = 0;          // the processor's, in samples
    juce::int64 lead = 0;     // samples of that latency rendered (and not returned) so far

    void Process (juce::MidiBuffer& events, int numSamples);
};
