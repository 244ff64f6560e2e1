// The markup reader of QelHtmlTextEdit: characters, tags, entities, inline styles and pictures.

#include "editor/HtmlMarkup.h"
#include "editor/QelHtmlTextEdit.h"

#include <cmath>

namespace
{
// After any inserted break the reader records this as the previous character, so spaces that
// follow it are dropped.
constexpr juce::juce_wchar lineBreak = '\n';

// An entity longer than this is no entity: the '&' was plain text.
constexpr size_t maxEntityNameLength = 16;

// The list of typeface names is read once, on the first call, and kept for the life of the
// program.
bool isInstalledFamily (const juce::String& family)
{
    static const auto installed = juce::Font::findAllTypefaceNames();
    return installed.contains (family);
}

// The family's style for the wanted weight and slant: its usual name first (fonts call their plain
// style "Regular", "Book" or "Roman", their slanted one "Italic" or "Oblique"), else the shortest
// style that matches. Empty when the family has none.
juce::String matchingStyle (const juce::String& family, bool bold, bool italic)
{
    const auto styles = juce::Font::findAllTypefaceStyles (family);
    const juce::StringArray usual = bold ? (italic ? juce::StringArray { "Bold Italic", "Bold Oblique" }
                                                   : juce::StringArray { "Bold" })
                                         : (italic ? juce::StringArray { "Italic", "Oblique" }
                                                   : juce::StringArray { "Regular", "Book", "Roman", "Normal" });
    // The usual names are tried first, ignoring case.
    for (const auto& name : usual)
        if (styles.contains (name, true))
            return name;

    // Otherwise the shortest fitting style wins. For bold, upright text with "Bold Condensed" and
    // "Extra Bold", "Extra Bold" is chosen. "Bold" must be a whole word, so "SemiBold" counts as
    // not bold.
    juce::String best;
    for (const auto& style : styles)
    {
        const auto styleIsBold = style.containsWholeWordIgnoreCase ("Bold");
        const auto styleIsItalic = style.containsWholeWordIgnoreCase ("Italic") || style.containsWholeWordIgnoreCase ("Oblique");
        if (styleIsBold == bold && styleIsItalic == italic && (best.isEmpty() || style.length() < best.length()))
            best = style;
    }
    return best;
}

// The font that draws text asked for in `face`. The framework keeps the name of a family that is
// not installed and draws every letter from its fallback font, always plain: such a face is drawn
// in the default sans-serif family instead, so bold and italic text stay bold and italic. The style
// is chosen among the family's own, since "Italic" is "Oblique" in some families.
juce::Font drawableFont (const juce::String& face, float size, int styleFlags)
{
    const auto isPlaceholder = face.startsWithChar ('<');
    // Placeholder names that begin with '<' are kept as they are; any other face that is not
    // installed becomes the default sans-serif name.
    const auto family = isPlaceholder || isInstalledFamily (face) ? face : juce::Font::getDefaultSansSerifFontName();
    juce::Font font (family, size, styleFlags);

    // A placeholder such as "<Sans-Serif>" has its styles under the installed family it stands for.
    auto installedFamily = family;
    // This also catches a default sans-serif name that is itself a placeholder; the real family is
    // read from the typeface it resolves to.
    if (family.startsWithChar ('<'))
        if (const auto typeface = juce::Font (family, size, juce::Font::plain).getTypefacePtr())
            installedFamily = typeface->getName();

    const auto style = matchingStyle (installedFamily, (styleFlags & juce::Font::bold) != 0,
                                      (styleFlags & juce::Font::italic) != 0);
    // When the family has no fitting style, the font keeps only its style flags.
    if (style.isNotEmpty())
        font.setTypefaceStyle (style);
    return font;
}
}

// Per-call state of appendHtml. A new reader is made for each call, so a tag or entity split
// across two calls is not joined and pre mode ends with the call; the text style lives in members
// and carries over.
struct QelHtmlTextEdit::MarkupReader
{
    // The text of an '&' that began no entity; it counts as text read.
    juce::String unfinishedEntity()
    {
        // The text is '&' plus the name read so far, and previous becomes its last character for
        // whitespace folding. For example, "R&B " yields "&B" with previous 'B'.
        inEntity = false;
        previous = entityName.empty() ? juce::juce_wchar ('&') : entityName.back();
        return "&" + juce::String (entityName.c_str());
    }

