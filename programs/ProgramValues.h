#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <utility>
#include <vector>

// Moving parameter values between the processor and a "Program" element, shared by the program
// bank and the plug-in state.
namespace ProgramValues
{
using ParameterList = juce::Array<juce::AudioProcessorParameter*>;

// The number a text holds as a whole (blanks around it aside): sign, digits with at most one
// point, an exponent. None for "abc", "0.5x", "" and the like.
std::optional<double> WholeNumber (const juce::String& text);

juce::String IdOf (const juce::AudioProcessorParameter& parameter);
juce::String NameOf (const juce::AudioProcessorParameter& parameter);

// Which entries carry a usable value, and what becomes of a parameter without one. A program of
// the bank file follows the file's own rules: an entry without "Value" reads as 0, values above 1
// count as 1, and a parameter without a usable entry takes its default value, so that a program
// sounds the same whatever was set before it. A state blob comes from a host, which keeps what
// the processor wrote: an entry whose "Value" is not, as a whole, a number in 0..1 is damage and
// ignored, and a parameter without a usable entry keeps its value.
enum class ValueRule
{
    bankFile,
    stateBlob
};

// What applying `program` sets: (index in `parameters`, value) in list order, one pair per
// parameter that gets a value (every parameter with an ID, for a bank file's program), that
// value being the one Apply leaves.
using RecalledValues = std::vector<std::pair<int, float>>;
RecalledValues Read (const juce::XmlElement& program, const ParameterList& parameters, ValueRule rule = ValueRule::bankFile);

// For every parameter, in list order, applies each entry of `program` whose "ID" is the
// parameter's ID (any tag, file order, so the last one wins). Entries without a usable value
// (negative, not a number, infinite; for a state blob also above 1 or not wholly a number) do
// not count; values above 1 count as 1 in a bank file. Each parameter is set and notified once.
// Returns how many parameters were set.
int Apply (const juce::XmlElement& program, const ParameterList& parameters, ValueRule rule = ValueRule::bankFile);

// The normalised value `parameter` reports after being set to `value` (snapped to its steps).
float ValueAfterSetting (const juce::AudioProcessorParameter& parameter, float value);

// Writes each parameter's current value into the entry of `program` that has the parameter's
// name, appending an entry ("ID", "Name") for parameters without one. Other entries are left as
// they are.
void Store (juce::XmlElement& program, const ParameterList& parameters);

// Sets the parameter and notifies its listeners (the processor's dispatch).
void SetAndNotify (juce::AudioProcessorParameter& parameter, float value);
} // namespace ProgramValues
