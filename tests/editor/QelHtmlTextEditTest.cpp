/*
 * Tests QelHtmlTextEdit, which turns HTML markup into styled runs of text in a text editor. Most
 * tests build a view with viewShowing, which appends the markup to a fresh view, gives it a Files
 * lookup when one is passed, and fails the test if a web link would open. The tests then check the
 * editor's plain text and the run found at a character index. They also check drawn pixels, link
 * ranges with click and hover behaviour, and images placed from the lookup. The rest cover
 * searching, scrolling in mobile style, and opening web addresses through the first xdg-open found
 * on PATH.
 */
#include <gtest/gtest.h>

#include "HtmlTestSupport.h"

#include <cstdlib>
#include <unistd.h>

using HtmlTest::viewShowing;

namespace
{
// One markup snippet and the exact text the editor must hold afterwards; wide strings carry the
// non-ASCII results.
struct TextCase
{
    const char* name;
    const char* html;
    const wchar_t* text;
};

// Blanks and line feeds fold into one space except inside pre, and p, li and heading tags add line
// feeds as the expected texts show. An unknown entity or an invalid code point adds nothing. An
// ampersand that starts no entity, or an entity with no closing ';', stays as written.
const TextCase textCases[] = {
    { "two nbsp entities keep two spaces", "a&nbsp;&nbsp;b", L"a  b" },
    { "three blanks fold into one", "a   b", L"a b" },
    { "named and numeric entities", "&gt;&#65;&amp;&lt;&quot;", L">A&<\"" },
    { "euro sign and guillemets", "&#8364; &laquo;q&raquo;", L"\u20AC \u00ABq\u00BB" },
    { "unknown entity gives nothing", "x&bogus;y", L"xy" },
    { "invalid code points give nothing", "&#0;&#55296;&#1114112;&#99999999999;&#;&#12a;ok", L"ok" },
    { "an ampersand that starts no entity stays", "R&B a & b", L"R&B a & b" },
    { "an unfinished entity at the end stays", "tea &amp", L"tea &amp" },
    { "line feed inside a paragraph is a space", "one\ntwo", L"one two" },
    { "carriage returns are line feeds", "one\r\ntwo\rthree", L"one two three" },
    { "blanks after a line break are dropped", "x<br>   \n  y", L"x\ny" },
    { "br with attributes", "x<br clear=\"all\">y", L"x\ny" },
    { "pre keeps blanks and line feeds", "<pre>a  b\n  c</pre>", L"a  b\n  c" },
    { "paragraphs break lines", "<p>one</p><p class=\"x\">two", L"\none\n\ntwo" },
    { "list items get bullets", "<ul><li>one</li> <li> two</li></ul>after", L"\n  - one \n  - two\nafter" },
    { "heading is followed by an empty line", "<h2>Title</h2>  body", L"Title\n\nbody" },
    { "heading after text starts after an empty line", "dies away.\n<h4>Bend keys</h4>Two",
      L"dies away. \n\nBend keys\n\nTwo" },
    { "heading after a line break or a list", "one<br><h4>A</h4><ul><li>x</ul><h4>B</h4>",
      L"one\n\nA\n\n\n  - x\n\nB\n\n" },
    { "h5 and unknown tags are ignored", "<h5>x</h5><blink>y</blink><hr>", L"xy" },
    { "tags that begin with a name match in any case", "a<BR clear=all>b<P align=left>c<BR>", L"a\nb\nc" },
    { "unclosed tag at the end renders what came before", "text<b", L"text" },
    { "a tag cut by another opening bracket", "a<b<br>c", L"a\nc" },
};

class HtmlText : public ::testing::TestWithParam<TextCase> {};
} // namespace

// Each case gets its own fresh 600 x 400 view, so no text or style carries over between cases.
TEST_P (HtmlText, RendersText)
{
    const auto& c = GetParam();
    auto view = viewShowing (c.html);
    EXPECT_EQ (view->getTextEditor().getText(), juce::String (c.text)) << c.name;
}

// Test names are built from the index because the cases' own names contain blanks, which test
// names may not hold.
INSTANTIATE_TEST_SUITE_P (Snippets, HtmlText, ::testing::ValuesIn (textCases),
                          [] (const auto& testInfo) { return "case" + std::to_string (testInfo.index); });

