// The layout the program carries, built from the embedded resources as the editor builds it.
#include "UITestSupport.h"

TEST (ShippedLayout, BuildsItsPagesAndInstrumentWidgetsFromTheEmbeddedResources)
{
    const auto layout = QelResources::loadText (QelResources::findEmbedded, "Klavex.xml");
    ASSERT_TRUE (layout.isNotEmpty());

    PluginUI ui;
    ui.platform = {};   // as a plug-in: no device settings page
    ui.ParseXmlUI (layout);

    EXPECT_EQ (ui.productCode, "QLKV");
    EXPECT_EQ (ui.getBounds(), juce::Rectangle<int> (0, 0, 1024, 512));
    EXPECT_EQ (ui.tabs->getTabNames(), juce::StringArray ({ "MAIN", "SETTINGS", "HELP" }));
    ASSERT_EQ (ui.backgrounds.size(), 2);
    EXPECT_EQ (ui.backgrounds[0]->getBounds(), juce::Rectangle<int> (0, 0, 1024, 512));

    auto* main = ui.tabs->getTabContentComponentByTabName ("MAIN");
    auto* volume = dynamic_cast<QelCustomKnob*> (ui.getChildComponentByID ("sld_Volume", main));
    ASSERT_NE (volume, nullptr);
    EXPECT_EQ (volume->getBounds(), juce::Rectangle<int> (865, 78, 50, 50));
    EXPECT_EQ (volume->getKnobLookAndFeel().innerLabel, "VOL");

    for (const auto* id : { "btn_Brilliant", "btn_Treble", "btn_Medium", "btn_Soft", "btn_CD", "btn_AB" })
    {
        auto* tab = dynamic_cast<ImgToggleButton*> (ui.getChildComponentByID (id, main));
        ASSERT_NE (tab, nullptr) << id;
        EXPECT_TRUE (tab->isLatching()) << id;
        EXPECT_EQ (tab->getFrameCount(), 2) << id;
    }

    auto* damper = dynamic_cast<ImgVerticalSlider*> (ui.getChildComponentByID ("sld_Damper", main));
    ASSERT_NE (damper, nullptr);
    EXPECT_EQ (damper->getTravel(), 222 - 66);

    for (const auto* id : { "btn_OpenMenu", "btn_Write", "btn_Prev", "btn_Next", "btn_Compare", "btn_Help", "btn_Settings" })
        EXPECT_NE (dynamic_cast<SingleFrameImgButton*> (ui.getChildComponentByID (id, main)), nullptr) << id;
    EXPECT_NE (dynamic_cast<PluginUI::ClickableLabel*> (ui.getChildComponentByID ("btn_Cowbell", main)), nullptr);

    // The device settings button exists in the standalone application only.
    auto* settings = ui.tabs->getTabContentComponentByTabName ("SETTINGS");
    EXPECT_EQ (ui.getChildComponentByID ("btn_OpenDeviceSettings", settings), nullptr);
    EXPECT_NE (dynamic_cast<QelCustomKnob*> (ui.getChildComponentByID ("sld_PickupFeedback", settings)), nullptr);
}

// A layout far longer than any of ours (a damaged or foreign file) builds nothing instead of being
// read whole; the shipped layout with the same padding kept under the limit still builds.
TEST (ShippedLayout, ALayoutOfOverAMillionCharactersIsNotRead)
{
    const auto layout = QelResources::loadText (QelResources::findEmbedded, "Klavex.xml");
    ASSERT_TRUE (layout.isNotEmpty());
    for (const auto& [padding, builds] : { std::pair { 900000, true }, std::pair { 1100000, false } })
    {
        PluginUI ui;
        ui.platform = {};
        ui.ParseXmlUI (layout + "<!--" + juce::String::repeatedString ("x", padding) + "-->");
        EXPECT_EQ (ui.productCode == "QLKV", builds) << padding;
    }
}
