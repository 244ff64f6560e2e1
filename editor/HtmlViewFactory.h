#pragma once

#include "editor/QelHtmlTextEdit.h"

// Makes the view of a layout widget of type HtmlView from its type element: `Color` (text
// background, default opaque black), `Scroll` (scroll bars, default true), `MobileStyle` (default
// false; also hides the link address tooltips) and `src` (an embedded page shown at first).
// The editor hands this to the interface builder, which places the view.
std::unique_ptr<QelHtmlTextEdit> createHtmlViewFromLayout (const juce::XmlElement& typeElement,
                                                           const EmbeddedResourceLookup& findPage = &EmbeddedResource::find);
