#include "RenderTestSupport.h"

// Every way a render can fail: one clear line, a non-zero exit, and no output file, not even a
// partial one; a file already at the output path stays as it was.

namespace
{
enum class Input { demo, missing, garbage, truncated };

struct ErrorCase
{
    const char* name;
    juce::StringArray options;
    Input input;
    const char* output; // inside the test folder
    int exitCode;
    const char* message;
};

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
            folder.File ("truncated.mid").replaceWithData (demo.getData(), demo.getSize() / 2);
            return folder.File ("truncated.mid");
        }
        case Input::demo: break;
    }
    return DemoPhrase();
}

// Names the case in test output instead of dumping its bytes.
void PrintTo (const ErrorCase& c, std::ostream* os) { *os << c.name; }

class RenderErrors : public ::testing::TestWithParam<ErrorCase> {};
} // namespace

TEST_P (RenderErrors, FailWithOneLineAndNoOutputFile)
{
    const auto& c = GetParam();
    RenderFolder folder;
    const auto output = folder.File (c.output);
    const bool outputIsFile = output.getParentDirectory().isDirectory() && ! output.isDirectory();
    if (outputIsFile)
    {
        ASSERT_TRUE (output.replaceWithText ("an earlier render"));
    }
    const auto before = folder.File ("").findChildFiles (juce::File::findFilesAndDirectories, false, "*").size();

    juce::StringArray args { "--data-dir", folder.DataFolder().getFullPathName() };
    args.addArray (c.options);
    args.addArray ({ MakeInput (folder, c.input).getFullPathName(), output.getFullPathName() });
    const auto run = RunTool (args);

    EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
    EXPECT_TRUE (run.output.startsWith ("klavex-render: error: ")) << run.output;
    EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    EXPECT_EQ (run.output.indexOfChar ('\n'), run.output.length() - 1) << "one line: " << run.output;

    if (outputIsFile)
    {
        EXPECT_EQ (output.loadFileAsString(), "an earlier render");
    }
    const auto after = folder.File ("").findChildFiles (juce::File::findFilesAndDirectories, false, "*").size();
    EXPECT_EQ (after, before + (c.input == Input::garbage || c.input == Input::truncated ? 1 : 0))
        << "no temporary file left behind";
}

INSTANTIATE_TEST_SUITE_P (
    Cases, RenderErrors,
    ::testing::Values (
        ErrorCase { "MissingMidiFile", {}, Input::missing, "out.wav", 1, "missing.mid: no such file" },
        ErrorCase { "MalformedMidiFile", {}, Input::garbage, "out.wav", 1, "garbage.mid is not a valid MIDI file" },
        ErrorCase { "TruncatedMidiFile", {}, Input::truncated, "out.wav", 1, "truncated.mid is not a valid MIDI file" },
        ErrorCase { "UnknownParameter", { "--set", "sld_Loudness=0.5" }, Input::demo, "out.wav", 2, "unknown parameter ID sld_Loudness" },
        ErrorCase { "ValueAboveOne", { "--set", "sld_Volume=1.01" }, Input::demo, "out.wav", 2, "outside 0..1" },
        ErrorCase { "NegativeValue", { "--set", "sld_Volume=-0.5" }, Input::demo, "out.wav", 2, "outside 0..1" },
        ErrorCase { "ValueNotANumber", { "--set", "sld_Volume=loud" }, Input::demo, "out.wav", 2, "ID=VALUE" },
        ErrorCase { "OutputFolderMissing", {}, Input::demo, "no/such/folder/out.wav", 1, "cannot write" },
        ErrorCase { "OutputIsAFolder", {}, Input::demo, "data", 1, "it is a folder" },
        ErrorCase { "ProgramNotInBank", { "--program", "99" }, Input::demo, "out.wav", 2, "program 99 is not in the program bank" },
        ErrorCase { "ProgramNameNotInBank", { "--program-name", "jiminet" }, Input::demo, "out.wav", 2, "\"jiminet\" is not in the program bank" },
        ErrorCase { "StateFileMissing", { "--state", "/no/such/state" }, Input::demo, "out.wav", 1, "cannot read /no/such/state" },
        ErrorCase { "StateFileNotAState", { "--state", KLAVEX_DEMO_MIDI }, Input::demo, "out.wav", 1, "is not a saved Klavex state" },
        ErrorCase { "TwoStartingValues", { "--program", "1", "--init" }, Input::demo, "out.wav", 2, "choose only one" },
        ErrorCase { "RateOutOfTune", { "--rate", "50000" }, Input::demo, "out.wav", 2, "--rate 50000 is not supported" },
        ErrorCase { "BitDepth", { "--bit-depth", "8" }, Input::demo, "out.wav", 2, "--bit-depth 8 must be 16, 24 or 32" },
        ErrorCase { "NegativeTail", { "--tail", "-1" }, Input::demo, "out.wav", 2, "--tail -1" },
        ErrorCase { "ZeroBlockSize", { "--block-size", "0" }, Input::demo, "out.wav", 2, "--block-size 0" },
        ErrorCase { "UnknownOption", { "--loud" }, Input::demo, "out.wav", 2, "unknown option --loud" }),
    [] (const ::testing::TestParamInfo<ErrorCase>& test) { return std::string (test.param.name); });
