#pragma once

#include <juce_core/juce_core.h>

// The parameters as a user of the command line meets them: what --list-parameters prints, and
// the IDs a mistyped one probably meant.
namespace ParameterGuide
{
// One line per parameter: ID, name, default, and what a value in 0..1 means.
juce::String List();

// Up to `count` parameter IDs closest to `id` (by edits, ignoring case), closest first.
juce::StringArray ClosestIds (const juce::String& id, int count = 3);
} // namespace ParameterGuide
