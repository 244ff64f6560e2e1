#include "editor/PluginEditor.h"

#include "core/PluginProcessor.h"
#include "editor/EditorReadouts.h"
#include "ui/PluginUI.h"

void KlavexAudioProcessorEditor::timerCallback()
{
    ShowNews();
    if (aboutScreen != nullptr)
        aboutScreen->Tick();

    // The processor always has its signal chain; its level is published for other threads.
    const float level = processor.GetOutputLevel();
    const auto colour = Klavex::LogoColourForLevel (level);
    const float spin = Klavex::LogoSpinForLevel (level);
    const bool changes = Klavex::LogoNeedsRepaint (logo->colour, colour, spin);
    logo->spinStep = spin;
    logo->colour = colour;
    if (changes)
        logo->repaint();

    // At rest (nothing heard, no about screen) nothing moves: the timer slows down, since every
    // tick wakes the framework's timer and message threads, and only looks for news and sound.
    const bool audible = level >= KlavexAudioProcessor::inaudibleLevel;
    const bool moving = audible || (aboutScreen != nullptr && aboutScreen->isVisible());
    const int interval = moving ? timerMilliseconds : restingTimerMilliseconds;
    if (getTimerInterval() != interval)
        startTimer (interval);
}

// The bubble points at the control of the value it shows, on the page shown, wherever that control
// sits (inside a group, or moved by the mouse wheel without a press).
void KlavexAudioProcessorEditor::ShowBubbleForParameter (const juce::String& parameterID, double plainValue)
{
    const auto& parameters = processor.getParameters();
    Klavex::BubbleContext context;
    context.singlePickup = parameters[Klavex::CD]->getValue() > 0.0f;
    const float wahType = Klavex::toPlainValue (Klavex::WahType, parameters[Klavex::WahType]->getValue());
    context.wahLfo = static_cast<int> (wahType + 1.0f) == CWahWah::kModeLfo; // as the dispatch sets the mode
    lastBubbleText = Klavex::BubbleText (parameterID, plainValue, context);

    auto* control = pluginUI->findShownWidget (parameterID);
    if (lastBubbleText.isEmpty() || control == nullptr)
        return;
    juce::AttributedString text;
    text.append (lastBubbleText, juce::Font(), juce::Colours::white);
    bubble->showAt (pluginUI->getLocalArea (control, control->getLocalBounds()), text, 1000, true, false);
}
