#include "editor/PluginEditor.h"

#include "core/PluginProcessor.h"
#include "editor/EditorReadouts.h"

void KlavexAudioProcessorEditor::timerCallback()
{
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

    // At rest (silence, no about screen) nothing moves: the level is looked at a few times a
    // second only, since every tick wakes the framework's timer and message threads.
    const bool moving = level > 0.0f || (aboutScreen != nullptr && aboutScreen->isVisible());
    const int interval = moving ? timerMilliseconds : restingTimerMilliseconds;
    if (getTimerInterval() != interval)
        startTimer (interval);
}

void KlavexAudioProcessorEditor::ShowBubbleForParameter (const juce::String& parameterID, double plainValue)
{
    const int cdIndex = Klavex::getParameterIndexFromID ("btn_CD");
    const bool singlePickup = cdIndex >= 0 && processor.getParameters()[cdIndex]->getValue() > 0.0f;
    lastBubbleText = Klavex::BubbleText (parameterID, plainValue, singlePickup);
    if (lastBubbleText.isEmpty())
        return;
    juce::AttributedString text;
    text.append (lastBubbleText, juce::Font(), juce::Colours::white);
    bubble->showAt (lastClickedBounds, text, 1000, true, false);
}