    // inTag: between '<' and '>'; inEntity: after '&'; preMode: inside pre; previous: the last
    // character written, used to collapse whitespace.
    bool inTag = false;
    bool inEntity = false;
    bool preMode = false;
    juce::juce_wchar previous = 0;
    CharText tagText;
    CharText entityName;
};

//==============================================================================
void QelHtmlTextEdit::appendHtml (const juce::String& html)
{
    MarkupReader reader;
    // "\r\n" is replaced first so that each pair becomes a single line feed, not two; any carriage
    // return left over then becomes a line feed as well.
    const auto text = html.replace ("\r\n", "\n").replaceCharacter ('\r', '\n');

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // A '<' always starts a tag: inside an unfinished tag it starts over and discards what was
        // read, and inside an entity it first shows that entity's text.
        if (c == '<')
        {
            if (reader.inEntity)
                appendLiteral (reader.unfinishedEntity());

            reader.inTag = true;
            reader.tagText.clear();
            continue;
        }

        if (reader.inTag)
        {
            if (c == '>')
            {
                reader.inTag = false;
                // The tag text comes without its brackets and is not trimmed, for example "a
                // href=x".
                executeTag (juce::String (reader.tagText.c_str()), reader);
            }
            else
            {
                reader.tagText += c;
            }
            continue;
        }

        if (reader.inEntity)
        {
            if (c == ';')
            {
                reader.inEntity = false;
                // Whatever entityText returns for the name is inserted as text.
                appendLiteral (HtmlMarkup::entityText (juce::String (reader.entityName.c_str())));
                continue;
            }

            // Names are capped at 16 characters: with "&" followed by 17 letters and ";", the '&'
            // and the first 16 letters are shown, and the 17th letter and the ';' go on as plain
            // text.
            if (HtmlMarkup::isEntityNameCharacter (c) && reader.entityName.size() < maxEntityNameLength)
            {
                reader.entityName += c;
                continue;
            }

            // Not an entity after all ("R&B", "a & b"): show the text and read on.
            appendLiteral (reader.unfinishedEntity());
        }

        if (c == '&')
        {
            reader.inEntity = true;
            reader.entityName.clear();
            continue;
        }

        // Inside pre, each character is kept as it is, including line feeds and repeated spaces.
        if (reader.preMode)
        {
            appendCharacter (c);
            reader.previous = c;
            continue;
        }

        // Outside pre a line feed counts as a space, and a space after a space or a break is
        // dropped, so "a \n  b" becomes "a b". A leading space at the very start is kept, since
        // previous begins as 0.
        const auto folded = (c == '\n') ? juce::juce_wchar (' ') : c;

        if (folded == ' ' && (reader.previous == lineBreak || reader.previous == ' '))
            continue;

        appendCharacter (folded);
        reader.previous = folded;
    }

    // An entity still open at the end is shown as text; an unclosed tag at the end is dropped.
    if (reader.inEntity)
        appendLiteral (reader.unfinishedEntity());

    // The last run is inserted, and the editor's own font and colour are left at the current
    // style.
    flushRun();
    textEditor->setFont (currentFont);
    textEditor->setColour (juce::TextEditor::textColourId, currentTextColour);
    textHeight = textEditor->getTextHeight();

    // In mobile style the editor is sized again to the new text height.
    if (mobileStyle)
        resized();
}

