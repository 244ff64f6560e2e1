/*
 * Builds an HTML text view from a layout type element: the background colour, scroll bars and
 * mobile style come from attributes with defaults, then the `src` page, when the lookup finds one
 * with text, fills the view.
 */
#include "editor/HtmlViewFactory.h"

#include "editor/HtmlBrowser.h"

namespace
{
// A layout boolean is true when its first non-blank character is 1, t, T, y or Y.
bool readBoolean (const juce::XmlElement& element, const char* name, bool fallback)
{
    // A missing attribute gives the fallback; a present but blank one reads as false, since it has
    // none of the accepted first characters.
    if (! element.hasAttribute (name))
        return fallback;

    const auto first = element.getStringAttribute (name).trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}
}

std::unique_ptr<QelHtmlTextEdit> createHtmlViewFromLayout (const juce::XmlElement& typeElement,
                                                           const EmbeddedResourceLookup& findPage)
{
    auto view = std::make_unique<QelHtmlTextEdit>();
    const auto mobileStyle = readBoolean (typeElement, "MobileStyle", false);
    auto& textEditor = view->getTextEditor();

    textEditor.setColour (juce::TextEditor::backgroundColourId,
                          juce::Colour::fromString (typeElement.getStringAttribute ("Color", "0xFF000000")));
    view->showLinkTooltip = ! mobileStyle;
    textEditor.setScrollbarsShown (readBoolean (typeElement, "Scroll", true));
    view->setMobileStyle (mobileStyle);

    const auto source = typeElement.getStringAttribute ("src");
    // With no `src`, no lookup or an empty page, the view stays as made.
    const auto text = source.isNotEmpty() && findPage != nullptr ? HtmlBrowser::pageText (findPage (source))
                                                                  : juce::String();
    if (text.isNotEmpty())
    {
        view->Reset (false);
        view->appendHtml (text);
        // The caret at 0 opens the page at its top rather than after the appended text.
        textEditor.setCaretPosition (0);
    }

    return view;
}
