#pragma once

#include <juce_core/juce_core.h>

// The test program run as one of several processes saving programs into one data folder:
// `klavex_tests --bank-writer FOLDER WRITER SAVES`. Returns the process's exit status. Kept apart
// from the tests that start it, since the program's entry point calls it in every build of the
// test program, also one made of some of its test files only.
inline constexpr const char* ProgramBankWriterFlag = "--bank-writer";
int RunProgramBankWriter (const juce::String& dataFolder, int writer, int saves);

inline constexpr int savesPerWriter = 40;

inline juce::String WriterProgramName (int writer, int save)
{
    return "Writer " + juce::String (writer) + " #" + juce::String (save);
}

// The volume a writer's program holds: sets every saved program's sound apart.
inline float WriterVolume (int writer, int save) { return static_cast<float> (1 + writer * savesPerWriter + save) / 1000.0f; }

// A writer says it is ready with its file; all start saving once the go file is there.
inline juce::File ReadyFile (const juce::File& folder, int writer) { return folder.getChildFile ("ready-" + juce::String (writer)); }
inline juce::File GoFile (const juce::File& folder) { return folder.getChildFile ("go"); }
