/*
 * Draws one image as a button. When onPress is set the button is momentary: mouseDown marks it
 * held and reports true, and mouseUp reports false once. Otherwise only an undragged release calls
 * onClick.
 */
#include "ui/SingleFrameImgButton.h"

#include <utility>

SingleFrameImgButton::SingleFrameImgButton (const juce::Image& image, float pictureOpacity)
    : picture (image), opacity (pictureOpacity)
{
    // The button starts at the picture's own size.
    setSize (picture.getWidth(), picture.getHeight());
}

void SingleFrameImgButton::mouseDown (const juce::MouseEvent&)
{
    if (onPress == nullptr)
        return;
    held = true;
    repaint();
    onPress (true);
}

void SingleFrameImgButton::mouseUp (const juce::MouseEvent& e)
{
    if (onPress != nullptr)
    {
        // Wherever the mouse was let go: the press ends.
        if (std::exchange (held, false))
        {
            // The release is reported only when a press was recorded, which holds only when
            // onPress was set at mouseDown.
            repaint();
            onPress (false);
        }
        return;
    }
    if (! e.mouseWasDraggedSinceMouseDown() && onClick != nullptr)
        onClick();
}

void SingleFrameImgButton::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (held ? 1.0f : opacity);
    g.drawImage (picture, 0, 0, getWidth(), getHeight(), 0, 0, picture.getWidth(), picture.getHeight());
}
