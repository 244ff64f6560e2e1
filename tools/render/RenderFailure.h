#pragma once

#include <juce_core/juce_core.h>

// Why klavex-render stops early: a one-line message and the exit status it leaves with.
struct RenderFailure
{
    enum ExitStatus
    {
        fileProblem = 1, // the input, the state or the output cannot be read or written
        wrongUsage = 2,  // the command line asks for something that does not exist or fit
    };

    ExitStatus status;
    juce::String message;
};
