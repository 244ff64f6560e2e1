#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "editor/KlavexVersion.h"

// The about screen: an animated Julia set, computed anew for every paint into a fixed 512 x 256
// picture stretched over the screen, with the credits box shown for the first 749 timer ticks.
// The editor's timer calls Tick; a mouse press fades the screen out (it stays allocated, hidden,
// until the editor replaces or deletes it).
class QelAnimatedAboutScreen : public juce::Component
{
public:
    QelAnimatedAboutScreen();

    void Tick(); // one editor timer tick: counts towards 750 and repaints
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void Close(); // fades the screen out, as a click does

    // Computes the next frame into `fractal` and advances the animation (the first half of paint),
    // with the widest vectors the processor has, or with the code every processor runs. The
    // pixels are the same either way.
    enum class Vectors { widest, portable };
    void RenderFractal (Vectors = Vectors::widest);

    // Draws the current fractal and, while shown, the credits box (the second half of paint).
    // Into the renderer's own picture (the window's): the fractal's pixels written there and the
    // box blended there directly; or through the renderer: the fractal as a picture of the
    // screen's size drawn as an image, the box filled as a path. Both give the same pixels; the
    // first falls back to the second when the renderer's picture cannot be reached.
    enum class Drawing { intoRendererTarget, throughRenderer };
    void DrawFrame (juce::Graphics&, Drawing);

    // Stretches `source` (ARGB) over `area` of `target` (RGB or ARGB) by bilinear interpolation of
    // premultiplied pixels, pixel centres matched, composed over black; only the pixels inside
    // `part` are written.
    static void StretchBilinear (const juce::Image& source, const juce::Image::BitmapData& target,
                                 juce::Rectangle<int> area, juce::Rectangle<int> part);
    // The same over the whole of `target`.
    static void StretchBilinear (const juce::Image& source, juce::Image& target);

    // One frame's step of the fractal's parameter phase and colour rotation.
    static void AdvancePhases (double& angle, float& hueOffset);

    // "Version: 1.0.0 - build date: 31 Oct 2022 " after the four title lines.
    static juce::String MakeCreditsText();
    // The compiler's date ("Oct 31 2022") and time ("23:16:29") as a local date ("31 Oct 2022").
    static juce::String FormatBuildDate (const juce::String& date, const juce::String& time);

    static constexpr int fractalWidth = 512, fractalHeight = 256;
    static constexpr int maxIterations = 64;
    static constexpr int lastTickWithText = 749, maxTicks = 750;

    juce::String text;

    // Inspection.
    const juce::Image& getFractal() const noexcept { return fractal; }
    double getAngle() const noexcept { return angle; }
    float getHueOffset() const noexcept { return hueOffset; }
    int getTextTicks() const noexcept { return textTicks; }
    bool isTextBoxShown() const noexcept { return textTicks <= lastTickWithText; }

private:
    juce::Image fractal { juce::Image::ARGB, fractalWidth, fractalHeight, true };
    juce::Image stretched; // the fractal at the screen's size when drawn as an image
    double angle = 0.0;
    float hueOffset = 0.1f;
    int textTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelAnimatedAboutScreen)
};
