#include "core/PluginProcessor.h"
#include "programs/ProgramManager.h"

int KlavexAudioProcessor::getNumPrograms()
{
    return programManager != nullptr ? programManager->GetNumPrograms() : 0;
}

int KlavexAudioProcessor::getCurrentProgram()
{
    return programManager != nullptr ? programManager->currentIndex.load() : -1;
}

const juce::String KlavexAudioProcessor::getProgramName (int index)
{
    return programManager != nullptr ? programManager->GetProgramName (index) : juce::String ("PROGRAMS NOT LOADED!");
}

void KlavexAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (programManager != nullptr)
        programManager->ChangeProgramName (index, newName);
}

void KlavexAudioProcessor::setCurrentProgram (int index)
{
    if (engine.Current() != nullptr)
    {
        // The audio thread releases the keys at the start of its next block; the effects are
        // emptied and the recalled values applied together (see ApplyPendingChanges).
        pendingReleaseAll = true;
    }
    if (programManager != nullptr)
    {
        recallingHere = this;
        programManager->RecallProgramAtIndex (index);
        recallingHere = nullptr;
    }
    if (engine.Current() != nullptr)
        pendingProgramClear = true;
    sendActionMessage ("ProgramChanged");
    updateHostDisplay();
}
