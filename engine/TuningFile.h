#pragma once

#include "TuningData.h"

#include <string>

// The tuning file: 724 bytes of little-endian 32-bit floats in the order of TuningData, no header.
namespace TuningFile
{

// Fills `data` from the file when it exists, has exactly the right size and was made for
// `tuningA4` (compared exactly). Returns false, leaving `data` untouched, otherwise.
bool Read (const char* path, float tuningA4, TuningData& data);

// The file's name for an internal rate: "VoruvIdorav.bin" holds the 44100 Hz table, and every
// other rate has a file of its own ("VoruvIdorav48000.bin"), since a table measured at one rate
// puts the strings out of tune at another.
std::string FileNameForRate (float sampleRate);

// Writes the file through a temporary file in the same folder that then replaces it, so that a
// crash never leaves a half-written table. Returns false (and writes nothing) on failure.
bool Write (const char* path, const TuningData& data);
} // namespace TuningFile
