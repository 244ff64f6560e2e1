/*
 * Checks that a layout panel marked `SpecialFunction="AudioMidiSettings"` shows the standalone
 * audio and MIDI settings panel inside a viewport. The panel takes its background from the
 * layout's `Color` and the control colours from `ContentColor`. The window is built first and the
 * layout parsed afterwards, so the panel the UI embeds already exists.
 */
#include "StandaloneTestSupport.h"

#include "standalone/SettingsComponent.h"
#include "standalone/StandaloneFilterWindow.h"
#include "ui/PluginUI.h"

using QelStandalone::StandalonePluginHolder;

namespace
{
// `Color` is expected as the panel background, and `ContentColor` for combo boxes, lists, menus
// and buttons.
const char* const deviceSettingsLayout = R"(
<Product Name="Klavex" Code="QLKV" Width="1024" Height="512">
  <MainWindow>
    <Panel ID="panel_main" Name="MAIN" Color="0xFF000000"/>
    <Panel ID="panel_device_settings" Name="DEVICE SETTINGS" Color="0xFF102030"
           SpecialFunction="AudioMidiSettings" WithCloseButton="True" ContentColor="0xFF323230"/>
  </MainWindow>
</Product>)";
} // namespace

TEST (EditorSettingsPage, EmbedsThePanelOfTheWindowsHolderInTheLayoutsColours)
{
    TemporarySettings settings;
    QelStandalone::StandaloneFilterWindow window ("Klavex", juce::Colours::black, settings.file.get(), false,
                                                 juce::String(), nullptr, OutputOnly(), false);

    PluginUI ui;
    ui.platform = "Standalone ";
    ui.ParseXmlUI (deviceSettingsLayout);

    // The settings panel must be the standalone holder's own component type.
    auto* panel = dynamic_cast<StandalonePluginHolder::SettingsComponent*> (ui.settingsComponent.get());
    ASSERT_NE (panel, nullptr);
    // Fixed bounds of the embedded panel, scrolled by the enclosing viewport.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1004, 690));
    EXPECT_NE (panel->findParentComponentOfClass<juce::Viewport>(), nullptr);

    auto& colours = panel->getLookAndFeel();
    EXPECT_EQ (colours.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xFF102030));
    for (int id : { (int) juce::ComboBox::backgroundColourId, (int) juce::ListBox::backgroundColourId,
                    (int) juce::PopupMenu::backgroundColourId, (int) juce::TextButton::buttonColourId })
        EXPECT_EQ (colours.findColour (id), juce::Colour (0xFF323230));
}
