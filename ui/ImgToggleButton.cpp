/*
 * mouseDown and mouseUp set the frame. On release they toggle a latching button or call onClick
 * for a momentary one. paint draws that frame through LargerPicture.
 */
#include "ui/ImgToggleButton.h"

#include "ui/FilmStrip.h"
#include "ui/LargerPicture.h"

// A momentary button always has 2 frames, whatever frames says, so its strip is split into halves.
ImgToggleButton::ImgToggleButton (const juce::Image& strip, int frames, bool shouldLatch, bool isReversed)
    : latch (shouldLatch),
      reversed (isReversed),
      filmStrip (strip),
      frameCount (shouldLatch ? FilmStrip::clampFrames (frames, 1, strip.getHeight()) : 2),
      frameWidth (strip.getWidth()),
      frameHeight (strip.getHeight() / frameCount)
{
    setClickingTogglesState (false);
    setWantsKeyboardFocus (false);
    setSize (frameWidth, frameHeight);
}

void ImgToggleButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    pressed = true;
    // A latching strip of 1 or 2 frames has no held picture, so nothing changes until release.
    if (! latch || frameCount >= 3)
    {
        currentFrame = juce::jmin (1, frameCount - 1);
        repaint();
    }
}

void ImgToggleButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (onPopupClick != nullptr)
            onPopupClick (e);
        return;
    }

    // A listener may delete the button while it is told about the click.
    juce::Component::SafePointer<ImgToggleButton> self (this);
    pressed = false;
    setState (juce::Button::buttonNormal);

    if (latch)
    {
        setToggleState (! getToggleState(), juce::sendNotification);
        if (self == nullptr)
            return;
        currentFrame = getToggleState() ? frameCount - 1 : 0;
    }
    else
    {
        currentFrame = 0;
        if (onClick != nullptr)
            onClick();
        if (self == nullptr)
            return;
    }

    // The observer runs after the state and frame are settled; it may itself delete the button,
    // hence the second check.
    if (onMouseUpObserver != nullptr)
        onMouseUpObserver (e);
    if (self != nullptr)
        repaint();
}

void ImgToggleButton::paint (juce::Graphics& g)
{
    // Working the frame out again here lets a toggle state set from elsewhere show without a
    // click; while the button is pressed, the held frame from mouseDown stays.
    if (latch && ! pressed)
        currentFrame = getToggleState() ? frameCount - 1 : 0;

    // Reversed mirrors the frame number: with 3 frames, frame 0 draws frame 2.
    const auto shown = reversed ? frameCount - 1 - currentFrame : currentFrame;
    const auto source = FilmStrip::verticalFrame (shown, frameWidth, frameHeight);
    LargerPicture::draw (g, filmStrip, largerStrip, getLocalBounds(), source);
}
