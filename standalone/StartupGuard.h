#pragma once

#include <juce_core/juce_core.h>

// Tells a start that follows a start which never finished: one that crashed (or was killed)
// while reading its files and building the instrument. The program then sets its settings aside,
// so that a file which crashes it cannot do so at every start.
namespace QelStandalone::StartupGuard
{
// Marks a start as under way in `marker` (a file beside the settings, held locked while the start
// lasts). True when the marker of an earlier start was left behind, not while another copy of the
// program is starting at the same time.
bool Begin (const juce::File& marker);

// The start is over (the window has been up for a while, or the program quits): the marker goes.
void Finish();

// How long the window has to be up before the start counts as finished.
inline constexpr int finishedAfterMilliseconds = 3000;
} // namespace QelStandalone::StartupGuard