//==============================================================================
void QelHtmlTextEdit::executeTag (const juce::String& tag, MarkupReader& reader)
{
    // Exact forms such as "br" or "b" are compared with their case; prefixes such as "br " ignore
    // case. Unknown tags do nothing, and the first matching branch wins.
    const auto beginsWith = [&tag] (const char* start) { return tag.startsWithIgnoreCase (start); };
    // A tag counts as a heading when it holds any of the digits 1 to 4 anywhere.
    const auto isHeadingNumber = [&tag] { return tag.containsAnyOf ("1234"); };
    const auto lineBreakTag = [this, &reader]
    {
        appendLiteral ("\n");
        reader.previous = lineBreak;
    };

    const auto setStyleBit = [this] (int bit, bool on)
    {
        styleFlags = on ? (styleFlags | bit) : (styleFlags & ~bit);
        applyFont();
    };

    if (beginsWith ("br ") || tag == "br")
        lineBreakTag();
    else if (tag == "i" || tag == "em" || tag == "/i" || tag == "/em")
        setStyleBit (juce::Font::italic, ! tag.startsWithChar ('/'));
    else if (tag == "b" || tag == "strong" || tag == "/b" || tag == "/strong")
        setStyleBit (juce::Font::bold, ! tag.startsWithChar ('/'));
    else if (tag == "u" || tag == "/u")
        setStyleBit (juce::Font::underlined, ! tag.startsWithChar ('/'));
    else if (beginsWith ("a "))
        startLink (tag);
    else if (tag == "/a")
        endLink();
    else if (beginsWith ("font "))
        applyFontTag (tag);
    else if (tag == "/font")
    {
        // Only one level is kept: savedFace, savedSize and savedColour hold what the latest
        // opening tag replaced, and small, big, headings, span and links share them. After nested
        // font tags, both closings return to the style the inner tag replaced.
        face = savedFace;
        size = savedSize;
        applyFont();
        colour = savedColour;
        setTextColour (colour);
    }
    else if (tag == "small" || tag == "big")
    {
        // Starting from 18, small gives 13.5 and big gives 22.5, within the bounds of setFontSize.
        savedSize = size;
        setFontSize (size * (tag == "small" ? 0.75f : 1.25f));
        applyFont();
    }
    else if (tag == "/small" || tag == "/big")
    {
        size = savedSize;
        applyFont();
    }
    else if (beginsWith ("li"))
    {
        // Each item starts a new line with a dash. previous becomes ' ' so that spaces after the
        // dash are dropped.
        appendLiteral ("\n  - ");
        reader.previous = ' ';
    }
    else if (beginsWith ("/ul") || beginsWith ("/ol"))
        lineBreakTag();
    else if (beginsWith ("h") && isHeadingNumber())
        startHeading (tag, reader);
    else if (beginsWith ("/h") && isHeadingNumber())
    {
        // A closing heading restores the size and leaves an empty line after the heading.
        size = savedSize;
        applyFont();
        appendLiteral ("\n\n");
        reader.previous = lineBreak;
    }
    else if (beginsWith ("p ") || tag == "p" || tag == "/p")
        lineBreakTag();
    else if (beginsWith ("span "))
    {
        // A span without a style attribute changes nothing, but its closing tag still resets the
        // style.
        if (tag.containsIgnoreCase ("style"))
            parseInlineStyle (HtmlMarkup::attributeValue (tag, "style"));
    }
    else if (beginsWith ("/span"))
    {
        // A closing span returns to the saved size, colour and face and to plain style, which also
        // clears bold, italic or underline that an enclosing tag set.
        size = savedSize;
        colour = savedColour;
        face = savedFace;
        styleFlags = juce::Font::plain;
        applyFont();
        setTextColour (colour);
    }
    else if (tag == "pre")
    {
        // Preformatted text is plain 12-point monospaced. Only the face is saved, for the closing
        // pre.
        reader.preMode = true;
        styleFlags = juce::Font::plain;
        savedFace = face;
        face = juce::Font::getDefaultMonospacedFontName();
        size = 12.0f;
        applyFont();
    }
    else if (tag == "/pre")
    {
        reader.preMode = false;
        size = savedSize;
        face = savedFace;
        applyFont();
    }
    else if (beginsWith ("img "))
        placeImage (tag, reader);
}

void QelHtmlTextEdit::startHeading (const juce::String& tag, MarkupReader& reader)
{
    // A heading starts a line of its own, after an empty line, unless it opens the page.
    if (textPosition > 0)
    {
        // Only enough line feeds are added to make two at the end: text ending in "x\n" gets one
        // more, text ending in "x" gets two.
        for (int i = trailingLineBreaks; i < 2; ++i)
            appendLiteral ("\n");
        reader.previous = lineBreak;
    }

    savedSize = size;
    // The size is 40 minus 4 times the number boundedNumber reads after the 'h', so n = 2 gives
    // 32; setFontSize clamps it, so a large n ends at 4.
    setFontSize (40.0f - 4.0f * (float) HtmlMarkup::boundedNumber (tag.substring (1), 1000));
    applyFont();
}

void QelHtmlTextEdit::startLink (const juce::String& tag)
{
    savedColour = colour;
    // Link text is underlined only: bold and italic set before the link are dropped, and endLink
    // clears only the underline.
    styleFlags = juce::Font::underlined;
    applyFont();
    setTextColour (linkColour);

    if (tag.containsIgnoreCase ("href"))
        linkTarget = HtmlMarkup::attributeValue (tag, "href");

    // textPosition counts characters still waiting in the run as well, so it matches the editor's
    // index once the run is inserted.
    linkRange = linkRange.withStart (textPosition);
}

