#include "core/PluginProcessor.h"
#include "programs/ProgramManager.h"

int KlavexAudioProcessor::getNumPrograms()
{
    return programManager != nullptr ? programManager->GetNumPrograms() : 0;
}

int KlavexAudioProcessor::getCurrentProgram()
{
    return programManager != nullptr ? programManager->currentIndex : -1;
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
        // The audio thread releases the keys and has the effects emptied at the start of its
        // next block, before it applies the recalled values (see ApplyPendingChanges).
        pendingReleaseAll = true;
        pendingProgramClear = true;
    }
    if (programManager != nullptr)
        programManager->RecallProgramAtIndex (index);
    sendActionMessage ("ProgramChanged");
    updateHostDisplay();
}
