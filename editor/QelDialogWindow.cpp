/*
 * Shows a dialog box inside its parent in one of several modes: plain, timed or error messages
 * with an OK button, a question with OK and Cancel, or a wait box with a swinging pendulum and no
 * buttons. Open and Close may be called from any thread; off the message thread they are posted
 * there and dropped if the box was deleted meanwhile. OpenOnMessageThread stores the content,
 * sizes the box with FitToText, places the buttons for the mode, centres it, fades it in and, if
 * built modal, enters modal state. A button, Return or Escape leads to Answer, while the timer
 * drives the timed message's progress bar and the wait pendulum that PaintAnimation draws.
 */
#include "editor/QelDialogWindow.h"

#include <cmath>

namespace
{
const juce::Colour errorColour { 0xFAC02020 };
const juce::Colour titleStripColour { 0xFFA0A0A0 };
const juce::Colour inkColour { 0xFFFAFAFA };
const juce::Colour progressBarColour { 0x80FFFFFF };

constexpr int pushButton = 1;
constexpr float textFontHeight = 16.0f;
} // namespace

QelDialogWindow::QelDialogWindow (bool draggable, bool modal)
    : isDraggable (draggable), isModal (modal)
{
    setSize (minimumWidth, minimumHeight);
    addKeyListener (this);
    setWantsKeyboardFocus (true);

    // OK is visible from the start; Cancel is added hidden and shown only for a question.
    okButton = std::make_unique<SquareButton> ("OK", pushButton);
    okButton->clickFunction = [this] { Answer (true); };
    addAndMakeVisible (*okButton);

    cancelButton = std::make_unique<SquareButton> ("Cancel", pushButton);
    cancelButton->clickFunction = [this] { Answer (false); };
    addChildComponent (*cancelButton);
}

QelDialogWindow::~QelDialogWindow()
{
    // A box still modal when deleted leaves that state first.
    stopTimer();
    if (isCurrentlyModal (false))
        exitModalState (0);
    removeKeyListener (this);
}

void QelDialogWindow::Open (int newMode, const juce::String& newTitle, const juce::String& newText, Callback newCallback)
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        OpenOnMessageThread (newMode, newTitle, newText, std::move (newCallback));
        return;
    }
    // The SafePointer becomes null if the box is deleted before the posted call runs, and the call
    // is then skipped.
    juce::Component::SafePointer<QelDialogWindow> self (this);
    // The lambda holds copies of the title and text, since the caller's references may not outlive
    // it.
    juce::MessageManager::callAsync ([self, newMode, newTitle, newText, newCallback]() mutable
    {
        if (self != nullptr)
            self->OpenOnMessageThread (newMode, newTitle, newText, std::move (newCallback));
    });
}

void QelDialogWindow::Close()
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        CloseOnMessageThread();
        return;
    }
    juce::Component::SafePointer<QelDialogWindow> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self != nullptr)
            self->CloseOnMessageThread();
    });
}

