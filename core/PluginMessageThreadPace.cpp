#include "core/PluginMessageThreadPace.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include <sys/prctl.h>
#endif

namespace Klavex
{
void PaceThePluginMessageThread()
{
   #if JUCE_LINUX
    // Once per system thread: a thread started again later is a new one and is paced again.
    static thread_local bool looked = false;
    if (looked)
        return;
    looked = true;
    if (auto* thread = juce::Thread::getCurrentThread();
        thread != nullptr && thread->getThreadName() == "JUCE Plugin Message Thread")
        prctl (PR_SET_TIMERSLACK, static_cast<unsigned long> (messageThreadSlackNanoseconds), 0, 0, 0);
   #endif
}
} // namespace Klavex