void QelHtmlTextEdit::endLink()
{
    styleFlags &= ~juce::Font::underlined;
    applyFont();
    setTextColour (savedColour);
    // The range runs from the last link start to here; when nothing lies between the tags it is
    // empty, and findLinkAt never matches it.
    linkRange = linkRange.withEnd (textPosition);
    hyperLinks.add ({ linkTarget, linkRange });
}

void QelHtmlTextEdit::applyFontTag (const juce::String& tag)
{
    // Size, colour and face are each checked on their own, so one font tag can set all three, each
    // saving its own old value.
    if (tag.containsIgnoreCase ("size"))
    {
        savedSize = size;
        // The attribute goes through setFontSize: "size=3" gives 4, and a value that is not finite
        // keeps the old size.
        setFontSize (HtmlMarkup::attributeValue (tag, "size").getFloatValue());
        applyFont();
    }

    if (tag.containsIgnoreCase ("color"))
    {
        savedColour = colour;
        colour = juce::Colour (HtmlMarkup::opaqueColourFromHex (HtmlMarkup::attributeValue (tag, "color")));
        setTextColour (colour);
    }

    if (tag.containsIgnoreCase ("face"))
    {
        savedFace = face;
        face = HtmlMarkup::attributeValue (tag, "face");
        applyFont();
    }
}

void QelHtmlTextEdit::parseInlineStyle (const juce::String& style)
{
    // All three are saved before any declaration applies, so the closing span restores them.
    savedSize = size;
    savedColour = colour;
    savedFace = face;

    // Declarations are split at ';', with single quotes as quote marks, so a quoted family stays
    // in one piece.
    for (const auto& declaration : juce::StringArray::fromTokens (style, ";", "'"))
    {
        const auto parts = juce::StringArray::fromTokens (declaration, ":", "'");
        if (parts.size() < 2)
            continue;

        // Only the text before a second ':' counts as the value.
        const auto property = parts[0].trim();
        const auto value = parts[1].trim();

        if (property == "text-decoration" && value.contains ("underline"))
            styleFlags |= juce::Font::underlined;
        else if (property == "font-weight" && value.contains ("bold"))
            styleFlags |= juce::Font::bold;
        else if (property == "font-size" && value.contains ("px"))
            setFontSize ((float) HtmlMarkup::boundedNumber (value.upToFirstOccurrenceOf ("px", false, false), 100000));
        else if (property == "font-family")
            face = value.removeCharacters ("'");
        else if (property == "color")
        {
            colour = juce::Colour (HtmlMarkup::opaqueColourFromHex (value));
            setTextColour (colour);
        }
    }

    // The font is built once, after every declaration has been applied.
    applyFont();
}

void QelHtmlTextEdit::placeImage (const juce::String& tag, MarkupReader& reader)
{
    // A picture counts against both limits; it adds no layout work itself, but the run flushed
    // before it and the line feeds after it do.
    if (images.size() >= maxImages || ! layoutWorkAllowsRun())
        return;

    const auto source = HtmlMarkup::attributeValue (tag, "src");
    // A source with no resource gives an empty image. It is still placed, at zero size, with no
    // line feeds after it.
    const auto resource = findResource != nullptr ? findResource (source) : EmbeddedResource {};
    const auto picture = resource.isEmpty() ? juce::Image()
                                            : juce::ImageCache::getFromMemory (resource.data, resource.size);

    juce::int64 width = picture.getWidth(), height = picture.getHeight();

    if (tag.containsIgnoreCase ("width"))
    {
        // The width attribute scales in proportion: an 800 by 600 picture with width 400 becomes
        // 400 by 300.
        const auto wanted = (juce::int64) HtmlMarkup::boundedNumber (HtmlMarkup::attributeValue (tag, "width"), maxImageSide);
        if (wanted > 0 && width > 0)
        {
            height = height * wanted / width;
            width = wanted;
        }
    }

    // A picture larger than any screen is shown at most maxImageSide wide and high, in proportion.
    const auto largestSide = juce::jmax (width, height);
    // For example, 8000 by 2000 becomes 4096 by 1024.
    if (largestSide > maxImageSide)
    {
        width = width * maxImageSide / largestSide;
        height = height * maxImageSide / largestSide;
    }

    // The pending run is inserted first, so the editor holds all text up to textPosition before
    // the caret is measured there.
    flushRun();

    auto* image = images.add (new juce::ImageComponent (source));
    image->setImage (picture);
    image->setInterceptsMouseClicks (false, false);

    auto& holder = textHolder();
    const auto caret = textEditor->getCaretRectangleForCharIndex (textPosition);
    // The top is the bottom of the current line, in the text holder's coordinates, so the picture
    // scrolls with the text.
    const auto top = holder.getLocalPoint (textEditor.get(), caret.getBottomLeft()).y;
    image->setBounds (textEditor->getLeftIndent(), top, (int) width, (int) height);
    holder.addAndMakeVisible (image);

    // Enough line feeds that the next text starts below the picture: from the top of the current
    // line, past that line and the picture, in lines of the current font.
    const auto lineAdvance = currentFont.getHeight() * textEditor->getLineSpacing();
    const auto lineFeeds = height > 0 ? (int) std::ceil ((double) (caret.getHeight() + height) / lineAdvance) : 0;
    appendLiteral (juce::String::repeatedString ("\n", lineFeeds));
    reader.previous = lineBreak;
}

