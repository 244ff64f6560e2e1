#pragma once

#include <optional>

#include "core/PluginProcessor.h"
#include "tools/render/RenderFailure.h"
#include "tools/render/RenderOptions.h"

// Gives the processor the starting values the options pick (a program, the defaults or a saved
// state), then the single parameter settings. Changes made here reach the sound at the
// processor's next block, as a host's changes would.
std::optional<RenderFailure> ApplySoundOptions (KlavexAudioProcessor& processor, const RenderOptions& options);

// The starting sound in words, for the summary line: the program (number and name), the
// defaults or the state file, and how many single settings follow.
juce::String DescribeSound (KlavexAudioProcessor& processor, const RenderOptions& options);

// The programs of the bank, "index<TAB>name" one a line.
juce::String ListPrograms (KlavexAudioProcessor& processor);
