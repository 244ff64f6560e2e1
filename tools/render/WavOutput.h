#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// A stereo WAV file that appears at its destination only when complete: samples go to a
// temporary file beside it, which replaces the destination on Commit and is deleted otherwise,
// so a failed or interrupted render never leaves a partial file behind.
class WavOutput
{
public:
    WavOutput() = default;
    ~WavOutput(); // discards an uncommitted file

    // 16 or 24 bits are integer samples, 32 bits floating point.
    bool Open (const juce::File& destination, double sampleRate, int bitDepth, juce::String& error);
    bool Write (const juce::AudioBuffer<float>& block, juce::String& error);
    bool Commit (juce::String& error);

    // Where the samples go until Commit.
    juce::File TemporaryFile() const { return temporary != nullptr ? temporary->getFile() : juce::File(); }

private:
    juce::File destination;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::FileOutputStream* stream = nullptr; // owned by the writer

    juce::String CannotWrite (const juce::String& reason) const;
};
