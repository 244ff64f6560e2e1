#include "standalone/SettingsFile.h"

namespace QelStandalone::SettingsFile
{
juce::PropertiesFile::Options MakeOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.folderName = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                         + "/" + applicationName + "/";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

bool SetAsideIfUnreadable (const juce::File& settingsFile)
{
    if (! settingsFile.existsAsFile())
        return false;

    // The property file writes its XML whole (a temporary file renamed over the old one), so a
    // file that does not parse was damaged elsewhere.
    const auto document = juce::XmlDocument::parse (settingsFile);
    if (document != nullptr && document->hasTagName ("PROPERTIES"))
        return false;

    const auto aside = settingsFile.getSiblingFile (settingsFile.getFileName() + ".corrupt");
    aside.deleteFile();
    return settingsFile.moveFileTo (aside);
}
} // namespace QelStandalone::SettingsFile
