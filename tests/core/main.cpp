#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The processor talks to its editor through action messages and timers, so every test runs with a
// message manager (its queue is pumped explicitly where a test needs delivered messages).
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
