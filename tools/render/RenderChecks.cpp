/*
 * Checks the render at its edges. Before the instrument is built, it refuses an unsafe output path
 * and makes sure the data folder exists. Afterwards, it reports newly set-aside banks and a
 * missing tuning file, and decides whether an empty bank stops the render. PlaysAnyKey tells
 * whether a MIDI sequence reaches any key.
 */
#include "tools/render/RenderChecks.h"

#include "core/PluginProcessor.h"

#include <cstdio>
#include <sys/stat.h>

namespace RenderChecks
{
namespace
{
// The same file, whatever the names or links that lead to it.
bool IsSameFile (const juce::File& a, const juce::File& b)
{
    // Compares device and inode numbers. If either path cannot be stat-ed, as with an output not
    // written yet, the two files count as different.
    struct stat first {}, second {};
    return stat (a.getFullPathName().toRawUTF8(), &first) == 0 && stat (b.getFullPathName().toRawUTF8(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
} // namespace

void Warn (const juce::String& message)
{
    std::fprintf (stderr, "klavex-render: warning: %s\n", message.toRawUTF8());
}

std::optional<RenderFailure> CheckOutputPath (const RenderOptions& options)
{
    // This runs before the existence check, so naming the input as the output is a usage error
    // (status 2) even with --force.
    if (IsSameFile (options.input, options.output))
        return RenderFailure { RenderFailure::wrongUsage, "the output " + options.output.getFullPathName()
                                                              + " is the input file; choose another output name" };
    if (options.output.existsAsFile() && ! options.force)
        return RenderFailure { RenderFailure::fileProblem, options.output.getFullPathName()
                                                               + " already exists (give --force to replace it)" };
    return std::nullopt;
}

std::optional<RenderFailure> PrepareDataFolder (const juce::String& folder)
{
    const juce::File dir (folder);
    if (dir.existsAsFile())
        return RenderFailure { RenderFailure::fileProblem, "the data folder " + dir.getFullPathName() + " is a file, not a folder" };
    if (! dir.isDirectory())
    {
        const auto result = dir.createDirectory();
        if (result.failed() || ! dir.isDirectory())
            return RenderFailure { RenderFailure::fileProblem, "cannot create the data folder " + dir.getFullPathName()
                                                                   + (result.failed() ? ": " + result.getErrorMessage() : juce::String()) };
    }
    return std::nullopt;
}

juce::Array<juce::File> SetAsideBanks (const juce::String& folder)
{
    return juce::File (folder).findChildFiles (juce::File::findFiles, false, "Klavex.programs.corrupt*");
}

std::optional<RenderFailure> CheckDataFolder (KlavexAudioProcessor& processor, const RenderOptions& options,
                                              const juce::Array<juce::File>& setAsideBefore)
{
    const juce::File dir (processor.getSettingsFolder());
    // Only files missing from the list taken before the processor was built are reported, so a
    // bank set aside by an earlier run is not warned about again.
    for (const auto& file : SetAsideBanks (processor.getSettingsFolder()))
        if (! setAsideBefore.contains (file))
            Warn ("the program bank in " + dir.getFullPathName() + " could not be read; it was kept as "
                  + file.getFileName() + " and the factory bank installed");

    if (! dir.getChildFile ("VoruvIdorav.bin").existsAsFile())
        Warn ("the string tuning could not be saved in " + dir.getFullPathName() + "; it will be measured again next time");

    if (processor.getNumPrograms() > 0)
        return std::nullopt;
    const juce::String problem = "the program bank in " + dir.getFullPathName() + " could not be read or created";
    // The bank is needed for --list-programs, and whenever the starting values come from it:
    // --program, --program-name or the default program. With --init, --state or --program-file, an
    // empty bank is only a warning.
    const bool bankNeeded = options.listPrograms || ! (options.initialise || options.stateFile || options.programFile);
    if (bankNeeded)
        return RenderFailure { RenderFailure::fileProblem, problem };
    Warn (problem);
    return std::nullopt;
}

bool PlaysAnyKey (const juce::MidiMessageSequence& events, const KlavexAudioProcessor& processor)
{
    const int channel = processor.getMidiChannel();
    const int shift = processor.getOctaveShift();
    for (const auto* event : events)
    {
        const auto& message = event->message;
        // Channel values of 17 and above let every channel through. JUCE's isNoteOn leaves out
        // note-ons with velocity 0.
        if (! message.isNoteOn() || (channel < 17 && message.getChannel() != channel))
            continue;
        const int key = message.getNoteNumber() + shift;
        // After the octave shift the key must land in 41..100, the 60 keys: note 36 with a shift
        // of 12 becomes 48 and counts.
        if (key >= 41 && key <= 100)
            return true;
    }
    return false;
}
} // namespace RenderChecks
