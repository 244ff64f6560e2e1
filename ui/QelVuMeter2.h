#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A segmented level meter: green, yellow and red segments from the bottom (or the top when
    reversed), the topmost lit in part, with an optional peak segment held for a number of paints. */
class QelVuMeter2 : public juce::Component
{
public:
    QelVuMeter2();

    /** Rebuilds the segment colours from the bottom: green, then yellow, then red. */
    void setSpecs (int green, int yellow, int red);

    void setLinearScale (bool shouldBeLinear) noexcept { linearScale = shouldBeLinear; }
    void setReversed (bool shouldBeReversed) noexcept { reversed = shouldBeReversed; }
    void setHoldPeak (bool shouldHold) noexcept { holdPeak = shouldHold; }
    void setHoldTime (int paints) noexcept { holdTime = paints; }
    void setDecibelRange (float minimumDb, float maximumDb) noexcept { dbMin = minimumDb; dbMax = maximumDb; }
    void setMeterColour (juce::Colour colour) noexcept { meterColour = colour; }

    /** A signal amplitude (clamped to 0..1) shown on the meter's scale: linear, or in decibels
        between dbMin (empty) and dbMax (full); an empty decibel range shows nothing. */
    void setLevelFromValue (double value);

    float getLevel() const noexcept { return level; }
    int getSegmentCount() const noexcept { return segmentColours.size(); }
    const juce::Array<juce::Colour>& getSegmentColours() const noexcept { return segmentColours; }
    int getHoldTime() const noexcept { return holdTime; }
    float getDecibelMinimum() const noexcept { return dbMin; }
    float getDecibelMaximum() const noexcept { return dbMax; }
    bool isLinearScale() const noexcept { return linearScale; }
    juce::Colour getMeterColour() const noexcept { return meterColour; }

    void paint (juce::Graphics&) override;

private:
    juce::Array<juce::Colour> segmentColours;
    bool linearScale = false;
    bool reversed = false;
    bool holdPeak = false;
    float peakLevel = 0.0f;
    float peakPosition = 0.0f;
    float level = 0.0f;
    float dbMin = -60.0f;
    float dbMax = 0.0f;
    juce::Colour meterColour { juce::Colours::black };
    juce::Colour peakColour;
    int holdCounter = 0;
    int holdTime = 25;
};
