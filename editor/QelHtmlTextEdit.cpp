/*
 * The view side of a read-only HTML text viewer: it sets up the wrapped text editor, resets a
 * page, searches and highlights, switches between the plain and the touch layout, and handles the
 * mouse for links and the address tooltip. Link lookups all go through findLinkAt over hyperLinks:
 * mouseMove uses it for the cursor and tooltip, and mouseUp uses it to follow a link. mouseMove
 * sets the tooltip, paintOverChildren draws it and hideTooltip clears it. In mobile style the text
 * editor lies inside a viewport and is sized to its whole text, with touchCover laid over it.
 */
#include "editor/QelHtmlTextEdit.h"

#include "editor/WebBrowserLaunch.h"

namespace
{
// Any target that begins with "http" in any case counts as a web link, so mouseUp never passes it
// to onLinkClicked even when it is not an openable address.
bool isWebLink (const juce::String& target)
{
    return target.startsWithIgnoreCase ("http");
}

// Only real web addresses go to the system's browser; anything else that merely begins with
// "http" would be handed to the desktop's opener as it is.
bool isOpenableWebAddress (const juce::String& target)
{
    return target.startsWithIgnoreCase ("http://") || target.startsWithIgnoreCase ("https://");
}

// Tooltip box height, and its offset right of and below the pointer, in pixels.
constexpr int tooltipHeight = 25;
constexpr int tooltipOffset = 15;
}

QelHtmlTextEdit::QelHtmlTextEdit()
{
    // Kept in a unique_ptr because mobile style makes it the viewport's viewed component, which
    // the viewport does not own.
    textEditor = std::make_unique<juce::TextEditor>();
    textEditor->setMultiLine (true, true);
    textEditor->setReadOnly (true);
    textEditor->setCaretVisible (false);
    textEditor->setScrollbarsShown (false);
    textEditor->setLineSpacing (1.1f);
    // Inserting runs at the end and highlighting hits do not scroll the editor; in mobile style
    // searchAndHighlight scrolls the viewport itself.
    textEditor->setScrollToShowCursor (false);
    textEditor->setIndents (5, 20);
    textEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    textEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (*textEditor);

    // Default hooks; both are public, so tests or the owner can replace them.
    openWebLink = [] (const juce::String& url) { Klavex::OpenInWebBrowser (url); };
    findResource = &EmbeddedResource::find;

    // Reset(true) sets the default face, size and colour before any markup arrives, so an empty
    // view already has a complete style.
    Reset (true);
    // Listening to every child as well means events arrive with the child as source, which is why
    // each handler converts positions with getEventRelativeTo(this).
    addMouseListener (this, true);
}

QelHtmlTextEdit::~QelHtmlTextEdit()
{
    // Pictures are dropped and the viewport lets go of the text editor before the members
    // themselves are destroyed.
    removeMouseListener (this);
    images.clear();
    viewport.setViewedComponent (nullptr, false);
    touchCover.reset();
}

void QelHtmlTextEdit::Reset (bool setDefaults)
{
    // Everything tied to the page is cleared. The text style (face, size, colour) is reset only
    // with setDefaults, so without it the next appendHtml continues in the last style.
    textPosition = 0;
    searchPosition = 0;
    lastSearchText.clear();
    hyperLinks.clear();
    styledRuns.clear();
    images.clear();
    runText.clear();
    layoutWork = 0;
    wordLength = 0;
    trailingLineBreaks = 0;
    layoutLimitReached = false;
    textEditor->clear();
    textEditor->setCaretPosition (0);
    hideTooltip();

    if (setDefaults)
    {
        face = savedFace = "Verdana";
        size = savedSize = 18.0f;
        colour = savedColour = juce::Colours::white;
        styleFlags = juce::Font::plain;
        textEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
        applyFont();
        setTextColour (colour);
    }

    // In both cases the editor's own font and colour follow the current style, just as appendHtml
    // leaves them after its last run.
    textEditor->setFont (currentFont);
    textEditor->setColour (juce::TextEditor::textColourId, currentTextColour);
}

