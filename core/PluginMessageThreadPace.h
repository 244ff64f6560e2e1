#pragma once

namespace Klavex
{
// The framework's plug-in message thread, which a plug-in wrapper starts when the host runs no
// event loop for the plug-in (an LV2 host with the plug-in's window closed), looks at its queue and
// sleeps for 1 ms, over and over: about 930 wake-ups a second that cost more than the resting
// instrument itself. Called on the message thread, this gives that thread (and only that one) a
// timer slack, so the kernel may end each of its sleeps up to `messageThreadSlackNanoseconds`
// later, together with other wake-ups. Messages then wait a few milliseconds longer at most,
// well under a frame of the editor. Cheap enough to call from a periodic timer, which also covers
// the thread being stopped and started again by its host.
inline constexpr long messageThreadSlackNanoseconds = 4'000'000;
void PaceThePluginMessageThread();
} // namespace Klavex
