#pragma once

#include <juce_core/juce_core.h>

// The small pieces of the markup that the HTML text view reads: attribute values, colours and
// character entities. Pure text functions, so they can be checked on their own.
namespace HtmlMarkup
{
    // The value of `name` in a tag text such as `font size="20" color="#FF8000"`: the text between
    // the quotes after `name=` (the name in any case). An unquoted value runs to the next blank.
    // Empty when the tag has no such attribute.
    juce::String attributeValue (const juce::String& tagText, const juce::String& name);

    // An opaque ARGB colour from hexadecimal digits ("#" and other non-hex characters skipped;
    // more than six digits wrap around in 32 bits).
    juce::uint32 opaqueColourFromHex (const juce::String& hexText);

    // The text of a character entity name (the part between '&' and ';'): "amp", "lt", "nbsp",
    // "#8364" and so on. Unknown names and numbers that are no valid character give nothing.
    juce::String entityText (const juce::String& name);

    // A whole number read like atoi (blanks, an optional '-', digits), kept within [-limit, limit]
    // however many digits follow.
    int boundedNumber (const juce::String& text, int limit);

    // Whether a character can continue an entity name; any other character shows that the '&'
    // before it was plain text.
    bool isEntityNameCharacter (juce::juce_wchar c) noexcept;
}