namespace
{
// One snippet, the text whose first occurrence is looked up, and the style flags, pixel height,
// ARGB colour and optional face name its run must have.
struct StyleCase
{
    const char* name;
    const char* html;
    const char* probe; // the text whose style is checked (its first occurrence)
    int flags;
    float height;
    juce::uint32 colour;
    const char* face; // null: not checked
};

// Defaults are 18-pixel plain white Verdana. small and big give 13.5 and 22.5 (0.75 and 1.25 of
// 18), h2 and h4 give 32 and 24, and pre gives 12. A link is yellow and underlined and drops the
// surrounding bold. Only one font level is saved: the inner font tag saves 30, so both closings
// leave 30 for "c".
const StyleCase styleCases[] = {
    { "plain default", "plain", "plain", juce::Font::plain, 18.0f, 0xFFFFFFFF, "Verdana" },
    { "bold", "<b>B</b>after", "B", juce::Font::bold, 18.0f, 0xFFFFFFFF, nullptr },
    { "after bold is plain", "<b>B</b>after", "after", juce::Font::plain, 18.0f, 0xFFFFFFFF, nullptr },
    { "a lone closing b leaves plain text", "</b>text", "text", juce::Font::plain, 18.0f, 0xFFFFFFFF, nullptr },
    { "nested bold italic underline", "<b><i><u>BIU</u></i></b>", "BIU",
      juce::Font::bold | juce::Font::italic | juce::Font::underlined, 18.0f, 0xFFFFFFFF, nullptr },
    { "closing italic keeps bold", "<b><i>x</i>bold</b>", "bold", juce::Font::bold, 18.0f, 0xFFFFFFFF, nullptr },
    { "strong and em", "<strong><em>SE</em></strong>", "SE", juce::Font::bold | juce::Font::italic, 18.0f, 0xFFFFFFFF, nullptr },
    { "font size colour face", "<font size=\"24\" color=\"#FF8000\" face=\"Courier\">F</font>",
      "F", juce::Font::plain, 24.0f, 0xFFFF8000, "Courier" },
    { "font closing restores", "<font size=\"24\" color=\"#FF8000\" face=\"Courier\">F</font>after",
      "after", juce::Font::plain, 18.0f, 0xFFFFFFFF, "Verdana" },
    { "colour with stray characters and eight digits wraps", "<font color=\"#zz12345678\">c</font>", "c",
      juce::Font::plain, 18.0f, 0xFF000000u + 0x12345678u, nullptr },
    { "h2 is 32 pixels", "<h2>Head</h2>body", "Head", juce::Font::plain, 32.0f, 0xFFFFFFFF, nullptr },
    { "size returns after a heading", "<h2>Head</h2>body", "body", juce::Font::plain, 18.0f, 0xFFFFFFFF, nullptr },
    { "h4 is 24 pixels", "<h4>Sub</h4>", "Sub", juce::Font::plain, 24.0f, 0xFFFFFFFF, nullptr },
    { "small", "<small>s</small>n", "s", juce::Font::plain, 13.5f, 0xFFFFFFFF, nullptr },
    { "big", "<big>g</big>n", "g", juce::Font::plain, 22.5f, 0xFFFFFFFF, nullptr },
    { "after small", "<small>s</small>n", "n", juce::Font::plain, 18.0f, 0xFFFFFFFF, nullptr },
    { "pre is 12 pixels monospaced", "<b><pre>code</pre></b>", "code", juce::Font::plain, 12.0f, 0xFFFFFFFF,
      nullptr },
    { "link is yellow and underlined", "<b>x<a href=\"p.htm\">L</a>", "L", juce::Font::underlined, 18.0f,
      0xFFFFFF00, nullptr },
    { "colour returns after a link", "<font color=\"#00FF00\">g<a href=\"p.htm\">L</a>after", "after",
      juce::Font::plain, 18.0f, 0xFF00FF00, nullptr },
    { "inline style", "<span style=\"font-weight: bold; text-decoration:underline; font-size: 20px; "
                      "color:#0000FF; font-family:'Courier'\">S</span>", "S",
      juce::Font::bold | juce::Font::underlined, 20.0f, 0xFF0000FF, "Courier" },
    { "span end restores", "<span style=\"font-size: 20px; color:#0000FF\">S</span>after", "after",
      juce::Font::plain, 18.0f, 0xFFFFFFFF, nullptr },
    { "nested font overwrites the one saved level", "<font size=\"30\"><font size=\"40\">a</font>b</font>c",
      "c", juce::Font::plain, 30.0f, 0xFFFFFFFF, nullptr },
    { "absurd sizes are kept readable", "<font size=\"99999\">h</font><font size=\"-3\">l</font>", "h",
      juce::Font::plain, QelHtmlTextEdit::maxFontHeight, 0xFFFFFFFF, nullptr },
};

class HtmlStyle : public ::testing::TestWithParam<StyleCase> {};
} // namespace

