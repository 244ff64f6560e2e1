#pragma once

#include <juce_events/juce_events.h>

#include <memory>

// Hosts may destroy a plug-in on a thread of their own (an LV2 host does, and re-creates the
// plug-in at every change of rate), while the plug-in's message thread may be about to call a
// timer the plug-in owns: the framework takes a timer from its list, lets go of the list's lock
// and only then calls it, so stopping the timer first does not make deleting it safe. Such an
// object is therefore deleted on the message thread, after whatever callback was on its way.
// Where no message loop runs, nothing can call it, and it is deleted at once.
template <typename T>
void DeleteOnMessageThread (std::unique_ptr<T> object)
{
    if (object == nullptr || juce::MessageManager::existsAndIsCurrentThread())
        return;
    // The lambda owns it: run or discarded (the message loop quit), the object goes with it.
    std::shared_ptr<T> owned (object.release());
    juce::MessageManager::callAsync ([owned] {});
}
