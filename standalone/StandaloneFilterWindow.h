#pragma once

#include "standalone/StandalonePluginHolder.h"

namespace QelStandalone
{
// The program's one window: the instrument's editor under a title bar with only the minimise
// and close buttons, at a fixed size, reopening where it was left.
class StandaloneFilterWindow : public juce::DocumentWindow
{
public:
    class MainContentComponent;

    StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                            juce::PropertySet* settingsToUse, bool takeOwnershipOfSettings,
                            const juce::String& preferredDefaultDeviceName = {},
                            const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                            const juce::Array<StandalonePluginHolder::PluginInOuts>& constrainToConfiguration = {},
                            bool autoOpenMidiDevices = false);
    ~StandaloneFilterWindow() override;

    void closeButtonPressed() override;
    void resized() override;

    // Keys that no part of the window took: Escape for the editor, the letters for notes.
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void activeWindowStatusChanged() override; // notes of held letters end when the window goes
    void visibilityChanged() override;         // shown: the editor takes the keyboard focus

    StandalonePluginHolder* getPluginHolder() const noexcept { return pluginHolder.get(); }
    juce::AudioProcessor* getAudioProcessor() const noexcept { return pluginHolder->processor.get(); }

    static constexpr int positionNotSet = -100;

private:
    void restorePosition();

    std::unique_ptr<StandalonePluginHolder> pluginHolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneFilterWindow)
};
} // namespace QelStandalone
