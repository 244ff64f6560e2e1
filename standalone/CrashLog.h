#pragma once

#include <juce_core/juce_core.h>

// The crash report of the standalone program: "CrashLog.txt" in the data folder, holding the
// time, the operating system and the call stack of the crashing thread.
namespace QelStandalone::CrashLog
{
// The report's place: <application data>/Orvanta/Klavex/CrashLog.txt.
juce::File DefaultLogFile();

// Prepares everything the handler needs (paths, system name, clock offset, the unwinder) so that
// the handler itself only formats into fixed buffers and calls async-signal-safe functions.
void Prepare (const juce::File& logFile);

// Prepares the log file and installs the handler for SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT
// and SIGSYS, the first thing the program does. The first thread to crash writes the report and
// ends the process with the same signal, so the system still sees the crash; a thread crashing
// meanwhile waits for it. The calling thread gets an alternate signal stack, so that a stack
// overflow there is reported too.
void Install (const juce::File& logFile = DefaultLogFile());

// Writes the report for the given signal into the prepared file (what the handler does before
// it ends the process). Replaces the file whole: a reader sees the old report or the new one.
void WriteReport (int signalNumber) noexcept;
} // namespace QelStandalone::CrashLog
