#pragma once

#include <juce_core/juce_core.h>

namespace Klavex
{
// Opens a web address in the user's browser (xdg-open, else the first browser found), detached
// from this process: the process in between is waited for at once and the browser is nobody's
// child here, so no finished child is ever left behind. False when no process could be started.
bool OpenInWebBrowser (const juce::String& url);
} // namespace Klavex
