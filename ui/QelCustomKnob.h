#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A vector-drawn rotary knob: shadowed face, rim, notch and an optional text inside. */
class QelCustomKnob : public juce::Slider
{
public:
    class MyKnobLF : public juce::LookAndFeel_V4
    {
    public:
        MyKnobLF();

        juce::String innerLabel;

        /** Face radius for a knob of this size: min(width / 2, height / 2) - 4. */
        static int radiusFor (int width, int height) { return juce::jmin (width / 2, height / 2) - 4; }

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    };

    QelCustomKnob();
    ~QelCustomKnob() override;

    MyKnobLF& getKnobLookAndFeel() noexcept { return knobLookAndFeel; }

private:
    MyKnobLF knobLookAndFeel;
};
