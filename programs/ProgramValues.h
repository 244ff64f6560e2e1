#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

// Moving parameter values between the processor and a "Program" element, shared by the program
// bank and the plug-in state.
namespace ProgramValues
{
using ParameterList = juce::Array<juce::AudioProcessorParameter*>;

juce::String IdOf (const juce::AudioProcessorParameter& parameter);
juce::String NameOf (const juce::AudioProcessorParameter& parameter);

// What applying `program` sets: (index in `parameters`, value) in list order, one pair per
// parameter with an ID, that value being the one Apply leaves.
using RecalledValues = std::vector<std::pair<int, float>>;
RecalledValues Read (const juce::XmlElement& program, const ParameterList& parameters);

// For every parameter, in list order, applies each entry of `program` whose "ID" is the
// parameter's ID (any tag, file order, so the last one wins). Entries without a usable value
// (negative, not a number, infinite) do not count; values above 1 count as 1. A parameter
// without a usable entry takes its default value, so that a program sounds the same whatever
// was set before it. Each parameter is set and notified once.
void Apply (const juce::XmlElement& program, const ParameterList& parameters);

// The normalised value `parameter` reports after being set to `value` (snapped to its steps).
float ValueAfterSetting (const juce::AudioProcessorParameter& parameter, float value);

// Writes each parameter's current value into the entry of `program` that has the parameter's
// name, appending an entry ("ID", "Name") for parameters without one. Other entries are left as
// they are.
void Store (juce::XmlElement& program, const ParameterList& parameters);

// Sets the parameter and notifies its listeners (the processor's dispatch).
void SetAndNotify (juce::AudioProcessorParameter& parameter, float value);
} // namespace ProgramValues