//==============================================================================
void QelHtmlTextEdit::appendCharacter (juce::juce_wchar c)
{
    // The text editor measures an overlong word again for every piece it wraps, which takes
    // seconds for a few thousand letters: such words get a blank.
    if (juce::CharacterFunctions::isWhitespace (c))
    {
        // Whitespace ends a word, so its length count starts again.
        wordLength = 0;
    }
    else if (++wordLength > maxWordLength)
    {
        // The 33rd letter starts a new piece after an inserted blank, so a 70-letter word shows as
        // pieces of 32, 32 and 6.
        appendToRun (' ');
        wordLength = 1;
    }

    appendToRun (c);
}

void QelHtmlTextEdit::appendToRun (juce::juce_wchar c)
{
    // Past maxCharacters every character is dropped, line feeds included.
    if (textPosition >= maxCharacters)
        return;

    // Styles are compared by the drawn font and the colour, not by the face that was asked for.
    const auto styleChanged = currentFont != runFont || currentTextColour != runColour;

    // A new run starts when none is pending, or when the style changed and the layout work still
    // allows a run; otherwise the character joins the pending run in its old style.
    if (runText.empty() || (styleChanged && layoutWorkAllowsRun()))
    {
        flushRun();
        runFont = currentFont;
        runColour = currentTextColour;
        runFace = face;
    }

    runText += c;
    ++textPosition;
    // Counts the line feeds in a row at the end of the text; any other character sets it back to
    // 0.
    trailingLineBreaks = c == lineBreak ? trailingLineBreaks + 1 : 0;
}

void QelHtmlTextEdit::appendLiteral (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        appendCharacter (p.getAndAdvance());
}

bool QelHtmlTextEdit::layoutWorkAllowsRun()
{
    // Each run costs the length of the text before it plus 500. At textPosition 1000 with no work
    // yet, 1500 is below the limit; once the sum would reach maxLayoutWork, the limit is flagged.
    if (layoutWork + textPosition + layoutWorkPerRun < maxLayoutWork)
        return true;

    layoutLimitReached = true;
    return false;
}

void QelHtmlTextEdit::flushRun()
{
    if (runText.empty())
        return;

    const auto length = (int) runText.size();
    // textPosition already counts the pending characters, so the run ends there and starts its
    // length before.
    styledRuns.add ({ { textPosition - length, textPosition }, runFont, runColour, runFace });
    textEditor->moveCaretToEnd();
    // insertTextAtCaret writes in the editor's current font and colour, so these are set to the
    // run's style just before.
    textEditor->setFont (runFont);
    textEditor->setColour (juce::TextEditor::textColourId, runColour);
    textEditor->insertTextAtCaret (juce::String (juce::CharPointer_UTF32 (runText.c_str())));
    runText.clear();
    // Adds the same cost that layoutWorkAllowsRun checked.
    layoutWork += textPosition + layoutWorkPerRun;
}

void QelHtmlTextEdit::applyFont()
{
    currentFont = drawableFont (face, size, styleFlags);
}

void QelHtmlTextEdit::setTextColour (juce::Colour newColour)
{
    currentTextColour = newColour;
}

void QelHtmlTextEdit::setFontSize (float newSize)
{
    // A size that is not finite is ignored; any other is clamped to 4 to 256, so "size=0" gives 4.
    if (std::isfinite (newSize))
        size = juce::jlimit (minFontHeight, maxFontHeight, newSize);
}
