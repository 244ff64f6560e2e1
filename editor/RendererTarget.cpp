/*
 * Finds the software renderer behind a Graphics and reads its current picture, translation and
 * clip, then fills paths straight into that picture. FindRendererTarget accepts only a whole-pixel
 * translation, an ARGB or RGB image and a rectangle-list clip. FillPath builds the renderer's edge
 * table and iterates it with SolidFill. Runs of translucent colour on packed ARGB pixels go
 * through BlendRun eight at a time.
 */
#include "editor/RendererTarget.h"

#include <cstring>
#include <type_traits>

namespace
{
using juce::RenderingHelpers::SoftwareRendererSavedState;

// The renderer keeps its current state (picture, transform, clip) in a protected stack; a pointer
// to that member, formed through a derived class, reads it without changing the renderer.
struct SoftwareRendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static const SoftwareRendererSavedState& Of (juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        // Dereferencing the stack yields its current saved state.
        return *(renderer.*(&SoftwareRendererState::stack));
    }
};

// A premultiplied colour blended over runs of ARGB pixels as juce::PixelARGB::blend does it, eight
// pixels to a vector.
void BlendRun (juce::PixelARGB* pixels, int width, juce::PixelARGB colour) noexcept
{
    using Pixels = juce::uint32 __attribute__ ((vector_size (32)));
    constexpr int pixelsPerVector = 8;
    const juce::uint32 evenBytes = colour.getEvenBytes(), oddBytes = colour.getOddBytes();
    // The colour's alpha sits in bits 16 to 23 of the odd bytes, so this is 256 minus it: for
    // alpha 0x40 a destination channel of 200 becomes 200 * 192 / 256 = 150 before the colour's
    // own channel is added.
    const juce::uint32 alpha = 0x100 - (oddBytes >> 16);
    const auto mask = [] (Pixels x) { return (x >> 8) & 0x00ff00ffu; };
    // Lanes hold at most 510; mask gives 1 where a lane passed 255, and the OR then saturates it,
    // so 0x120 becomes 0xff while smaller lanes keep their low byte.
    const auto clamp = [&mask] (Pixels x) { return (x | (0x01000100u - mask (x))) & 0x00ff00ffu; };
    int x = 0;
    for (; x + pixelsPerVector <= width; x += pixelsPerVector)
    {
        Pixels destination;
        // memcpy moves eight pixels without needing 32-byte alignment.
        std::memcpy (&destination, pixels + x, sizeof (destination));
        const Pixels even = evenBytes + mask ((destination & 0x00ff00ffu) * alpha);
        const Pixels odd = oddBytes + mask (((destination >> 8) & 0x00ff00ffu) * alpha);
        const Pixels blended = clamp (even) | (clamp (odd) << 8);
        std::memcpy (pixels + x, &blended, sizeof (blended));
    }
    // Leftover pixels, e.g. five of thirteen, are blended one by one.
    for (; x < width; ++x)
        pixels[x].blend (colour);
}

// The renderer's solid-colour filler, call for call (juce::RenderingHelpers::EdgeTableFillers::
// SolidColour, blending), with the runs of ARGB pixels blended by BlendRun.
template <typename PixelType>
struct SolidFill
{
    const juce::Image::BitmapData& data;
    const juce::PixelARGB colour;
    PixelType* line = nullptr;

    PixelType* At (int x) const noexcept { return juce::addBytesToPointer (line, x * data.pixelStride); }
    // The edge table calls this for each row before that row's pixel handlers; At then offsets by
    // pixelStride bytes.
    void setEdgeTableYPos (int y) noexcept { line = reinterpret_cast<PixelType*> (data.getLinePointer (y)); }
    void handleEdgeTablePixel (int x, int alphaLevel) const noexcept { At (x)->blend (colour, (juce::uint32) alphaLevel); }
    void handleEdgeTablePixelFull (int x) const noexcept { At (x)->blend (colour); }
    void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
    {
        auto run = colour;
        run.multiplyAlpha (alphaLevel);
        Line (x, width, run);
    }
    void handleEdgeTableLineFull (int x, int width) const noexcept { Line (x, width, colour); }

    void Line (int x, int width, juce::PixelARGB run) const noexcept
    {
        auto* pixel = At (x);
        if (run.getAlpha() >= 0xff) // the renderer replaces the run
        {
            for (int i = 0; i < width; ++i)
                juce::addBytesToPointer (pixel, i * data.pixelStride)->set (run);
        }
        else if (std::is_same_v<PixelType, juce::PixelARGB> && data.pixelStride == 4)
        {
            BlendRun (reinterpret_cast<juce::PixelARGB*> (pixel), width, run);
        }
        else
        {
            for (int i = 0; i < width; ++i)
                juce::addBytesToPointer (pixel, i * data.pixelStride)->blend (run);
        }
    }
};
} // namespace

std::optional<RendererTarget> FindRendererTarget (juce::Graphics& g)
{
    // Any other low-level context gives no target.
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return {};
    const auto& state = SoftwareRendererState::Of (*renderer);
    if (! state.transform.isOnlyTranslated || ! state.image.isValid())
        return {};
    const auto format = state.image.getFormat();
    if (format != juce::Image::ARGB && format != juce::Image::RGB)
        return {};

    // The clip starts empty, as a null clip leaves it, and FillPath then draws nothing.
    RendererTarget target { state.image, state.transform.offset, {} };
    if (state.clip != nullptr) // null: everything is clipped away
    {
        using RectangleListRegion = SoftwareRendererSavedState::RectangleListRegionType;
        const auto* rectangles = dynamic_cast<const RectangleListRegion*> (state.clip.get());
        // A clip of any other region type gives no target.
        if (rectangles == nullptr)
            return {};
        target.clip = rectangles->clip;
    }
    return target;
}

void FillPath (const RendererTarget& target, const juce::Path& path, juce::Colour colour)
{
    // As the renderer's fillPath: an edge table of the path over the clip's bounds, with the
    // whole-pixel translation, then cut to the clip's rectangles.
    if (target.clip.isEmpty() || path.isEmpty())
        return;
    const auto transform = juce::AffineTransform::translation ((float) target.origin.x, (float) target.origin.y);
    const auto clipBounds = target.clip.getBounds();
    // Rejects on the translated bounds before building an edge table.
    if (! path.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (clipBounds))
        return;
    juce::EdgeTable edges (clipBounds, path, transform);
    // The edge table spans the clip's bounding box; what lies outside the clip's rectangles is
    // excluded piece by piece.
    juce::RectangleList<int> outside (edges.getMaximumBounds());
    if (outside.subtract (target.clip))
        for (const auto& rectangle : outside)
            edges.excludeRectangle (rectangle);
    // Nothing to cover, so the image's pixels are never opened.
    if (edges.isEmpty())
        return;

    const juce::Image::BitmapData data (target.image, juce::Image::BitmapData::readWrite);
    // SolidFill and BlendRun work on premultiplied channels.
    const auto premultiplied = colour.getPixelARGB();
    // A target from FindRendererTarget is ARGB or RGB, so the else branch fills RGB.
    if (data.pixelFormat == juce::Image::ARGB)
    {
        SolidFill<juce::PixelARGB> fill { data, premultiplied };
        edges.iterate (fill);
    }
    else
    {
        SolidFill<juce::PixelRGB> fill { data, premultiplied };
        edges.iterate (fill);
    }
}
