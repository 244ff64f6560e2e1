#pragma once

#include "editor/EmbeddedResource.h"
#include "editor/QelHtmlTextEdit.h"

// The manual viewer: loads the program's HTML pages into one HTML text view and keeps the pages
// visited, so links between pages work with a "back" button. The editor nests it as
// KlavexAudioProcessorEditor::HtmlBrowser.
class HtmlBrowser
{
public:
    struct HistoryStruct
    {
        juce::String page; // file name as asked for, e.g. "help.htm"
        int position = 0;  // vertical scroll position at which the page was left
    };

    HtmlBrowser() = default;
    ~HtmlBrowser();

    // Shows pages in `newView` (the view stays owned by the interface): its links to other pages
    // open them here, search hits are drawn yellow with black text, and `firstPage` becomes the
    // first page of the history. A null view leaves the browser without pages.
    void attachTo (QelHtmlTextEdit* newView, const juce::String& firstPage = "help.htm");

    // Shows `page`; a new history entry unless fromHistory (then it is already the last entry).
    // A page that does not exist or is empty leaves the view as it was.
    void LoadPage (const juce::String& page, bool fromHistory);

    // Returns to the previous page, at the scroll position where it was left; nothing on the
    // first page.
    void Back();

    // Searches the page shown for `text` (next hit after the previous one); "next" searches
    // again for the last text.
    bool Search (const juce::String& text);
    bool SearchNext();
    juce::String getLastSearchText() const;

    // Text of a page: its bytes up to the first zero byte, each byte one ISO 8859-1 character.
    static juce::String pageText (const EmbeddedResource& resource);

    juce::Component::SafePointer<QelHtmlTextEdit> view;
    juce::Array<HistoryStruct> history;

    // Where pages come from; the program's embedded resources unless replaced.
    EmbeddedResourceLookup findPage = &EmbeddedResource::find;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HtmlBrowser)
};
