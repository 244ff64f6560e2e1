#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Interface tests build real components: every test runs with the JUCE GUI initialised (a display
// comes from tests/scripts/with_display.sh) and pumps the message queue where it needs
// asynchronous messages, timers or animations.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
