#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Pictures, fonts and texts named by a layout are found by resource name: the file name with every
// "." replaced by "_" and every "-" removed ("DamperKnob.png" is found as DamperKnob_png).
namespace QelResources
{
/** Bytes of one resource. The bytes must stay valid for the life of the program: pictures go
    through juce::ImageCache, which keys them by their address. */
struct Bytes
{
    const void* data = nullptr;
    int size = 0;

    bool isValid() const noexcept { return data != nullptr && size > 0; }
};

/** Finds a resource by its resource name (already transformed); invalid Bytes when there is none. */
using Lookup = std::function<Bytes (const juce::String& resourceName)>;

/** "DamperKnob.png" -> "DamperKnob_png"; "arrow-left.png" -> "arrowleft_png". */
juce::String toResourceName (const juce::String& fileName);

/** The program's embedded resources. */
Bytes findEmbedded (const juce::String& resourceName);

/** Looks the file name up through the lookup (transforming the name); invalid when either is empty. */
Bytes find (const Lookup& lookup, const juce::String& fileName);

/** A picture by file name, decoded once and cached; invalid when missing or not a picture. */
juce::Image loadImage (const Lookup& lookup, const juce::String& fileName);

/** A typeface from an embedded font file; null when missing or unreadable. */
juce::Typeface::Ptr loadTypeface (const Lookup& lookup, const juce::String& fileName);

/** A text resource (bytes up to the first zero byte), empty when missing. */
juce::String loadText (const Lookup& lookup, const juce::String& fileName);
} // namespace QelResources
