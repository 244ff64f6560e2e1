/*
 * Extends the framework's keyboard in three ways: popup clicks are diverted from play to
 * onKeyPopup, overlays and note numbers are painted on top of the drawn keys, and a bubble shows a
 * velocity for the pointer's depth into a key. Key redrawing is driven by note on and off events
 * instead of steady polling: KeyChanged sets an atomic flag and starts the inherited timer, and
 * timerCallback repaints only keys whose held state differs from keysDrawnDown, stopping once a
 * tick finds nothing new. applySettings must be called to give the keyboard its range, colours,
 * channel and key width.
 */
#include "ui/MidiKeyboardWithOverlays.h"
#include "ui/PopupClick.h"

namespace
{
constexpr int defaultVisibleNotes = 15;
constexpr int bubbleTimeMs = 1000;
} // namespace

MidiKeyboardWithOverlays::MidiKeyboardWithOverlays (juce::MidiKeyboardState& sharedState, Orientation keyboardOrientation)
    : juce::MidiKeyboardComponent (sharedState, keyboardOrientation), keyState (sharedState)
{
    // The bubble is added hidden; showAt makes it visible when the pointer moves with the bubble
    // enabled.
    velocityBubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::white);
    addChildComponent (velocityBubble);
    // Key redrawing starts only on the first note event, through KeyChanged.
    KeyTimer().stopTimer();
}

MidiKeyboardWithOverlays::~MidiKeyboardWithOverlays() = default;

void MidiKeyboardWithOverlays::applySettings (const Settings& s)
{
    auto start = juce::jlimit (0, 127, s.startNote);
    auto end = juce::jlimit (0, 127, s.endNote);
    // Reversed ends are swapped, so start 84 and end 36 give the range 36 to 84.
    if (start > end)
        std::swap (start, end);
    setAvailableRange (start, end);
    setScrollButtonsVisible (s.scroll);

    const auto keyDown = s.whiteColour.darker (0.4f); // each of red, green, blue times 1/1.4
    setColour (whiteNoteColourId, s.whiteColour);
    setColour (mouseOverKeyOverlayColourId, juce::Colours::transparentWhite);
    setColour (keyDownOverlayColourId, keyDown);
    // 0xBF is an alpha of 191 out of 255, so the scroll buttons use the key-down colour at about
    // three quarters opacity.
    setColour (upDownButtonBackgroundColourId, keyDown.withAlpha ((juce::uint8) 0xBF));

    // Only notes of the keyboard's own channel are drawn held.
    const auto channel = juce::jlimit (1, 16, s.channel);
    setMidiChannel (channel);
    // One bit per channel: channel 3 gives the mask 4.
    setMidiChannelsToDisplay (1 << (channel - 1));

    const auto visibleNotes = s.visibleNotes > 0 ? s.visibleNotes : defaultVisibleNotes;
    // A width of 600 over 15 white keys gives keys 40 pixels wide and scroll buttons 20 wide.
    const auto newKeyWidth = s.width / (float) visibleNotes;
    // With a zero or negative width the previous key width is kept.
    if (newKeyWidth > 0.0f)
    {
        setKeyWidth (newKeyWidth);
        setScrollButtonWidth (juce::jmax (1, (int) (newKeyWidth / 2.0f)));
    }
    setBlackNoteLengthProportion (0.61f);
    setLowestVisibleKey (60); // middle C, moved into the range by JUCE
}

void MidiKeyboardWithOverlays::addOverlay (int note, juce::Rectangle<float> area, juce::Colour colour)
{
    // Overlays for a note are not replaced: fillOverlay paints only the first one added for it.
    overlays.push_back ({ note, area, colour });
    repaint();
}

void MidiKeyboardWithOverlays::clearOverlays()
{
    overlays.clear();
    repaint();
}

void MidiKeyboardWithOverlays::setShowNoteNumbers (bool shouldShow)
{
    showNoteNumbers = shouldShow;
    repaint();
}

//============================================================================== keys drawn
// The framework's keyboard keeps its timer private; a cast reaches a private base.
juce::Timer& MidiKeyboardWithOverlays::KeyTimer()
{
    return *(juce::Timer*) (juce::MidiKeyboardComponent*) this;
}

const juce::Timer& MidiKeyboardWithOverlays::KeyTimer() const
{
    return *(const juce::Timer*) (const juce::MidiKeyboardComponent*) this;
}

bool MidiKeyboardWithOverlays::isWatchingKeys() const
{
    return KeyTimer().isTimerRunning();
}

void MidiKeyboardWithOverlays::handleNoteOn (juce::MidiKeyboardState*, int, int, float)
{
    KeyChanged();
}

void MidiKeyboardWithOverlays::handleNoteOff (juce::MidiKeyboardState*, int, int, float)
{
    KeyChanged();
}

void MidiKeyboardWithOverlays::KeyChanged()
{
    // Only the change that flips the flag from false starts the timer; later changes before the
    // next tick just leave it set.
    if (! keyChanged.exchange (true))
        KeyTimer().startTimerHz (keyTimerHz);
}

