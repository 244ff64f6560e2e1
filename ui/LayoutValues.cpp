/*
 * Turns attribute text from an XML layout into bounded values: integers saturate to the int range,
 * pixel readers clamp further, reals refuse non-finite results and booleans look at one character.
 * Readers fall back when an attribute is absent and build on parseInteger or on juce::XmlElement's
 * own accessors. nestingDeeperThan scans raw text without parsing it, so a depth check can run
 * before any reader does. restrictionAllows matches ShowIf/HideIf word lists against the string
 * currentPlatform builds.
 */
#include "ui/LayoutValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace QelLayout
{
namespace
{
    // Beyond any screen, small enough that sums of a few never overflow an int.
    constexpr int maxPixels = 16384;
    // Shadows are drawn into pictures of their own: keep them to what a widget could want.
    constexpr int maxShadowPixels = 100;
}

const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tag)
{
    // Children are searched in document order, so with duplicate tags the first one wins.
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}

juce::Colour readColour (const juce::XmlElement& e, const juce::String& name, const juce::String& fallback)
{
    // The fallback is used only when the attribute is absent; a present but empty attribute is
    // parsed as empty text.
    return juce::Colour::fromString (e.getStringAttribute (name, fallback));
}

bool hasText (const juce::XmlElement& e, const juce::String& name)
{
    return e.getStringAttribute (name).isNotEmpty();
}

int parseInteger (const juce::String& text)
{
    // Blanks are skipped and one sign is accepted; parsing stops at the first non-digit, so "
    // -42px" gives -42.
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative || *p == '+')
        ++p;

    // Reading stops once value reaches INT_MAX + 1, which keeps the long long far from overflow
    // while still letting "-2147483648" reach INT_MIN exactly.
    constexpr long long limit = (long long) std::numeric_limits<int>::max() + 1;
    long long value = 0;
    while (*p >= '0' && *p <= '9' && value < limit)
        value = value * 10 + (long long) (p.getAndAdvance() - '0');

    // A ten-digit "9999999999" stops the loop at 9999999999 and saturates to 2147483647.
    value = negative ? -value : value;
    return (int) juce::jlimit ((long long) std::numeric_limits<int>::min(),
                               (long long) std::numeric_limits<int>::max(), value);
}

int readInteger (const juce::XmlElement& e, const juce::String& name, int fallback)
{
    return e.hasAttribute (name) ? parseInteger (e.getStringAttribute (name)) : fallback;
}

int readPixels (const juce::XmlElement& e, const juce::String& name)
{
    // Negative positions are allowed here, but only down to -16384; readSize below clamps to 0
    // instead.
    return juce::jlimit (-maxPixels, maxPixels, readInteger (e, name));
}

int readSize (const juce::XmlElement& e, const juce::String& name)
{
    return juce::jlimit (0, maxPixels, readInteger (e, name));
}

bool nestingDeeperThan (const juce::String& text, int limit)
{
    // Follows the reader closely enough to never count less than the real depth: comments, CDATA,
    // declarations and quoted attribute values are stepped over.
    auto p = text.getCharPointer();
    int depth = 0;

    // On success p is left just past the terminator; when the terminator is missing, p is not
    // moved and the caller reports false.
    const auto skipPast = [&p] (const char* end)
    {
        const auto found = p.indexOf (juce::CharPointer_ASCII (end));
        if (found < 0)
            return false;
        p += found + (int) std::strlen (end);
        return true;
    };

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) == 0)
        {
            if (! skipPast ("-->"))
                return false;
        }
        else if (p.compareUpTo (juce::CharPointer_ASCII ("<![CDATA["), 9) == 0)
        {
            if (! skipPast ("]]>"))
                return false;
        }
        else if (p[1] == '?' || p[1] == '!' || p[1] == '/')
        {
            // A closing tag lowers the depth but never below zero, so stray closers cannot hide
            // later nesting.
            if (p[1] == '/')
                depth = juce::jmax (0, depth - 1);
            if (! skipPast (">"))
                return false;
        }
        else
        {
            // Depth is raised before "/>" is seen, so with limit 1 the text "<a><b/></a>" returns
            // true at "<b"; with limit 2 it returns false.
            if (++depth > limit)
                return true;

            // Inside the tag up to its closing '>', quotes stepped over; "/>" closes it at once.
            ++p;
            juce::juce_wchar quote = 0, previous = 0;
            while (! p.isEmpty())
            {
                const auto c = p.getAndAdvance();
                // A '>' inside a quoted attribute value does not end the tag, so the tag's end is
                // found correctly.
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    // Only a '/' directly before the '>' marks a self-closing tag, which takes
                    // back the depth added for it.
                    if (previous == '/')
                        depth = juce::jmax (0, depth - 1);
                    break;
                }
                previous = c;
            }
        }
    }
    return false;
}

