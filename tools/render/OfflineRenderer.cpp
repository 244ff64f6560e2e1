#include "tools/render/OfflineRenderer.h"

#include <cmath>

OfflineRenderer::OfflineRenderer (KlavexAudioProcessor& p, double sampleRate, int maxBlockSize)
    : processor (p), blockSize (maxBlockSize), buffer (2, maxBlockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    // Offline there is time to measure a rate's tuning table before the first block.
    processor.setNonRealtime (true);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::MidiBuffer none;
    for (auto left = static_cast<juce::int64> (std::llround (settlingSeconds * sampleRate)); left > 0;)
    {
        const int n = static_cast<int> (std::min<juce::int64> (left, blockSize));
        Process (none, n);
        none.clear();
        left -= n;
    }
    latency = processor.getLatencySamples();
}

const juce::AudioBuffer<float>& OfflineRenderer::RenderBlock (MidiBlockFeeder& feeder, int numSamples)
{
    // The events run ahead of the output by the processor's latency, so that an event's sound
    // lands at its own time in the output: the first samples after the settling are not returned.
    for (int n; (n = static_cast<int> (std::min<juce::int64> (latency - lead, blockSize))) > 0; lead += n)
    {
        midi.clear();
        feeder.Fill (lead, n, midi);
        Process (midi, n);
    }
    midi.clear();
    feeder.Fill (position + latency, numSamples, midi);
    return RenderBlock (midi, numSamples);
}

const juce::AudioBuffer<float>& OfflineRenderer::RenderBlock (juce::MidiBuffer& events, int numSamples)
{
    Process (events, numSamples);
    events.clear();
    position += numSamples;
    return buffer;
}

void OfflineRenderer::Process (juce::MidiBuffer& events, int numSamples)
{
    jassert (numSamples <= blockSize);
    // Keeps the memory: a shorter last block must not allocate or move the channels.
    buffer.setSize (2, numSamples, false, false, true);
    buffer.clear();
    processor.processBlock (buffer, events);
    processor.ServicePendingWork();
}
