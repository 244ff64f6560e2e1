#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

#include "tools/render/RenderFailure.h"
#include "tools/render/RenderOptions.h"

class KlavexAudioProcessor;

// What klavex-render makes sure of before and after it sets the instrument up, so that it never
// destroys a file it was not asked to replace and never reports success for something else than
// what was asked.
namespace RenderChecks
{
// The output must not be the input (the same file under any name or link), and an existing
// file is replaced only with --force.
std::optional<RenderFailure> CheckOutputPath (const RenderOptions& options);

// The data folder must be a folder that exists or can be made.
std::optional<RenderFailure> PrepareDataFolder (const juce::String& folder);

// Files in the data folder that hold banks moved aside as unreadable.
juce::Array<juce::File> SetAsideBanks (const juce::String& folder);

// After the processor was built on `folder`: the bank must hold programs (a warning only when
// the options do not need it), the tuning table should have been saved, and a bank moved aside
// (not in `setAsideBefore`) is reported. Prints the warnings; returns the failure.
std::optional<RenderFailure> CheckDataFolder (KlavexAudioProcessor& processor, const RenderOptions& options,
                                              const juce::Array<juce::File>& setAsideBefore);

// Whether any note-on of `events` reaches one of the 60 keys with the processor's channel and
// octave-shift options.
bool PlaysAnyKey (const juce::MidiMessageSequence& events, const KlavexAudioProcessor& processor);

void Warn (const juce::String& message);
} // namespace RenderChecks
