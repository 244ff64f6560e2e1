#pragma once

#include <chrono>
#include <functional>

// SIGTERM (what a logout or a shutdown sends), SIGINT (Ctrl-C in a terminal) and SIGHUP (the
// terminal closed) as a request to quit, answered on the message thread: the program quits the
// way its close button makes it quit, saving the sound and the window's place.
namespace QelStandalone::QuitSignals
{
// From now on each of the three signals calls `onQuitRequest` on the message thread (signals
// arriving together call it once). Needs the message manager's event loop. A signal that comes
// while an earlier one has waited `unansweredGrace` or longer for the message thread (which
// then hangs) ends the program at once, as the signal does by default.
void Install (std::function<void()> onQuitRequest,
              std::chrono::milliseconds unansweredGrace = std::chrono::milliseconds (3000));

// Back to the system's default action for the three signals.
void Remove();
} // namespace QelStandalone::QuitSignals
