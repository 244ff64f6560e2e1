#include "programs/ProgramValues.h"

#include <cmath>

namespace ProgramValues
{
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

RecalledValues Read (const juce::XmlElement& program, const ParameterList& parameters)
{
    RecalledValues values;
    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& parameter = *parameters.getUnchecked (index);
        const auto id = IdOf (parameter);
        if (id.isEmpty())
            continue;
        float last = parameter.getDefaultValue(); // what the program holds when it stores nothing
        for (auto* entry : program.getChildIterator())
        {
            if (entry->getStringAttribute ("ID") != id)
                continue;
            const double value = entry->getDoubleAttribute ("Value", 0.0);
            // A negative Value marks an entry without a value. Anything that is not a finite
            // number comes from a damaged file and must never reach the sound engine.
            if (! std::isfinite (value) || value < 0.0)
                continue;
            last = static_cast<float> (std::min (value, 1.0));
        }
        values.emplace_back (index, last);
    }
    return values;
}

void Apply (const juce::XmlElement& program, const ParameterList& parameters)
{
    for (const auto& [index, value] : Read (program, parameters))
        SetAndNotify (*parameters.getUnchecked (index), value);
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
            if (child->hasAttribute ("Name") && child->getStringAttribute ("Name") == name)
            {
                entry = child;
                break;
            }
        }
        if (entry == nullptr)
        {
            entry = program.createNewChildElement ("Parameter");
            entry->setAttribute ("ID", IdOf (*parameter));
            entry->setAttribute ("Name", name);
        }
        entry->setAttribute ("Value", static_cast<double> (parameter->getValue())); // serialiseDouble
    }
}
} // namespace ProgramValues
