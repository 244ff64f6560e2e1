#pragma once

#include "standalone/StandalonePluginHolder.h"

#include <gtest/gtest.h>

// A settings file of its own in a fresh temporary folder, removed afterwards.
struct TemporarySettings
{
    juce::TemporaryFile folder { "klavex-settings" };
    std::unique_ptr<juce::PropertiesFile> file;

    TemporarySettings()
    {
        folder.getFile().createDirectory();
        reopen();
    }

    ~TemporarySettings() { folder.getFile().deleteRecursively(); }

    juce::File path() const { return folder.getFile().getChildFile ("Klavex.settings"); }

    // Saves what is pending and reads the file again, as a restart of the program would.
    void reopen()
    {
        if (file != nullptr)
            file->saveIfNeeded();
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1;
        file = std::make_unique<juce::PropertiesFile> (path(), options);
    }
};

inline juce::Array<QelStandalone::StandalonePluginHolder::PluginInOuts> OutputOnly()
{
    return { QelStandalone::StandalonePluginHolder::PluginInOuts { 0, 2 } };
}

inline juce::MemoryBlock StateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}
