/*
 * Checks the standalone audio/MIDI settings panel and the dialog that shows it. Both use a
 * StandalonePluginHolder built over a temporary settings file with no inputs and two outputs.
 * FindChild searches the component tree below a component, and FindDialog searches the desktop's
 * top-level windows by name.
 */
#include "StandaloneTestSupport.h"

#include "standalone/SettingsComponent.h"

using QelStandalone::StandalonePluginHolder;

namespace
{
template <typename Type>
Type* FindChild (juce::Component& parent)
{
    // Depth-first: each child is tested before its own children, so the first match in child order
    // is returned, or nullptr when nothing matches.
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* deeper = FindChild<Type> (*child))
            return deeper;
    }
    return nullptr;
}

juce::DialogWindow* FindDialog (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    // Only top-level desktop components are visited, which is where the dialog opened by
    // showAudioSettingsDialog is found.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); dialog != nullptr && dialog->getName() == title)
            return dialog;
    return nullptr;
}

struct HolderFixture : ::testing::Test
{
    TemporarySettings settings;
    // Declared after settings, so the properties file exists when the holder is built and is
    // destroyed only after the holder.
    StandalonePluginHolder holder { settings.file.get(), false, juce::String(), nullptr, OutputOnly(), false };
};
} // namespace

TEST_F (HolderFixture, PanelHasTheDeviceSelectorOnBlackAndNoMuteSwitch)
{
    StandalonePluginHolder::SettingsComponent panel (holder, holder.deviceManager, 0, 2);
    panel.setSize (500, 550);

    EXPECT_TRUE (panel.isOpaque());
    EXPECT_NE (FindChild<juce::AudioDeviceSelectorComponent> (panel), nullptr);
    // Only the panel's direct children are checked for the mute button's text.
    for (auto* child : panel.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            EXPECT_NE (button->getButtonText(), "Mute audio input");
        }
    }

    for (int id : { (int) juce::ResizableWindow::backgroundColourId, (int) juce::ComboBox::backgroundColourId,
                     (int) juce::PopupMenu::backgroundColourId, (int) juce::ListBox::backgroundColourId,
                     (int) juce::TextButton::buttonColourId })
        EXPECT_EQ (panel.getLookAndFeel().findColour (id), juce::Colours::black);
    // The scrollbar thumb is mid grey, the one colour here that is not black.
    EXPECT_EQ (panel.getLookAndFeel().findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xff808080));

    const auto picture = panel.createComponentSnapshot (panel.getLocalBounds());
    // The bottom-right pixel of a 500 x 550 panel is at (499, 549). Black there shows that the
    // background fills the whole panel.
    EXPECT_EQ (picture.getPixelAt (499, 549), juce::Colours::black);
}

TEST_F (HolderFixture, PanelSaysWhenNoDeviceIsOpen)
{
    // Closing the device before the panel is made means the panel is built in the no-device state.
    holder.deviceManager.closeAudioDevice();
    StandalonePluginHolder::SettingsComponent panel (holder, holder.deviceManager, 0, 2);
    panel.setSize (500, 550);

    bool saysSo = false;
    for (auto* child : panel.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            saysSo = saysSo || (label->isVisible() && label->getText().contains ("No audio device is open"));
    EXPECT_TRUE (saysSo);
}

TEST_F (HolderFixture, DialogIsTitledSizedBlackFixedAndClosesWithEscape)
{
    holder.showAudioSettingsDialog();
    auto* dialog = FindDialog ("Audio/MIDI Settings");
    ASSERT_NE (dialog, nullptr);

    // 500 x 550; without a window manager the frame it would draw is added to the content.
    auto* panel = dynamic_cast<StandalonePluginHolder::SettingsComponent*> (dialog->getContentComponent());
    ASSERT_NE (panel, nullptr);
    EXPECT_GE (panel->getWidth(), 500);
    EXPECT_LE (panel->getWidth(), 510);
    EXPECT_GE (panel->getHeight(), 550);
    EXPECT_LE (panel->getHeight(), 580);
    EXPECT_FALSE (dialog->isResizable());
    EXPECT_TRUE (dialog->isUsingNativeTitleBar());
    EXPECT_EQ (dialog->getBackgroundColour(), juce::Colours::black);

    // Called through the Component base so that the dialog's own key handling runs by virtual
    // dispatch.
    static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // The dialog closes through the message loop, so the loop runs for up to 200 ms before the
    // dialog is looked for again.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (FindDialog ("Audio/MIDI Settings"), nullptr);
}
