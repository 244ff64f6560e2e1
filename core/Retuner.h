#pragma once

#include "core/PluginProcessor.h"

// Rebuilds the engine for a new tuning reference off the audio thread (a calibration takes
// seconds), hands it to the audio thread, re-sends every parameter and tells the editor.
class KlavexAudioProcessor::Retuner : public juce::Thread
{
public:
    explicit Retuner (KlavexAudioProcessor& owner) : juce::Thread ("Retuner"), processor (owner) {}
    ~Retuner() override { stopThread (10000); }

    void run() override;

private:
    KlavexAudioProcessor& processor;
};
