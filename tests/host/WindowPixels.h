#pragma once

#include <cstdint>
#include <vector>

// The pixels on screen of a native window and of the windows inside it (a plug-in's editor
// lives in a window of its own inside the host's), read from the display.
struct WindowPixels
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb; // row by row, 0xRRGGBB

    static WindowPixels Read (void* nativeWindow);
    // How many pixels differ from `other` (of the same size).
    int CountDifferences (const WindowPixels& other) const;
};
