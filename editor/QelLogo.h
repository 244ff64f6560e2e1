#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The maker's logo: three outlined squares with one letter each and a small cogwheel in the
// lower right corner of the third, which turns by `spinStep` radians at every paint. The editor's
// timer sets the colour and the step from the output level; a click opens the about screen.
class CQelLogo : public juce::Component
{
public:
    CQelLogo();

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void (const juce::MouseEvent&)> onClick;
    juce::Colour colour { juce::Colours::white };
    float spinStep = 0.0f; // radians added to the cogwheel by each paint

    // Inspection: the geometry of the last paint.
    const std::array<juce::Rectangle<float>, 3>& getBoxes() const noexcept { return boxes; }
    juce::Rectangle<float> getEmblemArea() const noexcept { return emblemArea; }
    const juce::Path& getEmblem() const noexcept { return emblem; }

    // The cogwheel outline in its own units: sixteen straight-flanked teeth on a root circle.
    static juce::Path MakeCogwheel();

private:
    std::array<juce::Rectangle<float>, 3> boxes;
    juce::Rectangle<float> emblemArea;
    juce::Path emblem; // re-fitted and turned in place by every paint, so turns accumulate

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CQelLogo)
};
