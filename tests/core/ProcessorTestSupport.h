#pragma once

#include <gtest/gtest.h>

#include "core/PluginProcessor.h"

// A private data folder per test. Every folder starts with the same tuning table, calibrated once
// per test run, so that building a processor does not recalibrate sixty strings each time.
class TempDataFolder
{
public:
    explicit TempDataFolder (bool withTuningFile = true)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("klavex-test", "", false))
    {
        folder.createDirectory();
        if (withTuningFile)
            SharedTuningFile().copyFileTo (folder.getChildFile ("VoruvIdorav.bin"));
    }
    ~TempDataFolder() { folder.deleteRecursively(); }

    juce::String Path() const { return folder.getFullPathName() + "/"; }
    juce::File File (const juce::String& name) const { return folder.getChildFile (name); }

    static juce::File SharedTuningFile()
    {
        static const juce::File file = []
        {
            auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("klavex-tuning", ".bin", false);
            CQelVrk calibrate (44100.0f, 440.0f, f.getFullPathName().toRawUTF8());
            return f;
        }();
        return file;
    }

private:
    juce::File folder;
};

// Collects the editor messages a processor sends (delivered by pumping the message queue).
struct MessageCollector : juce::ActionListener
{
    juce::StringArray messages;
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
    void Pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }
};

inline void RunBlock (KlavexAudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    p.processBlock (buffer, midi);
}

// Runs one block of `numSamples` with the given MIDI and returns the buffer.
inline juce::AudioBuffer<float> RunBlock (KlavexAudioProcessor& p, int numSamples, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    p.processBlock (buffer, midi);
    return buffer;
}

inline void SetParameter (KlavexAudioProcessor& p, int index, float v)
{
    auto* parameter = p.getParameters().getUnchecked (index);
    parameter->setValue (v);
    parameter->sendValueChangedMessageToListeners (v);
}

inline float Peak (const juce::AudioBuffer<float>& b)
{
    return std::max (b.getMagnitude (0, 0, b.getNumSamples()), b.getMagnitude (1, 0, b.getNumSamples()));
}
