#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Files carried inside the program (pages, pictures, the layout) are found by their file name:
// "help_eula.htm" is stored as help_eula_htm, "my-picture.png" as mypicture_png.
struct EmbeddedResource
{
    const void* data = nullptr;
    int size = 0;

    bool isEmpty() const noexcept { return data == nullptr || size <= 0; }

    // The name under which a file is stored: every "." becomes "_", then every "-" is removed.
    static juce::String resourceNameFor (const juce::String& fileName);

    // The program's own resource of that file name; empty when there is none.
    static EmbeddedResource find (const juce::String& fileName);
};

// Where a view takes the bytes of a named file from; the program's resources by default, a
// table of test files in tests.
using EmbeddedResourceLookup = std::function<EmbeddedResource (const juce::String& fileName)>;