bool QelHtmlTextEdit::searchAndHighlight (const juce::String& text)
{
    if (text.isEmpty())
    {
        // An empty search starts over, so the next search begins at the top and the highlight is
        // removed.
        searchPosition = 0;
        lastSearchText.clear();
        textEditor->setHighlightedRegion ({ 0, 0 });
        return false;
    }

    lastSearchText = text;
    const auto wholeText = textEditor->getText();

    // When the text is nowhere in the page, the search position and the old highlight stay as they
    // were.
    if (! wholeText.containsIgnoreCase (text))
        return false;

    // searchPosition is one past the previous hit. For "abcabc" and "bc": the first hit is 1
    // (position 3), the next is 4 (position 6), then 6 is not below the length 6, so the search
    // wraps back to 1.
    auto hit = searchPosition < wholeText.length() ? wholeText.indexOfIgnoreCase (searchPosition, text) : -1;

    if (hit < 0)
    {
        searchPosition = 0;
        hit = wholeText.indexOfIgnoreCase (text);
    }

    searchPosition = hit + text.length();
    textEditor->setHighlightedRegion ({ hit, searchPosition });
    textEditor->grabKeyboardFocus();

    // In mobile style the editor is as tall as its text, so the viewport is scrolled to put the
    // hit's line at the top.
    if (mobileStyle)
        viewport.setViewPosition (0, textEditor->getCaretRectangleForCharIndex (hit).getY());

    return true;
}

void QelHtmlTextEdit::setMobileStyle (bool shouldUseMobileStyle)
{
    if (shouldUseMobileStyle == mobileStyle)
        return;

    mobileStyle = shouldUseMobileStyle;

    if (mobileStyle)
    {
        // The cover is a child of the editor spanning all of its text (see resized), so presses
        // land on it and place no caret in the editor.
        touchCover = std::make_unique<juce::Component>();
        textEditor->addAndMakeVisible (*touchCover);
        viewport.setViewedComponent (textEditor.get(), false);
        // No scroll bars are shown; vertical scrolling is allowed and horizontal scrolling is not.
        viewport.setScrollBarsShown (false, false, true, false);
        viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
        addAndMakeVisible (viewport);
    }
    else
    {
        // Back to plain layout: the viewport is detached and removed, the cover dropped, and the
        // editor becomes a direct child of this view again.
        viewport.setViewedComponent (nullptr, false);
        removeChildComponent (&viewport);
        touchCover.reset();
        addAndMakeVisible (*textEditor);
    }

    resized();
}

void QelHtmlTextEdit::resized()
{
    if (mobileStyle)
    {
        // The text editor shows the whole text at once and the viewport scrolls it; its height
        // follows the text, measured at the view's width, with as much space below the last line
        // as above the first, so the last line is whole when the page is scrolled to its end.
        textEditor->setSize (getWidth(), textEditor->getHeight());
        textHeight = textEditor->getTextHeight();
        const auto wholeHeight = textHeight + textEditor->getTopIndent() + textEditor->getBorder().getTopAndBottom();
        // At least the view's height, so a short page still fills the view.
        textEditor->setBounds (0, 0, getWidth(), juce::jmax (getHeight(), wholeHeight));
        viewport.setBounds (getLocalBounds());
    }
    else
    {
        textEditor->setBounds (getLocalBounds());
    }

    if (touchCover != nullptr)
        touchCover->setBounds (textEditor->getLocalBounds());
}

const QelHtmlTextEdit::HyperLink* QelHtmlTextEdit::findLinkAt (juce::Point<int> positionInView) const
{
    // Positions in this view's coordinates are mapped into the text editor's before its text index
    // is read.
    const auto position = textEditor->getLocalPoint (this, positionInView);
    const auto index = textEditor->getTextIndexAt (position);

    // The index is the caret position nearest to the point, which is one past a character hit on
    // its right half; the link's drawn text decides.
    for (const auto& link : hyperLinks)
        if (link.range.contains (index) || link.range.contains (index - 1))
            if (textEditor->getTextBounds (link.range).containsPoint (position))
                return &link;

    return nullptr;
}