TEST_P (HtmlStyle, GivesFontAndColour)
{
    const auto& c = GetParam();
    auto view = viewShowing (c.html);
    const auto index = view->getTextEditor().getText().indexOf (c.probe);
    ASSERT_GE (index, 0) << c.name;

    // The run is looked up at the probe's first character; a missing probe or run stops the case
    // because later checks would read nothing.
    const auto* run = view->findRunAt (index);
    ASSERT_NE (run, nullptr) << c.name;
    EXPECT_EQ (run->font.getStyleFlags(), c.flags) << c.name;
    EXPECT_FLOAT_EQ (run->font.getHeight(), c.height) << c.name;
    EXPECT_EQ (run->colour.getARGB(), c.colour) << c.name;
    if (c.face != nullptr)
    {
        EXPECT_EQ (run->face, juce::String (c.face)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P (Snippets, HtmlStyle, ::testing::ValuesIn (styleCases),
                          [] (const auto& testInfo) { return "case" + std::to_string (testInfo.index); });

// Style state lasts between appendHtml calls: an unclosed b in one call makes the next call's text
// bold. Reset (true) clears that state along with the text, so "plain" starts at index 0 without
// bold.
TEST (HtmlStyle, PreUsesTheMonospacedFontAndStylesCarryOverBetweenCalls)
{
    auto view = viewShowing ("<pre>code</pre>");
    EXPECT_EQ (view->findRunAt (0)->font.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());

    view->appendHtml ("<b>");
    view->appendHtml ("still bold");
    EXPECT_TRUE (view->findRunAt (view->getTextEditor().getText().indexOf ("still"))->font.isBold());

    view->Reset (true);
    view->appendHtml ("plain");
    EXPECT_FALSE (view->findRunAt (0)->font.isBold());
}

namespace
{
// The picture of a view showing the markup in white on black.
juce::Image pictureOf (const juce::String& html)
{
    // Takes a 600 x 120 snapshot; the default style draws white text on black, which brightPixels
    // relies on.
    auto view = viewShowing (html, 600, 120);
    return view->createComponentSnapshot (view->getLocalBounds());
}

// Counts pixels brighter than one half, which on the dark background are text strokes.
int brightPixels (const juce::Image& picture)
{
    int count = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            count += picture.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    return count;
}

// Both pictures must be the same size, as every picture from pictureOf is 600 x 120.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}
} // namespace

TEST (HtmlStyle, BoldAndItalicAreDrawnBoldAndSlanted)
{
    // The default face need not be installed: its bold and italic runs must still be drawn so.
    const auto plain = pictureOf ("HHHH llll");
    const auto bold = pictureOf ("<b>HHHH llll</b>");
    const auto italic = pictureOf ("<i>HHHH llll</i>");
    const auto boldItalic = pictureOf ("<b><i>HHHH llll</i></b>");

    // Bold must light more than a quarter more pixels than plain, and italic must change more
    // pixels than half of those plain lights.
    EXPECT_GT (brightPixels (bold), brightPixels (plain) * 5 / 4) << "bold strokes are thicker";
    EXPECT_GT (differingPixels (italic, plain), brightPixels (plain) / 2) << "italic letters lean";
    EXPECT_GT (brightPixels (boldItalic), brightPixels (italic) * 5 / 4);

    // The bold run's typeface must report a bold style even if Verdana is not installed, while the
    // run keeps the markup's face name.
    auto view = viewShowing ("<b>B</b><i>I</i>");
    EXPECT_TRUE (view->findRunAt (0)->font.getTypefacePtr()->getStyle().containsIgnoreCase ("Bold"));
    EXPECT_EQ (view->findRunAt (0)->face, "Verdana") << "the markup's face is kept for a later install";
}

TEST (HtmlHeadings, StartOnALineOfTheirOwnBelowAnEmptyLine)
{
    // The heading must start at the paragraph's left edge, at least 18 pixels (one line of body
    // text) below the paragraph's bottom.
    auto view = viewShowing ("The note rings as long as you hold the key and dies away.\n"
                             "<h4>Bend keys</h4>Two notes below the keyboard.");
    auto& editor = view->getTextEditor();
    const auto text = editor.getText();
    const auto heading = text.indexOf ("Bend");
    const auto paragraph = editor.getTextBounds ({ 0, text.indexOf ("away.") + 5 }).getBounds();
    const auto headingBounds = editor.getTextBounds ({ heading, heading + 4 }).getBounds();
    EXPECT_EQ (headingBounds.getX(), paragraph.getX()) << "at the start of a line";
    EXPECT_GE (headingBounds.getY(), paragraph.getBottom() + 18) << "an empty line of body text above it";
    EXPECT_FLOAT_EQ (view->findRunAt (heading)->font.getHeight(), 24.0f);
}

TEST (HtmlStyle, RunsAreDrawnInTheirColours)
{
    // Exact-colour counts above 50 need solid glyph interiors, hence the 36-pixel size. The link
    // text is yellow although its inner font tag sets only a size, and (590, 390) lies below all
    // text on the black background.
    auto view = viewShowing ("<font size=\"36\" color=\"#FF0000\">WWWW</font><br>"
                             "<a href=\"p.htm\"><font size=\"36\">MMMM</font></a>");
    const auto picture = view->createComponentSnapshot (view->getLocalBounds());
    const auto countPixels = [&picture] (juce::Colour wanted)
    {
        int count = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                count += picture.getPixelAt (x, y).getARGB() == wanted.getARGB() ? 1 : 0;
        return count;
    };

    EXPECT_GT (countPixels (juce::Colours::red), 50);
    EXPECT_GT (countPixels (juce::Colours::yellow), 50);
    EXPECT_EQ (picture.getPixelAt (590, 390), juce::Colours::black);
}

TEST (HtmlLinks, RangesStayExactAfterEntitiesAndBreaks)
{
    // The unknown entity adds no character, &amp; adds one and br adds a line feed, yet each
    // link's range must cover exactly its words in the editor's text. The anchor with only a name
    // adds no link.
    auto view = viewShowing ("a&bogus;&amp;<br><a href=\"two.htm\">next page</a> &gt; "
                             "<a href=\"https://example.org/\">web</a><a name=\"x\">");
    const auto& links = view->getHyperLinks();
    const auto text = view->getTextEditor().getText();
    ASSERT_EQ (links.size(), 2);

    EXPECT_EQ (links[0].target, "two.htm");
    EXPECT_EQ (text.substring (links[0].range.getStart(), links[0].range.getEnd()), "next page");
    EXPECT_EQ (links[1].target, "https://example.org/");
    EXPECT_EQ (text.substring (links[1].range.getStart(), links[1].range.getEnd()), "web");
}

TEST (HtmlLinks, ClickInsideAPageLinkCallsOnLinkClicked)
{
    // Relative targets go to onLinkClicked and http and https addresses go to openWebLink. Clicks
    // are mouseUp events in the text editor's coordinates, at the centre of a link's drawn text.
    auto view = viewShowing ("Go to <a href=\"second.htm\">the second page</a> or stay.<br>"
                             "<a href=\"https://example.org/manual\">web page</a> <a href=\"httpx:bad\">odd</a>");
    juce::StringArray pages, web;
    view->onLinkClicked = [&pages] (const juce::String& target) { pages.add (target); };
    view->openWebLink = [&web] (const juce::String& url) { web.add (url); };
    const auto& links = view->getHyperLinks();
    ASSERT_EQ (links.size(), 3);

    const auto click = [&view] (juce::Point<int> at, bool dragged = false)
    {
        view->mouseUp (HtmlTest::mouseEventAt (view->getTextEditor(), *view, at, dragged));
    };

    click (HtmlTest::centreOfText (*view, links[0].range));
    EXPECT_EQ (pages, juce::StringArray ("second.htm"));

    click (HtmlTest::centreOfText (*view, links[1].range));
    EXPECT_EQ (web, juce::StringArray ("https://example.org/manual"));

    click (HtmlTest::centreOfText (*view, links[2].range)); // begins with "http" but is no web address
    click (HtmlTest::centreOfText (*view, links[0].range), true); // a drag is no click
    click (HtmlTest::centreOfText (*view, { 0, 2 }));             // plain text
    click ({ 590, 390 });                                         // below the text
    // Only the first two clicks reached a callback; the odd scheme, the drag, the plain text and
    // the empty area called neither.
    EXPECT_EQ (pages.size(), 1);
    EXPECT_EQ (web.size(), 1);
}

TEST (HtmlLinks, HoverOnAWebLinkShowsItsAddressOnlyWhenTooltipsAreOn)
{
    auto view = viewShowing ("<a href=\"http://example.org/\">web</a> and <a href=\"two.htm\">page</a>");
    const auto& links = view->getHyperLinks();
    // Hovering sends mouseMove events in the text editor's coordinates.
    const auto hover = [&view] (juce::Point<int> at)
    {
        view->mouseMove (HtmlTest::mouseEventAt (view->getTextEditor(), *view, at));
    };

    hover (HtmlTest::centreOfText (*view, links[0].range));
    EXPECT_TRUE (view->isTooltipVisible());
    EXPECT_EQ (view->getTooltipText(), "http://example.org/");
    EXPECT_EQ (view->getTextEditor().getMouseCursor(), juce::MouseCursor::PointingHandCursor);

    const auto picture = view->createComponentSnapshot (view->getLocalBounds());
    // The tooltip is drawn in the view's own snapshot: 18 pixels right of and below the pointer,
    // the pixel is beige.
    const auto at = HtmlTest::centreOfText (*view, links[0].range) + juce::Point<int> (18, 18);
    EXPECT_EQ (picture.getPixelAt (at.x, at.y), juce::Colours::beige);

    // Any link shows the pointing hand, but only a web link shows its address.
    hover (HtmlTest::centreOfText (*view, links[1].range)); // a page link: hand, no address
    EXPECT_FALSE (view->isTooltipVisible());
    EXPECT_EQ (view->getTextEditor().getMouseCursor(), juce::MouseCursor::PointingHandCursor);

    hover ({ 590, 390 });
    EXPECT_EQ (view->getTextEditor().getMouseCursor(), juce::MouseCursor::NormalCursor);

    // With showLinkTooltip off, even the web link shows no address.
    view->showLinkTooltip = false;
    hover (HtmlTest::centreOfText (*view, links[0].range));
    EXPECT_FALSE (view->isTooltipVisible());
}

TEST (HtmlImages, PictureSitsUnderItsLineScaledByWidthAndTextContinuesBelow)
{
    HtmlTest::Files files;
    files.pictures["pic.png"] = &HtmlTest::pngPicture (40, 20, juce::Colours::red);

    // Expected sizes: natural 40 x 20; width 200 keeps the 2 : 1 aspect and gives 100 high; a
    // negative width is ignored; an overflowing width is limited to 4096, giving 2048 high.
    for (const auto& [tag, width, height] : { std::tuple<const char*, int, int> { "<img src=\"pic.png\">", 40, 20 },
                                              { "<img src=\"pic.png\" width=\"200\">", 200, 100 },
                                              { "<img src=\"pic.png\" width=\"-5\">", 40, 20 },
                                              { "<img src=\"pic.png\" width=\"99999999999999999999\">", 4096, 2048 } })
    {
        auto view = viewShowing (juce::String ("Title line<br>") + tag + "after", 600, 400, &files);
        ASSERT_EQ (view->getImages().size(), 1) << tag;
        auto* image = view->getImages()[0];
        auto& editor = view->getTextEditor();

        EXPECT_EQ (image->getName(), "pic.png");
        EXPECT_EQ (image->getWidth(), width) << tag;
        EXPECT_EQ (image->getHeight(), height) << tag;
        // The picture is flush with the editor's left indent.
        EXPECT_EQ (image->getX(), editor.getLeftIndent());

        const auto imageInEditor = editor.getLocalArea (image->getParentComponent(), image->getBounds());
        const auto titleLine = editor.getCaretRectangleForCharIndex (0);
        const auto afterIndex = editor.getText().indexOf ("after");
        // "Title line" is ten characters and the br's line feed is index 10, so index 11 begins
        // the picture's line. The picture's top is that line's bottom, and "after" starts at or
        // below the picture's bottom.
        EXPECT_EQ (imageInEditor.getY(), editor.getCaretRectangleForCharIndex (11).getBottom()) << tag;
        EXPECT_GT (imageInEditor.getY(), titleLine.getY());
        EXPECT_GE (editor.getCaretRectangleForCharIndex (afterIndex).getY(), imageInEditor.getBottom()) << tag;
    }
}

TEST (HtmlImages, MissingPictureRendersNothing)
{
    // With no Files, the view has no resource lookup. The missing picture still gets an image
    // component, but with empty bounds and no character in the text.
    auto view = viewShowing ("before <img src=\"nothing-here.png\" width=\"300\">after");
    ASSERT_EQ (view->getImages().size(), 1);
    EXPECT_TRUE (view->getImages()[0]->getBounds().isEmpty());
    EXPECT_EQ (view->getTextEditor().getText(), "before after");
}

TEST (HtmlImages, PicturesAreDrawnWhereTheyArePlaced)
{
    HtmlTest::Files files;
    files.pictures["blue.png"] = &HtmlTest::pngPicture (60, 30, juce::Colours::blue);
    auto view = viewShowing ("Line<br><img src=\"blue.png\">", 400, 300, &files);
    const auto* image = view->getImages()[0];
    // The placed picture's centre, converted to the view's coordinates, must show its blue in the
    // view's snapshot.
    const auto centre = view->getLocalPoint (image->getParentComponent(), image->getBounds().getCentre());

    const auto picture = view->createComponentSnapshot (view->getLocalBounds());
    EXPECT_EQ (picture.getPixelAt (centre.x, centre.y), juce::Colours::blue);
}

TEST (HtmlSearch, FindsSuccessiveHitsWrapsRoundAndReportsAbsence)
{
    // Search ignores case and starts after the current highlight: four searches for "Fish" find
    // both "fish", then "FISH", then wrap to the first.
    auto view = viewShowing ("One fish, two fish, <b>red FISH</b>, blue.");
    auto& editor = view->getTextEditor();
    const auto text = editor.getText();

    for (const auto expected : { text.indexOf ("fish"), text.indexOf (10, "fish"), text.indexOf ("FISH"), text.indexOf ("fish") })
    {
        EXPECT_TRUE (view->searchAndHighlight ("Fish"));
        EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (expected, expected + 4));
    }

    // A miss returns false and keeps the old highlight, yet is stored as the last search text. An
    // empty text returns false and clears both the highlight and that text.
    EXPECT_FALSE (view->searchAndHighlight ("whale"));
    EXPECT_EQ (view->getLastSearchText(), "whale");
    EXPECT_EQ (editor.getHighlightedRegion().getLength(), 4); // an absent text changes nothing

    EXPECT_FALSE (view->searchAndHighlight (""));
    EXPECT_TRUE (view->getLastSearchText().isEmpty());
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());
    EXPECT_TRUE (view->searchAndHighlight ("one"));
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 3));
}

