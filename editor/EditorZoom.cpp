// The editor's size: zoom (per instance, with a default for new instances) and the host's scale.
#include "editor/PluginEditor.h"

#include "core/PluginProcessor.h"
#include "ui/PluginUI.h"
#include "ui/QelCustomComboBox.h"

#include <cmath>

namespace
{
const char* const zoomOptionKey = "EditorZoom";

int LimitedZoom (int percent)
{
    return juce::jlimit (KlavexAudioProcessor::minimumEditorZoom, KlavexAudioProcessor::maximumEditorZoom, percent);
}
} // namespace

int KlavexAudioProcessorEditor::InitialZoom()
{
    if (const int stored = processor.editorZoomPercent.load(); stored != 0)
        return LimitedZoom (stored);
    // The options file is anyone's to edit: only a plain number counts, limited to the range.
    const auto text = processor.GetGlobalOption (zoomOptionKey, "100").trim();
    if (text.isEmpty() || text.length() > 4 || ! text.containsOnly ("0123456789"))
        return 100;
    return LimitedZoom (text.getIntValue());
}

void KlavexAudioProcessorEditor::MakeResizable()
{
    zoomDefaultWriter.write = [this] { processor.SetGlobalOption (zoomOptionKey, juce::String (zoomPercent)); };
    // The host may resize the window, and the corner handle resizes it anywhere (the standalone
    // window and hosts without a frame of their own).
    setResizable (true, true);
    ApplySizeLimits();
    zoomPercent = InitialZoom();
    processor.editorZoomPercent = zoomPercent;
    setSize (SizeForZoom (zoomPercent).getWidth(), SizeForZoom (zoomPercent).getHeight());
    resized();
    zoomFollowsSize = true;
}

juce::Rectangle<int> KlavexAudioProcessorEditor::SizeForZoom (int percent) const
{
    const float scale = (float) percent / 100.0f * hostScale;
    return { juce::roundToInt ((float) designWidth * scale), juce::roundToInt ((float) designHeight * scale) };
}

void KlavexAudioProcessorEditor::ApplySizeLimits()
{
    const juce::ScopedValueSetter<bool> fixed (zoomFollowsSize, false);
    const auto smallest = SizeForZoom (KlavexAudioProcessor::minimumEditorZoom);
    const auto largest = SizeForZoom (KlavexAudioProcessor::maximumEditorZoom);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setResizeLimits (smallest.getWidth(), smallest.getHeight(), largest.getWidth(), largest.getHeight());
}

void KlavexAudioProcessorEditor::SetZoom (int percent)
{
    if (processor.isMobileStandalone)
        return;
    const juce::ScopedValueSetter<bool> fixed (zoomFollowsSize, false);
    zoomPercent = LimitedZoom (percent);
    processor.editorZoomPercent = zoomPercent;
    const auto size = SizeForZoom (zoomPercent);
    setSize (size.getWidth(), size.getHeight());
}

void KlavexAudioProcessorEditor::setScaleFactor (float newScale)
{
    // Hosts are outside: a scale that is no number or absurd counts as none.
    const float scale = std::isfinite (newScale) && newScale > 0.0f ? juce::jlimit (0.5f, 4.0f, newScale) : 1.0f;
    if (scale == hostScale)
        return;
    hostScale = scale;
    if (processor.isMobileStandalone)
        return;
    ApplySizeLimits();
    SetZoom (zoomPercent);
}

void KlavexAudioProcessorEditor::NoteZoomOfScale (float scale)
{
    if (! zoomFollowsSize)
        return;
    const int percent = LimitedZoom (juce::roundToInt (100.0f * scale / hostScale));
    if (percent == zoomPercent)
        return;
    zoomPercent = percent;
    processor.editorZoomPercent = percent;
    zoomDefaultWriter.startTimer (500);
}

void KlavexAudioProcessorEditor::WriteZoomDefault()
{
    zoomDefaultWriter.stopTimer();
    if (zoomDefaultWriter.write != nullptr)
        zoomDefaultWriter.write();
}

void KlavexAudioProcessorEditor::FollowStoredZoom()
{
    const int stored = processor.editorZoomPercent.load();
    if (stored != 0 && stored != zoomPercent)
        SetZoom (stored);
}

void KlavexAudioProcessorEditor::OpenZoomChoices()
{
    auto* choices = dynamic_cast<QelCustomComboBox*> (
        pluginUI->getChildComponentByID ("cmb_Zoom", pluginUI->tabs->getTabContentComponentByTabName ("MAIN")));
    if (choices == nullptr)
        return;
    choices->setSelectedId (zoomPercent); // marked when it is one of the choices
    // After the click that chose "Zoom..." has been handled: the sizes' list closes at any
    // release outside it, and that click's release is still on its way.
    juce::Component::SafePointer<QelCustomComboBox> list (choices);
    juce::MessageManager::callAsync ([list]
    {
        if (list != nullptr)
            list->Show();
    });
}
