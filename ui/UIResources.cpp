/*
 * Resolves pictures, fonts and texts by file name: find converts the name with toResourceName and
 * asks a caller-supplied Lookup, and findEmbedded is a lookup backed by BinaryData when that
 * header is present. The load functions decode the bytes that are found and return an empty value
 * when nothing valid is found.
 */
#include "ui/UIResources.h"

#if __has_include ("BinaryData.h")
 #include "BinaryData.h"
 #define KLAVEX_HAS_EMBEDDED_RESOURCES 1
#endif

namespace QelResources
{
juce::String toResourceName (const juce::String& fileName)
{
    // For example "my-font.v2.ttf" becomes "my-font_v2_ttf" and then "myfont_v2_ttf".
    return fileName.replaceCharacter ('.', '_').removeCharacters ("-");
}

Bytes findEmbedded (const juce::String& resourceName)
{
   #if KLAVEX_HAS_EMBEDDED_RESOURCES
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    // An unknown name gives null data, so size is forced to 0 and the Bytes stay invalid.
    return { data, data != nullptr ? size : 0 };
   #else
    juce::ignoreUnused (resourceName);
    // Without the generated header, every embedded lookup finds nothing.
    return {};
   #endif
}

Bytes find (const Lookup& lookup, const juce::String& fileName)
{
    if (lookup == nullptr || fileName.isEmpty())
        return {};

    return lookup (toResourceName (fileName));
}

juce::Image loadImage (const Lookup& lookup, const juce::String& fileName)
{
    const auto bytes = find (lookup, fileName);
    return bytes.isValid() ? juce::ImageCache::getFromMemory (bytes.data, bytes.size) : juce::Image();
}

juce::Typeface::Ptr loadTypeface (const Lookup& lookup, const juce::String& fileName)
{
    const auto bytes = find (lookup, fileName);
    return bytes.isValid() ? juce::Typeface::createSystemTypefaceFor (bytes.data, (size_t) bytes.size) : nullptr;
}

juce::String loadText (const Lookup& lookup, const juce::String& fileName)
{
    const auto bytes = find (lookup, fileName);
    if (! bytes.isValid())
        return {};

    const auto* text = static_cast<const char*> (bytes.data);
    size_t length = 0;
    // Stops at the first zero byte or at size, whichever comes first, so data with no terminator
    // is still bounded: the bytes "ab", zero, "cd" give length 2.
    while (length < (size_t) bytes.size && text[length] != 0)
        ++length;

    return juce::String::createStringFromData (text, (int) length);
}
} // namespace QelResources
