#include "editor/RendererTarget.h"

namespace
{
using juce::RenderingHelpers::SoftwareRendererSavedState;

// The renderer keeps its current state (picture, transform, clip) in a protected stack; a pointer
// to that member, formed through a derived class, reads it without changing the renderer.
struct SoftwareRendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static const SoftwareRendererSavedState& Of (juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        return *(renderer.*(&SoftwareRendererState::stack));
    }
};
} // namespace

std::optional<RendererTarget> FindRendererTarget (juce::Graphics& g)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return {};
    const auto& state = SoftwareRendererState::Of (*renderer);
    if (! state.transform.isOnlyTranslated || ! state.image.isValid())
        return {};
    const auto format = state.image.getFormat();
    if (format != juce::Image::ARGB && format != juce::Image::RGB)
        return {};

    RendererTarget target { state.image, state.transform.offset, {} };
    if (state.clip != nullptr) // null: everything is clipped away
    {
        using RectangleListRegion = SoftwareRendererSavedState::RectangleListRegionType;
        const auto* rectangles = dynamic_cast<const RectangleListRegion*> (state.clip.get());
        if (rectangles == nullptr)
            return {};
        target.clip = rectangles->clip;
        target.clip.clipTo (state.image.getBounds());
    }
    return target;
}
