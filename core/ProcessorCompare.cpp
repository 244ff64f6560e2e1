#include "core/PluginProcessor.h"
#include "programs/ProgramManager.h"

// Compare (A/B) works below the parameters: the stored values go straight to the dispatch, the
// parameters keep the edit, and the release dispatches the parameters' values again. Only values
// that differ are dispatched, so an unchanged reverb size or amplifier keeps its buffers and its
// switch does not fade.

float KlavexAudioProcessor::GetSoundingValue (int index) const
{
    if (comparing.load (std::memory_order_acquire))
        return comparedValues[(size_t) index].load (std::memory_order_relaxed);
    return getParameters().getUnchecked (index)->getValue();
}

void KlavexAudioProcessor::BeginCompare()
{
    ProgramValues::RecalledValues stored;
    if (isComparing() || programManager == nullptr || ! programManager->GetStoredValues (getCurrentProgram(), stored))
        return;
    const auto& parameters = getParameters();
    for (int i = 0; i < Klavex::numParameters; ++i)
        comparedValues[(size_t) i].store (parameters.getUnchecked (i)->getValue(), std::memory_order_relaxed);
    for (const auto& [index, value] : stored)
        if (juce::isPositiveAndBelow (index, Klavex::numParameters))
            comparedValues[(size_t) index].store (ProgramValues::ValueAfterSetting (*parameters.getUnchecked (index), value),
                                                  std::memory_order_relaxed);
    comparing.store (true, std::memory_order_release);
    for (int i = 0; i < Klavex::numParameters; ++i)
    {
        const float compared = comparedValues[(size_t) i].load (std::memory_order_relaxed);
        if (compared != parameters.getUnchecked (i)->getValue())
            Dispatch (i, compared);
    }
}

void KlavexAudioProcessor::EndCompare()
{
    if (! isComparing())
        return;
    comparing.store (false, std::memory_order_release);
    const auto& parameters = getParameters();
    for (int i = 0; i < Klavex::numParameters; ++i)
    {
        const float edited = parameters.getUnchecked (i)->getValue();
        if (edited != comparedValues[(size_t) i].load (std::memory_order_relaxed))
            Dispatch (i, edited);
    }
}
