#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <random>
#include <string>

// Loads the built bundles through JUCE's own hosting code, as a host does, and drives them.
namespace PluginHost
{
enum class Format { VST3, LV2 };

std::string Name (Format format);

// What the bundle reports before it is instantiated; an empty description when it is not found.
juce::PluginDescription Describe (Format format);

// A new instance, buses enabled and prepared for `rate` and `blockSize`; null when it cannot load.
// Message thread only, as is its destruction.
std::unique_ptr<juce::AudioPluginInstance> Load (Format format, double rate = 44100.0, int blockSize = 512);

// Prepares again for another rate or block size, as a host does when its device changes.
void Reprepare (juce::AudioPluginInstance& plugin, double rate, int blockSize);

// The instrument's own parameters, in order; what the wrapper adds (bypass, program) is left out.
juce::Array<juce::AudioProcessorParameter*> InstrumentParameters (juce::AudioPluginInstance& plugin);

// Random MIDI of every kind the instrument reads: notes (the cowbell and the bend keys among them),
// pitch bend, channel pressure, controllers and program changes.
struct MidiStorm
{
    explicit MidiStorm (unsigned seed = 11) : random (seed) {}
    void Fill (juce::MidiBuffer& midi, int numSamples, int events);
    std::mt19937 random;
};

// Every note off, and program 0 recalled (which empties the echoes and sets the defaults).
juce::MidiBuffer EndOfSong();

// What every output block must hold: finite samples within ±1 and no denormals.
struct SampleCheck
{
    int nonFinite = 0, outOfRange = 0, denormal = 0;
    float peak = 0.0f;

    void Add (const juce::AudioBuffer<float>& buffer, int numSamples);
    void Reset() { *this = {}; }
    bool Clean() const { return nonFinite == 0 && outOfRange == 0 && denormal == 0; }
};
std::ostream& operator<< (std::ostream& out, const SampleCheck& check);

// Plays `numSamples` in blocks of at most `blockSize`; when `shorterBlocks`, about one block in
// five is shorter (hosts do that at loop points and around automation). `first` goes into the
// first block; a `storm` adds `eventsPerBlock` random events to every block.
struct Playback
{
    int blockSize = 512;
    bool shorterBlocks = false;
    MidiStorm* storm = nullptr;
    int eventsPerBlock = 0;
};
void Play (juce::AudioPluginInstance& plugin, SampleCheck& check, int numSamples, const Playback& how,
           juce::MidiBuffer first = {});

// Both output channels of `numBlocks` blocks, with `midiPerBlock(block, midi)` filling each block's MIDI.
std::vector<float> Render (juce::AudioPluginInstance& plugin, int numBlocks, int blockSize,
                           const std::function<void (int, juce::MidiBuffer&)>& midiPerBlock);

// The fixture of every host test: one instantiation per format.
struct HostedPlugin : ::testing::TestWithParam<Format>
{
    std::unique_ptr<juce::AudioPluginInstance> Load (double rate = 44100.0, int blockSize = 512)
    {
        return PluginHost::Load (GetParam(), rate, blockSize);
    }
};

inline auto AllFormats() { return ::testing::Values (Format::VST3, Format::LV2); }
inline std::string FormatName (const ::testing::TestParamInfo<Format>& info) { return Name (info.param); }
} // namespace PluginHost
