/*
 * Runs the render tool on inputs and options it must refuse, and checks each failure the same way.
 * A table of ErrorCase values gives each case's options, kind of input, output path, expected exit
 * code and message fragment, and one parameterised test runs every case in a fresh RenderFolder.
 * In the table, exit code 1 goes with files and folders that cannot be read or written, and 2 with
 * values and option choices the tool refuses. A second test spawns a long render, stops it with
 * SIGINT and then SIGTERM, and checks the exit status and that nothing is left behind.
 */
#include "RenderTestSupport.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

// The process environment, passed to posix_spawn so the child inherits the test's variables.
extern char** environ;

// Every way a render can fail: one clear line, a non-zero exit, and no output file, not even a
// partial one; a file already at the output path stays as it was.

namespace
{
enum class Input { demo, missing, garbage, truncated, folder };

struct ErrorCase
{
    const char* name;
    juce::StringArray options;
    Input input;
    const char* output; // inside the test folder
    // Expected exit status of the tool.
    int exitCode;
    // Substring the error line must contain.
    const char* message;
};

// Garbage and truncated inputs are written into the test folder on each call. A missing input is a
// path that is never created. A folder input returns the data subfolder, whose name "data" is what
// the InputIsAFolder message names.
juce::File MakeInput (const RenderFolder& folder, Input input)
{
    switch (input)
    {
        case Input::missing: return folder.File ("missing.mid");
        case Input::garbage:
            folder.File ("garbage.mid").replaceWithText ("this is not a MIDI file");
            return folder.File ("garbage.mid");
        case Input::truncated:
        {
            juce::MemoryBlock demo;
            DemoPhrase().loadFileAsData (demo);
            // Keeps the first half of the demo's bytes, so the file starts like a MIDI file but
            // ends early.
            folder.File ("truncated.mid").replaceWithData (demo.getData(), demo.getSize() / 2);
            return folder.File ("truncated.mid");
        }
        case Input::folder: return folder.DataFolder();
        case Input::demo: break;
    }
    return DemoPhrase();
}

// Names the case in test output instead of dumping its bytes.
void PrintTo (const ErrorCase& c, std::ostream* os) { *os << c.name; }

// A fixture with no setup of its own; each run gets one ErrorCase through GetParam.
class RenderErrors : public ::testing::TestWithParam<ErrorCase> {};
} // namespace

TEST_P (RenderErrors, FailWithOneLineAndNoOutputFile)
{
    const auto& c = GetParam();
    RenderFolder folder;
    const auto output = folder.File (c.output);
    // False for OutputFolderMissing, whose parent does not exist, and for OutputIsAFolder, whose
    // path is the data directory; only the other cases get an earlier file to protect.
    const bool outputIsFile = output.getParentDirectory().isDirectory() && ! output.isDirectory();
    if (outputIsFile)
    {
        ASSERT_TRUE (output.replaceWithText ("an earlier render"));
    }
    // Counts the top-level entries before the run, to detect anything the tool leaves behind.
    const auto before = folder.File ("").findChildFiles (juce::File::findFilesAndDirectories, false, "*").size();

    // --force: even where replacing is allowed, a failed render leaves the earlier file alone.
    juce::StringArray args { "--data-dir", folder.DataFolder().getFullPathName(), "--force" };
    args.addArray (c.options);
    args.addArray ({ MakeInput (folder, c.input).getFullPathName(), output.getFullPathName() });
    const auto run = RunTool (args);

    EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
    EXPECT_TRUE (run.output.startsWith ("klavex-render: error: ")) << run.output;
    EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    // The first newline must be the last character, so the message is exactly one line.
    EXPECT_EQ (run.output.indexOfChar ('\n'), run.output.length() - 1) << "one line: " << run.output;

    if (outputIsFile)
    {
        EXPECT_EQ (output.loadFileAsString(), "an earlier render");
    }
    const auto after = folder.File ("").findChildFiles (juce::File::findFilesAndDirectories, false, "*").size();
    // Garbage and truncated inputs are files MakeInput writes after `before` was counted, so they
    // add one entry. Any other difference is a leftover from the tool.
    EXPECT_EQ (after, before + (c.input == Input::garbage || c.input == Input::truncated ? 1 : 0))
        << "no temporary file left behind";
}

