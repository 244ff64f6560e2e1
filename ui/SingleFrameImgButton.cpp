#include "ui/SingleFrameImgButton.h"

SingleFrameImgButton::SingleFrameImgButton (const juce::Image& image, float pictureOpacity)
    : picture (image), opacity (pictureOpacity)
{
    setSize (picture.getWidth(), picture.getHeight());
}

void SingleFrameImgButton::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown() && onClick != nullptr)
        onClick();
}

void SingleFrameImgButton::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (opacity);
    g.drawImage (picture, 0, 0, getWidth(), getHeight(), 0, 0, picture.getWidth(), picture.getHeight());
}