int truncateToInt (double value)
{
    if (std::isnan (value))
        return 0;
    // The clamp comes before the cast so out-of-range values never reach it; the cast then
    // truncates toward zero, so -2.7 gives -2 and 1e20 gives 2147483647.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), value);
}

double readReal (const juce::XmlElement& e, const juce::String& name, double fallback)
{
    if (! e.hasAttribute (name))
        return fallback;

    const auto value = e.getDoubleAttribute (name, fallback);
    // An attribute that parses to infinity or NaN is treated as if it were absent.
    return std::isfinite (value) ? value : fallback;
}

bool readBoolean (const juce::XmlElement& e, const juce::String& name, bool fallback)
{
    if (! e.hasAttribute (name))
        return fallback;

    // A present but empty attribute yields the terminating character, so it reads false rather
    // than the fallback; " yes" reads true and "no" reads false.
    const auto first = *e.getStringAttribute (name).getCharPointer().findEndOfWhitespace();
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

juce::DropShadow parseShadow (const juce::String& text)
{
    juce::StringArray fields;
    fields.addTokens (text, ",", {});

    const auto field = [&fields] (int i) { return i < fields.size() ? fields[i] : juce::String(); };
    const auto pixels = [&field] (int i) { return juce::jlimit (-maxShadowPixels, maxShadowPixels, parseInteger (field (i))); };

    // "FF000000,4,2,3" gives radius 4 and offset (2, 3); a negative radius becomes 0 and every
    // number is clamped to plus or minus 100.
    return juce::DropShadow (juce::Colour::fromString (field (0)), juce::jmax (0, pixels (1)), { pixels (2), pixels (3) });
}

juce::StringArray splitPlatformWords (const juce::String& list)
{
    juce::StringArray words;
    // Quote characters keep a quoted part as one token with its quotes on it; unquoted below
    // removes them, so `Mac "Standalone Windows"` gives two words.
    words.addTokens (list, " \t\r\n", "\"");

    juce::StringArray result;
    for (auto word : words)
    {
        word = word.unquoted().trim();
        if (word.isNotEmpty())
            result.add (word);
    }
    return result;
}

bool restrictionAllows (const juce::XmlElement& restriction, const juce::String& platform)
{
    // With no ShowIf words nothing is allowed; HideIf is checked last, so it wins over ShowIf.
    bool skip = true;

    // Matching is by substring, so "Mac" matches "Standalone Mac "; ShowIf="Mac" with
    // HideIf="Standalone" rejects that platform.
    for (const auto& word : splitPlatformWords (restriction.getStringAttribute ("ShowIf")))
        if (platform.contains (word))
            skip = false;

    for (const auto& word : splitPlatformWords (restriction.getStringAttribute ("HideIf")))
        if (platform.contains (word))
            skip = true;

    return ! skip;
}

juce::String currentPlatform()
{
    juce::String platform;

    // Each word ends in a space, and "Standalone " always comes before the system's word.
    if (juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone)
        platform << "Standalone ";

   #if JUCE_IOS
    // iOS and Android take precedence: the Mac and Windows words are added only outside them.
    platform << "iOS ";
   #elif JUCE_ANDROID
    platform << "Android ";
   #else
    #if JUCE_MAC
     platform << "Mac ";
    #endif
    #if JUCE_WINDOWS
     platform << "Windows ";
    #endif
   #endif

    return platform;
}
} // namespace QelLayout
