#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A two-position switch 80 pixels wide: OFF in the left half, ON in the right half. It switches
    on release; right-click or Ctrl-click does nothing. */
class QelRockerSwitch : public juce::ToggleButton
{
public:
    QelRockerSwitch (const juce::String& onLabel = "ON", const juce::String& offLabel = "OFF");

    const juce::String& getOnLabel() const noexcept { return onLabel; }
    const juce::String& getOffLabel() const noexcept { return offLabel; }

    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::String offLabel;
    juce::String onLabel;
};
