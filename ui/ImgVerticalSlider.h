#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A vertical slider whose thumb is a picture over an optional background picture; the thumb
    travels the height minus its own height, at the top for the maximum. */
class ImgVerticalSlider : public juce::Slider
{
public:
    ImgVerticalSlider (const juce::Image& thumb, const juce::Image& background);

    int getTravel() const noexcept { return travel; }
    /** The thumb painted at twice its size, drawn instead where it is sharper. */
    void setLargerThumb (const juce::Image& picture) { largerThumb = picture; }
    /** Top of the thumb for the current value. */
    int getThumbY() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    juce::String getTextFromValue (double) override;

private:
    juce::Image thumb;
    juce::Image largerThumb;
    juce::Image background;
    int travel = 0;
};
