/*
 * Runs the command-line render tool in throwaway data folders and checks how each way of choosing
 * a sound affects the audio: the program list, program number and name, `--init`, a saved
 * `--state`, `--set` overrides and `--program-file`. Most checks render two WAV files and compare
 * them byte for byte. An equal pair shows that two routes reach the same sound. An unequal pair
 * shows that the option really changed something. Some tests also build the processor in this
 * process on the same folder, to read program names and parameter defaults or to write a saved
 * state or program file for the tool to load.
 */
#include "RenderTestSupport.h"
#include "core/PluginProcessor.h"
#include "programs/ProgramFile.h"
#include "programs/ProgramManager.h"
#include "tests/StateBlob.h"

#include <sys/stat.h>

// Choosing the sound: the program list, programs by number and name, the defaults, a saved
// state and single parameter settings.

TEST (RenderSound, ListProgramsPrintsEveryProgramOfTheBankOneALine)
{
    RenderFolder folder;
    const auto run = RunTool ({ "--data-dir", folder.DataFolder().getFullPathName(), "--list-programs" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // Built on the same data folder as the tool, so both read the same bank.
    KlavexAudioProcessor processor (folder.DataFolder().getFullPathName() + "/");
    // `trimEnd` keeps a final line break from adding an empty line to the count.
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    ASSERT_EQ (lines.size(), processor.getNumPrograms());
    // At least four programs, so the index 3 used by the next test exists.
    ASSERT_GT (lines.size(), 3);
    // Each line is the index, a tab and the name, e.g. "3\tName" for program 3.
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ (lines[i], juce::String (i) + "\t" + processor.getProgramName (i));
}

TEST (RenderSound, ProgramsChosenByNumberOrNameSoundTheSame)
{
    RenderFolder folder;
    const auto list = RunTool ({ "--data-dir", folder.DataFolder().getFullPathName(), "--list-programs" });
    const auto third = juce::StringArray::fromLines (list.output)[3].fromFirstOccurrenceOf ("\t", false, false);
    ASSERT_TRUE (third.isNotEmpty()) << list.output;

    ASSERT_EQ (folder.Render ("number.wav", { "--program", "3" }).exitCode, 0);
    ASSERT_EQ (folder.Render ("name.wav", { "--program-name", third }).exitCode, 0);
    ASSERT_EQ (folder.Render ("first.wav").exitCode, 0);
    ASSERT_EQ (folder.Render ("zero.wav", { "--program", "0" }).exitCode, 0);

    EXPECT_TRUE (folder.File ("number.wav").hasIdenticalContentTo (folder.File ("name.wav")));
    // Program 3 must differ from program 0, or the equality checks in this test would hold for any
    // choice.
    EXPECT_FALSE (folder.File ("number.wav").hasIdenticalContentTo (folder.File ("zero.wav")));
    // Without a choice the plug-in's own start-up program plays: program 0.
    EXPECT_TRUE (folder.File ("first.wav").hasIdenticalContentTo (folder.File ("zero.wav")));
}

TEST (RenderSound, SettingsApplyAfterTheProgram)
{
    RenderFolder folder;
    // The smoothed gains settle before the first note, down to a -80 dB floor: their states
    // carry a small constant against denormal numbers.
    const auto silent = folder.RenderAndRead ("silent.wav", { "--program", "3", "--set", "sld_Volume=0" });
    // 1.0e-4 is -80 dB in amplitude (20·log10(1.0e-4) = -80), the floor the comment above
    // describes.
    EXPECT_LT (std::max (Peak (silent.left), Peak (silent.right)), 1.0e-4f);

    // Program 3 spreads its echoes across the channels; without delay and reverb the signal is
    // the same on both sides.
    auto sideDifference = [] (const WavFile& wav)
    {
        float worst = 0.0f;
        // Largest per-sample difference between the left and right channels.
        for (size_t i = 0; i < wav.Frames(); ++i)
            worst = std::max (worst, std::abs (wav.left[i] - wav.right[i]));
        return worst;
    };
    const auto wet = folder.RenderAndRead ("wet.wav", { "--program", "3" });
    const auto dry = folder.RenderAndRead ("dry.wav", { "--program", "3", "--set", "sld_DelayLevel=0",
                                                        "--set", "sld_ReverbLevel=0" });
    EXPECT_GT (sideDifference (wet), 0.05f);
    // The dry render must still carry signal, so its small side difference is not just silence.
    EXPECT_GT (Peak (dry.left), 0.02f);
    EXPECT_LT (sideDifference (dry), 1.0e-4f);
}

TEST (RenderSound, InitStartsFromEveryDefault)
{
    RenderFolder folder;
    ASSERT_EQ (folder.Render ("init.wav", { "--init" }).exitCode, 0);

    // The same values reached another way: program 0 with each parameter set to its default.
    KlavexAudioProcessor processor (folder.DataFolder().getFullPathName() + "/");
    juce::StringArray settings;
    // Only ranged parameters have an ID and a default; others are skipped.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            settings.addArray ({ "--set", ranged->getParameterID() + "=" + juce::String (ranged->getDefaultValue(), 9) });
    // Put after all the `--set` options: those values must still win over program 0's for the
    // files to match.
    settings.addArray ({ "--program", "0" });
    ASSERT_EQ (folder.Render ("defaults.wav", settings).exitCode, 0);
    ASSERT_EQ (folder.Render ("program0.wav", { "--program", "0" }).exitCode, 0);

    EXPECT_TRUE (folder.File ("init.wav").hasIdenticalContentTo (folder.File ("defaults.wav")));
    // Program 0 is not all defaults, so the equality above tests the `--init` path and not program
    // 0 alone.
    EXPECT_FALSE (folder.File ("init.wav").hasIdenticalContentTo (folder.File ("program0.wav")));
}

TEST (RenderSound, SavedStateSoundsLikeTheProgramItWasSavedFrom)
{
    RenderFolder folder;
    juce::MemoryBlock state;
    {
        // Scoped so this processor is gone before the tool runs on the same folder.
        KlavexAudioProcessor processor (folder.DataFolder().getFullPathName() + "/");
        processor.setCurrentProgram (9);
        processor.getStateInformation (state);
    }
    ASSERT_TRUE (folder.File ("saved.state").replaceWithData (state.getData(), state.getSize()));

    ASSERT_EQ (folder.Render ("state.wav", { "--state", folder.File ("saved.state").getFullPathName() }).exitCode, 0);
    ASSERT_EQ (folder.Render ("program.wav", { "--program", "9" }).exitCode, 0);
    EXPECT_TRUE (folder.File ("state.wav").hasIdenticalContentTo (folder.File ("program.wav")));
}

TEST (RenderSound, DamagedStatesAreRefusedOrWarnedAbout)
{
    // A state written by hand or damaged on disk: the user hears why it is refused, or that it
    // set nothing and the sound is not theirs.
    RenderFolder folder;
    // Thirty thousand nested elements, far past the 256-level limit the tool reports.
    const auto deep = juce::String::repeatedString ("<a>", 30000) + juce::String::repeatedString ("</a>", 30000);
    struct Case
    {
        const char* name;
        juce::MemoryBlock state;
        // `exitCode` and `said` are the expected exit code and a substring the output must
        // contain.
        int exitCode;
        const char* said;
    };
    const Case cases[] = {
        { "nested 30,000 deep", WrapStateText ("<Klavex><Program>" + deep + "</Program></Klavex>"), 1,
          "nested.state is not a saved Klavex state: the XML is nested deeper than 256 levels" },
        { "values that are no numbers", WrapStateText ("<Klavex><Program><Parameter ID='sld_Volume' Value='abc'/></Program></Klavex>"), 0,
          "numbers.state holds no usable parameter value; the sound stays that of program 0" },
        { "unknown IDs", WrapStateText ("<Klavex><Program><Parameter ID='sld_Loudness' Value='0.5'/></Program></Klavex>"), 0,
          "ids.state holds no usable parameter value" },
    };
    // File names pair with the cases by index, in the same order.
    const char* const files[] = { "nested.state", "numbers.state", "ids.state" };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto file = folder.File (files[i]);
        ASSERT_TRUE (file.replaceWithData (c.state.getData(), c.state.getSize()));
        const auto run = folder.Render ("out.wav", { "--state", file.getFullPathName() });
        EXPECT_EQ (run.exitCode, c.exitCode) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.contains (c.said)) << c.name << ": " << run.output;
    }

    const auto pipe = folder.File ("pipe.state");
    // A named pipe: opening it for reading would block until a writer appears, so the tool has to
    // refuse it by file type.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto run = folder.Render ("out.wav", { "--state", pipe.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("pipe.state is not a regular file")) << run.output;
}

