#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <memory>

#include "core/Parameters.h"

class KlavexAudioProcessor : public juce::AudioProcessor,
                             public juce::ActionBroadcaster,
                             public juce::AudioProcessorParameter::Listener
{
public:
    KlavexAudioProcessor();
    ~KlavexAudioProcessor() override;

    //============================================================================== framework
    const juce::String getName() const override { return "Klavex"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    void parameterValueChanged (int index, float value) override;
    void parameterGestureChanged (int, bool) override {}

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //============================================================================== own operations
    void ResetDSP (float rate);
    void SetGlobalOption (const juce::String& key, const juce::String& value);
    juce::String GetGlobalOption (const juce::String& key, const juce::String& defaultValue);

    float getInternalSampleRate() const noexcept { return internalSampleRate; }
    int getHoldSamples() const noexcept { return holdSamples; }
    const juce::String& getSettingsFolder() const noexcept { return settingsFolder; }

    // The user's data folder: application data + "/Orvanta/Klavex/".
    static juce::String DefaultSettingsFolder();

    bool isMobileStandalone = false;

private:
    juce::MidiBuffer midiQueue;
    float internalSampleRate = 44100.0f;
    int holdSamples = 1;

    juce::String settingsFolder;
    std::unique_ptr<juce::PropertiesFile> globalOptions;

    std::atomic<bool> receiveMidiPC { true };
    std::atomic<bool> useAftertouch { true };
    std::atomic<bool> usePitchBend { true };
    std::atomic<int> midiChannel { 17 };
    std::atomic<int> wahControlCC { 11 };
    std::atomic<int> octaveShift { 0 };
    std::atomic<float> globalTuning { 440.0f };
    float pickupFeedback = 0.0f;

    void ReadGlobalOptions();
    void ApplyGlobalOption (const juce::String& key, const juce::String& value);
    void ResendAllParameters();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KlavexAudioProcessor)
};