namespace
{
// A 500 x 200 view in mobile style (the text scrolls in a viewport) holding `page`.
std::unique_ptr<QelHtmlTextEdit> MobileView (const juce::String& page)
{
    // Unlike viewShowing, this sets no resource lookup or web-link handler, and it turns mobile
    // style on before appending the markup.
    auto view = std::make_unique<QelHtmlTextEdit>();
    view->setBounds (0, 0, 500, 200);
    view->setMobileStyle (true);
    view->appendHtml (page);
    return view;
}
} // namespace

TEST (HtmlMobile, WholeTextScrollsInTheViewportAndSearchBringsTheHitToTheTop)
{
    juce::String page;
    for (int i = 0; i < 80; ++i)
        page << "Line " << i << "<br>";
    page << "the needle";

    auto view = MobileView (page);
    auto& editor = view->getTextEditor();

    EXPECT_EQ (view->getViewport().getViewedComponent(), &editor);
    // Eighty br lines push the text past 1000 pixels. The editor is at least as tall as the text
    // inside the viewport and keeps the view's full 500-pixel width.
    EXPECT_GT (view->getTextHeight(), 1000);
    EXPECT_GE (editor.getHeight(), view->getTextHeight());
    EXPECT_EQ (editor.getWidth(), 500);

    ASSERT_TRUE (view->searchAndHighlight ("needle"));
    const auto hitTop = editor.getCaretRectangleForCharIndex (editor.getText().indexOf ("needle")).getY();
    const auto maxScroll = editor.getHeight() - view->getViewport().getViewHeight();
    // Search scrolls the hit's top to the viewport's top, unless that would pass the end. In that
    // case the position stops at the editor height minus the view height.
    EXPECT_EQ (view->getViewport().getViewPositionY(), juce::jmin (hitTop, maxScroll));
    EXPECT_GT (view->getViewport().getViewPositionY(), 0);

    // A press on the text lands on the cover, never on the text editor (no caret).
    EXPECT_NE (editor.getComponentAt (editor.getLocalBounds().getCentre()), &editor);
}

