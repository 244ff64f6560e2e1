#pragma once

// The editor's "DEVICE SETTINGS" page shows the standalone program's audio/MIDI settings panel.
namespace QelStandalone::EditorSettingsPage
{
// Lets the interface builder make the panel for a page asking for the audio/MIDI settings: the
// panel works on the plugin holder of the first standalone window on the desktop. Idempotent.
void Register();
} // namespace QelStandalone::EditorSettingsPage