// Test names come from each case's name through the lambda, so names must be unique valid
// identifiers. ProgramFileAndProgram names a file that does not exist yet expects the conflict
// message, so the options are checked before the file is opened. FixedTailCountsInTheLimit fails
// because a 100 s tail alone exceeds the 60 s limit. StateFileNotAState and ProgramFileNotAProgram
// both use the demo MIDI file as the wrong kind of file.
INSTANTIATE_TEST_SUITE_P (
    Cases, RenderErrors,
    ::testing::Values (
        ErrorCase { "MissingMidiFile", {}, Input::missing, "out.wav", 1, "missing.mid: no such file" },
        ErrorCase { "MalformedMidiFile", {}, Input::garbage, "out.wav", 1, "garbage.mid is not a valid MIDI file" },
        ErrorCase { "TruncatedMidiFile", {}, Input::truncated, "out.wav", 1, "truncated.mid is not a valid MIDI file" },
        ErrorCase { "UnknownParameter", { "--set", "sld_Loudness=0.5" }, Input::demo, "out.wav", 2, "unknown parameter ID sld_Loudness" },
        ErrorCase { "UnknownParameterNamesTheClosest", { "--set", "sld_ReverbLvl=0.5" }, Input::demo, "out.wav", 2, "(closest: sld_ReverbLevel, " },
        ErrorCase { "InputIsAFolder", {}, Input::folder, "out.wav", 1, "data is a folder, not a MIDI file" },
        ErrorCase { "StateIsAFolder", { "--state", "/tmp" }, Input::demo, "out.wav", 1, "/tmp is a folder, not a saved state" },
        ErrorCase { "LongerThanTheLimit", { "--max-length", "5" }, Input::demo, "out.wav", 2, "more than the limit of 5.00 s (give --max-length" },
        ErrorCase { "FixedTailCountsInTheLimit", { "--max-length", "60", "--tail", "100" }, Input::demo, "out.wav", 2, "more than the limit of 60.00 s" },
        ErrorCase { "ValueAboveOne", { "--set", "sld_Volume=1.01" }, Input::demo, "out.wav", 2, "outside 0..1" },
        ErrorCase { "NegativeValue", { "--set", "sld_Volume=-0.5" }, Input::demo, "out.wav", 2, "outside 0..1" },
        ErrorCase { "ValueNotANumber", { "--set", "sld_Volume=loud" }, Input::demo, "out.wav", 2, "ID=VALUE" },
        ErrorCase { "OutputFolderMissing", {}, Input::demo, "no/such/folder/out.wav", 1, "cannot write" },
        ErrorCase { "OutputIsAFolder", {}, Input::demo, "data", 1, "it is a folder" },
        ErrorCase { "ProgramNotInBank", { "--program", "99" }, Input::demo, "out.wav", 2, "program 99 is not in the program bank" },
        ErrorCase { "ProgramNameNotInBank", { "--program-name", "no such sound" }, Input::demo, "out.wav", 2, "\"no such sound\" is not in the program bank (its programs: \"" },
        ErrorCase { "StateFileMissing", { "--state", "/no/such/state" }, Input::demo, "out.wav", 1, "cannot read /no/such/state" },
        ErrorCase { "StateFileNotAState", { "--state", BuildPaths::DemoMidi() }, Input::demo, "out.wav", 1, "is not a saved Klavex state" },
        ErrorCase { "TwoStartingValues", { "--program", "1", "--init" }, Input::demo, "out.wav", 2, "choose only one" },
        ErrorCase { "ProgramFileAndProgram", { "--program", "1", "--program-file", "x.klavex" }, Input::demo, "out.wav", 2, "choose only one" },
        ErrorCase { "ProgramFileMissing", { "--program-file", "/no/such.klavex" }, Input::demo, "out.wav", 1, "cannot use /no/such.klavex: it does not exist" },
        ErrorCase { "ProgramFileNotAProgram", { "--program-file", BuildPaths::DemoMidi() }, Input::demo, "out.wav", 1, "funk_riff.mid: the XML is not well-formed" },
        ErrorCase { "RateOutOfRange", { "--rate", "400000" }, Input::demo, "out.wav", 2, "--rate 400000 must be a whole number of Hz" },
        ErrorCase { "BitDepth", { "--bit-depth", "8" }, Input::demo, "out.wav", 2, "--bit-depth 8 must be 16, 24 or 32" },
        ErrorCase { "NegativeTail", { "--tail", "-1" }, Input::demo, "out.wav", 2, "--tail -1" },
        ErrorCase { "ZeroBlockSize", { "--block-size", "0" }, Input::demo, "out.wav", 2, "--block-size 0" },
        ErrorCase { "UnknownOption", { "--loud" }, Input::demo, "out.wav", 2, "unknown option --loud" }),
    [] (const ::testing::TestParamInfo<ErrorCase>& test) { return std::string (test.param.name); });

// Stopped by Ctrl-C or a termination request in the middle of a render.
TEST (RenderInterrupted, LeavesNoFileBehind)
{
    // A fresh RenderFolder for each signal.
    for (int signal : { SIGINT, SIGTERM })
    {
        RenderFolder folder;
        const auto output = folder.File ("long.wav");
        // The strings are kept in std::string so that the c_str pointers in argv stay valid
        // through posix_spawn.
        const std::string tool = BuildPaths::RenderTool(), data = folder.DataFolder().getFullPathName().toStdString(),
                          input = DemoPhrase().getFullPathName().toStdString(), out = output.getFullPathName().toStdString();
        // An hour of tail: far longer than the test waits.
        const char* argv[] = { tool.c_str(), "--data-dir", data.c_str(), "--tail", "3600", "--max-length", "7200",
                               input.c_str(), out.c_str(), nullptr };
        pid_t pid = 0;
        // Spawned directly rather than through RunTool, which waits for the process to end; this
        // test needs the process ID to signal it mid-render.
        ASSERT_EQ (posix_spawn (&pid, tool.c_str(), nullptr, nullptr, const_cast<char* const*> (argv), environ), 0);

        // Wait until the render is writing (its temporary file exists), then stop it.
        auto writing = [&folder] { return folder.File ("").findChildFiles (juce::File::findFiles, false, ".long*").size() > 0; };
        // Polls for up to 600 × 10 ms, which is 6 s.
        for (int i = 0; i < 600 && ! writing(); ++i)
            juce::Thread::sleep (10);
        EXPECT_TRUE (writing());
        kill (pid, signal);
        int status = 0;
        ASSERT_EQ (waitpid (pid, &status, 0), pid);

        // The tool handles the signal and exits normally with 128 + signal: 130 for SIGINT (2) and
        // 143 for SIGTERM (15).
        EXPECT_TRUE (WIFEXITED (status)) << "signal " << signal;
        EXPECT_EQ (WEXITSTATUS (status), 128 + signal) << "the shell's status for a stopping signal";
        // Neither the final output nor the temporary file may remain.
        EXPECT_FALSE (output.exists());
        EXPECT_FALSE (writing()) << "temporary file removed";
    }
}