// Draws the keys whose state changed since they were last drawn; a tick that finds no change stops
// the timer (and starts it again when a change came in meanwhile, from another thread).
void MidiKeyboardWithOverlays::timerCallback()
{
    if (! keyChanged.exchange (false))
    {
        KeyTimer().stopTimer();
        // A change can set the flag between the exchange and stopTimer while the timer was still
        // running, so its own start did nothing; reading the flag again restarts the timer instead
        // of losing that change.
        if (keyChanged.load())
            KeyTimer().startTimerHz (keyTimerHz);
        return;
    }
    // Only notes in the available range are compared, and only keys whose drawn state differs are
    // repainted, each in its rectangle rounded outward to whole pixels.
    for (int note = getRangeStart(); note <= getRangeEnd(); ++note)
    {
        const bool down = keyState.isNoteOnForChannels (getMidiChannelsToDisplay(), note);
        if (keysDrawnDown[(size_t) note] != down)
        {
            keysDrawnDown[(size_t) note] = down;
            repaint (getRectangleForKey (note).getSmallestIntegerContainer());
        }
    }
}

//============================================================================== mouse
int MidiKeyboardWithOverlays::noteAt (const juce::MouseEvent& e)
{
    // The event is converted to this component's coordinates before the note lookup.
    return getNoteAndVelocityAtPosition (e.getEventRelativeTo (this).position).note;
}

void MidiKeyboardWithOverlays::mouseDown (const juce::MouseEvent& e)
{
    // Popup clicks skip the base class entirely, so they never press a key or send a note.
    if (! isPopupClick (e.mods))
        juce::MidiKeyboardComponent::mouseDown (e);
}

void MidiKeyboardWithOverlays::mouseDrag (const juce::MouseEvent& e)
{
    if (! isPopupClick (e.mods))
        juce::MidiKeyboardComponent::mouseDrag (e);
}

void MidiKeyboardWithOverlays::mouseUp (const juce::MouseEvent& e)
{
    if (! isPopupClick (e.mods))
    {
        juce::MidiKeyboardComponent::mouseUp (e);
        return;
    }
    // A copy of onKeyPopup is called, so the callback may reassign or clear it during the call.
    if (auto popup = onKeyPopup)
        popup (noteAt (e));
}

int MidiKeyboardWithOverlays::bubbleVelocity (float y, float keyHeight)
{
    // y is truncated and scaled so the key's far edge gives 127: with a height of 64, y = 32 gives
    // 32 * 127 / 63 = 64; heights of 1 or less give 0.
    const auto divisor = (int) keyHeight - 1;
    if (divisor <= 0)
        return 0;
    return juce::jlimit (0, 127, ((int) y * 127) / divisor);
}

void MidiKeyboardWithOverlays::mouseMove (const juce::MouseEvent& e)
{
    if (showVelocityBubble)
    {
        const auto note = noteAt (e);
        if (note >= 0)
        {
            const auto key = getRectangleForKey (note);
            const auto pos = e.getEventRelativeTo (this).position;
            const auto horizontal = getOrientation() == horizontalKeyboard;
            const auto depth = horizontal ? key.getHeight() : key.getWidth();
            // The distance is measured into the key from its playing edge: y when horizontal, from
            // the right edge when facing left, and x otherwise.
            const auto along = horizontal ? pos.y
                             : getOrientation() == verticalKeyboardFacingLeft ? (float) getWidth() - pos.x
                                                                              : pos.x;
            // The bubble is shown over the key for a second, goes away on a click, and is not
            // deleted after use because it is a member.
            velocityBubble.showAt (key.getSmallestIntegerContainer(),
                                   juce::AttributedString (juce::String (bubbleVelocity (along, depth))),
                                   bubbleTimeMs, true, false);
        }
    }
    // The base class still gets every move, so its hover tracking runs whether or not the bubble
    // is shown.
    juce::MidiKeyboardComponent::mouseMove (e);
}

//============================================================================== drawing
void MidiKeyboardWithOverlays::fillOverlay (juce::Graphics& g, int note, juce::Colour defaultColour) const
{
    for (const auto& overlay : overlays)
        if (overlay.note == note)
        {
            // Transparent black in an overlay is read as "use the default colour for this key's
            // kind".
            g.setColour (overlay.colour == juce::Colours::transparentBlack ? defaultColour : overlay.colour);
            g.fillRect (overlay.area);
            return;
        }
}

void MidiKeyboardWithOverlays::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area,
                                              bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, lineColour, textColour);
    fillOverlay (g, note, defaultWhiteOverlayColour);

    if (! showNoteNumbers)
        return;

    // The number is at most 10 pixels high and 0.8 of the key width, but never below 0.1, so a key
    // width of 5 gives 4.
    juce::Font font (juce::jlimit (0.1f, 10000.0f, juce::jmin (0.8f * getKeyWidth(), 10.0f)));
    font.setHorizontalScale (0.8f);
    g.setFont (font);
    g.setColour (textColour);
    // The text box leaves 1 pixel on the left and 16 at the far end, so the number sits centred
    // just above the key's end.
    g.drawText (juce::String (note),
                juce::Rectangle<float> (area.getX() + 1.0f, area.getY(),
                                        juce::jmax (area.getWidth() - 1.0f, 0.0f), juce::jmax (area.getHeight() - 16.0f, 0.0f)),
                juce::Justification::centredBottom, false);
}

void MidiKeyboardWithOverlays::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area,
                                              bool isDown, bool isOver, juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown, isOver, noteFillColour);
    // The overlay is painted after the base class, so it covers the key's own fill.
    fillOverlay (g, note, defaultBlackOverlayColour);
}
