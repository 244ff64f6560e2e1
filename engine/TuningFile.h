#pragma once

#include "TuningData.h"

#include <string>

// The tuning file: 724 bytes of little-endian 32-bit floats in the order of TuningData, no header.
namespace TuningFile
{

// Fills `data` from the file when it is a regular file, has exactly the right size, was made for
// `tuningA4` (compared exactly) and holds only numbers a measurement gives (each key's pitches
// near its equal-tempered pitch, a small positive adjustment). Returns false, leaving `data`
// untouched, otherwise: the table is then measured again.
bool Read (const char* path, float tuningA4, TuningData& data);

// The file's name for an internal rate: "VoruvIdorav.bin" holds the 44100 Hz table, and every
// other rate has a file of its own ("VoruvIdorav48000.bin"), since a table measured at one rate
// puts the strings out of tune at another.
std::string FileNameForRate (float sampleRate);

// Writes the file through a temporary file in the same folder that then replaces it, so that a
// crash never leaves a half-written table. Returns false (and writes nothing) on failure.
bool Write (const char* path, const TuningData& data);
} // namespace TuningFile
