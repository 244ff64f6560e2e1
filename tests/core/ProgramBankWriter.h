#pragma once

#include <juce_core/juce_core.h>

// The test program run as one of several processes saving programs into one data folder:
// `klavex_tests --bank-writer FOLDER WRITER SAVES`. Returns the process's exit status.
inline constexpr const char* ProgramBankWriterFlag = "--bank-writer";
int RunProgramBankWriter (const juce::String& dataFolder, int writer, int saves);