void QelDialogWindow::OpenOnMessageThread (int newMode, const juce::String& newTitle, const juce::String& newText, Callback newCallback)
{
    mode = newMode;
    title = newTitle;
    text = newText;
    callback = std::move (newCallback);
    animationValue = 0.0f;
    backgroundColour = findColour (juce::AlertWindow::backgroundColourId);
    setDescription ("Alert window: " + title + "Text: " + text);

    okButton->setVisible (true);
    // Reopening a shown box first drops its modal state and any running timer, so the previous
    // mode's animation stops; modal state is entered again below.
    if (isCurrentlyModal (false))
        exitModalState (0);
    stopTimer();

    // The size must be final before the buttons are placed from w and h.
    FitToText();
    const int w = getWidth(), h = getHeight();
    switch (mode)
    {
        case message:
        case timedMessage:
        case error:
            okButton->setBounds ((w - buttonWidth) / 2, h - 40, buttonWidth, buttonHeight);
            cancelButton->setVisible (false);
            if (mode == timedMessage)
                startTimer (33);
            if (mode == error)
                backgroundColour = errorColour;
            break;
        case question:
            okButton->setBounds (40, h - 40, buttonWidth, buttonHeight);
            cancelButton->setBounds (w - 160, h - 40, buttonWidth, buttonHeight);
            cancelButton->setVisible (true);
            break;
        case wait:
            okButton->setVisible (false);
            cancelButton->setVisible (false);
            // At 0.2 radians per 40 ms tick, one pendulum cycle takes about 32 ticks, roughly 1.3
            // seconds.
            startTimer (40);
            break;
        default:
            break;
    }

    repaint();
    if (auto* parent = getParentComponent())
        setCentrePosition (parent->getLocalBounds().getCentre());
    FadeIn();

    toFront (true);
    if (isModal && ! isCurrentlyModal (false))
        enterModalState (true, nullptr, false);

    // The wait box's only answer is false, given after a fixed delay; a copy of the callback is
    // held so a later Open cannot change which one runs.
    if (mode == wait && callback)
    {
        // Runs only while this box exists: a box closed for good takes its pending answer along.
        juce::Component::SafePointer<QelDialogWindow> self (this);
        auto delayed = callback;
        juce::Timer::callAfterDelay (waitCallbackDelayMilliseconds, [self, delayed]
        {
            if (self != nullptr)
                delayed (false);
            if (self != nullptr && self->afterAnswer)
                self->afterAnswer();
        });
    }
}

void QelDialogWindow::FitToText()
{
    // The room the interface leaves, seen through the box's own scaling.
    juce::Rectangle<float> room (static_cast<float> (minimumWidth), static_cast<float> (minimumHeight));
    if (auto* parent = getParentComponent())
        room = getLocalArea (parent, parent->getLocalBounds().toFloat());
    // The minimum wins over the room: wanted 900 with room 600 gives 600, but with room 200 and
    // minimum 300 it gives 300.
    const auto fit = [] (int wanted, int minimum, float available)
    { return juce::jmax (minimum, juce::jmin (wanted, static_cast<int> (available))); };

    // Wide enough that no word is broken, then tall enough for the lines as paint lays them out,
    // with a margin and the buttons below.
    const juce::Font font (textFontHeight);
    float widestWord = 0.0f;
    for (const auto& word : juce::StringArray::fromTokens (text, " \t\r\n", {}))
        widestWord = juce::jmax (widestWord, font.getStringWidthFloat (word));
    // The extra 21 pixels leave the 10-pixel margins paint uses on each side and one pixel more.
    const int w = fit (static_cast<int> (std::ceil (widestWord)) + 21, minimumWidth, room.getWidth());
    juce::GlyphArrangement lines;
    // Same origin (10, 60) and width as drawMultiLineText in paint, so the measured lines match
    // the drawn ones.
    lines.addJustifiedText (font, text, 10.0f, 60.0f, static_cast<float> (w - 20), juce::Justification::topLeft);
    const float textBottom = text.isEmpty() ? 0.0f : lines.getBoundingBox (0, -1, true).getBottom();
    // The text's bottom already includes its 60-pixel top; the added 60 holds the buttons placed
    // at h - 40.
    setSize (w, fit (static_cast<int> (std::ceil (textBottom)) + 60, minimumHeight, room.getHeight()));
    // A timed message runs 200 ticks, whatever the width.
    progressStep = static_cast<float> (w) / 200.0f;
}

bool QelDialogWindow::canModalEventBeSentToComponent (const juce::Component* target)
{
    // Modal events reach only components outside the blocked area, or outside the parent when none
    // is set; with neither, nothing passes.
    const auto* covered = blockedArea != nullptr ? blockedArea.getComponent() : getParentComponent();
    return covered != nullptr && target != nullptr && target != covered && ! covered->isParentOf (target);
}

void QelDialogWindow::FadeIn()
{
    // A box already fully shown is not faded again, so reopening it does not flicker.
    if (isVisible() && getAlpha() >= 1.0f)
        return;
    setAlpha (0.0f);
    setVisible (true);
    juce::Desktop::getInstance().getAnimator().animateComponent (this, getBounds(), 1.0f, fadeMilliseconds, false, 1.0, 1.0);
}

