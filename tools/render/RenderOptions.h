#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// What the command line of klavex-render asks for.
struct RenderOptions
{
    struct ParameterSetting
    {
        juce::String id;
        float value = 0.0f; // normalised, 0..1
    };

    juce::File input;
    juce::File output;
    double rate = 44100.0;
    int blockSize = 512;
    int bitDepth = 24;
    // A fixed time after the last MIDI event; without it the render goes on until the sound has
    // died away (see RenderLength).
    std::optional<double> tailSeconds;
    // Longer renders are refused unless asked for: a file whose events lie hours away would
    // otherwise fill the disk.
    double maxLengthSeconds = 3600.0;
    bool force = false; // replace an existing output file

    // At most one of these picks the starting values; none keeps program 0, as the plug-in does.
    std::optional<int> programIndex;
    std::optional<juce::String> programName;
    bool initialise = false;
    std::optional<juce::File> stateFile;
    std::optional<juce::File> programFile; // an exported program (.klavex)

    std::vector<ParameterSetting> settings; // applied in command-line order, after the above
    std::optional<juce::String> dataFolder;  // ends with "/"; empty means the user's folder
    bool listPrograms = false;
    bool listParameters = false;
    bool showHelp = false;
    // Arguments that a listing ignores, to tell the user.
    juce::StringArray ignoredByListing;
};

// The output rates a render may have (in whole Hz, as a WAV file holds them).
constexpr int minRenderRate = 8000;
constexpr int maxRenderRate = 384000;

// Parses the arguments after the program name. Returns false with a one-line `error` when they
// make no sense. Program numbers and names are checked later, against the bank.
bool ParseRenderOptions (const juce::StringArray& args, RenderOptions& options, juce::String& error);

// The --help text.
juce::String RenderUsage();
