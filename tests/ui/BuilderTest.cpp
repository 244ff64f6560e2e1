#include "UITestSupport.h"

using namespace UITest;

TEST (Builder, BuildsPagesWidgetsAndCaptionsFromALayout)
{
    addStrip ("btn-strip.png", 2, 20, 30);
    const auto ui = build (layoutWith (R"(
        <Parameter ID="btn_A" Type="ImgButton" PosX="10" PosY="20" Width="20" Height="30"><ImgButton ButtonImage="btn-strip.png" ButtonType="Latch" Frames="2"/></Parameter>
        <Parameter ID="sld_B" Label="Bee" Type="CustomSlider" PosX="50" PosY="60" Width="150" Height="30" Min="0" Max="1" Default="0.25"><CustomSlider Color="0xFFD6CF92"/></Parameter>)"));

    ASSERT_EQ (ui->pages.size(), 1);
    EXPECT_EQ (ui->productCode, "QTST");
    EXPECT_EQ (ui->productName, "Test");
    EXPECT_EQ (ui->getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
    EXPECT_EQ (ui->pages[0]->getName(), "panel_main");

    auto* button = find<ImgToggleButton> (*ui, "btn_A");
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (10, 20, 20, 30));

    auto* slider = find<QelCustomSlider> (*ui, "sld_B");
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getValue(), 0.25);
    ASSERT_EQ (ui->labels.size(), 1);
    EXPECT_EQ (ui->labels[0]->getText(), "Bee");
    EXPECT_EQ (ui->labels[0]->findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (ui->labels[0]->getFont().getHeight(), 15.0f);
}
