/*
 * Keeps the manual viewer's page history and writes page text into the attached view. attachTo
 * resets the history and loads the first page. Link clicks and Back both go through LoadPage,
 * which appends a history entry or, for Back, reloads the last one. The destructor and attachTo
 * clear the view's link callback, because that callback captures this browser.
 */
#include "editor/HtmlBrowser.h"

#include <string>

HtmlBrowser::~HtmlBrowser()
{
    if (view != nullptr)
        view->onLinkClicked = nullptr;
}

void HtmlBrowser::attachTo (QelHtmlTextEdit* newView, const juce::String& firstPage)
{
    // The old view keeps existing, so its callback must stop calling into this browser.
    if (view != nullptr)
        view->onLinkClicked = nullptr;

    view = newView;
    history.clear();

    if (view == nullptr)
        return;

    LoadPage (firstPage, false);

    auto& textEditor = view->getTextEditor();
    textEditor.setColour (juce::TextEditor::highlightColourId, juce::Colours::yellow);
    textEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    view->onLinkClicked = [this] (const juce::String& target) { LoadPage (target, false); };
}

void HtmlBrowser::LoadPage (const juce::String& page, bool fromHistory)
{
    if (! fromHistory)
    {
        // The scroll position of the page being left is kept only in mobile style, and Back
        // restores it only in that style too.
        if (! history.isEmpty() && view != nullptr && view->isMobileStyle())
            history.getReference (history.size() - 1).position = view->getViewport().getViewPositionY();

        history.add ({ page, 0 });
    }

    if (view == nullptr)
        return;

    // Without a lookup the resource is empty, so the text is empty and the view stays as it was.
    const auto text = pageText (findPage != nullptr ? findPage (page) : EmbeddedResource {});

    if (text.isEmpty())
        return;

    view->Reset (true);
    auto& textEditor = view->getTextEditor();
    textEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    view->appendHtml (text);
    // The caret goes back to the start so that the new page is shown from its top.
    textEditor.setCaretPosition (0);
}

void HtmlBrowser::Back()
{
    // A single entry is the first page, so there is nothing to go back to.
    if (history.size() == 1)
        return;

    // The current page's entry is removed, which makes the previous page the last entry; that
    // entry is then reloaded without being added again.
    if (history.size() >= 2)
        history.removeLast();

    const auto entry = history.isEmpty() ? HistoryStruct {} : history.getLast();
    LoadPage (entry.page, true);

    if (view != nullptr && view->isMobileStyle() && view->getViewport().getViewedComponent() != nullptr)
        view->getViewport().setViewPosition (0, entry.position);
}

bool HtmlBrowser::Search (const juce::String& text)
{
    return view != nullptr && view->searchAndHighlight (text);
}

bool HtmlBrowser::SearchNext()
{
    return view != nullptr && view->searchAndHighlight (view->getLastSearchText());
}

juce::String HtmlBrowser::getLastSearchText() const
{
    return view != nullptr ? view->getLastSearchText() : juce::String();
}

juce::String HtmlBrowser::pageText (const EmbeddedResource& resource)
{
    if (resource.isEmpty())
        return {};

    const auto* bytes = static_cast<const unsigned char*> (resource.data);
    std::basic_string<juce::juce_wchar> characters;
    characters.reserve ((size_t) resource.size);

    // Reading stops at the first zero byte or at the resource's size, whichever comes first; each
    // byte becomes the code point of the same value, so 233 gives U+00E9.
    for (int i = 0; i < resource.size && bytes[i] != 0; ++i)
        characters += (juce::juce_wchar) bytes[i];

    return juce::String (juce::CharPointer_UTF32 (characters.c_str()));
}
