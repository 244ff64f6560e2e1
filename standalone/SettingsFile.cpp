#include "standalone/SettingsFile.h"

#include "core/UntrustedXml.h"
#include "programs/ProgramBankFile.h"

#include <cstdio>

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

namespace
{
bool StoredBlobsDecode (const juce::XmlElement& properties)
{
    juce::MemoryBlock blob;
    for (auto* value : properties.getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == stateKey && value->getStringAttribute ("val").isNotEmpty()
            && ! DecodeBlob (value->getStringAttribute ("val"), blob))
            return false;
    return true;
}
} // namespace

bool DecodeBlob (const juce::String& text, juce::MemoryBlock& blob)
{
    blob.reset();
    const int dot = text.indexOfChar ('.');
    const auto size = text.substring (0, dot);
    const auto characters = text.substring (dot + 1);
    // The characters of the framework's encoding: '+', '.', digits and letters.
    if (dot <= 0 || dot > 9 || ! size.containsOnly ("0123456789")
        || ! characters.containsOnly ("+.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
        return false;
    const auto bytes = size.getLargeIntValue();
    if (bytes > UntrustedXml::maxFileBytes || characters.length() != (bytes * 8 + 5) / 6)
        return false;
    return blob.fromBase64Encoding (text);
}

namespace
{
enum class Found
{
    usable,
    missing,
    notReadable, // permissions: no damage
    damaged
};

// The property file writes its XML whole (a temporary file renamed over the old one), so a file
// that does not parse was damaged elsewhere.
Found Examine (const juce::File& settingsFile)
{
    const auto document = UntrustedXml::ParseFile (settingsFile);
    if (document.problem == UntrustedXml::Problem::missing)
        return Found::missing;
    if (document.problem == UntrustedXml::Problem::unreadable)
        return Found::notReadable;
    if (document.root != nullptr && document.root->hasTagName ("PROPERTIES") && StoredBlobsDecode (*document.root))
        return Found::usable;
    return Found::damaged;
}
} // namespace

bool SetAsideIfUnreadable (const juce::File& settingsFile)
{
    // A file we may not read is no damage: it stays where it is (Open then never writes over it).
    return Examine (settingsFile) == Found::damaged && SetAside (settingsFile) != juce::File();
}

juce::File SetAside (const juce::File& settingsFile)
{
    // Whatever stands there: a damaged file, a link, a pipe or a folder; numbered beside earlier
    // copies, as a bank's are.
    juce::File kept;
    return ProgramBankFile::SetAside (settingsFile, &kept) ? kept : juce::File();
}

std::unique_ptr<juce::PropertiesFile> Open (const juce::PropertiesFile::Options& options)
{
    const auto file = ProgramBankFile::ResolveLinks (options.getDefaultFile());
    auto opened = options;
    const auto found = Examine (file);
    if (found == Found::notReadable)
    {
        opened.doNotSave = true;
        std::fprintf (stderr, "Klavex: the settings file %s may not be read; it was left as it is, the defaults are "
                              "used and nothing is saved into it\n", file.getFullPathName().toRawUTF8());
    }
    else if (found == Found::damaged)
    {
        // Still there: it could not be moved aside. The framework's reader must never see it (deep
        // nesting would overflow its stack, a pipe would hang it), so the settings live in memory.
        opened.doNotSave = true;
        std::fprintf (stderr, "Klavex: the settings file %s is damaged and could not be moved aside; it was left as "
                              "it is, the defaults are used and nothing is saved into it\n", file.getFullPathName().toRawUTF8());
        return std::make_unique<juce::PropertiesFile> (juce::File(), opened);
    }
    return std::make_unique<juce::PropertiesFile> (file, opened);
}
} // namespace QelStandalone::SettingsFile
