#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The standalone program's settings file, <application data>/Klavex/Klavex.settings.
namespace QelStandalone::SettingsFile
{
juce::PropertiesFile::Options MakeOptions (const juce::String& applicationName);

// A settings file that does not read as a property file is moved aside to "<name>.corrupt"
// (replacing an older one), so the program starts from defaults and the damaged file stays there
// to be looked at. Returns true when the file was set aside.
bool SetAsideIfUnreadable (const juce::File& settingsFile);
} // namespace QelStandalone::SettingsFile
