#include "standalone/QuitSignals.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>

// Each quit signal reaches the message thread as one quit request; after Remove the signals are
// the system's again.
TEST (QuitSignals, TermIntAndHupBecomeAQuitRequestOnTheMessageThread)
{
    int requests = 0;
    bool onMessageThread = true;
    QelStandalone::QuitSignals::Install ([&]
    {
        ++requests;
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    });

    int expected = 0;
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP })
    {
        SCOPED_TRACE (signalNumber);
        std::raise (signalNumber);
        ++expected;
        for (int waited = 0; waited < 5000 && requests < expected; waited += 20)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (requests, expected);
    }
    EXPECT_TRUE (onMessageThread);

    QelStandalone::QuitSignals::Remove();
    struct sigaction action {};
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP })
    {
        ASSERT_EQ (::sigaction (signalNumber, nullptr, &action), 0);
        EXPECT_EQ (action.sa_handler, SIG_DFL) << signalNumber;
    }
}
