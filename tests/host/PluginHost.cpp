/*
 * Host-side helpers the tests share: finding, loading and re-preparing the plug-in in each format,
 * listing its instrument parameters in table order, making random MIDI, playing blocks while
 * counting bad samples, and rendering blocks to a flat vector. Each format's hosting object is a
 * function-local static made on first use and kept for the run. Describe goes through that object,
 * and Load goes through Describe, then prepares the new instance. Play sends a given MIDI buffer
 * in its first block only and can cut blocks short at random. A SampleCheck adds up over every
 * call it is passed to, and a MidiStorm's generator carries on from one Fill to the next.
 */
#include "tests/host/PluginHost.h"

#include "tests/BuildPaths.h"
#include "tests/host/ExpectedParameters.h"

#include <cmath>

namespace PluginHost
{
namespace
{
// Storms play on channels 1 and 2 only, and EndOfSong silences the same ones.
constexpr int stormChannels = 2;

// One hosting object per format for the whole run: the LV2 one reads every bundle on its search
// path when it is made.
juce::AudioPluginFormat& FormatObject (Format format)
{
    if (format == Format::VST3)
    {
        static juce::VST3PluginFormat vst3;
        return vst3;
    }
    static juce::LV2PluginFormat lv2;
    // The lambda runs once, on the first LV2 request, so the build's LV2 folder is searched only
    // then.
    static const bool ourBundleRead = [] {
        lv2.searchPathsForPlugins (juce::FileSearchPath (BuildPaths::Lv2Folder()), false, false);
        return true;
    }();
    juce::ignoreUnused (ourBundleRead);
    return lv2;
}
} // namespace

std::string Name (Format format) { return format == Format::VST3 ? "VST3" : "LV2"; }

juce::PluginDescription Describe (Format format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    // VST3 is found by its bundle file and LV2 by its URI. If nothing is found, a default
    // description is returned, whose empty identifier makes Load give up.
    FormatObject (format).findAllTypesForFile (found, format == Format::VST3 ? BuildPaths::Vst3Bundle() : KLAVEX_LV2_URI);
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> Load (Format format, double rate, int blockSize)
{
    const auto description = Describe (format);
    if (description.fileOrIdentifier.isEmpty())
        return nullptr;
    juce::String error;
    // On failure the error text is dropped and the caller just gets null.
    auto plugin = FormatObject (format).createInstanceFromDescription (description, rate, blockSize, error);
    if (plugin == nullptr)
        return nullptr;
    // Buses are enabled and the rate set before prepareToPlay, so the plug-in prepares for its
    // final layout.
    plugin->enableAllBuses();
    plugin->setRateAndBufferSizeDetails (rate, blockSize);
    plugin->prepareToPlay (rate, blockSize);
    return plugin;
}

void Reprepare (juce::AudioPluginInstance& plugin, double rate, int blockSize)
{
    // Released first, as hosts do before preparing again at another rate or block size.
    plugin.releaseResources();
    plugin.setRateAndBufferSizeDetails (rate, blockSize);
    plugin.prepareToPlay (rate, blockSize);
}

juce::Array<juce::AudioProcessorParameter*> InstrumentParameters (juce::AudioPluginInstance& plugin)
{
    // The VST3 wrapper adds a parameter per MIDI channel and controller (VST3 has no controller
    // events), and may add bypass and program parameters.
    juce::Array<juce::AudioProcessorParameter*> result;
    for (auto* parameter : plugin.getParameters())
    {
        const auto name = parameter->getName (100);
        // Leaves out the bypass parameter, one named "Program" and every "MIDI CC " one, keeping
        // only the instrument's own.
        if (parameter != plugin.getBypassParameter() && name != "Program" && ! name.startsWith ("MIDI CC "))
            result.add (parameter);
    }
    // LV2 hosts know parameters by URI, not by place: JUCE's LV2 host sorts them. Put them in the
    // instrument's order, which the names give.
    if (plugin.getPluginDescription().pluginFormatName == "LV2")
        std::sort (result.begin(), result.end(), [] (auto* a, auto* b) {
            // IndexOfName gives -1 for a name not in the table, so such a parameter sorts before
            // every table row.
            return IndexOfName (a->getName (100).toRawUTF8()) < IndexOfName (b->getName (100).toRawUTF8());
        });
    return result;
}

void MidiStorm::Fill (juce::MidiBuffer& midi, int numSamples, int events)
{
    // Gives 0..n-1; n must be positive, which is why an empty block puts every event at 0 instead
    // of calling any (0).
    const auto any = [this] (int n) { return static_cast<int> (random() % static_cast<unsigned> (n)); };
    for (int i = 0; i < events; ++i)
    {
        const int at = numSamples > 0 ? any (numSamples) : 0;
        const int channel = 1 + any (stormChannels);
        const auto value = static_cast<juce::uint8> (any (128));
        // Each case has an eighth of the draws: note-ons 2/8, note-offs 2/8, then wheel, pressure,
        // controller and program change 1/8 each.
        switch (any (8))
        {
            case 0:
            // The velocity 1 + value % 127 lies in 1..127, never 0, which MIDI reads as a
            // note-off.
            case 1: midi.addEvent (juce::MidiMessage::noteOn (channel, any (128), static_cast<juce::uint8> (1 + value % 127)), at); break;
            case 2:
            case 3: midi.addEvent (juce::MidiMessage::noteOff (channel, any (128)), at); break;
            // The full 14-bit wheel range, 0..16383.
            case 4: midi.addEvent (juce::MidiMessage::pitchWheel (channel, any (16384)), at); break;
            case 5: midi.addEvent (juce::MidiMessage::channelPressureChange (channel, value), at); break;
            case 6: midi.addEvent (juce::MidiMessage::controllerEvent (channel, any (128), value), at); break;
            default: midi.addEvent (juce::MidiMessage::programChange (channel, any (128)), at); break;
        }
    }
}

juce::MidiBuffer EndOfSong()
{
    // Only the channels the storms play on: an LV2 host carries about 10 kB of events a block.
    juce::MidiBuffer midi;
    // For each storm channel: 128 note-offs, the wheel centred at 8192 and pressure 0. With
    // program 0 this makes 261 events.
    for (int channel = 1; channel <= stormChannels; ++channel)
    {
        for (int note = 0; note < 128; ++note)
            midi.addEvent (juce::MidiMessage::noteOff (channel, note), 0);
        midi.addEvent (juce::MidiMessage::pitchWheel (channel, 8192), 0);
        midi.addEvent (juce::MidiMessage::channelPressureChange (channel, 0), 0);
    }
    midi.addEvent (juce::MidiMessage::programChange (1, 0), 0);
    return midi;
}

void SampleCheck::Add (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int n = 0; n < numSamples; ++n)
        {
            const float x = buffer.getSample (channel, n);
            // A NaN or infinity is counted and skipped, so it never enters the peak.
            if (! std::isfinite (x))
            {
                ++nonFinite;
                continue;
            }
            // Samples beyond ±1 are counted and still raise the peak.
            if (std::abs (x) > 1.0f)
                ++outOfRange;
            if (std::fpclassify (x) == FP_SUBNORMAL)
                ++denormal;
            peak = std::max (peak, std::abs (x));
        }
}

std::ostream& operator<< (std::ostream& out, const SampleCheck& check)
{
    return out << check.nonFinite << " non-finite, " << check.outOfRange << " beyond ±1, " << check.denormal
               << " denormal samples (peak " << check.peak << ")";
}

void Play (juce::AudioPluginInstance& plugin, SampleCheck& check, int numSamples, const Playback& how,
           juce::MidiBuffer first)
{
    // processBlock's buffer must hold the larger of the input and output channel counts.
    const int channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, how.blockSize);
    // Seeded with the length, so equal lengths give the same block cuts each run.
    std::mt19937 random (static_cast<unsigned> (numSamples));
    // Small blocks get a storm only every few blocks, so the events per second stay alike.
    const int stormEvery = std::max (1, 64 / how.blockSize);
    for (int done = 0, index = 0; done < numSamples; ++index)
    {
        int n = std::min (how.blockSize, numSamples - done);
        // About one block in five is cut short: with n = 256 it becomes 1 + r % 255, that is
        // 1..255 samples.
        if (how.shorterBlocks && n > 1 && random() % 5 == 0)
            n = 1 + static_cast<int> (random() % static_cast<unsigned> (n - 1));
        // A view on the first n samples of the one buffer, so no audio memory is made per block.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, n);
        block.clear();
        juce::MidiBuffer midi;
        // The caller's buffer is swapped into the first block only; later blocks start from an
        // empty one.
        if (done == 0)
            midi.swapWith (first);
        if (how.storm != nullptr && index % stormEvery == 0)
            how.storm->Fill (midi, n, how.eventsPerBlock);
        plugin.processBlock (block, midi);
        check.Add (block, n);
        done += n;
    }
}

std::vector<float> Render (juce::AudioPluginInstance& plugin, int numBlocks, int blockSize,
                           const std::function<void (int, juce::MidiBuffer&)>& midiPerBlock)
{
    const int channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    std::vector<float> out;
    for (int b = 0; b < numBlocks; ++b)
    {
        // Cleared so each block starts from silence, not from the previous block's output.
        buffer.clear();
        juce::MidiBuffer midi;
        midiPerBlock (b, midi);
        plugin.processBlock (buffer, midi);
        // Appends the output channels block by block, so 150 stereo blocks of 256 give 76800
        // values, channel 0 before channel 1 within each block.
        for (int channel = 0; channel < plugin.getTotalNumOutputChannels(); ++channel)
            out.insert (out.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + blockSize);
    }
    return out;
}
} // namespace PluginHost
