/*
 * Turns an amplitude into a fill fraction and paints that fraction as coloured segments. setSpecs
 * builds one colour per segment. setLevelFromValue stores the fraction in level, either linear or
 * mapped through the decibel range, and repaints. paint draws the whole lit segments, then the
 * next segment partly transparent, then an optional held peak whose hold is counted in paint
 * calls.
 */
#include "ui/QelVuMeter2.h"

#include <cmath>

QelVuMeter2::QelVuMeter2()
{
    // Ten segments by default: seven green, two yellow, one red.
    setSpecs (7, 2, 1);
}

void QelVuMeter2::setSpecs (int green, int yellow, int red)
{
    segmentColours.clear();

    // A layout may ask for anything; more segments than pixels show nothing more.
    constexpr int maxSegments = 1000;
    const auto add = [this] (int count, juce::Colour colour)
    {
        // The cap of 1000 applies to all colours together, so when it is reached the later colours
        // lose segments first.
        for (int i = 0; i < count && segmentColours.size() < maxSegments; ++i)
            segmentColours.add (colour);
    };
    add (green, juce::Colours::green.withBrightness (0.7f));
    add (yellow, juce::Colours::yellow.withBrightness (0.8f));
    add (red, juce::Colours::red.withBrightness (1.1f));
}

void QelVuMeter2::setLevelFromValue (double value)
{
    const auto v = (float) juce::jlimit (0.0, 1.0, std::isnan (value) ? 0.0 : value);
    level = v;

    if (! linearScale)
    {
        if (dbMax > dbMin)
        {
            // Example: value 0.1 gives -20 dB, and with the range -60 to 0 the level is 40 / 60,
            // about 0.667; a value of zero maps to dbMin, which is empty.
            const auto db = v > 0.0f ? 20.0f * std::log10 (v) : dbMin;
            level = (juce::jmin (juce::jmax (db, dbMin), dbMax) - dbMin) / (dbMax - dbMin);
        }
        else
        {
            level = 0.0f;
        }
    }
    repaint();
}

void QelVuMeter2::paint (juce::Graphics& g)
{
    const auto segments = segmentColours.size();
    if (segments == 0)
        return;

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto segment = height / (float) segments;
    // Example: level 0.45 with 10 segments gives lit 4.5, so four whole segments are drawn and a
    // fifth at half alpha.
    const auto lit = level * (float) segments;
    const auto whole = juce::jlimit (0, segments, (int) lit);

    g.fillAll (meterColour);

    const auto drawSegment = [&] (float y, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillRect (0.0f, y, width, segment);
        g.setColour (meterColour);
        g.drawLine (1.0f, y, width - 1.0f, y, 2.0f);
    };
    // The top edge of segment i, counted up from the bottom, or down from the top when reversed.
    const auto positionOf = [&] (int i) { return reversed ? (float) i * segment : height - (float) (i + 1) * segment; };

    auto position = reversed ? -segment : height;
    for (int i = 0; i < whole; ++i)
    {
        position = positionOf (i);
        drawSegment (position, segmentColours.getReference (i));
    }

    // The colour index for a new peak: the partly lit segment, or the last segment when all are
    // lit.
    auto top = segments - 1;
    if (whole < segments)
    {
        position = positionOf (whole);
        drawSegment (position, segmentColours.getReference (whole).withMultipliedAlpha (lit - (float) whole));
        top = whole;
    }

    if (holdPeak)
    {
        // A higher level restarts the hold. The held segment is redrawn on each paint until
        // holdCounter passes holdTime; the peak then drops to zero, so the next paint can take a
        // new one.
        if (level > peakLevel)
        {
            peakLevel = level;
            holdCounter = 0;
            peakPosition = position;
            peakColour = segmentColours.getReference (top);
        }
        if (peakLevel > 0.0001f)
            drawSegment (peakPosition, peakColour);
        if (holdCounter++ >= holdTime)
        {
            holdCounter = 0;
            peakLevel = 0.0f;
        }
    }

    g.setColour (meterColour.brighter (0.4f));
    g.drawRect (0.0f, 0.0f, width, height, 1.0f);
}
