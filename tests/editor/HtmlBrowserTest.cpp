/*
 * Tests the help browser that shows manual pages in a QelHtmlTextEdit: following links and going
 * Back with the scroll position restored, the search being cleared by each load, decoding page
 * bytes, behaving inertly without a view, and building a view from a layout element. ManualFixture
 * holds three in-memory pages, points the browser's findPage at them and attaches it to a
 * mobile-style view, so each fixture test begins with help.htm shown and as the only history
 * entry. The two shipped-manual tests crawl every page reachable from help.htm and check its
 * length, pictures and external links, and check that each bold text matches a name the layout or
 * the page pictures show.
 */
#include <gtest/gtest.h>

#include "HtmlTestSupport.h"
#include "editor/HtmlBrowser.h"
#include "editor/HtmlViewFactory.h"

#include <functional>

namespace
{
// A manual of three pages in a mobile-style view, as the editor's help page shows it.
struct ManualFixture : public ::testing::Test
{
    // The tests expect help.htm to be shown and recorded in history as soon as attachTo returns,
    // so the pages and findPage are set up before that call.
    ManualFixture()
    {
        juce::String first = "<h2>First page</h2>";
        // Sixty filler lines make the first page taller than the 300-pixel view, so the scroll
        // position of 400 set by the tests can actually be reached.
        for (int i = 0; i < 60; ++i)
            first << "Filler line " << i << "<br>";
        // "no-such.htm" is never added, so this link exercises a missing page.
        first << "<a href=\"second.htm\">to the second page</a> <a href=\"no-such.htm\">missing</a>";
        files.addPage ("help.htm", first);
        files.addPage ("second.htm", "Second page. <a href=\"third-page.htm\">third</a>");
        // Stored as "thirdpage.htm" while the second page links "third-page.htm"; the final
        // character code lies above the ASCII range, so the test also checks that it arrives
        // unchanged.
        files.addPage ("thirdpage.htm", juce::String ("Third page, caf") + juce::String::charToString (0xE9));

        view.setBounds (0, 0, 600, 300);
        view.setMobileStyle (true);
        browser.findPage = files.lookup();
        browser.attachTo (&view);
    }

    juce::String shownText() { return view.getTextEditor().getText(); }

    // Finds the first occurrence of the link text in the shown text, takes the centre of that
    // character range on screen and sends only a mouseUp there, which is enough for the view to
    // follow the link.
    void clickLink (const juce::String& linkText)
    {
        const auto start = shownText().indexOf (linkText);
        ASSERT_GE (start, 0);
        const auto at = HtmlTest::centreOfText (view, { start, start + linkText.length() });
        view.mouseUp (HtmlTest::mouseEventAt (view.getTextEditor(), view, at));
    }

    juce::StringArray historyPages()
    {
        juce::StringArray pages;
        for (const auto& entry : browser.history)
            pages.add (entry.page);
        return pages;
    }

    // Members are built in declaration order and destroyed in reverse, so the browser is destroyed
    // before the view it is attached to.
    HtmlTest::Files files;
    QelHtmlTextEdit view;
    HtmlBrowser browser;
};
} // namespace

