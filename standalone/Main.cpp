#include "standalone/CrashLog.h"
#include "standalone/StandaloneFilterApp.h"

// The program's entry (the framework's main function) creates this application.
juce::JUCEApplicationBase* juce_CreateApplication()
{
    // Before anything is read or built (settings, bank, tuning tables, processor): a crash from
    // here on leaves a report. Crash reports belong to the standalone program only; a plug-in
    // leaves them to its host.
    QelStandalone::CrashLog::Install();
    return new QelStandalone::StandaloneFilterApp();
}
