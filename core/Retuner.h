#pragma once

#include "core/PluginProcessor.h"

// Rebuilds the engine off the audio thread (a calibration takes seconds) for a new tuning
// reference, or for a rate whose table has not been measured yet; hands it to the audio thread,
// re-sends every parameter and tells the editor.
class KlavexAudioProcessor::Retuner : public juce::Thread
{
public:
    explicit Retuner (KlavexAudioProcessor& owner) : juce::Thread ("Retuner"), processor (owner) {}
    ~Retuner() override { stopThread (10000); }

    void run() override;

private:
    KlavexAudioProcessor& processor;

    // Builds and installs an engine for the latest tuning and rate; false when asked to stop.
    bool RebuildEngine();
};
