/*
 * Declares a juce::Button subclass holding its own int state, an optional icon and separate on and
 * off texts; each setter stores its value and calls repaint, so the next paintButton draws the
 * change without the caller asking.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A small square push button (mode 1) or toggle (mode 0) with a text or an icon. */
class SquareButton : public juce::Button
{
public:
    SquareButton (const juce::String& buttonText, int mode);

    std::function<void()> clickFunction;

    void setIcon (const juce::Image& picture) { icon = picture; repaint(); }
    void setOnText (const juce::String& newText) { onText = newText; repaint(); }
    void setOffText (const juce::String& newText) { offText = newText; repaint(); }
    int getState() const noexcept { return state; }

    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    int mode;
    /* Starts at 0 and can be read through getState but not set from outside. */
    int state = 0;
    juce::Image icon;
    juce::String onText, offText;
};
