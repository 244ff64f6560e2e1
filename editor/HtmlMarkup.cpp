/*
 * Small helpers for reading simple HTML: attribute values inside a tag, hex colours, named and
 * numeric character entities, and bounded integers.
 */
#include "editor/HtmlMarkup.h"

namespace HtmlMarkup
{
juce::String attributeValue (const juce::String& tagText, const juce::String& name)
{
    // The name is matched regardless of case; with the tag text font color="#FF0000" size=3, the
    // name "size" gives "3".
    const auto start = tagText.indexOfIgnoreCase (name + "=");
    if (start < 0)
        return {};

    const auto rest = tagText.substring (start + name.length() + 1);
    const auto quote = rest[0];

    if (quote == '"' || quote == '\'')
        return rest.substring (1).upToFirstOccurrenceOf (juce::String::charToString (quote), false, false);

    // An unquoted value runs up to the first space, with any stray quote marks removed.
    return rest.upToFirstOccurrenceOf (" ", false, false).removeCharacters ("\"'");
}

juce::uint32 opaqueColourFromHex (const juce::String& hexText)
{
    // The alpha byte is always set to opaque: "FF8000" gives 0xFFFF8000.
    return 0xFF000000u + (juce::uint32) hexText.getHexValue32();
}

juce::String entityText (const juce::String& name)
{
    if (name == "nbsp")  return " ";
    if (name == "amp")   return "&";
    if (name == "quot")  return "\"";
    if (name == "lt")    return "<";
    if (name == "gt")    return ">";
    if (name == "laquo") return juce::String::charToString ((juce::juce_wchar) 0xAB);
    if (name == "raquo") return juce::String::charToString ((juce::juce_wchar) 0xBB);

    if (name.startsWithChar ('#'))
    {
        const auto digits = name.substring (1);

        // Seven digits are enough for every character; longer numbers are not read, so they cannot
        // overflow.
        if (digits.isEmpty() || digits.length() > 7 || ! digits.containsOnly ("0123456789"))
            return {};

        // Only decimal numbers are read, so "#233" gives U+00E9, while "#x41" was already refused
        // by the digit check.
        const auto codePoint = (juce::juce_wchar) digits.getIntValue();
        const auto isSurrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;

        if (codePoint == 0 || codePoint > 0x10FFFF || isSurrogate)
            return {};

        return juce::String::charToString (codePoint);
    }

    return {};
}

int boundedNumber (const juce::String& text, int limit)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';
    if (negative)
        ++p;

    juce::int64 value = 0;
    // The loop stops once value passes limit, so the 64-bit value cannot overflow; " -123456" with
    // a limit of 999 reads up to 1234, is clamped to 999 and returns -999.
    while (p.isDigit() && value <= limit)
        value = value * 10 + (p.getAndAdvance() - '0');

    const auto bounded = (int) juce::jmin (value, (juce::int64) limit);
    return negative ? -bounded : bounded;
}

bool isEntityNameCharacter (juce::juce_wchar c) noexcept
{
    // "#" is allowed so that numeric entities such as "#233" are read as names.
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '#';
}
}
