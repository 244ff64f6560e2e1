#include "core/PluginMessageThreadPace.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <sys/prctl.h>

namespace
{
// Calls the pacing (twice, as a periodic timer would) on a thread of the given name and reads
// back the slack the kernel then applies to that thread's sleeps.
struct SlackProbe : juce::Thread
{
    using juce::Thread::Thread;
    void run() override
    {
        before = prctl (PR_GET_TIMERSLACK, 0, 0, 0, 0);
        Klavex::PaceThePluginMessageThread();
        Klavex::PaceThePluginMessageThread();
        after = prctl (PR_GET_TIMERSLACK, 0, 0, 0, 0);
    }
    long before = -1, after = -1;
};

long SlackAfterPacing (const juce::String& threadName, long& before)
{
    SlackProbe probe (threadName);
    probe.startThread();
    EXPECT_TRUE (probe.waitForThreadToExit (5000));
    before = probe.before;
    return probe.after;
}
} // namespace

TEST (PluginMessageThreadPace, OnlyTheFrameworksPluginMessageThreadGetsTheSlack)
{
    long before = 0;
    EXPECT_EQ (SlackAfterPacing ("JUCE Plugin Message Thread", before), Klavex::messageThreadSlackNanoseconds);
    EXPECT_LT (before, Klavex::messageThreadSlackNanoseconds);

    for (const char* other : { "JUCE Timer", "Retuner", "JUCE Plugin Message", "" })
    {
        const long after = SlackAfterPacing (other, before);
        EXPECT_EQ (after, before) << '"' << other << '"';
    }
    // The calling thread is no framework thread at all.
    const long mine = prctl (PR_GET_TIMERSLACK, 0, 0, 0, 0);
    Klavex::PaceThePluginMessageThread();
    EXPECT_EQ (prctl (PR_GET_TIMERSLACK, 0, 0, 0, 0), mine);
}