const QelHtmlTextEdit::StyledRun* QelHtmlTextEdit::findRunAt (int index) const
{
    // Runs are stored in text order with half-open ranges, so the index one past the last
    // character finds nothing.
    for (const auto& run : styledRuns)
        if (run.range.contains (index))
            return &run;

    return nullptr;
}

void QelHtmlTextEdit::mouseMove (const juce::MouseEvent& e)
{
    // The cursor and tooltip are reset only when the previous move was over a link; if the pointer
    // is still on one, both are set again below at the new position.
    if (textEditor->getMouseCursor() != juce::MouseCursor::NormalCursor)
    {
        textEditor->setMouseCursor (juce::MouseCursor::NormalCursor);
        if (touchCover != nullptr)
            touchCover->setMouseCursor (juce::MouseCursor::NormalCursor);
        hideTooltip();
    }

    const auto position = e.getEventRelativeTo (this).getPosition();
    const auto* link = findLinkAt (position);

    if (link == nullptr)
        return;

    textEditor->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    if (touchCover != nullptr)
        touchCover->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    if (isWebLink (link->target) && showLinkTooltip)
    {
        tooltipVisible = true;
        tooltipText = link->target;
        // The box is the address's width, rounded up, plus 10 pixels of padding.
        const auto width = (int) std::ceil (tooltipFont.getStringWidthFloat (tooltipText)) + 10;
        tooltipBounds = { position.x + tooltipOffset, position.y + tooltipOffset, width, tooltipHeight };
        repaint();
    }
}

void QelHtmlTextEdit::mouseExit (const juce::MouseEvent& e)
{
    // Exits from child components also arrive here, so the tooltip is hidden only when the pointer
    // has really left this view.
    if (! getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        hideTooltip();
}

void QelHtmlTextEdit::mouseUp (const juce::MouseEvent& e)
{
    // A drag scrolls the page (mobile style) or selects text; only a click follows a link.
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    const auto* link = findLinkAt (e.getEventRelativeTo (this).getPosition());

    if (link == nullptr)
        return;

    const auto target = link->target; // the callbacks may reload the page and drop the link

    if (isWebLink (target))
    {
        // A target such as "httpx:..." counts as a web link but is not openable, so a click on it
        // does nothing.
        if (isOpenableWebAddress (target) && openWebLink != nullptr)
            openWebLink (target);
    }
    else if (onLinkClicked != nullptr)
    {
        onLinkClicked (target);
    }
}

void QelHtmlTextEdit::paintOverChildren (juce::Graphics& g)
{
    if (! tooltipVisible)
        return;

    auto box = tooltipBounds;
    // The box is clamped into the view. With a view 400 wide, a box 120 wide at x 350 moves to
    // 280; a box wider than the view goes to 0.
    box.setPosition (juce::jlimit (0, juce::jmax (0, getWidth() - box.getWidth()), box.getX()),
                     juce::jlimit (0, juce::jmax (0, getHeight() - tooltipHeight), box.getY()));

    g.setColour (juce::Colours::beige);
    g.fillRoundedRectangle (box.toFloat(), 5.0f);
    g.setColour (juce::Colours::black);
    g.setFont (tooltipFont);
    g.drawText (tooltipText, box, juce::Justification::centred, false);
}

void QelHtmlTextEdit::hideTooltip()
{
    // Nothing is repainted when the tooltip was already hidden.
    if (! tooltipVisible)
        return;

    tooltipVisible = false;
    repaint();
}

juce::Component& QelHtmlTextEdit::textHolder()
{
    // The text editor draws its text into the component its own viewport shows; pictures placed
    // there scroll with the text.
    for (auto* child : textEditor->getChildren())
        if (auto* ownViewport = dynamic_cast<juce::Viewport*> (child))
            if (auto* holder = ownViewport->getViewedComponent())
                return *holder;

    // If the editor has no inner viewport with a viewed component, pictures go onto the editor
    // itself.
    return *textEditor;
}
