#pragma once
// A review picture of one page of a layout, built by the interface framework itself (PluginUI)
// with the pictures read from a folder, every parameter widget at its default. It lets the artwork
// be judged on the assembled page without rebuilding the program; what the editor adds on top
// (logo, program names, dialogs) is not in it.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Artwork
{
// Returns an invalid image if the layout has no page of that name.
juce::Image previewPage (const juce::String& layoutText, const juce::String& pageName, const juce::File& imageFolder);
}
