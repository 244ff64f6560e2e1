#pragma once

#include "standalone/StandalonePluginHolder.h"

namespace QelStandalone
{
// The audio/MIDI device settings: output device, channels, rate, buffer size and MIDI inputs, on
// its own dark colour scheme. Shown in its own dialog or on the editor's device settings page.
class StandalonePluginHolder::SettingsComponent : public juce::Component,
                                                  private juce::ChangeListener
{
public:
    SettingsComponent (StandalonePluginHolder& holder, juce::AudioDeviceManager& deviceManager,
                       int maxInputChannels, int maxOutputChannels);
    ~SettingsComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The scheme every part of the panel draws with; its owner may adjust colours on it.
    juce::LookAndFeel_V4& getSchemeLookAndFeel() noexcept { return scheme; }

    static constexpr const char* noDeviceText = "No audio device is open";

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void showDeviceState();

    // The lists of the device boxes open inside the program's window, whose drawing follows its
    // components' repaints, not in windows of their own, which the framework redraws only at its
    // slowed redraw timer's ticks.
    struct Scheme : juce::LookAndFeel_V4
    {
        juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;
    };

    Scheme scheme;
    StandalonePluginHolder& owner;
    juce::AudioDeviceManager& manager;
    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label shouldMuteLabel;
    juce::ToggleButton shouldMuteButton;
    juce::Label noDeviceLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};
} // namespace QelStandalone
