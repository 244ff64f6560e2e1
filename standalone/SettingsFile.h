#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The standalone program's settings file, <application data>/Klavex/Klavex.settings.
namespace QelStandalone::SettingsFile
{
// The key under which the sound's state blob is kept, in base64.
inline constexpr const char* stateKey = "filterState";

juce::PropertiesFile::Options MakeOptions (const juce::String& applicationName);

// A settings file that is not a regular, well-formed property file of a sane size and nesting,
// or whose state blob does not decode, is moved aside to "<name>.corrupt" (or, when an earlier
// copy has that name, "<name> (2).corrupt" and so on: no copy is replaced), so the program starts
// from defaults and the damaged file stays there to be looked at. A link to a regular file is
// followed: the file it names is moved, beside itself. A file we may not read (permissions) is
// no damage and stays. Returns true when the file was set aside.
bool SetAsideIfUnreadable (const juce::File& settingsFile);

// Decodes a blob written by MemoryBlock::toBase64Encoding ("<size>.<characters>") only when the
// size is a plain number that the characters make up exactly, so a damaged size ("-1",
// "99999999999") never decides how much memory is taken. False, leaving `blob` empty, otherwise.
bool DecodeBlob (const juce::String& text, juce::MemoryBlock& blob);

// Moves an existing settings file aside the same way, readable or not (the last start crashed
// before it was over). Returns where it was kept; none when there was no file or it stayed.
juce::File SetAside (const juce::File& settingsFile);

// The settings file as the program reads and writes it: the file a symbolic link at the usual
// place names, so that saving replaces that file and leaves the link. A file we may not read is
// never saved over: the program runs on defaults and says so on its error output.
std::unique_ptr<juce::PropertiesFile> Open (const juce::PropertiesFile::Options& options);
} // namespace QelStandalone::SettingsFile
