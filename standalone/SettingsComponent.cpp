/*
 * Builds the device settings panel: the framework's device selector, with MIDI inputs always and
 * MIDI outputs only when the processor produces MIDI, drawn on a black colour scheme. The
 * mute-input toggle is added only when the holder reports a potential feedback loop. The panel
 * listens to the device manager so that an orange label appears whenever no audio device is open.
 * resized stacks the toggle strip, the label when shown, and the selector in what remains.
 */
#include "standalone/SettingsComponent.h"

namespace QelStandalone
{
StandalonePluginHolder::SettingsComponent::SettingsComponent (StandalonePluginHolder& holder,
                                                              juce::AudioDeviceManager& deviceManager,
                                                              int maxInputChannels, int maxOutputChannels)
    : owner (holder),
      manager (deviceManager),
      deviceSelector (deviceManager, 0, maxInputChannels, 0, maxOutputChannels,
                      true, // MIDI inputs
                      holder.processor != nullptr && holder.processor->producesMidi(),
                      true,   // stereo pairs
                      false), // advanced options shown directly
      shouldMuteLabel ("Feedback Loop:", "Feedback Loop:"),
      shouldMuteButton ("Mute audio input")
{
    setOpaque (true);

    shouldMuteButton.setClickingTogglesState (true);
    // referTo shares the holder's Value, so a click changes the mute setting and a change made
    // elsewhere moves the button too.
    shouldMuteButton.getToggleStateValue().referTo (owner.getMuteInputValue());

    for (int id : { (int) juce::ResizableWindow::backgroundColourId, (int) juce::ComboBox::backgroundColourId,
                     (int) juce::PopupMenu::backgroundColourId, (int) juce::ListBox::backgroundColourId,
                     (int) juce::TextButton::buttonColourId })
        scheme.setColour (id, juce::Colours::black);
    scheme.setColour (juce::ScrollBar::thumbColourId, juce::Colours::grey);
    // The scheme is a member, so the destructor must clear it again before the members are
    // destroyed.
    setLookAndFeel (&scheme);

    addAndMakeVisible (deviceSelector);

    if (owner.getProcessorHasPotentialFeedbackLoop())
    {
        addAndMakeVisible (shouldMuteButton);
        addAndMakeVisible (shouldMuteLabel);
        // With true the label sits to the left of the button, in the space the button's left
        // offset leaves.
        shouldMuteLabel.attachToComponent (&shouldMuteButton, true);
    }

    // Without any sound card the selector alone shows empty lists: say plainly that nothing plays.
    noDeviceLabel.setText (noDeviceText, juce::dontSendNotification);
    noDeviceLabel.setColour (juce::Label::textColourId, juce::Colours::orange);
    noDeviceLabel.setJustificationType (juce::Justification::centredLeft);
    addChildComponent (noDeviceLabel);
    manager.addChangeListener (this);
    // Called once here so the label matches the device open at start; later changes arrive through
    // the manager's broadcasts.
    showDeviceState();
}

// A menu with neither a parent nor a target gets nullptr and so still opens in a window of its
// own.
juce::Component* StandalonePluginHolder::SettingsComponent::Scheme::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* parent = options.getParentComponent())
        return parent;
    auto* target = options.getTargetComponent();
    return target != nullptr ? target->getTopLevelComponent() : nullptr;
}

StandalonePluginHolder::SettingsComponent::~SettingsComponent()
{
    manager.removeChangeListener (this);
    // Cleared before the scheme member goes, so no child is left drawing with a destroyed
    // look-and-feel.
    setLookAndFeel (nullptr);
}

void StandalonePluginHolder::SettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void StandalonePluginHolder::SettingsComponent::resized()
{
    auto r = getLocalBounds();

    if (owner.getProcessorHasPotentialFeedbackLoop())
    {
        const auto itemHeight = deviceSelector.getItemHeight();
        // For example, width 600 and item height 24 put the button at x 210, y 12, 360 wide, and
        // the two removals below take 36 from the top.
        shouldMuteButton.setBounds ((int) (0.35 * getWidth()), itemHeight / 2, (int) (0.6 * getWidth()), itemHeight);
        r.removeFromTop (itemHeight);
        r.removeFromTop (itemHeight / 2);
    }

    // Over the selector's column of lists, clear of a page's close button at the left.
    if (noDeviceLabel.isVisible())
        noDeviceLabel.setBounds (r.removeFromTop (30).withTrimmedLeft (getWidth() / 3));

    deviceSelector.setBounds (r);
}

void StandalonePluginHolder::SettingsComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showDeviceState();
}

void StandalonePluginHolder::SettingsComponent::showDeviceState()
{
    const bool noDevice = manager.getCurrentAudioDevice() == nullptr;
    // Only a change of state shows or hides the label and lays out again, so broadcasts that leave
    // the device state as it was cost nothing.
    if (noDevice != noDeviceLabel.isVisible())
    {
        noDeviceLabel.setVisible (noDevice);
        resized();
    }
}
} // namespace QelStandalone
