/*
 * Maps the host's program interface onto the program manager: with no manager it reports no
 * programs, index -1 and a fixed name. Recalls from the bank and from an XML element both go
 * through RecallWith. It surrounds the value changes with a request to release keys and a request
 * to empty the effects, then tells the editor and the host.
 */
#include "core/PluginProcessor.h"
#include "programs/ProgramManager.h"
#include "programs/ProgramValues.h"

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
    RecallWith ([this, index] {
        if (programManager != nullptr)
            programManager->RecallProgramAtIndex (index);
    });
}

void KlavexAudioProcessor::RecallProgram (const juce::XmlElement& program)
{
    RecallWith ([this, &program] { ProgramValues::Apply (program, getParameters()); });
}

void KlavexAudioProcessor::RecallWith (const std::function<void()>& applyValues)
{
    // The audio thread releases the keys at the start of its next block; the effects are
    // emptied and the recalled values applied together.
    instrument.RequestReleaseAll();
    // Marks this thread as recalling for this processor only while applyValues runs, so the values
    // set there wait for the recall.
    recallingHere = this;
    applyValues();
    recallingHere = nullptr;
    instrument.RequestProgramClear();
    editorNews.ProgramChanged();
    updateHostDisplay();
}
