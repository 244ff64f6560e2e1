/*
 * A toggle button drawn as an 80-pixel switch whose filled half shows the current label; it
 * toggles on mouse release.
 */
#include "ui/QelRockerSwitch.h"

QelRockerSwitch::QelRockerSwitch (const juce::String& on, const juce::String& off)
    : offLabel (off), onLabel (on)
{
}

void QelRockerSwitch::mouseUp (const juce::MouseEvent& e)
{
    // Ends the pressed look even when the release is ignored below.
    setState (isMouseOver() ? juce::Button::buttonOver : juce::Button::buttonNormal);
    if (e.mods.isPopupMenu() || ! isEnabled())
        return;

    setToggleState (! getToggleState(), juce::sendNotification);
}

void QelRockerSwitch::paintButton (juce::Graphics& g, bool, bool)
{
    const auto height = getHeight();
    const bool dimmed = ! isEnabled();
    // A disabled switch is drawn through a half-opacity layer.
    if (dimmed)
        g.beginTransparencyLayer (0.5f);

    const juce::Colour grey (0xffa0a0a0);
    g.setColour (grey);
    g.drawRect (0, 0, 80, height, 1);

    const auto on = getToggleState();
    const juce::Rectangle<int> half (on ? 40 : 0, 0, 40, height);
    g.fillRect (half);

    g.setColour (juce::Colours::black);
    // The text is three quarters of the height, capped at 15: a height of 16 gives 12.
    g.setFont (juce::jmin (0.75f * (float) height, 15.0f));
    g.drawText (on ? onLabel : offLabel, half, juce::Justification::centred, false);

    if (dimmed)
        g.endTransparencyLayer();
}
