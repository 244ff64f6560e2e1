/*
 * Turns the sound-related render options into processor state and into text. ApplySoundOptions
 * first picks the starting values, then applies the single parameter settings, and stops at the
 * first failure. DescribeSound and ListPrograms only read the processor. Program numbers and names
 * are checked here against the bank the processor loaded, and saved states and program files are
 * read and checked before anything is recalled from them. DescribeSound reads the processor's
 * current program, so it names the chosen program only when it is called after ApplySoundOptions,
 * as main does.
 */
#include "tools/render/SoundOptions.h"

#include "core/UntrustedXml.h"
#include "programs/ProgramFile.h"
#include "programs/ProgramManager.h"
#include "tools/render/RenderChecks.h"

namespace
{
// The message names the valid range: a bank of 5 programs gives "0..4", and an empty bank gives
// "no programs".
RenderFailure NoSuchProgram (const juce::String& what, int count)
{
    return { RenderFailure::wrongUsage, what + " is not in the program bank (it holds "
                                            + (count > 0 ? "0.." + juce::String (count - 1) : juce::String ("no programs"))
                                            + "; see --list-programs)" };
}

// Every program name is quoted and joined with commas, so the user can copy one exactly; an empty
// bank gives "none".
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
    // The first match wins, so when two programs share a name the lower index is picked.
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (processor.getProgramName (i).trim().equalsIgnoreCase (wanted))
            return i;
    return std::nullopt;
}

std::optional<RenderFailure> RestoreState (KlavexAudioProcessor& processor, const juce::File& file)
{
    const auto path = file.getFullPathName();
    // The checks run from the plainest case: a folder, then a missing file, then any other read
    // problem, whose message is passed on unchanged.
    if (file.isDirectory())
        return RenderFailure { RenderFailure::fileProblem, path + " is a folder, not a saved state" };
    const auto state = UntrustedXml::ReadFile (file);
    if (state.problem == UntrustedXml::Problem::missing)
        return RenderFailure { RenderFailure::fileProblem, "cannot read " + path + ": no such file" };
    if (state.problem != UntrustedXml::Problem::none)
        return RenderFailure { RenderFailure::fileProblem, state.message };

    // The processor quietly ignores a blob it cannot use; a user who named one must hear of it.
    const auto restore = processor.RestoreState (state.data.getData(), static_cast<int> (state.data.getSize()));
    if (! restore.recognised)
        return RenderFailure { RenderFailure::fileProblem, path + " is not a saved Klavex state: " + restore.problem };
    // A recognised state that sets no parameter only warns; the render still goes on.
    if (restore.parametersSet == 0)
        RenderChecks::Warn (path + " holds no usable parameter value; the sound stays that of program 0");
    return std::nullopt;
}
std::optional<RenderFailure> RecallProgramFile (KlavexAudioProcessor& processor, const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto contents = ProgramFile::Read (file);
    if (! contents.Readable())
        return RenderFailure { RenderFailure::fileProblem, "cannot use " + path + ": " + contents.problem };
    // A file of zero programs fails here too, so getFirst below is reached only with exactly one
    // program.
    if (contents.programs.size() != 1)
        return RenderFailure { RenderFailure::fileProblem, path + " holds " + juce::String (contents.programs.size())
                                                               + " programs; --program-file plays a file of one program "
                                                                 "(import a bank, then choose with --program)" };
    processor.RecallProgram (*contents.programs.getFirst());
    return std::nullopt;
}
} // namespace

std::optional<RenderFailure> ApplySoundOptions (KlavexAudioProcessor& processor, const RenderOptions& options)
{
    const int count = processor.getNumPrograms();
    // The steps run in this order, and each later step overwrites what an earlier one set, so the
    // single settings in the loop below come last.
    if (options.programIndex)
    {
        // The number is checked against the bank loaded from the data folder, not while the
        // arguments are parsed.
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
    if (options.programFile)
        if (auto failure = RecallProgramFile (processor, *options.programFile))
            return failure;

    // Settings apply one at a time; an unknown ID ends the loop with the earlier settings already
    // applied.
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
    // Without initialise, a state file or a program file, the words come from the processor's
    // current program, so a program chosen by number or name shows here with both.
    if (options.initialise)
        sound = "every parameter at its default";
    else if (options.stateFile)
        sound = "state " + options.stateFile->getFileName();
    else if (options.programFile)
        sound = "program file " + options.programFile->getFileName();
    else
    {
        const int index = processor.getCurrentProgram();
        sound = "program " + juce::String (index) + " \"" + processor.getProgramName (index) + "\"";
    }
    // Only the count is added, for example " with 1 setting" or " with 3 settings".
    if (! options.settings.empty())
        sound << " with " << static_cast<int> (options.settings.size()) << (options.settings.size() == 1 ? " setting" : " settings");
    return sound;
}

juce::String ListPrograms (KlavexAudioProcessor& processor)
{
    juce::String list;
    // Each program gets one line; a bank of two gives "0\tfirst\n1\tsecond\n".
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        list << i << "\t" << processor.getProgramName (i) << "\n";
    return list;
}
