#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "tests/core/ProgramBankWriter.h"

#include <cstring>

// The processor talks to its editor through action messages and timers, so every test runs with a
// message manager (its queue is pumped explicitly where a test needs delivered messages).
int main (int argc, char** argv)
{
    if (argc == 5 && std::strcmp (argv[1], ProgramBankWriterFlag) == 0)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return RunProgramBankWriter (argv[2], juce::String (argv[3]).getIntValue(), juce::String (argv[4]).getIntValue());
    }
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
