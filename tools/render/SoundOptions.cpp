#include "tools/render/SoundOptions.h"

#include "programs/ProgramManager.h"

namespace
{
RenderFailure NoSuchProgram (const juce::String& what, int count)
{
    return { RenderFailure::wrongUsage, what + " is not in the program bank (it holds "
                                            + (count > 0 ? "0.." + juce::String (count - 1) : juce::String ("no programs"))
                                            + "; see --list-programs)" };
}

RenderFailure NoProgramNamed (KlavexAudioProcessor& processor, const juce::String& name)
{
    juce::StringArray names;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        names.add ("\"" + processor.getProgramName (i) + "\"");
    return { RenderFailure::wrongUsage, "\"" + name + "\" is not in the program bank (its programs: "
                                            + (names.isEmpty() ? juce::String ("none") : names.joinIntoString (", ")) + ")" };
}

// Letter case and blanks around the name do not count: names are typed from memory.
std::optional<int> FindProgramByName (KlavexAudioProcessor& processor, const juce::String& name)
{
    const auto wanted = name.trim();
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (processor.getProgramName (i).trim().equalsIgnoreCase (wanted))
            return i;
    return std::nullopt;
}

std::optional<RenderFailure> RestoreState (KlavexAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    if (file.isDirectory())
        return RenderFailure { RenderFailure::fileProblem, file.getFullPathName() + " is a folder, not a saved state" };
    if (! file.existsAsFile() || ! file.loadFileAsData (state))
        return RenderFailure { RenderFailure::fileProblem, "cannot read " + file.getFullPathName() + ": no such file" };

    // The processor quietly ignores a blob it cannot use; a user who named one must hear of it.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    if (xml == nullptr || ! xml->hasTagName ("Klavex"))
        return RenderFailure { RenderFailure::fileProblem, file.getFullPathName() + " is not a saved Klavex state" };

    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    return std::nullopt;
}
} // namespace

std::optional<RenderFailure> ApplySoundOptions (KlavexAudioProcessor& processor, const RenderOptions& options)
{
    const int count = processor.getNumPrograms();
    if (options.programIndex)
    {
        if (*options.programIndex >= count)
            return NoSuchProgram ("program " + juce::String (*options.programIndex), count);
        processor.setCurrentProgram (*options.programIndex);
    }
    if (options.programName)
    {
        const auto index = FindProgramByName (processor, *options.programName);
        if (! index)
            return NoProgramNamed (processor, *options.programName);
        processor.setCurrentProgram (*index);
    }
    if (options.initialise)
        processor.getProgramManager()->RecallInitializedProgram();
    if (options.stateFile)
        if (auto failure = RestoreState (processor, *options.stateFile))
            return failure;

    for (const auto& setting : options.settings)
    {
        const int index = Klavex::getParameterIndexFromID (setting.id);
        if (index < 0)
            return RenderFailure { RenderFailure::wrongUsage, "unknown parameter ID " + setting.id };
        processor.getParameters().getUnchecked (index)->setValueNotifyingHost (setting.value);
    }
    return std::nullopt;
}

juce::String DescribeSound (KlavexAudioProcessor& processor, const RenderOptions& options)
{
    juce::String sound;
    if (options.initialise)
        sound = "every parameter at its default";
    else if (options.stateFile)
        sound = "state " + options.stateFile->getFileName();
    else
    {
        const int index = processor.getCurrentProgram();
        sound = "program " + juce::String (index) + " \"" + processor.getProgramName (index) + "\"";
    }
    if (! options.settings.empty())
        sound << " with " << static_cast<int> (options.settings.size()) << (options.settings.size() == 1 ? " setting" : " settings");
    return sound;
}

juce::String ListPrograms (KlavexAudioProcessor& processor)
{
    juce::String list;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        list << i << "\t" << processor.getProgramName (i) << "\n";
    return list;
}
