#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// How often the program's windows draw. On Linux the framework redraws a window only at the ticks
// of a timer of its own, run at the display's refresh rate (100 times a second where the display
// names none, as a virtual one does) for as long as the window exists, whether or not anything
// is to be drawn: at rest those ticks were most of the program's wake-ups. Here that timer ticks
// a few times a second only, enough for what the system asks to be redrawn (a window uncovered),
// and the main window draws what its components ask to be repainted as soon as it can, at most
// one picture a frame.
namespace QelStandalone::RepaintPacing
{
// The framework's redraw timer of every window made from now on ticks `restingHz` times a second.
// (It follows the display's refresh rate, which the framework reads again only when the
// displays change.)
void SlowTheRedrawTimer (int restingHz = 4);

// From now on `window` (on the desktop) draws its components' repaints right after the message
// that asked for them, or within a frame of the last picture, at most `framesPerSecond` times a
// second, and only when something asked to be repainted.
void DrawRepaintsPromptly (juce::Component& window, int framesPerSecond = 60);
} // namespace QelStandalone::RepaintPacing
