#pragma once

#include <juce_graphics/juce_graphics.h>

// What the editor shows of values in words and colours: the parameter bubble's text and the
// logo's level colour and spin.
namespace Klavex
{
// What a bubble's text depends on besides its own control.
struct BubbleContext
{
    bool singlePickup = false; // "btn_CD" is on: it decides what "btn_AB" selects
    bool wahLfo = true;        // the wah runs on its LFO: only then is "sld_WahRateSens" a rate
};

// The bubble text for a widget of `parameterID` at `plainValue`: a percentage for knobs and
// sliders, Hz or ms where the control has a unit, the damper on its printed 0 to 10 scale, the
// pickup selectors in words. Empty for everything else (lists, other switches): then no bubble is
// shown.
juce::String BubbleText (const juce::String& parameterID, double plainValue, const BubbleContext& context);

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
