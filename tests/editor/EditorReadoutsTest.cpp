#include <gtest/gtest.h>

#include "editor/EditorReadouts.h"

TEST (EditorReadouts, BubbleTexts)
{
    struct Case { const char* id; double value; bool singlePickup; const char* expected; };
    const Case cases[] = {
        { "sld_Volume", 0.999, false, "99%" },
        { "sld_Volume", 0.505, false, "50%" },
        { "SLD_Other", 1.0, false, "100%" },
        { "sld_DelayTime", 0.0, false, "1.0 ms" },
        { "sld_DelayTime", 1.0, false, "500.0 ms" },
        { "sld_PhaserRate", 0.5, false, "5.0 Hz" },
        { "sld_WahRateSens", 0.5, false, "2.5 Hz" },
        { "btn_CD", 1.0, false, "SINGLE PICKUP" },
        { "btn_CD", 0.0, true, "BOTH PICKUPS" },
        { "btn_AB", 1.0, false, "IN PHASE" },
        { "btn_AB", 0.0, false, "OUT OF PHASE" },
        { "btn_AB", 1.0, true, "NECK PICKUP" },
        { "btn_AB", 0.0, true, "BRIDGE PICKUP" },
        { "cmb_AmpType", 2.0, false, "" },
        { "btn_WahSwitch", 1.0, false, "" },
        { "btn_Prev", 0.0, false, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Klavex::BubbleText (c.id, c.value, c.singlePickup), c.expected) << c.id << " " << c.value;
}

TEST (EditorReadouts, LogoColourAndSpinFollowTheLevel)
{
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
        EXPECT_EQ (Klavex::LogoNeedsRepaint (shown, next, Klavex::LogoSpinForLevel (c.level)), c.repaint) << c.what;
    }
}