// A program of the user's, exported from one data folder, sounds the same bit for bit played from
// its file (--program-file) in a fresh data folder and imported into another folder's bank.
TEST (RenderSound, ExportedProgramSoundsTheSameFromItsFileAndImportedElsewhere)
{
    // Three separate data folders: one where the program is saved, one left untouched, one that
    // imports it.
    RenderFolder original, fresh, imported;
    const auto path = [] (const RenderFolder& f) { return f.DataFolder().getFullPathName() + "/"; };
    const auto file = original.File ("Funky.klavex");
    {
        KlavexAudioProcessor processor (path (original));
        processor.setCurrentProgram (5);
        // Values no short decimal text holds: the file must carry them exactly.
        const std::pair<int, float> odd[] = { { Klavex::DelayTime, 0.123456789f }, { Klavex::ReverbDecay, 1.0f / 3.0f },
                                              { Klavex::PickupFeedback, 0.7071067f }, { Klavex::Overdrive, 0.61803398f } };
        for (const auto& [index, value] : odd)
            processor.getParameters()[index]->setValueNotifyingHost (value);
        // A negative index means the save failed.
        const int index = processor.getProgramManager()->SaveProgram ("Funky");
        ASSERT_GE (index, 0);
        const auto element = processor.getProgramManager()->CopyProgramElement (index);
        ASSERT_NE (element, nullptr);
        ASSERT_TRUE (ProgramFile::Write (file, *ProgramFile::ProgramDocument (*element)));
    }
    {
        KlavexAudioProcessor processor (path (imported));
        const auto contents = ProgramFile::Read (file);
        ASSERT_TRUE (contents.Readable()) << contents.problem;
        ASSERT_GE (processor.getProgramManager()->AddPrograms (contents.programs), 0);
    }

    // A 32-bit depth keeps small differences in the exact parameter values from being rounded away
    // in the samples.
    const juce::StringArray float32 { "--bit-depth", "32" };
    // Takes the options by value and returns a copy with the bit depth appended.
    auto withFloat = [&float32] (juce::StringArray options) { options.addArray (float32); return options; };
    ASSERT_EQ (original.Render ("original.wav", withFloat ({ "--program-name", "Funky" })).exitCode, 0);
    const auto fromFile = fresh.Render ("file.wav", withFloat ({ "--program-file", file.getFullPathName() }));
    ASSERT_EQ (fromFile.exitCode, 0) << fromFile.output;
    EXPECT_TRUE (fromFile.output.contains ("program file Funky.klavex")) << fromFile.output;
    ASSERT_EQ (imported.Render ("imported.wav", withFloat ({ "--program-name", "Funky" })).exitCode, 0);
    // The untouched folder's default sound, program 0, which must differ from the saved program.
    ASSERT_EQ (fresh.Render ("zero.wav", float32).exitCode, 0);

    EXPECT_TRUE (original.File ("original.wav").hasIdenticalContentTo (fresh.File ("file.wav")));
    EXPECT_TRUE (original.File ("original.wav").hasIdenticalContentTo (imported.File ("imported.wav")));
    EXPECT_FALSE (original.File ("original.wav").hasIdenticalContentTo (fresh.File ("zero.wav")));
    // The untouched folder's bank file must not gain the program that was played from a file.
    EXPECT_FALSE (fresh.DataFolder().getChildFile ("Klavex.programs").loadFileAsString().contains ("Funky"))
        << "playing a file adds nothing to the bank";
}
