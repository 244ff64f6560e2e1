#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

#include "editor/EmbeddedResource.h"

// A read-only, scrollable text view that shows a small subset of HTML: bold, italic and underlined
// text, fonts, colours, headings, paragraphs, lists, preformatted text, links and inline pictures
// from the program's resources. The markup is converted into styled runs of a juce::TextEditor;
// the view keeps the link ranges and picture components itself.
//
// Pages are outside input: anything the reader does not understand is skipped, and the amount of
// work one page can cause is bounded (see the limits below), so a broken or hostile page renders
// what it can and never hangs the interface.
class QelHtmlTextEdit : public juce::Component
{
public:
    // One stretch of text inserted in one font and colour. The font is the one drawn: a face that
    // is not installed is drawn in the default sans-serif family, with the same style.
    struct StyledRun
    {
        juce::Range<int> range;
        juce::Font font;
        juce::Colour colour;
        juce::String face; // the face the markup asked for
    };

    struct HyperLink
    {
        juce::String target;
        juce::Range<int> range; // character range [start, end) in the text editor
    };

    QelHtmlTextEdit();
    ~QelHtmlTextEdit() override;

    // Empties the view; with setDefaults the text style returns to white Verdana 18 on black.
    void Reset (bool setDefaults);

    // Renders markup after the current text. Text styles carry over between calls.
    void appendHtml (const juce::String& html);

    // Selects the next occurrence of text (ignoring case) after the previous hit, starting over at
    // the top after the last one. False when the text is empty or nowhere in the page.
    bool searchAndHighlight (const juce::String& text);

    // Touch presentation: the whole text lies in a viewport scrolled by dragging, and presses on
    // the text never place a caret.
    void setMobileStyle (bool shouldUseMobileStyle);
    bool isMobileStyle() const noexcept { return mobileStyle; }

    // Called with the target of a clicked link that does not lead to the web (another page).
    std::function<void (const juce::String& target)> onLinkClicked;

    // Opens a web link ("http://" or "https://"); the system's browser unless replaced.
    std::function<void (const juce::String& url)> openWebLink;

    // Where inline pictures come from; the program's embedded resources unless replaced.
    EmbeddedResourceLookup findResource;

    // Hovering a web link shows its address in a small box.
    bool showLinkTooltip = true;
    juce::Colour linkColour { juce::Colours::yellow };

    juce::TextEditor& getTextEditor() noexcept { return *textEditor; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    const juce::Array<HyperLink>& getHyperLinks() const noexcept { return hyperLinks; }
    const juce::OwnedArray<juce::ImageComponent>& getImages() const noexcept { return images; }
    const juce::Array<StyledRun>& getStyledRuns() const noexcept { return styledRuns; }

    // The run that holds the character at index, or null past the end.
    const StyledRun* findRunAt (int index) const;
    const juce::String& getLastSearchText() const noexcept { return lastSearchText; }
    int getTextHeight() const noexcept { return textHeight; }
    bool isTooltipVisible() const noexcept { return tooltipVisible; }
    const juce::String& getTooltipText() const noexcept { return tooltipText; }

    // True when the page asked for more style changes or pictures than the layout work allows.
    bool wasLayoutLimitReached() const noexcept { return layoutLimitReached; }

    // The link under a point of this view, or null.
    const HyperLink* findLinkAt (juce::Point<int> positionInView) const;

    // Limits on what one page can make the view do (beyond them the rest is shown more plainly or
    // left out, never a hang): characters shown, letters in one word, layout work, pictures and
    // picture size. The text editor lays its whole text out again for every run inserted, so a
    // run costs the length of the text before it plus a fixed part; once the sum reaches
    // maxLayoutWork, further style changes are not shown (the text keeps the last style).
    static constexpr int maxCharacters = 1 << 18;
    static constexpr int maxWordLength = 32;
    static constexpr juce::int64 maxLayoutWork = 500000;
    static constexpr int layoutWorkPerRun = 500;
    static constexpr int maxImages = 200;
    static constexpr int maxImageSide = 4096;
    static constexpr float minFontHeight = 4.0f, maxFontHeight = 256.0f;

    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;

private:
    using CharText = std::basic_string<juce::juce_wchar>;
    struct MarkupReader;

    // Styled runs: characters are collected while the style stays the same and inserted into the
    // text editor as one run, because every insertion lays the whole text out again.
    void appendCharacter (juce::juce_wchar c);
    void appendLiteral (const juce::String& text);
    void appendToRun (juce::juce_wchar c);
    void flushRun();
    bool layoutWorkAllowsRun();
    void applyFont();
    void setTextColour (juce::Colour newColour);
    void setFontSize (float newSize);
    void startHeading (const juce::String& tag, MarkupReader& reader);

    void executeTag (const juce::String& tag, MarkupReader& reader);
    void startLink (const juce::String& tag);
    void endLink();
    void applyFontTag (const juce::String& tag);
    void parseInlineStyle (const juce::String& style);
    void placeImage (const juce::String& tag, MarkupReader& reader);

    juce::Component& textHolder();
    void hideTooltip();

    std::unique_ptr<juce::TextEditor> textEditor;
    std::unique_ptr<juce::Component> touchCover;
    juce::Viewport viewport;
    bool mobileStyle = false;

    int textPosition = 0;
    int searchPosition = 0;
    juce::String lastSearchText;

    juce::String face, savedFace;
    float size = 18.0f, savedSize = 18.0f;
    int styleFlags = juce::Font::plain;
    juce::Colour colour, savedColour;

    // The style the next characters are written in, and the run being collected.
    juce::Font currentFont;
    juce::Colour currentTextColour;
    CharText runText;
    juce::Font runFont;
    juce::Colour runColour;
    juce::String runFace;
    int trailingLineBreaks = 0; // line feeds at the end of the text so far
    juce::int64 layoutWork = 0;
    int wordLength = 0;
    bool layoutLimitReached = false;

    int textHeight = 0;
    bool tooltipVisible = false;
    juce::String tooltipText;
    juce::Rectangle<int> tooltipBounds;
    const juce::Font tooltipFont { "Arial", 14.0f, juce::Font::plain };

    juce::OwnedArray<juce::ImageComponent> images;
    juce::String linkTarget;
    juce::Range<int> linkRange;
    juce::Array<HyperLink> hyperLinks;
    juce::Array<StyledRun> styledRuns;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelHtmlTextEdit)
};
