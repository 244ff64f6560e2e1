#include "standalone/StandaloneFilterApp.h"

// The program's entry (the framework's main function) creates this application.
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new QelStandalone::StandaloneFilterApp();
}
