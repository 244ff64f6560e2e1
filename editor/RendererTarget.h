#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// Where the framework's software renderer puts what is drawn through a Graphics: its picture (the
// window's own, or a layer's), where user space (0, 0) falls in it, and the rectangles the clip
// leaves, in the picture's pixels. A component that covers its area with opaque pixels it has
// worked out itself writes them there, where drawing them as an image would copy every pixel once
// more through the renderer's general blending.
//
// Empty whenever such a write would not be what drawing the image does: another renderer, a
// transform other than a whole-pixel translation, or a clip that is not a list of rectangles.
struct RendererTarget
{
    juce::Image image;
    juce::Point<int> origin;
    juce::RectangleList<int> clip;
};

std::optional<RendererTarget> FindRendererTarget (juce::Graphics&);

// Fills `path` (in user space) with `colour` into the target: the pixels the renderer's own
// fillPath gives (the same edge table, clipped the same way, each pixel blended with the same
// arithmetic), with the runs of a translucent colour blended eight pixels at a time where the
// renderer goes one by one.
void FillPath (const RendererTarget&, const juce::Path&, juce::Colour);
