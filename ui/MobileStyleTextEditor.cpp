/*
 * Shows a full-area overlay asking for one line of text, with a title, an editor that has a round
 * clear button, and an OK button. ShowHide lays these out from the overlay's size, fades it in and
 * gives the editor focus after a short delay; Return or OK go through ConfirmChange, while Escape
 * or a click on the bare overlay go through cancel. Both paths end in fadeOut, which does nothing
 * when the overlay is already hidden.
 */
#include "ui/MobileStyleTextEditor.h"

namespace
{
constexpr int fadeTimeMs = 200;
constexpr int focusDelayMs = 250;

juce::Colour blackOrWhiteAgainst (juce::Colour background)
{
    // Text and marks are black on backgrounds with a perceived brightness of 0.5 or more and white
    // on darker ones.
    return background.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
}
} // namespace

//============================================================================== editor with clear button
void MobileStyleTextEditor::TextEditorWithClearButton::resized()
{
    juce::TextEditor::resized();
    const auto size = (float) juce::jmax (getHeight() - 12, 0);
    // The button is a square inset 6 pixels at the right end: a 200 by 40 editor gets a 28-pixel
    // circle spanning x from 166 to 194.
    clearButton = { (float) (getWidth() - getHeight() + 6), 6.0f, size, size };
}

void MobileStyleTextEditor::TextEditorWithClearButton::paint (juce::Graphics& g)
{
    juce::TextEditor::paint (g);

    const auto colour = blackOrWhiteAgainst (findColour (juce::TextEditor::backgroundColourId));
    // 0x59 gives a circle at about a third of full opacity, so the cross stays the strongest mark.
    g.setColour (colour.withAlpha ((juce::uint8) 0x59));
    g.fillEllipse (clearButton);

    const auto cross = clearButton.reduced (5.0f);
    g.setColour (colour);
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, 1.5f);
    g.drawLine ({ cross.getBottomLeft(), cross.getTopRight() }, 1.5f);
}

void MobileStyleTextEditor::TextEditorWithClearButton::mouseUp (const juce::MouseEvent& e)
{
    // The text is cleared without a change notification, and the base class still gets the
    // release.
    if (clearButton.contains (e.position))
        setText ({}, false);
    juce::TextEditor::mouseUp (e);
}

//============================================================================== overlay
MobileStyleTextEditor::MobileStyleTextEditor (int maximumLength, const juce::String& allowedCharacters)
    : okButton (std::make_unique<juce::TextButton> ("OK")),
      maxLength (juce::jmax (0, maximumLength)),
      allowedChars (allowedCharacters)
{
    setColour (juce::Label::backgroundColourId, juce::Colours::black);
    setColour (juce::Label::textColourId, juce::Colours::white);

    // Clicks on the title pass through to the overlay, where a release cancels.
    titleLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (titleLabel);
    addChildComponent (editor);
    addChildComponent (*okButton);

    editor.setMultiLine (false);
    editor.onReturnKey = [this] { ConfirmChange(); };
    editor.onEscapeKey = [this] { cancel(); };
    okButton->onClick = [this] { ConfirmChange(); };
    setVisible (false);
}

MobileStyleTextEditor::~MobileStyleTextEditor()
{
    // Any running fade is cancelled so the animator keeps no hold on this component once it is
    // gone.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
}

void MobileStyleTextEditor::ShowHide (bool show, const juce::String& title, const juce::String& text,
                                      int width, int height)
{
    if (! show)
    {
        fadeOut();
        return;
    }

    // Sizes below 1 become 1, and the font is 0.85 of the height so the text fits the editor's
    // line.
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);
    const juce::Font font (0.85f * (float) height);

    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (font);
    titleLabel.setColour (juce::Label::textColourId, findColour (juce::Label::textColourId));
    titleLabel.setSize ((int) std::ceil (font.getStringWidthFloat (title)), height);
    titleLabel.setCentrePosition (proportionOfWidth (0.5f), proportionOfHeight (0.05f));
    titleLabel.setVisible (true);

    const auto background = getLookAndFeel().findColour (juce::Label::backgroundColourId);
    editor.setInputRestrictions (maxLength, allowedChars);
    editor.setSize (width, height);
    editor.setCentrePosition (proportionOfWidth (0.46f), proportionOfHeight (0.16f));
    editor.setFont (font);
    editor.setColour (juce::TextEditor::backgroundColourId, background);
    editor.setColour (juce::TextEditor::textColourId, blackOrWhiteAgainst (background));
    editor.setText (text, false);
    editor.applyFontToAllText (font);
    // The editor stays hidden until the delayed call below; that call shows it only if the editor
    // and the overlay still exist and the overlay is visible.
    editor.setVisible (false);

    juce::Component::SafePointer<TextEditorWithClearButton> safeEditor (&editor);
    juce::Timer::callAfterDelay (focusDelayMs, [safeEditor] {
        if (auto* e = safeEditor.getComponent())
            if (e->getParentComponent() != nullptr && e->getParentComponent()->isVisible())
            {
                e->setVisible (true);
                e->grabKeyboardFocus();
            }
    });

    okButton->setBounds (editor.getRight() + 5, editor.getY(), 80, height);
    okButton->setColour (juce::TextButton::buttonColourId, background);
    okButton->setVisible (true);

    auto& animator = juce::Desktop::getInstance().getAnimator();
    // A fade-out still running from an earlier hide is stopped and full opacity restored before
    // the overlay is shown again.
    animator.cancelAnimation (this, false);
    setAlpha (1.0f);
    setVisible (true);
    // The overlay comes to the front without taking keyboard focus, which the editor takes later.
    toFront (false);
    animator.animateComponent (this, getBounds(), 1.0f, fadeTimeMs, false, 1.0, 1.0);
}

void MobileStyleTextEditor::ConfirmChange()
{
    juce::WeakReference<MobileStyleTextEditor> weakThis (this);
    // A copy of onConfirm is called, so the callback may reassign or clear it during the call.
    if (auto confirm = onConfirm)
        confirm (editor.getText());
    if (weakThis != nullptr) // the owner may have deleted the overlay
        fadeOut();
}

void MobileStyleTextEditor::cancel()
{
    // The overlay starts fading before onCancel runs.
    fadeOut();
    if (auto cancelled = onCancel)
        cancelled();
}

void MobileStyleTextEditor::fadeOut()
{
    if (! isVisible())
        return;
    // fadeOut animates a picture of the overlay when it is on screen and hides the overlay itself.
    juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeTimeMs);
    setVisible (false);
}

void MobileStyleTextEditor::mouseUp (const juce::MouseEvent& e)
{
    // Only releases on the overlay itself arrive here: the editor and the button take their own.
    if (e.eventComponent == this)
        cancel();
}

void MobileStyleTextEditor::paint (juce::Graphics& g)
{
    // The fill uses the overlay's own colour, while the editor and OK button were coloured from
    // the look-and-feel's colour.
    g.fillAll (findColour (juce::Label::backgroundColourId));
}
