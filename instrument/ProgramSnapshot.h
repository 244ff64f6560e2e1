#pragma once

#include <utility>
#include <vector>

// What recalling each program of the bank sets, in the order of the program list, held in memory
// so that a MIDI program change can recall on the audio thread: no file to read, nothing to parse
// or allocate there. The program manager rebuilds it from the very document it has just read or
// written, with the rule a recall from the file uses, so the two always agree.
struct ProgramSnapshot
{
    struct Program
    {
        bool inBank = false; // false when the file holds no element with the program's ID
        std::vector<std::pair<int, float>> values; // (parameter index, normalised value), in order
    };
    std::vector<Program> programs;

    int Size() const noexcept { return static_cast<int> (programs.size()); }
};
