/*
 * Checks the editor's readout helpers without opening an editor. BubbleText turns a control id, a
 * value and a context into the text of the value bubble. LogoColourForLevel and LogoSpinForLevel
 * turn an output level into the logo's colour and spin. LogoNeedsRepaint takes a shown colour, a
 * new colour and a new spin and decides whether the logo must be redrawn. Each test is a table of
 * cases in which every row calls one helper and compares its result exactly.
 */
#include <gtest/gtest.h>

#include "editor/EditorReadouts.h"

TEST (EditorReadouts, BubbleTexts)
{
    // lfo keeps BubbleContext's default values, while single and dynamic set both of its two
    // fields, to true and to false. The rows below show how the context changes the wording:
    // btn_AB reads as phase under lfo but as pickups under single.
    const Klavex::BubbleContext lfo, single { true, true }, dynamic { false, false };
    struct Case { const char* id; double value; Klavex::BubbleContext context; const char* expected; };
    // Volume 0.999 reads "99%" and 0.505 reads "50%", so the percentage is cut off rather than
    // rounded. Delay time runs from 1.0 ms at 0 to 500.0 ms at 1. An unlisted slider id, even in
    // capitals, still reads as a percentage. Combo boxes, switches and other buttons give an empty
    // text, meaning no bubble.
    const Case cases[] = {
        { "sld_Volume", 0.999, lfo, "99%" },
        { "sld_Volume", 0.505, lfo, "50%" },
        { "SLD_Other", 1.0, lfo, "100%" },
        { "sld_DelayTime", 0.0, lfo, "1.0 ms" },
        { "sld_DelayTime", 1.0, lfo, "500.0 ms" },
        { "sld_PhaserRate", 0.5, lfo, "5.0 Hz" },
        { "sld_WahRateSens", 0.5, lfo, "2.5 Hz" },
        { "sld_WahRateSens", 0.5, dynamic, "50%" }, // a sensitivity outside the LFO mode
        { "sld_Damper", 0.0, lfo, "0.0" },          // the damper's printed scale runs 0 to 10
        { "sld_Damper", 0.55, lfo, "5.5" },
        { "sld_Damper", 1.0, lfo, "10.0" },
        { "btn_CD", 1.0, lfo, "SINGLE PICKUP" },
        { "btn_CD", 0.0, single, "BOTH PICKUPS" },
        { "btn_AB", 1.0, lfo, "IN PHASE" },
        { "btn_AB", 0.0, lfo, "OUT OF PHASE" },
        { "btn_AB", 1.0, single, "NECK PICKUP" },
        { "btn_AB", 0.0, single, "BRIDGE PICKUP" },
        { "cmb_AmpType", 2.0, lfo, "" },
        { "btn_WahSwitch", 1.0, lfo, "" },
        { "btn_Prev", 0.0, lfo, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Klavex::BubbleText (c.id, c.value, c.context), c.expected) << c.id << " " << c.value;
}

TEST (EditorReadouts, LogoColourAndSpinFollowTheLevel)
{
    // Spin grows linearly and without a cap at 0.05 per unit of level: 0.2 gives 0.01 and 3.0
    // gives 0.15. Colours are compared as whole ARGB words, so every channel must round exactly as
    // the table says.
    struct Case { float level; juce::uint32 colour; float spin; };
    const Case cases[] = {
        { 0.0f, 0xFF595959, 0.0f },
        { 0.2f, 0xFF595963, 0.01f },
        { 1.0f, 0xFFFF5980, 0.05f },
        { 3.0f, 0xFFFF5959, 0.15f }, // sin 6 is negative: blue stays at its floor
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (Klavex::LogoColourForLevel (c.level).getARGB(), c.colour) << c.level;
        EXPECT_FLOAT_EQ (Klavex::LogoSpinForLevel (c.level), c.spin);
    }
}

// The idle editor leaves an unchanged logo alone; any visible change repaints it.
TEST (EditorReadouts, LogoRepaintsOnlyWhenItsPictureChanges)
{
    // shownLevel is the level the logo's current colour came from, and level is the new one.
    struct Case { const char* what; float shownLevel, level; bool repaint; };
    const Case cases[] = {
        { "silence after silence", 0.0f, 0.0f, false },
        { "a resting instrument's hum", 1.0e-8f, 1.0e-8f, false },
        { "a quiet tail still turns the cogwheel", 0.01f, 0.01f, true },
        { "the colour changes with the level", 0.2f, 0.5f, true },
        { "back to silence: the colour goes grey", 0.5f, 0.0f, true },
    };
    for (const auto& c : cases)
    {
        const auto shown = Klavex::LogoColourForLevel (c.shownLevel);
        const auto next = Klavex::LogoColourForLevel (c.level);
        // The spin of 1.0e-8 is above zero yet causes no repaint, while the spin of 0.01 (0.0005)
        // does, so a spin this small with an unchanged colour does not count as a visible change.
        EXPECT_EQ (Klavex::LogoNeedsRepaint (shown, next, Klavex::LogoSpinForLevel (c.level)), c.repaint) << c.what;
    }
}
