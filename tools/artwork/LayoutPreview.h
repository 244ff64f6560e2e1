#pragma once
// A review picture of one page of a layout: the page background and the picture widgets at their
// bounds in their default state, the vector widgets drawn plainly, and the captions where the
// interface attaches them. It lets the artwork be judged against the layout before the real
// interface can show it; it is not the interface itself.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Artwork
{
// Reads pictures from `imageFolder`; returns an invalid image if the page is not in the layout.
juce::Image previewPage (const juce::XmlElement& product, const juce::String& pageName, const juce::File& imageFolder);
}
