/*
 * Copies parameter values between a processor's parameter list and the child entries of a
 * "Program" XML element. Read and Apply find entries by their "ID" attribute, and ValueRule
 * decides which entries count. Read works out every value first, and Apply only then sets and
 * notifies each parameter. Store goes the other way: it matches entries by their "Name" attribute
 * and writes each parameter's current normalised value into "Value".
 */
#include "programs/ProgramValues.h"

#include <cmath>
#include <optional>

namespace
{
// The number a text holds as a whole (blanks around it aside): sign, digits with at most one
// point, an exponent. None for "abc", "0.5x", "" and the like.
std::optional<double> ReadWholeNumber (const juce::String& text)
{
    // `p` walks the trimmed text, and `digits` both counts and steps over a run of digits. For
    // "1.5e-3", sign none, then 1 digit, point, 1 digit, 'e', '-', 1 digit, and the end is
    // reached, so the text is accepted.
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    auto digits = [&p] {
        int count = 0;
        for (; juce::CharacterFunctions::isDigit (*p); ++p)
            ++count;
        return count;
    };
    if (*p == '+' || *p == '-')
        ++p;
    int mantissa = digits();
    if (*p == '.')
    {
        ++p;
        mantissa += digits();
    }
    // ".5" and "5." pass because the digits on either side of the point add up, but "." or "e5"
    // leave a mantissa of 0.
    if (mantissa == 0)
        return std::nullopt;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        // An exponent needs at least one digit, so "1e" and "1e+" are rejected.
        if (digits() == 0)
            return std::nullopt;
    }
    // Anything left over, such as the 'x' of "0.5x", rejects the whole text.
    if (! p.isEmpty())
        return std::nullopt;
    // The conversion runs only after the shape check has passed.
    return trimmed.getDoubleValue();
}

std::optional<float> UsableValue (const juce::XmlElement& entry, ProgramValues::ValueRule rule)
{
    std::optional<double> value;
    // A state blob's text must be wholly a number, and anything above 1 drops the entry instead of
    // being clamped. A bank file reads the attribute leniently, and a missing "Value" reads as 0.
    if (rule == ProgramValues::ValueRule::stateBlob)
    {
        value = ProgramValues::WholeNumber (entry.getStringAttribute ("Value"));
        if (value && *value > 1.0)
            return std::nullopt;
    }
    else
        value = entry.getDoubleAttribute ("Value", 0.0);
    // A negative Value marks an entry without a value. Anything that is not a finite number
    // comes from a damaged file and must never reach the sound engine.
    if (! value || ! std::isfinite (*value) || *value < 0.0)
        return std::nullopt;
    // Only a bank file can still hold a value above 1 here: 1.7 becomes 1.0, while a state blob's
    // "1.7" was already dropped.
    return static_cast<float> (std::min (*value, 1.0));
}
} // namespace

namespace ProgramValues
{
std::optional<double> WholeNumber (const juce::String& text)
{
    return ReadWholeNumber (text);
}

juce::String IdOf (const juce::AudioProcessorParameter& parameter)
{
    if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
        return withId->paramID;
    return {};
}

juce::String NameOf (const juce::AudioProcessorParameter& parameter)
{
    if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
        return withId->name;
    return parameter.getName (1024);
}

void SetAndNotify (juce::AudioProcessorParameter& parameter, float value)
{
    parameter.setValue (value);
    parameter.sendValueChangedMessageToListeners (value);
}

RecalledValues Read (const juce::XmlElement& program, const ParameterList& parameters, ValueRule rule)
{
    RecalledValues values;
    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& parameter = *parameters.getUnchecked (index);
        const auto id = IdOf (parameter);
        // A parameter without an ID can never match an entry, so it is skipped under either rule.
        if (id.isEmpty())
            continue;
        std::optional<float> last;
        // Every child of any tag is scanned, and a later usable entry overwrites an earlier one.
        // An unusable entry keeps the earlier value: Value 0.3 followed by Value -1 leaves 0.3.
        for (auto* entry : program.getChildIterator())
            if (entry->getStringAttribute ("ID") == id)
                if (const auto value = UsableValue (*entry, rule))
                    last = *value;
        if (! last && rule == ValueRule::bankFile)
            last = parameter.getDefaultValue(); // what the program holds when it stores nothing
        if (last)
            values.emplace_back (index, *last);
    }
    return values;
}

int Apply (const juce::XmlElement& program, const ParameterList& parameters, ValueRule rule)
{
    // All values are worked out before the first setValue, so listeners reacting to one change
    // cannot alter what the rest of the program reads.
    const auto values = Read (program, parameters, rule);
    for (const auto& [index, value] : values)
        SetAndNotify (*parameters.getUnchecked (index), value);
    return static_cast<int> (values.size());
}

float ValueAfterSetting (const juce::AudioProcessorParameter& parameter, float value)
{
    // What setValue keeps and getValue gives back for a ranged parameter; others keep the value.
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
        return ranged->convertTo0to1 (ranged->convertFrom0to1 (value));
    return value;
}

void Store (juce::XmlElement& program, const ParameterList& parameters)
{
    for (auto* parameter : parameters)
    {
        const auto name = NameOf (*parameter);
        juce::XmlElement* entry = nullptr;
        for (auto* child : program.getChildIterator())
        {
            // The hasAttribute check stops an entry without "Name" from matching a parameter whose
            // name is empty. Only the first entry with a matching name is updated.
            if (child->hasAttribute ("Name") && child->getStringAttribute ("Name") == name)
            {
                entry = child;
                break;
            }
        }
        if (entry == nullptr)
        {
            // A new entry takes the parameter's ID too, so Read can find it again.
            entry = program.createNewChildElement ("Parameter");
            entry->setAttribute ("ID", IdOf (*parameter));
            entry->setAttribute ("Name", name);
        }
        entry->setAttribute ("Value", static_cast<double> (parameter->getValue())); // serialiseDouble
    }
}
} // namespace ProgramValues
