#include "standalone/MainContentComponent.h"

namespace QelStandalone
{
using MainContent = StandaloneFilterWindow::MainContentComponent;

void MainContent::EditorDeleter::operator() (juce::AudioProcessorEditor* e) const
{
    if (e != nullptr)
        e->processor.editorBeingDeleted (e);
    delete e;
}

MainContent::MainContentComponent (StandaloneFilterWindow& filterWindow)
    : owner (filterWindow), notification (this)
{
    auto& processor = *owner.getAudioProcessor();
    editor.reset (processor.hasEditor() ? processor.createEditorIfNeeded()
                                        : new juce::GenericAudioProcessorEditor (processor));

    if (editor != nullptr)
    {
        editor->addComponentListener (this);
        componentMovedOrResized (*editor, false, true);
        addAndMakeVisible (editor.get());
    }

    addChildComponent (notification);

    auto* holder = owner.getPluginHolder();
    if (holder->getProcessorHasPotentialFeedbackLoop())
    {
        holder->getMuteInputValue().addListener (this);
        shouldShowNotification = (bool) holder->getMuteInputValue().getValue();
    }

    inputMutedChanged (shouldShowNotification);
}

MainContent::~MainContentComponent()
{
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        editor = nullptr;
    }
    owner.getPluginHolder()->getMuteInputValue().removeListener (this);
}

void MainContent::resized()
{
    auto r = getLocalBounds();

    if (shouldShowNotification)
        notification.setBounds (r.removeFromTop (NotificationArea::height));

    if (editor == nullptr)
        return;

    const auto newPos = r.getTopLeft().toFloat().transformedBy (editor->getTransform().inverted());

    if (preventResizingEditor)
        editor->setTopLeftPosition (newPos.roundToInt());
    else
        editor->setBoundsConstrained (editor->getLocalArea (this, r.toFloat()).withPosition (newPos).toNearestInt());
}

void MainContent::inputMutedChanged (bool newInputMutedValue)
{
    shouldShowNotification = newInputMutedValue;
    notification.setVisible (shouldShowNotification);

    if (editor == nullptr)
        return;

    const auto rect = getSizeToContainEditor();

    if (auto* constrainer = editor->getConstrainer())
    {
        const auto border = owner.getContentComponentBorder();
        const auto extraWidth = border.getLeftAndRight();
        const auto extraHeight = border.getTopAndBottom() + notificationHeight();
        owner.setResizeLimits (juce::jmax (10, constrainer->getMinimumWidth() + extraWidth),
                               juce::jmax (10, constrainer->getMinimumHeight() + extraHeight),
                               juce::jmax (10, constrainer->getMaximumWidth() + extraWidth),
                               juce::jmax (10, constrainer->getMaximumHeight() + extraHeight));
    }

    setSize (rect.getWidth(), rect.getHeight() + notificationHeight());
}

void MainContent::valueChanged (juce::Value& value)
{
    inputMutedChanged (value.getValue());
}

void MainContent::buttonClicked (juce::Button*)
{
    owner.getPluginHolder()->showAudioSettingsDialog();
}

void MainContent::componentMovedOrResized (juce::Component&, bool, bool)
{
    const juce::ScopedValueSetter<bool> preventing (preventResizingEditor, true);
    const auto rect = getSizeToContainEditor();
    setSize (rect.getWidth(), rect.getHeight() + notificationHeight());
}

juce::Rectangle<int> MainContent::getSizeToContainEditor() const
{
    if (editor != nullptr)
        return getLocalArea (editor.get(), editor->getLocalBounds());
    return {};
}

//==============================================================================
MainContent::NotificationArea::NotificationArea (juce::Button::Listener* settingsButtonListener)
    : notification ("notification", "Audio input is muted to avoid feedback loop"),
      settingsButton ("Settings...")
{
    setOpaque (true);
    notification.setColour (juce::Label::textColourId, juce::Colours::black);
    settingsButton.addListener (settingsButtonListener);
    addAndMakeVisible (notification);
    addAndMakeVisible (settingsButton);
}

void MainContent::NotificationArea::paint (juce::Graphics& g)
{
    auto r = getLocalBounds();
    g.setColour (juce::Colours::darkgoldenrod);
    g.fillRect (r.removeFromBottom (1));
    g.setColour (juce::Colours::lightgoldenrodyellow);
    g.fillRect (r);
}

void MainContent::NotificationArea::resized()
{
    auto r = getLocalBounds().reduced (5);
    settingsButton.setBounds (r.removeFromRight (70));
    notification.setBounds (r);
}
} // namespace QelStandalone
