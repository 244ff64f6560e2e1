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

// A message thread that never answers (here: no message loop runs) cannot keep the program alive:
// a signal after the first has waited out its grace ends it as the signal does by default.
// Signals that come close together still make one request (the first test above).
TEST (QuitSignals, ASignalAfterAnUnansweredOneEndsTheProgram)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP })
    {
        SCOPED_TRACE (signalNumber);
        EXPECT_EXIT (
            {
                QelStandalone::QuitSignals::Install ([] {}, std::chrono::milliseconds (0));
                std::raise (signalNumber);
                std::raise (signalNumber);
                std::exit (0);
            },
            ::testing::KilledBySignal (signalNumber), "");
    }
}