TEST (HtmlMobile, LastLineIsWhollyVisibleWhenScrolledToTheEnd)
{
    // Three font sizes vary the line height and the depth of the descenders.
    for (const auto* size : { "18", "13", "24" })
    {
        juce::String page;
        page << "<font size=\"" << size << "\">";
        for (int i = 0; i < 40; ++i)
            page << "Line " << i << "<br>";
        page << "the last line, with jumpy descenders</font>";

        auto view = MobileView (page);
        // 1 << 20 lies past any scroll range, so the viewport stops at its end.
        view->getViewport().setViewPosition (0, 1 << 20); // as far as it goes
        ASSERT_GT (view->getViewport().getViewPositionY(), 0);

        auto& editor = view->getTextEditor();
        const auto text = editor.getText();
        const auto lastLine = view->getLocalArea (&editor, editor.getTextBounds ({ text.indexOf ("the last"), text.length() })
                                                               .getBounds());
        EXPECT_LE (lastLine.getBottom(), view->getHeight()) << size << " px: the last line's bottom is below the view";

        // Nothing of the text is drawn on the view's bottom rows: the descenders are not cut.
        const auto picture = view->createComponentSnapshot (view->getLocalBounds());
        // The bottom three rows must all be darker than a quarter brightness, so no descender
        // reaches the view's edge.
        for (int y = view->getHeight() - 3; y < view->getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                ASSERT_LT (picture.getPixelAt (x, y).getBrightness(), 0.25f) << size << " px: text drawn at row " << y;
    }
}

// A web link goes to the user's browser (here a stand-in found first on the PATH) and leaves no
// finished child process behind.
TEST (HtmlLinks, WebLinksOpenInTheBrowserAndLeaveNoChildProcess)
{
    // A temporary folder holds a script named xdg-open that writes its first argument to
    // opened.part and then renames it, so opened appears only once complete. Putting the folder
    // first on PATH makes this script the one found.
    juce::TemporaryFile folder ("klavex-browser");
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto opened = folder.getFile().getChildFile ("opened");
    const auto browser = folder.getFile().getChildFile ("xdg-open");
    // The script quotes "$1", so the address's ? and & reach the file unchanged.
    ASSERT_TRUE (browser.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened.getFullPathName() + ".part\"\n"
                                          "mv \"" + opened.getFullPathName() + ".part\" \"" + opened.getFullPathName() + "\"\n",
                                          false, false, "\n"));
    ASSERT_TRUE (browser.setExecutePermission (true));
    const juce::String path (std::getenv ("PATH"));
    ::setenv ("PATH", (folder.getFile().getFullPathName() + ":" + path).toRawUTF8(), 1);

    QelHtmlTextEdit view;
    view.openWebLink ("https://example.org/manual?page=1&part=2");
    // Polls every 10 ms for up to 10 seconds, since the script runs in a separate process.
    for (int waited = 0; waited < 10000 && ! opened.existsAsFile(); waited += 10)
        juce::Thread::sleep (10);
    ::setenv ("PATH", path.toRawUTF8(), 1);
    EXPECT_EQ (opened.loadFileAsString(), "https://example.org/manual?page=1&part=2");

    // No child of this process is left finished and unwaited for (the framework's own children,
    // which it waits for itself, aside).
    juce::Thread::sleep (200);
    juce::StringArray finished;
    // Each numeric directory in /proc has a status file with the process's name, state and parent
    // id. A child of this process in state Z has exited without being waited for.
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto text = entry.getFile().getChildFile ("status").loadFileAsString();
        const auto field = [&text] (const char* name)
        {
            return text.fromFirstOccurrenceOf (name, false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
        };
        if (field ("PPid:") == juce::String (::getpid()) && field ("State:").startsWith ("Z"))
            finished.add (field ("Name:"));
    }
    EXPECT_TRUE (finished.isEmpty()) << finished.joinIntoString (", ");
    folder.getFile().deleteRecursively();
}