// Back on the only history entry changes neither the history nor the page; the test also expects
// the mobile style's transparent background and yellow highlight.
TEST_F (ManualFixture, FirstPageHasNoPredecessor)
{
    EXPECT_TRUE (shownText().startsWith ("First page"));
    browser.Back();
    EXPECT_EQ (historyPages(), juce::StringArray ("help.htm"));
    EXPECT_TRUE (shownText().startsWith ("First page"));
    EXPECT_EQ (view.getTextEditor().findColour (juce::TextEditor::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (view.getTextEditor().findColour (juce::TextEditor::highlightColourId), juce::Colours::yellow);
}

TEST_F (ManualFixture, LinksAddPagesAndBackReturnsToWhereThePageWasLeft)
{
    // The page is scrolled before it is left so that the later Back can be checked against this
    // position.
    view.getViewport().setViewPosition (0, 400);
    const auto leftAt = view.getViewport().getViewPositionY();
    ASSERT_GT (leftAt, 0);

    clickLink ("to the second page");
    EXPECT_TRUE (shownText().startsWith ("Second page."));
    // A newly loaded page starts at the top, whatever the previous page's scroll.
    EXPECT_EQ (view.getViewport().getViewPositionY(), 0);

    clickLink ("third"); // "third-page.htm" is stored without its hyphen
    EXPECT_EQ (shownText(), juce::String ("Third page, caf") + juce::String::charToString (0xE9));
    // History keeps each link target exactly as written, hyphen included, even though the text
    // shown comes from the page stored without the hyphen.
    EXPECT_EQ (historyPages(), juce::StringArray ("help.htm", "second.htm", "third-page.htm"));

    browser.Back();
    EXPECT_TRUE (shownText().startsWith ("Second page."));
    browser.Back();
    EXPECT_TRUE (shownText().startsWith ("First page"));
    // Returning to the first page restores the position it was left at, 400 or whatever the
    // viewport clamped it to.
    EXPECT_EQ (view.getViewport().getViewPositionY(), leftAt);
    // A third Back is already at the first entry and leaves history at a single page.
    browser.Back();
    EXPECT_EQ (historyPages(), juce::StringArray ("help.htm"));
}

// A link to a missing page still adds a history entry, but the view keeps the first page; Back
// then removes that entry and the first page stays shown.
TEST_F (ManualFixture, MissingPageKeepsTheViewAndBackReloadsIt)
{
    view.getViewport().setViewPosition (0, 400);
    clickLink ("missing");
    EXPECT_TRUE (shownText().startsWith ("First page"));
    EXPECT_EQ (historyPages(), juce::StringArray ("help.htm", "no-such.htm"));

    browser.Back();
    EXPECT_EQ (historyPages(), juce::StringArray ("help.htm"));
    EXPECT_TRUE (shownText().startsWith ("First page"));
}

TEST_F (ManualFixture, SearchAndNextAreClearedByEveryPageLoad)
{
    EXPECT_TRUE (browser.Search ("filler line 1"));
    const auto first = view.getTextEditor().getHighlightedRegion();
    EXPECT_TRUE (browser.SearchNext());
    EXPECT_GT (view.getTextEditor().getHighlightedRegion().getStart(), first.getStart());
    EXPECT_EQ (browser.getLastSearchText(), "filler line 1");

    // Loading a page clears the remembered query, so SearchNext has nothing to repeat, and Back
    // (which loads again) keeps it cleared.
    browser.LoadPage ("second.htm", false);
    EXPECT_TRUE (browser.getLastSearchText().isEmpty());
    EXPECT_FALSE (browser.SearchNext());

    browser.Back();
    EXPECT_FALSE (browser.SearchNext());
}

// Bytes are read as Latin-1 and reading stops at the first zero byte, so the trailing 'x' is
// dropped; an empty block gives an empty string.
TEST (HtmlBrowserPages, BytesAreLatin1UpToTheFirstZero)
{
    const unsigned char bytes[] = { 'c', 'a', 'f', 0xE9, 0, 'x' };
    EXPECT_EQ (HtmlBrowser::pageText ({ bytes, (int) sizeof (bytes) }),
               juce::String ("caf") + juce::String::charToString (0xE9));
    EXPECT_TRUE (HtmlBrowser::pageText ({}).isEmpty());
}

// With no view attached, Back does nothing, both searches report false and nothing enters history.
TEST (HtmlBrowserPages, WithoutAViewNothingHappens)
{
    HtmlBrowser browser;
    browser.attachTo (nullptr);
    browser.Back();
    EXPECT_FALSE (browser.Search ("x"));
    EXPECT_FALSE (browser.SearchNext());
    EXPECT_TRUE (browser.history.isEmpty());
}

// Color is read as ARGB hex, Scroll="false" hides the scrollbars, MobileStyle is accepted in any
// case, and the src page is loaded with its markup stripped and the caret at the start; with
// mobile style set, the test expects no link tooltip.
TEST (HtmlViewFactory, ReadsTheLayoutsTypeElement)
{
    HtmlTest::Files files;
    files.addPage ("intro.htm", "<b>Hello</b> there");

    const auto element = juce::parseXML ("<HtmlView Color=\"0xFF112233\" Scroll=\"false\" MobileStyle=\"True\" src=\"intro.htm\"/>");
    auto view = createHtmlViewFromLayout (*element, files.lookup());
    view->setBounds (0, 0, 300, 200);

    EXPECT_EQ (view->getTextEditor().getText(), "Hello there");
    EXPECT_EQ (view->getTextEditor().getCaretPosition(), 0);
    EXPECT_EQ (view->getTextEditor().findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xFF112233));
    EXPECT_TRUE (view->isMobileStyle());
    EXPECT_FALSE (view->showLinkTooltip);
    EXPECT_FALSE (view->getTextEditor().areScrollbarsShown());

    // With only an unknown src the view is black, not mobile style, shows tooltips and scrollbars,
    // and stays empty.
    const auto defaults = createHtmlViewFromLayout (*juce::parseXML ("<HtmlView src=\"absent.htm\"/>"), files.lookup());
    EXPECT_EQ (defaults->getTextEditor().findColour (juce::TextEditor::backgroundColourId), juce::Colours::black);
    EXPECT_FALSE (defaults->isMobileStyle());
    EXPECT_TRUE (defaults->showLinkTooltip);
    EXPECT_TRUE (defaults->getTextEditor().areScrollbarsShown());
    EXPECT_TRUE (defaults->getTextEditor().isEmpty());
}

namespace
{
// The shipped manual as the HELP page shows it: every page reachable from "help.htm" is loaded in
// turn and handed to `check`; returns the pages visited.
juce::StringArray visitShippedManual (const std::function<void (const juce::String& page, QelHtmlTextEdit& view)>& check)
{
    QelHtmlTextEdit view;
    view.setBounds (0, 0, 1014, 448); // the HELP page's view
    view.setMobileStyle (true);
    HtmlBrowser browser;
    browser.attachTo (&view);

    // Breadth-first crawl: the queue's front is taken first, and the visited and queued checks
    // ensure each page is loaded once; targets beginning with "http" in any case are external and
    // are not followed.
    juce::StringArray toVisit { "help.htm" }, visited;
    while (! toVisit.isEmpty())
    {
        const auto page = toVisit[0];
        toVisit.remove (0);
        visited.add (page);
        // Every load is expected to append the page as the last history entry before `check` sees
        // the view.
        browser.LoadPage (page, false);
        EXPECT_EQ (browser.history.getLast().page, page);
        check (page, view);

        for (const auto& link : view.getHyperLinks())
            if (! link.target.startsWithIgnoreCase ("http") && ! visited.contains (link.target) && ! toVisit.contains (link.target))
                toVisit.add (link.target);
    }
    return visited;
}

// Every name the interface shows: the layout's labels, list items, label texts and page names,
// the names painted into the page pictures (tools/artwork: PanelArtwork.cpp, ToneTabArtwork.cpp)
// and the file menu's item that the standalone program adds to show and hide its keyboard.
juce::StringArray namesOnScreen()
{
    juce::StringArray names { "TONE", "PICKUPS", "DAMPER", "PHASER", "DELAY", "REVERB", "GLOBAL OPTIONS",
                              "BRILLIANT", "TREBLE", "MEDIUM", "SOFT", "C / D", "A / B",
                              "Show Keyboard", "Hide Keyboard" };
    // The layout resource is decoded with the same pageText, so anything after a zero byte is
    // ignored; if parsing fails only the fixed names are returned, and the caller's check for a
    // layout name then fails.
    const auto layout = juce::parseXML (HtmlBrowser::pageText (EmbeddedResource::find ("Klavex.xml")));
    if (layout == nullptr)
        return names;

    // A std::function is used because a lambda cannot call itself by name; each element
    // contributes the listed attributes, and a Label element also contributes its trimmed inner
    // text, before its children are visited.
    const std::function<void (const juce::XmlElement&)> collect = [&] (const juce::XmlElement& element)
    {
        for (const auto* attribute : { "Label", "InnerLabel", "OnLabel", "OffLabel", "Text", "Name" })
            if (element.hasAttribute (attribute))
                names.addIfNotAlreadyThere (element.getStringAttribute (attribute));
        if (element.hasTagName ("Label"))
            names.addIfNotAlreadyThere (element.getAllSubText().trim());
        for (const auto* child : element.getChildIterator())
            collect (*child);
    };
    collect (*layout);
    return names;
}

// The texts drawn in bold, each stretch of bold letters as one text.
juce::StringArray boldTexts (QelHtmlTextEdit& view)
{
    // Bold runs whose ranges touch are merged into one stretch; a plain run, or a bold run that
    // starts after a gap, closes the current stretch. For example, bold [0,4) and bold [4,9)
    // followed by plain [9,12) give a single text covering 0 to 9.
    juce::StringArray texts;
    const auto text = view.getTextEditor().getText();
    juce::Range<int> bold;
    for (const auto& run : view.getStyledRuns())
    {
        if (run.font.isBold() && (bold.isEmpty() || bold.getEnd() == run.range.getStart()))
        {
            bold = bold.isEmpty() ? run.range : bold.withEnd (run.range.getEnd());
            continue;
        }
        if (! bold.isEmpty())
            texts.add (text.substring (bold.getStart(), bold.getEnd()).trim());
        // A bold run that does not touch the current stretch starts a new one; a plain run resets
        // the stretch to empty.
        bold = run.font.isBold() ? run.range : juce::Range<int>();
    }
    if (! bold.isEmpty())
        texts.add (text.substring (bold.getStart(), bold.getEnd()).trim());
    return texts;
}
} // namespace

TEST (HtmlBrowserPages, ShippedManualPagesLinkToEachOtherAndShowTheirPictures)
{
    const auto visited = visitShippedManual ([] (const juce::String& page, QelHtmlTextEdit& view)
    {
        EXPECT_GT (view.getTextEditor().getTotalNumChars(), 200) << page;
        // A page must stay under the view's layout limit, or some of its style changes would not
        // be shown.
        EXPECT_FALSE (view.wasLayoutLimitReached()) << page << " has more style changes than the view shows";

        for (const auto* image : view.getImages())
            EXPECT_TRUE (image->getImage().isValid()) << page << ": " << image->getName();

        for (const auto& link : view.getHyperLinks())
        {
            if (link.target.startsWithIgnoreCase ("http"))
            {
                // External links must use https.
                EXPECT_TRUE (link.target.startsWith ("https://")) << page << ": " << link.target;
            }
        }

        if (page == "help_eula.htm")
        {
            EXPECT_TRUE (view.getTextEditor().getText().contains ("GNU General Public License"));
        }
    });

    EXPECT_TRUE (visited.contains ("help_eula.htm"));
    // The crawl must reach the licence page and at least eight pages in total, which catches links
    // that have broken.
    EXPECT_GE (visited.size(), 8);
}

TEST (HtmlBrowserPages, ShippedManualNamesControlsAsTheScreenShowsThem)
{
    // The manual writes every name of the interface in bold, exactly as the screen shows it, and
    // uses italics for any other emphasis: a bold text that the screen does not show is a name
    // that has drifted from the layout.
    const auto names = namesOnScreen();
    // Guards against an unread layout, which would leave only the fixed names and make every
    // bold-text check below misleading.
    ASSERT_TRUE (names.contains ("RECEIVE PITCH BEND")) << "the layout was read";

    juce::StringArray settingsPageNames;
    visitShippedManual ([&] (const juce::String& page, QelHtmlTextEdit& view)
    {
        const auto bold = boldTexts (view);
        for (const auto& name : bold)
            EXPECT_TRUE (names.contains (name)) << page << " names \"" << name << "\", which the screen does not show";
        if (page == "help_settings.htm")
            settingsPageNames = bold;

        const auto text = view.getTextEditor().getText();
        for (const auto* word : { "Initialise", "invisible" })
            EXPECT_FALSE (text.containsIgnoreCase (word)) << page << " speaks of \"" << word << "\"";
    });
    // These settings must be named in bold on the SETTINGS page, so removing one from the page or
    // renaming it in the layout fails the test.
    for (const auto* name : { "TUNING", "WAH PEDAL CONTROLLER", "RECEIVE PITCH BEND", "STRING QUALITY", "HAMMER TIP HARDNESS" })
        EXPECT_TRUE (settingsPageNames.contains (name)) << "the SETTINGS page names " << name << " in bold";
}
