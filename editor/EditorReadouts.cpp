/*
 * Turns parameter values into the text of a control's bubble, and the output level into the logo's
 * colour.
 */
#include "editor/EditorReadouts.h"

#include <cmath>

namespace Klavex
{
juce::String BubbleText (const juce::String& parameterID, double plainValue, const BubbleContext& context)
{
    const bool singlePickup = context.singlePickup;
    juce::String text;
    // Every "sld" control starts as a truncated percentage, where 0.456 gives "45%"; the checks
    // below overwrite it for controls that have a unit.
    if (parameterID.startsWithIgnoreCase ("sld"))
        text = juce::String::formatted ("%d%%", static_cast<int> (100.0 * plainValue));
    // In the envelope and pedal modes the same control is a sensitivity (or unused): a percentage.
    if (parameterID == "sld_WahRateSens" && context.wahLfo)
        text = juce::String::formatted ("%.1f Hz", plainValue * plainValue * 10.0);
    if (parameterID == "sld_Damper")
        text = juce::String::formatted ("%.1f", 10.0 * plainValue);
    if (parameterID == "sld_PhaserRate")
        text = juce::String::formatted ("%.1f Hz", plainValue * plainValue * 20.0);
    if (parameterID == "sld_DelayTime")
        text = juce::String::formatted ("%.1f ms", 499.0 * plainValue + 1.0);
    if (parameterID == "btn_CD")
        text = plainValue > 0.0 ? "SINGLE PICKUP" : "BOTH PICKUPS";
    if (parameterID == "btn_AB")
    {
        if (singlePickup)
            text = plainValue > 0.0 ? "NECK PICKUP" : "BRIDGE PICKUP";
        else
            text = plainValue > 0.0 ? "IN PHASE" : "OUT OF PHASE";
    }
    return text;
}

juce::Colour LogoColourForLevel (float level)
{
    // At level 0 both red and blue sit at their 0.35 floor, which gives grey; red then rises with
    // the level up to 1, while blue stays between 0.35 and 0.5.
    const float red = juce::jlimit (0.35f, 1.0f, level);
    const float blue = juce::jlimit (0.35f, 0.5f, std::sin (2.0f * level));
    return juce::Colour::fromFloatRGBA (red, 0.35f, blue, 1.0f);
}
} // namespace Klavex