void QelDialogWindow::CloseOnMessageThread()
{
    // Only a box on screen is faded; either way it is hidden, released from modal state and its
    // timer stopped at once.
    if (isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeMilliseconds);
    setVisible (false);
    if (isCurrentlyModal (false))
        exitModalState (0);
    stopTimer();
}

void QelDialogWindow::Answer (bool result)
{
    // Closing before the callback lets the callback reopen the box with new content without that
    // being undone afterwards.
    CloseOnMessageThread();
    if (callback)
        callback (result);
    if (afterAnswer)
        afterAnswer();
}

bool QelDialogWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Keys with modifiers are left to other listeners.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;
    // A wait box has no button to confirm, and its one answer is the call made after opening:
    // Return does nothing there, and Escape only hides the box.
    if (key.getKeyCode() == juce::KeyPress::returnKey && mode != wait)
        Answer (true);
    else if (key.getKeyCode() == juce::KeyPress::escapeKey && mode == wait)
        CloseOnMessageThread();
    else if (key.getKeyCode() == juce::KeyPress::escapeKey)
        Answer (false);
    // The key is never consumed, so it also reaches other listeners.
    return false;
}

void QelDialogWindow::timerCallback()
{
    if (mode == wait)
    {
        animationValue += 0.2f;
        // Keeps the phase within minus pi to pi so it never grows without bound.
        if (animationValue > juce::MathConstants<float>::pi)
            animationValue -= juce::MathConstants<float>::twoPi;
        repaint();
    }
    else if (mode == timedMessage)
    {
        // Example: width 400 gives a step of 2, so after 200 ticks the value reaches 400 and the
        // box closes.
        animationValue += progressStep;
        if (animationValue >= static_cast<float> (getWidth()))
        {
            stopTimer();
            CloseOnMessageThread();
        }
        else
        {
            repaint();
        }
    }
}

void QelDialogWindow::mouseDown (const juce::MouseEvent& event)
{
    toFront (false);
    if (isDraggable)
        dragger.startDraggingComponent (this, event);
}

void QelDialogWindow::mouseDrag (const juce::MouseEvent& event)
{
    if (isDraggable)
        dragger.dragComponent (this, event, nullptr);
}

void QelDialogWindow::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (w), static_cast<float> (h), 5.0f);
    g.setColour (titleStripColour);
    g.fillRoundedRectangle (2.0f, 2.0f, static_cast<float> (w - 4), 30.0f, 5.0f);

    g.setColour (inkColour);
    g.setFont (22.0f);
    g.drawText (title, 6, 4, w - 12, 30, juce::Justification::centredLeft, true);

    PaintAnimation (g, w, h);

    if (text.isNotEmpty())
    {
        g.setColour (inkColour);
        g.setFont (textFontHeight);
        g.drawMultiLineText (text, 10, 60, w - 20, juce::Justification::topLeft);
    }
}

void QelDialogWindow::PaintAnimation (juce::Graphics& g, int w, int h)
{
    if (mode == timedMessage)
    {
        // The bar shrinks over the title strip from full width to nothing.
        const float remaining = static_cast<float> (w) - animationValue;
        if (remaining > 0.0f)
        {
            g.setColour (progressBarColour);
            g.fillRoundedRectangle (2.0f, 2.0f, remaining, 30.0f, 5.0f);
        }
        g.setColour (inkColour);
    }
    else if (mode == wait)
    {
        const double s = std::sin (static_cast<double> (animationValue));
        // The bob swings between 0.4 and 0.6 of the width and rises up to 10 pixels at each end;
        // with width 400 and s = 1, x is 240 and y is h - 30.
        const double x = (0.2 * s + 1.0) * 0.5 * w;
        const double y = (h - 20) - 10.0 * s * s;
        // The rod hangs from the centre at y 100 to the bob, which has a radius of 20.
        g.drawLine (static_cast<float> (w / 2), 100.0f, static_cast<float> (x), static_cast<float> (y), 5.0f);
        g.fillEllipse (static_cast<float> (x - 20.0), static_cast<float> (y - 20.0), 40.0f, 40.0f);
    }
}
