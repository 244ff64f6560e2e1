/*
 * Tests ParseRenderOptions in-process, without starting the tool. Each test parses an argument
 * list into a fresh RenderOptions and checks either the fields it sets or the error text it
 * returns. The local Parse helper lets success cases fail on any parser error, while refusal cases
 * pass a string to receive the message. Refusals are matched by substring, so the parser may wrap
 * each message in more text.
 */
#include <gtest/gtest.h>

#include "tools/render/RenderOptions.h"

// The command line: what each option sets, and the texts it refuses.

namespace
{
// With errorOut null, a refused parse becomes a test failure that shows the parser's message. With
// errorOut given, the message is handed back instead, and it is set empty on success, so a case
// that wrongly parses fails its contains() check. The options are returned either way, even if
// only partly filled after a refusal.
RenderOptions Parse (const juce::StringArray& args, juce::String* errorOut = nullptr)
{
    RenderOptions options;
    juce::String error;
    const bool ok = ParseRenderOptions (args, options, error);
    if (errorOut != nullptr)
        *errorOut = ok ? juce::String() : error;
    else
        EXPECT_TRUE (ok) << error;
    return options;
}
} // namespace

TEST (RenderOptions, DefaultsAreThoseOfTheHelpText)
{
    const auto options = Parse ({ "in.mid", "out.wav" });
    EXPECT_EQ (options.rate, 44100.0);
    EXPECT_EQ (options.blockSize, 512);
    EXPECT_EQ (options.bitDepth, 24);
    // tailSeconds is optional: left unset, it selects the tool's default ending rather than any
    // fixed length.
    EXPECT_FALSE (options.tailSeconds) << "until the sound dies away";
    EXPECT_EQ (options.maxLengthSeconds, 3600.0);
    EXPECT_FALSE (options.force);
    // None of the ways of choosing a starting program or state is set by default.
    EXPECT_FALSE (options.programIndex || options.programName || options.initialise || options.stateFile);
    EXPECT_FALSE (options.dataFolder);
    // Relative paths are resolved against the current working directory, which is what comparing
    // with getChildFile checks.
    EXPECT_EQ (options.input, juce::File::getCurrentWorkingDirectory().getChildFile ("in.mid"));
    EXPECT_EQ (options.output, juce::File::getCurrentWorkingDirectory().getChildFile ("out.wav"));
}

TEST (RenderOptions, ValuesTakeBothSpellingsAndSettingsKeepTheirOrder)
{
    // Options mix the "--opt=value" and "--opt value" forms. The "--" ends option parsing, so
    // "-out.wav" is taken as the output path and not as an option.
    const auto options = Parse ({ "--rate=96000", "--block-size", "64", "--bit-depth=32", "--tail", "0.25",
                                  "--program-name", "The duck", "--set", "sld_Volume=0.5",
                                  "--set=sld_Volume=0.25", "--data-dir", "/tmp/x", "in.mid", "--", "-out.wav" });
    EXPECT_EQ (options.rate, 96000.0);
    EXPECT_EQ (options.blockSize, 64);
    EXPECT_EQ (options.bitDepth, 32);
    EXPECT_EQ (*options.tailSeconds, 0.25);
    EXPECT_EQ (*options.programName, "The duck");
    // Two --set entries for the same ID are both kept, in order; the later one does not replace
    // the earlier.
    ASSERT_EQ (options.settings.size(), 2u);
    EXPECT_EQ (options.settings[0].value, 0.5f);
    EXPECT_EQ (options.settings[1].id, "sld_Volume");
    EXPECT_EQ (options.settings[1].value, 0.25f);
    // "/tmp/x" comes back as "/tmp/x/", so the parser stores the data folder with a trailing
    // separator.
    EXPECT_EQ (*options.dataFolder, "/tmp/x/");
    EXPECT_EQ (options.output.getFileName(), "-out.wav");
}

// Any whole rate a sound card or host may run at, not only the multiples of 44100 and 48000.
TEST (RenderOptions, TakesEveryWholeRateFrom8000To384000)
{
    // Both bounds are accepted; the refusals of 7999 and 384001 in RefusesWhatMakesNoSense pin the
    // range from outside.
    for (const int rate : { 8000, 22050, 32000, 50000, 64000, 384000 })
        EXPECT_EQ (Parse ({ "--rate", juce::String (rate), "in.mid", "out.wav" }).rate, rate);
}

TEST (RenderOptions, ListingProgramsNeedsNoFiles)
{
    // Neither call gives input or output files, so these flags lift the need for the two
    // positional paths.
    EXPECT_TRUE (Parse ({ "--list-programs" }).listPrograms);
    EXPECT_TRUE (Parse ({ "--help" }).showHelp);
}

TEST (RenderOptions, RefusesWhatMakesNoSense)
{
    // The message is a substring of the expected error; short prefixes such as "--rate 7999 must
    // be" leave the rest of the wording free.
    struct Case { juce::StringArray args; const char* message; };
    // Among the cases: "12abc" shows trailing text is refused rather than read as 12, and
    // "SLD_VOLUME" shows IDs match case-sensitively with a suggestion. "1e400" is too large for a
    // double and gets the ID=VALUE message. "--init=1" is an unknown option, so --init does not
    // take the "=" form.
    const Case cases[] = {
        { { "in.mid" }, "expected INPUT.mid and OUTPUT.wav" },
        { { "a.mid", "b.wav", "c.wav" }, "too many arguments" },
        { { "in.mid", "out.wav", "--rate" }, "--rate needs a value" },
        { { "--rate", "44100.5", "in.mid", "out.wav" }, "--rate 44100.5 must be a whole number of Hz from 8000 to 384000" },
        { { "--rate", "7999", "in.mid", "out.wav" }, "--rate 7999 must be" },
        { { "--rate", "384001", "in.mid", "out.wav" }, "--rate 384001 must be" },
        { { "--block-size", "65537", "in.mid", "out.wav" }, "--block-size 65537" },
        { { "--block-size", "12abc", "in.mid", "out.wav" }, "--block-size 12abc" },
        { { "--tail", "nan", "in.mid", "out.wav" }, "--tail nan" },
        { { "--program", "-1", "in.mid", "out.wav" }, "--program -1" },
        { { "--program", "2.5", "in.mid", "out.wav" }, "--program 2.5" },
        { { "--set", "sld_Volume", "in.mid", "out.wav" }, "ID=VALUE" },
        { { "--set", "=0.5", "in.mid", "out.wav" }, "ID=VALUE" },
        { { "--set", "SLD_VOLUME=0.5", "in.mid", "out.wav" }, "unknown parameter ID SLD_VOLUME (closest: sld_Volume, " },
        { { "--max-length", "0", "in.mid", "out.wav" }, "--max-length 0 must be a positive number" },
        { { "--set", "sld_Volume=1e400", "in.mid", "out.wav" }, "ID=VALUE" },
        { { "--state", "s", "--program-name", "x", "in.mid", "out.wav" }, "choose only one" },
        { { "--init=1", "in.mid", "out.wav" }, "unknown option --init" },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        Parse (c.args, &error);
        // Prints the failing arguments and the actual error, so a mismatch names its case.
        EXPECT_TRUE (error.contains (c.message)) << c.args.joinIntoString (" ") << " -> \"" << error << "\"";
    }
}
