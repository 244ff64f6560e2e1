#pragma once

#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "engine/TuningFile.h"
#include "tests/BuildPaths.h"
#include "tests/TuningTableCache.h"

#include <unistd.h>

// This test process's own temporary folder: picking a free name is not atomic, so processes run
// side by side (ctest -j) would otherwise pick the same one and write each other's files.
// Removed when the process ends.
inline juce::File ProcessTempFolder()
{
    struct Folder
    {
        juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("klavex-tests-" + juce::String (static_cast<int> (::getpid())));
        Folder() { file.createDirectory(); }
        ~Folder() { file.deleteRecursively(); }
    };
    static const Folder folder;
    return folder.file;
}

// A private data folder per test. Every folder starts with the same tuning table, calibrated once
// per build, so that building a processor does not recalibrate sixty strings each time. Tests
// that prepare at 48000 Hz (or a multiple) ask for that rate's table too: without it the
// processor measures it on its "Retuner" thread and swaps engines while the test runs.
class TempDataFolder
{
public:
    explicit TempDataFolder (bool withTuningFile = true)
        : folder (ProcessTempFolder().getNonexistentChildFile ("klavex-test", "", false))
    {
        folder.createDirectory();
        if (withTuningFile)
            SharedTuningFile (44100.0f).copyFileTo (File (TuningFile::FileNameForRate (44100.0f)));
    }
    struct BothRates {};
    explicit TempDataFolder (BothRates) : TempDataFolder (true)
    {
        SharedTuningFile (48000.0f).copyFileTo (File (TuningFile::FileNameForRate (48000.0f)));
    }
    ~TempDataFolder() { folder.deleteRecursively(); }

    juce::String Path() const { return folder.getFullPathName() + "/"; }
    juce::File File (const juce::String& name) const { return folder.getChildFile (name); }

    // The table measured at `rate` (44100 or 48000) for A4 = 440, shared by the test processes of
    // this build (see CachedTuningTable).
    static juce::File SharedTuningFile (float rate = 44100.0f)
    {
        const auto calibrated = [] (float r)
        {
            const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
            return juce::File (CachedTuningTable (BuildPaths::TestTuningCache(), r, program.getFullPathName().toStdString()).string());
        };
        if (rate == 44100.0f)
        {
            static const juce::File at44100 = calibrated (44100.0f);
            return at44100;
        }
        static const juce::File at48000 = calibrated (48000.0f);
        return at48000;
    }

private:
    juce::File folder;
};

// Takes what a processor publishes for its editor, as the editor's timer does, and names each
// item: "UpdateParameter=N" for a changed value, "ProgramChanged", "RetuningEnded".
struct NewsCollector
{
    explicit NewsCollector (KlavexAudioProcessor& p) : processor (p) {}

    juce::StringArray messages;

    // Lets the message thread run a little (the processor's timer among others), then looks.
    void Pump()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        Take();
    }
    void Take()
    {
        auto& news = processor.getEditorNews();
        const auto changed = news.TakeChangedValues();
        for (int i = 0; i < Klavex::numParameters; ++i)
            if ((changed & (1u << i)) != 0)
                messages.add ("UpdateParameter=" + juce::String (i));
        if (news.TakeProgramChanged())
            messages.add ("ProgramChanged");
        if (news.TakeRetuningEnded())
            messages.add ("RetuningEnded");
    }

private:
    KlavexAudioProcessor& processor;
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

// Renders blocks, as a host would, until the engine for the current rate and tuning has been
// measured and handed over (a minute at most: a sanitizer build measures slowly), then one more
// block and the message thread's pass, so the new engine is the one in use.
inline void PlayUntilRebuilt (KlavexAudioProcessor& p)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 60000u;
    while (p.isRetuning() && juce::Time::getMillisecondCounter() < deadline)
    {
        RunBlock (p, 64);
        juce::Thread::sleep (2);
    }
    ASSERT_FALSE (p.isRetuning());
    RunBlock (p, 64);
    p.ServicePendingWork();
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
