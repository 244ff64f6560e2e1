#pragma once

#include "core/PluginProcessor.h"

// Rebuilds the engine off the audio thread (a calibration takes seconds) for a new tuning
// reference, or for a rate whose table has not been measured yet; hands it to the audio thread
// and tells the editor. The audio thread gives the new engine every current value when it takes
// it in (AdoptRebuiltEngine): the pass itself re-sends no value, since a value it read could be
// older by then than a host's or a controller's change.
//
// Destroying it stops a measurement under way within milliseconds (a host destroys plug-ins on
// its own threads and may not wait seconds); nothing half measured is stored or installed.
class KlavexAudioProcessor::Retuner : public juce::Thread
{
public:
    explicit Retuner (KlavexAudioProcessor& owner) : juce::Thread ("Retuner"), processor (owner) {}
    ~Retuner() override
    {
        stopping = true;
        stopThread (10000);
    }

    void run() override;

private:
    KlavexAudioProcessor& processor;
    std::atomic<bool> stopping { false }; // the measurement looks at it before every trial

    // Builds and installs an engine for the latest tuning and rate; false when asked to stop.
    bool RebuildEngine();
};
