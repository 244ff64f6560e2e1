#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Some tests build a processor in this process (to make a saved state), and a processor needs
// the message manager; no message loop runs.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
