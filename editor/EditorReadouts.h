#pragma once

#include <juce_graphics/juce_graphics.h>

// What the editor shows of values in words and colours: the parameter bubble's text and the
// logo's level colour and spin.
namespace Klavex
{
// The bubble text for a widget of `parameterID` at `plainValue`: a percentage for knobs and
// sliders, Hz or ms where the control has a unit, the pickup selectors in words. Empty for
// everything else (lists, other switches): then no bubble is shown. `singlePickup` is whether
// the "btn_CD" switch is on; it decides what "btn_AB" selects.
juce::String BubbleText (const juce::String& parameterID, double plainValue, bool singlePickup);

// The logo's colour at an output level: grey (0xFF595959) at silence, turning purplish red as
// the level rises.
juce::Colour LogoColourForLevel (float level);

// Radians the logo's cogwheel turns per timer tick at an output level.
inline float LogoSpinForLevel (float level) { return level * 0.05f; }

// Whether a tick must repaint the logo: its colour changes, or its cogwheel turns by a visible
// amount. A resting instrument's output hums at about 1e-8, whose turn (under 7 degrees an hour
// even if it added up) is not worth 30 repaints a second of an unchanged picture.
inline bool LogoNeedsRepaint (juce::Colour shown, juce::Colour next, float spinStep)
{
    return next != shown || spinStep >= 1.0e-6f;
}
} // namespace Klavex
