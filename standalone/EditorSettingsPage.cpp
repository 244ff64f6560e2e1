/*
 * Connects the editor's audio/MIDI settings page to the standalone program. Register stores
 * CreatePanel in PluginUI's factory hook. CreatePanel finds the plugin holder through the
 * desktop's windows, builds a settings panel over that holder's device manager, and paints the
 * panel's look and feel in the colours the request asks for.
 */
#include "standalone/EditorSettingsPage.h"

#include "standalone/SettingsComponent.h"
#include "standalone/StandaloneFilterWindow.h"
#include "ui/PluginUI.h"

namespace QelStandalone::EditorSettingsPage
{
namespace
{
StandalonePluginHolder* FindPluginHolder()
{
    auto& desktop = juce::Desktop::getInstance();
    // Only the desktop's top-level components are searched, and the first standalone window found
    // wins.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<StandaloneFilterWindow*> (desktop.getComponent (i)))
            return window->getPluginHolder();
    return nullptr;
}

std::unique_ptr<juce::Component> CreatePanel (const PluginUI::AudioMidiSettingsRequest& request)
{
    auto* holder = FindPluginHolder();
    // With no standalone window there is no panel, and the caller gets nullptr.
    if (holder == nullptr)
        return nullptr;

    int inputs = 0, outputs = 0;
    // Channel counts come from the first configuration only. An empty configuration leaves 0
    // inputs and 0 outputs, and jmax raises negative counts to 0.
    if (! holder->getChannelConfiguration().isEmpty())
    {
        inputs = juce::jmax (0, (int) holder->getChannelConfiguration()[0].numIns);
        outputs = juce::jmax (0, (int) holder->getChannelConfiguration()[0].numOuts);
    }

    auto panel = std::make_unique<StandalonePluginHolder::SettingsComponent> (*holder, holder->deviceManager, inputs, outputs);
    auto& scheme = panel->getSchemeLookAndFeel();
    scheme.setColour (juce::ResizableWindow::backgroundColourId, request.pageColour);
    // The page colour is always set, but combo boxes, lists, menus and buttons are recoloured only
    // when the request carries a content colour.
    if (request.hasContentColour)
        for (int id : { (int) juce::ComboBox::backgroundColourId, (int) juce::ListBox::backgroundColourId,
                        (int) juce::PopupMenu::backgroundColourId, (int) juce::TextButton::buttonColourId })
            scheme.setColour (id, request.contentColour);
    return panel;
}
} // namespace

void Register()
{
    PluginUI::createAudioMidiSettings = CreatePanel;
}
} // namespace QelStandalone::EditorSettingsPage
