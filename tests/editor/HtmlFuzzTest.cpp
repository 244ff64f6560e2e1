/*
 * Feeds QelHtmlTextEdit random and deliberately damaged markup, each page rendered in a fresh 500
 * by 300 view that finds its pictures among the fuzz files. The time from appending the HTML
 * through a search is measured against a bound, after which the text must stay within
 * maxCharacters, every link range must lie inside the text and every image must stay within
 * maxImageSide. Random pages mix markup fragments with random characters from a fixed seed, so any
 * failing page comes back on every run; huge pages test how cost grows with text, style changes
 * and pictures.
 */
#include <gtest/gtest.h>

#include "HtmlTestSupport.h"

// Damaged and hostile pages: each must render within a time bound and leave a consistent view
// (link ranges inside the text, nothing beyond the character limit).
namespace
{
// Bounds far above the real times (milliseconds for the small pages, about a second for the
// huge ones here) so that sanitizer builds and a busy machine pass, while a page whose cost grows
// out of bounds (minutes) fails.
constexpr double smallPageBoundMs = 5000.0;
constexpr double hugePageBoundMs = 30000.0;

// Fragments include tags left open, stray brackets and entities, numbers beyond the int range, the
// int minimum and multi-byte UTF-8 sequences, so that random joining produces malformed
// combinations.
const char* const pieces[] = {
    "<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<a href=\"p.htm\">", "<a href=\"http://x.org\">", "</a>", "<a ",
    "<font size=\"", "<font color=\"#", "<font face=\"", "</font>", "<small>", "<big>", "</small>", "</big>",
    "<li>", "</ul>", "<h1>", "<h3>", "</h2>", "<h99999999999>", "<p>", "</p>", "<br>", "<pre>", "</pre>",
    "<span style=\"", "font-size:", "px;", "color:#", "'", "\"", "</span>", "<img src=\"pic.png\" width=\"",
    "<img src=\"none.png\">", "<img ", "99999999999999", "-2147483648", "\">", ">", "<", "&", "&#", ";",
    "&#99999999999;", "&#55296;", "&nbsp;", "&amp", "\n", "\r", "  ", "text ", "\xc3\xa9", "\xe2\x82\xac", "=",
};

juce::String randomPage (juce::Random& random)
{
    juce::String page;
    // Between 0 and 199 items, so an empty page is possible.
    const auto count = random.nextInt (200);
    for (int i = 0; i < count; ++i)
    {
        // One item in four is a single random character with a code from 1 to 0x2FF, never zero;
        // the rest are fragments.
        if (random.nextInt (4) == 0)
            page << juce::String::charToString ((juce::juce_wchar) (1 + random.nextInt (0x2FF)));
        else
            page << pieces[random.nextInt ((int) std::size (pieces))];
    }
    return page;
}

void expectRendersInTime (const juce::String& page, const HtmlTest::Files& files, bool mobile, double boundMs)
{
    QelHtmlTextEdit view;
    view.setBounds (0, 0, 500, 300);
    view.setMobileStyle (mobile);
    view.findResource = files.lookup();

    // The timing covers both appendHtml and the search, so a slow search over damaged text also
    // fails the bound.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    view.appendHtml (page);
    view.searchAndHighlight ("text");
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_LT (elapsed, boundMs) << page.substring (0, 200);
    const auto length = view.getTextEditor().getTotalNumChars();
    EXPECT_LE (length, QelHtmlTextEdit::maxCharacters);
    for (const auto& link : view.getHyperLinks())
        EXPECT_TRUE (link.range.getStart() >= 0 && link.range.getEnd() <= length);
    for (const auto* image : view.getImages())
        EXPECT_TRUE (image->getWidth() <= QelHtmlTextEdit::maxImageSide && image->getHeight() <= QelHtmlTextEdit::maxImageSide);
}

HtmlTest::Files fuzzFiles()
{
    HtmlTest::Files files;
    files.pictures["pic.png"] = &HtmlTest::pngPicture (30, 90, juce::Colours::green);
    return files;
}
} // namespace

TEST (HtmlFuzz, RandomAndDamagedPagesRenderWithinTheBound)
{
    const auto files = fuzzFiles();
    juce::Random random (20261213);
    const juce::String goodPage = "<h2>Title</h2><p>Some <b>bold</b> and <a href=\"p.htm\">a link</a> &amp; "
                                  "<font size=\"20\" color=\"#FF8000\">colour</font></p><ul><li>item</ul>"
                                  "<img src=\"pic.png\" width=\"60\"><pre> code </pre>";

    for (int i = 0; i < 300; ++i)
    {
        // Even iterations use a random page and odd ones a damaged copy of the valid page.
        auto page = (i % 2 == 0) ? randomPage (random) : goodPage;

        if (i % 2 == 1) // damage the good page: cut it, drop or repeat bytes
        {
            // Damage either cuts the page at a random point, or repeats the character found there
            // 0 to 49 times and resumes 0 to 4 characters later, which keeps, drops or skips
            // characters around the cut.
            const auto at = random.nextInt (page.length());
            page = random.nextBool() ? page.substring (0, at)
                                     : page.substring (0, at) + page.substring (at, at + 1).repeatedString (page.substring (at, at + 1), random.nextInt (50))
                                           + page.substring (at + random.nextInt (5));
        }

        // Mobile style applies on every third iteration, independent of odd and even, so both
        // styles meet both kinds of page.
        expectRendersInTime (page, files, i % 3 == 0, smallPageBoundMs);
    }
}

TEST (HtmlFuzz, HugePagesStayWithinTheLimits)
{
    const auto files = fuzzFiles();
    // Builds a page by streaming `piece(i)` for each index.
    const auto repeated = [] (int count, auto&& piece)
    {
        juce::MemoryOutputStream text;
        for (int i = 0; i < count; ++i)
            text << piece (i);
        return text.toString();
    };
    const auto words = repeated (60000, [] (int i) { return "word" + juce::String (i) + " "; });
    const auto styleChanges = repeated (20000, [] (int i)
    {
        return "<b>x</b><i>y</i><font color=\"#12345" + juce::String (i % 10) + "\">z</font>";
    });
    // Each picture asks for a width of 4000, and the image check requires it to end up within
    // maxImageSide.
    const auto pictures = repeated (1000, [] (int) { return juce::String ("<img src=\"pic.png\" width=\"4000\">x"); });
    const auto longWord = juce::String::repeatedString ("x", 100000);

    // Among these are an href attribute that never closes and swallows the whole word list, an
    // ampersand followed by a 100000-letter entity name, and a single 100000-character word with
    // no break point.
    for (const auto& page : { words, styleChanges, pictures, "<a href=\"" + words, "&" + longWord, longWord,
                              styleChanges + words })
        expectRendersInTime (page, files, true, hugePageBoundMs);
}
