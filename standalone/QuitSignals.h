#pragma once

#include <functional>

// SIGTERM (what a logout or a shutdown sends), SIGINT (Ctrl-C in a terminal) and SIGHUP (the
// terminal closed) as a request to quit, answered on the message thread: the program quits the
// way its close button makes it quit, saving the sound and the window's place.
namespace QelStandalone::QuitSignals
{
// From now on each of the three signals calls `onQuitRequest` on the message thread (signals
// arriving together call it once). Needs the message manager's event loop.
void Install (std::function<void()> onQuitRequest);

// Back to the system's default action for the three signals.
void Remove();
} // namespace QelStandalone::QuitSignals
