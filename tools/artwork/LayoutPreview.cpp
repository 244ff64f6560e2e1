#include "LayoutPreview.h"

#include <map>
#include "core/Parameters.h"
#include "ui/PluginUI.h"

namespace Artwork
{
namespace
{
// Serves resource names ("DamperKnob_png") from the files of a folder ("DamperKnob.png"). The
// bytes stay loaded for the life of the program, as the interface's image cache expects.
QelResources::Lookup folderLookup (const juce::File& folder)
{
    auto loaded = std::make_shared<std::map<juce::String, juce::MemoryBlock>>();
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        file.loadFileAsData ((*loaded)[QelResources::toResourceName (file.getFileName())]);

    return [loaded] (const juce::String& resourceName) -> QelResources::Bytes
    {
        const auto found = loaded->find (resourceName);
        if (found == loaded->end())
            return {};
        return { found->second.getData(), (int) found->second.getSize() };
    };
}
} // namespace

juce::Image previewPage (const juce::String& layoutText, const juce::String& pageName, const juce::File& imageFolder)
{
    PluginUI ui;
    ui.resources = folderLookup (imageFolder);
    ui.platform = "Standalone ";
    ui.ParseXmlUI (layoutText);
    ui.tabs->setTabBarDepth (0);

    auto* page = ui.tabs->getTabContentComponentByTabName (pageName);
    if (page == nullptr)
        return {};
    ui.setVisible (true);
    ui.resized();
    ui.setCurrentTabByName (pageName);

    // Widgets show the instrument's defaults, as they do when the editor opens on a new program.
    for (const auto& row : Klavex::Parameters)
        if (! juce::String (row.paramID).startsWith ("cmb_"))
            ui.Update (row.paramID, row.defaultValue);

    return ui.createComponentSnapshot (ui.getLocalBounds(), true, 1.0f);
}
} // namespace Artwork
