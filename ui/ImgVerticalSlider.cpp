/*
 * Paints a background picture and a thumb picture placed by the slider's value. resized sets how
 * far the thumb can move, and getThumbY turns the value into the thumb's top edge.
 */
#include "ui/ImgVerticalSlider.h"

#include "ui/LargerPicture.h"

ImgVerticalSlider::ImgVerticalSlider (const juce::Image& thumbPicture, const juce::Image& backgroundPicture)
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox),
      thumb (thumbPicture),
      background (backgroundPicture)
{
    setSize (thumb.getWidth(), thumb.getHeight());
}

int ImgVerticalSlider::getThumbY() const
{
    // The proportion along the range (the value itself for the usual 0..1 range).
    const auto range = getMaximum() - getMinimum();
    const auto proportion = range > 0.0 ? juce::jlimit (0.0, 1.0, (getValue() - getMinimum()) / range) : 0.0;
    // A height of 200 and a thumb of 40 give a travel of 160; a proportion of 0.25 puts the
    // thumb's top at 120, and the maximum puts it at 0. Out-of-range values are clamped, and an
    // empty range puts the thumb at the bottom.
    return (int) (travel - proportion * travel);
}

void ImgVerticalSlider::resized()
{
    juce::Slider::resized();
    // The constructor sizes the slider to the thumb, so the travel stays 0 until the slider is
    // made taller.
    travel = getHeight() - thumb.getHeight();
}

void ImgVerticalSlider::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);

    LargerPicture::draw (g, thumb, largerThumb, thumb.getBounds().withY (getThumbY()), thumb.getBounds());
}

void ImgVerticalSlider::mouseEnter (const juce::MouseEvent& e)
{
    toFront (true);
    juce::Slider::mouseEnter (e);
}

void ImgVerticalSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (isDoubleClickReturnEnabled())
        setValue (getDoubleClickReturnValue(), juce::sendNotificationAsync);
}

juce::String ImgVerticalSlider::getTextFromValue (double)
{
    return juce::Slider::getTextFromValue (getValue());
}
