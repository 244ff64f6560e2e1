#pragma once

#include <juce_core/juce_core.h>

// A plug-in state blob around any text, in the framework's binary wrapper: "VC2!", the text's
// length, the text, a zero byte.
inline juce::MemoryBlock WrapStateText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}
