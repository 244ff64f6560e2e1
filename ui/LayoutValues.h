#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Reading attribute values of an interface layout. A layout is outside input: every reader
// accepts any text and returns something usable (no overflow, no infinity).
namespace QelLayout
{
/** The first child whose tag equals the name, ignoring case; null when there is none. */
const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tag);

/** Hexadecimal ARGB as juce::Colour::fromString reads it (empty: transparent black). */
juce::Colour readColour (const juce::XmlElement& e, const juce::String& name, const juce::String& fallback = {});

/** True when the attribute is present with some text: "only if non-empty" colours. */
bool hasText (const juce::XmlElement& e, const juce::String& name);

/** Leading decimal digits like C atoi, saturated to the int range; empty or absent gives 0. */
int parseInteger (const juce::String& text);
int readInteger (const juce::XmlElement& e, const juce::String& name, int fallback = 0);

/** A position or size in pixels, kept within what a screen can hold. */
int readPixels (const juce::XmlElement& e, const juce::String& name);

/** (int) value for any double: truncated toward zero, saturated, NaN gives 0. */
int truncateToInt (double value);

/** A width or height in pixels, 0 or more and kept within what a screen can hold. */
int readSize (const juce::XmlElement& e, const juce::String& name);

/** True when elements nest deeper than the limit (a reader of such a text would exhaust the
    stack). Counts generously: never less than the real depth. */
bool nestingDeeperThan (const juce::String& text, int limit);

/** A decimal; absent or not finite gives the fallback. */
double readReal (const juce::XmlElement& e, const juce::String& name, double fallback = 0.0);

/** True when the first non-blank character is 1, t, T, y or Y; absent gives the fallback. */
bool readBoolean (const juce::XmlElement& e, const juce::String& name, bool fallback);

/** "colour,radius,dx,dy"; missing fields read as 0. */
juce::DropShadow parseShadow (const juce::String& text);

/** Words separated by blanks, tabs and line breaks; a double-quoted part is one word. Empty
    words are dropped (an empty word would match every platform). */
juce::StringArray splitPlatformWords (const juce::String& list);

/** The restriction test: at least one ShowIf word in the platform string and no HideIf word. */
bool restrictionAllows (const juce::XmlElement& restriction, const juce::String& platform);

/** "Standalone " when running as the standalone application, then the operating system's word. */
juce::String currentPlatform();
} // namespace QelLayout
