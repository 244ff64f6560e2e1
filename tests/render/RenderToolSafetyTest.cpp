/*
 * Runs the render tool end to end on what a user first depends on. It must never overwrite its
 * input, must replace an existing output only with --force, and must fail on a data folder it
 * cannot use. It reports a corrupt program bank once, prints one line before and one after a
 * render, and warns when notes miss the keys. Its default ending waits for silence, its listings
 * describe parameters and programs, and help wins over everything. Local helpers prepend the data
 * folder, spawn the tool with redirected streams and poll its exit status, so the last test can
 * interrupt it at chosen moments. Each test makes its own RenderFolder.
 */
#include "RenderTestSupport.h"
#include "tools/render/RenderOptions.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// What a new user meets first: files the tool must never destroy, a data folder that cannot be
// used, what it says about a render, and the help it gives on the command line.

namespace
{
// Puts "--data-dir" and the folder's data path first, ahead of the caller's arguments.
juce::StringArray WithData (const RenderFolder& folder, juce::StringArray args)
{
    args.insert (0, "--data-dir");
    args.insert (1, folder.DataFolder().getFullPathName());
    return args;
}

// The file's bytes, or an empty block if it cannot be read.
juce::MemoryBlock Bytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}
} // namespace

TEST (RenderSafety, NeverWritesOverItsInput)
{
    RenderFolder folder;
    const auto song = folder.File ("song.mid");
    ASSERT_TRUE (DemoPhrase().copyFileTo (song));
    const auto original = Bytes (song);
    // link.wav is a symbolic link to the input. The three outputs name the input directly, through
    // the link, and by a path through sub and back up, and each must be recognised as the input.
    ASSERT_EQ (symlink (song.getFullPathName().toRawUTF8(), folder.File ("link.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (folder.File ("sub").createDirectory());

    for (const auto& output : { song.getFullPathName(), folder.File ("link.wav").getFullPathName(),
                                folder.File ("sub/../song.mid").getFullPathName() })
    {
        // Refused with exit code 2 with and without --force, so forcing never allows writing over
        // the input.
        for (const bool force : { false, true })
        {
            auto args = WithData (folder, { song.getFullPathName(), output });
            if (force)
                args.insert (0, "--force");
            const auto run = RunTool (args);
            EXPECT_EQ (run.exitCode, 2) << output << ": " << run.output;
            EXPECT_TRUE (run.output.contains ("is the input file")) << run.output;
            // The input's bytes are unchanged after every attempt.
            EXPECT_EQ (Bytes (song), original) << output;
        }
    }
}

TEST (RenderSafety, ReplacesAnExistingOutputOnlyWhenForced)
{
    RenderFolder folder;
    const auto output = folder.File ("take.wav");
    ASSERT_TRUE (output.replaceWithText ("yesterday's take"));
    // --tail 0 keeps each render short.
    const auto args = WithData (folder, { "--tail", "0", DemoPhrase().getFullPathName(), output.getFullPathName() });

    const auto refused = RunTool (args);
    // Without --force: exit 1, and the file keeps its text.
    EXPECT_EQ (refused.exitCode, 1) << refused.output;
    EXPECT_TRUE (refused.output.contains ("take.wav already exists (give --force to replace it)")) << refused.output;
    EXPECT_EQ (output.loadFileAsString(), "yesterday's take");

    for (const char* force : { "--force", "-y" })
    {
        // The text is restored before each forced run, so each one replaces a non-WAV file.
        ASSERT_TRUE (output.replaceWithText ("yesterday's take"));
        auto forced = args;
        forced.insert (0, force);
        const auto run = RunTool (forced);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        WavFile wav;
        EXPECT_TRUE (ReadWav (output, wav)) << force;
    }
    // RenderUsage is called in-process; both spellings of the option must appear together in the
    // help.
    EXPECT_TRUE (RenderUsage().contains ("--force, -y"));
}

// A data folder that is a file, or that cannot be made, is an error: never an empty program
// list, never a render with other values than the program asked for.
TEST (RenderSafety, UnusableDataFolderIsAnError)
{
    RenderFolder folder;
    const auto notAFolder = folder.File ("plain-file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    const auto output = folder.File ("out.wav");

    struct Case
    {
        juce::String dataDir;
        const char* message;
    };
    // The second case puts the data folder under a plain file, so it cannot be created.
    for (const auto& c : { Case { notAFolder.getFullPathName(), "is a file, not a folder" },
                           Case { notAFolder.getFullPathName() + "/below", "cannot create the data folder" } })
    {
        // Listing and rendering must fail the same way, and neither may leave out.wav.
        for (const auto& args : { juce::StringArray { "--list-programs" },
                                  juce::StringArray { DemoPhrase().getFullPathName(), output.getFullPathName() } })
        {
            juce::StringArray all { "--data-dir", c.dataDir };
            all.addArray (args);
            const auto run = RunTool (all);
            EXPECT_EQ (run.exitCode, 1) << run.output;
            EXPECT_TRUE (run.output.startsWith ("klavex-render: error: ")) << run.output;
            EXPECT_TRUE (run.output.contains (c.message)) << run.output;
            EXPECT_FALSE (output.exists());
        }
    }
}

TEST (RenderSafety, BankMovedAsideIsReported)
{
    RenderFolder folder;
    // An unterminated XML bank in the data folder, which the tool cannot load.
    ASSERT_TRUE (folder.DataFolder().getChildFile ("Klavex.programs").replaceWithText ("<Klavex><Program ID="));
    const auto run = RunTool (WithData (folder, { "--list-programs" }));
    // A corrupt bank is a warning, not an error: the listing still succeeds with exit 0.
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("warning: the program bank in")) << run.output;
    EXPECT_TRUE (run.output.contains ("it was kept as Klavex.programs.corrupt and the factory bank installed")) << run.output;
    EXPECT_TRUE (folder.DataFolder().getChildFile ("Klavex.programs.corrupt").existsAsFile());

    // The second run finds the installed factory bank and prints no warning, although the .corrupt
    // copy is still there.
    const auto again = RunTool (WithData (folder, { "--list-programs" }));
    EXPECT_FALSE (again.output.contains ("warning")) << "only a new one is reported: " << again.output;
}

TEST (RenderSafety, SaysHowLongBeforeAndSumsUpAfter)
{
    RenderFolder folder;
    const auto run = folder.Render ("out.wav", { "--program", "3", "--tail", "1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // trimEnd drops the final newline, so fromLines does not add an empty line.
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    ASSERT_EQ (lines.size(), 2) << run.output;
    EXPECT_TRUE (lines[0].startsWith ("klavex-render: rendering funk_riff.mid: ")) << lines[0];
    EXPECT_TRUE (lines[0].contains ("then a tail of 1.00 s")) << lines[0];

    WavFile wav;
    ASSERT_TRUE (ReadWav (folder.File ("out.wav"), wav));
    // Duration from the frame count, with two decimals: 441000 frames gives "10.00".
    const auto seconds = juce::String (static_cast<double> (wav.Frames()) / 44100.0, 2);
    const float peak = std::max (Peak (wav.left), Peak (wav.right));
    EXPECT_TRUE (lines[1].startsWith ("klavex-render: wrote out.wav: " + seconds + " s at 44100 Hz, 24-bit, program 3 \"")) << lines[1];
    // The peak of the float signal, before the 24-bit rounding the file holds.
    const auto printed = lines[1].fromLastOccurrenceOf ("peak ", false, false).upToFirstOccurrenceOf (" dBFS", false, false);
    EXPECT_NEAR (printed.getDoubleValue(), juce::Decibels::gainToDecibels (peak), 0.06) << lines[1];
}

TEST (RenderSafety, WarnsWhenNoNoteReachesTheKeys)
{
    RenderFolder folder;
    const auto song = folder.File ("low.mid");
    // Key 30 is the only note, and the tool must warn that it reaches none of the keys.
    ASSERT_TRUE (WriteMidiFile (song, { { 0.0, juce::MidiMessage::noteOn (1, 30, (juce::uint8) 100) },
                                        { 0.5, juce::MidiMessage::noteOff (1, 30) } }));
    const auto run = RunTool (WithData (folder, { "--tail", "0", song.getFullPathName(), folder.File ("low.wav").getFullPathName() }));
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("warning: no note of low.mid reaches the 60 keys")) << run.output;

    // The demo phrase reaches the keys, so the same tool gives no warning for it.
    const auto demo = folder.Render ("demo.wav", { "--tail", "0" });
    EXPECT_FALSE (demo.output.contains ("warning")) << demo.output;
}

// By default the render lasts until the sound has died away: program 2 rings on long after the
// demo's last note, which a fixed two seconds cut off.
TEST (RenderSafety, DefaultEndingWaitsForTheSoundToDieAway)
{
    RenderFolder folder;
    const auto wav = folder.RenderAndRead ("long.wav", { "--program", "2" });
    const auto fixed = folder.RenderAndRead ("fixed.wav", { "--program", "2", "--tail", "2" });

    ASSERT_GT (wav.Frames(), fixed.Frames());
    // 22050 frames is half a second at 44100 Hz.
    const size_t halfSecond = 22050;
    // 3.2e-5 is about -89.9 dBFS (20·log10 of 3.2e-5).
    EXPECT_LT (std::max (Peak (wav.left, wav.Frames() - halfSecond), Peak (wav.right, wav.Frames() - halfSecond)), 3.2e-5f)
        << "the last half-second is below -90 dBFS";
    // 441 frames is the last 10 ms; the fixed tail still sounds there.
    EXPECT_GT (Peak (fixed.left, fixed.Frames() - 441), 1.0e-3f) << "two seconds cut the sound off";
    // Up to where the fixed render stops, both are the same render.
    for (size_t i = 0; i < fixed.Frames(); ++i)
        ASSERT_EQ (wav.left[i], fixed.left[i]) << i;
}

TEST (RenderSafety, ListParametersExplainsEveryParameter)
{
    // Run with no --data-dir at all.
    const auto run = RunTool ({ "--list-parameters" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    // 33 lines: one heading and one line per parameter.
    ASSERT_EQ (lines.size(), 33) << "a heading and 32 parameters";
    EXPECT_TRUE (lines[1].startsWith ("sld_Volume ")) << lines[1];
    EXPECT_TRUE (lines[1].contains ("Volume")) << lines[1];
    for (const auto& line : lines)
    {
        // Each prefix has its own value description: btn_ lines say how 0 and above-0 are read,
        // and sld_ lines give the continuous range.
        if (line.startsWith ("btn_"))
            EXPECT_TRUE (line.contains ("off at 0, on above 0")) << line;
        if (line.startsWith ("sld_"))
            EXPECT_TRUE (line.contains ("continuous, 0 to 1")) << line;
    }
    bool sawWahItems = false;
    for (const auto& line : lines)
        sawWahItems = sawWahItems || (line.startsWith ("cmb_WahType") && line.contains ("0.000 to below 0.333 LFO")
                                      && line.contains ("0.333 to below 0.667 envelope"));
    EXPECT_TRUE (sawWahItems) << run.output;
}

TEST (RenderSafety, ProgramNamesMatchIgnoringCaseAndBlanks)
{
    RenderFolder folder;
    const auto list = RunTool (WithData (folder, { "--list-programs" }));
    const auto name = juce::StringArray::fromLines (list.output)[3].fromFirstOccurrenceOf ("\t", false, false);
    ASSERT_TRUE (name.isNotEmpty()) << list.output;

    ASSERT_EQ (folder.Render ("number.wav", { "--program", "3", "--tail", "0" }).exitCode, 0);
    // The name is upper-cased and padded with blanks, so only a case- and blank-insensitive match
    // finds it; identical bytes show the same program was chosen.
    const auto run = folder.Render ("name.wav", { "--program-name", "  " + name.toUpperCase() + " ", "--tail", "0" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (folder.File ("number.wav").hasIdenticalContentTo (folder.File ("name.wav")));
}

TEST (RenderSafety, ListingSaysWhatItIgnoresAndHelpWinsOverEverything)
{
    RenderFolder folder;
    // With --list-programs, the program choice and positional file are not used; the tool names
    // them in a warning and exits 0.
    const auto listing = RunTool (WithData (folder, { "--list-programs", "--program", "3", "song.mid" }));
    EXPECT_EQ (listing.exitCode, 0) << listing.output;
    EXPECT_TRUE (listing.output.contains ("warning: listing only; ignored: --program 3 song.mid")) << listing.output;

    // Each list would fail without the help flag (an unknown option, a rate of 5, three
    // positionals); with --help or -h the tool prints usage and exits 0.
    for (const auto& args : { juce::StringArray { "--loud", "--help" }, juce::StringArray { "--rate", "5", "-h" },
                              juce::StringArray { "a.mid", "--help", "b.wav", "c.wav" } })
    {
        const auto run = RunTool (args);
        EXPECT_EQ (run.exitCode, 0) << args.joinIntoString (" ") << ": " << run.output;
        EXPECT_TRUE (run.output.startsWith ("Usage: klavex-render")) << run.output;
    }
}

namespace
{
// A bank of `count` copies of the first factory program, as a user's large collection.
bool WriteLargeBank (const juce::File& bank, int count)
{
    // The factory bank is found two folders above the demo MIDI file.
    const auto factory = juce::XmlDocument::parse (
        DemoPhrase().getParentDirectory().getParentDirectory().getChildFile ("QKVX_FactoryBank.xml"));
    auto* first = factory != nullptr ? factory->getChildByName ("Program") : nullptr;
    if (first == nullptr)
        return false;
    juce::XmlElement root ("Klavex");
    for (int i = 0; i < count; ++i)
    {
        // Each copy is a new element owned by root once added, with IDs 0 to count-1.
        auto* program = new juce::XmlElement (*first);
        program->setAttribute ("ID", i);
        program->setAttribute ("Name", "Collected " + juce::String (i));
        root.addChildElement (program);
    }
    // False if the bank cannot be written.
    return root.writeTo (bank);
}

// Starts the tool with its standard output thrown away and its messages written to
// `messagesPath`; the process ID, or -1.
pid_t StartTool (const juce::StringArray& args, const juce::String& messagesPath = "/dev/null")
{
    // argv points into these strings, so they must outlive the posix_spawn call.
    std::vector<std::string> words { BuildPaths::RenderTool() };
    for (const auto& arg : args)
        words.push_back (arg.toStdString());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Standard output goes to /dev/null. Standard error is created or truncated at messagesPath,
    // so each run's messages start empty.
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, messagesPath.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // pid is reset to -1 when spawning fails; the file actions are destroyed either way.
    if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
    return pid;
}

// The exit status, or -1 when the process is still running after `milliseconds` (it is then killed).
int ExitStatusWithin (pid_t pid, int milliseconds)
{
    // Polls every 10 ms without blocking. A process ended by a signal reports 128 + signal, as a
    // shell does: SIGINT with no handler gives 130.
    for (int waited = 0; waited <= milliseconds; waited += 10)
    {
        int status = 0;
        if (waitpid (pid, &status, WNOHANG) == pid)
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        juce::Thread::sleep (10);
    }
    // On timeout the process is killed and reaped, so it does not linger.
    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
    return -1;
}
} // namespace

// Ctrl-C ends the tool within moments whatever it is doing, with the shell's status for it, and
// leaves no output behind: while it loads a bank of 10,000 programs, and while it renders.
TEST (RenderSafety, CtrlCStopsAtOnceWithStatus130)
{
    RenderFolder folder;
    const auto song = folder.File ("long.mid");
    // A note held for 1200 s keeps the render running far longer than the test waits; --max-length
    // 1300 lets the length pass the limit.
    ASSERT_TRUE (WriteMidiFile (song, { { 0.0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
                                        { 1200.0, juce::MidiMessage::noteOff (1, 60) } }));
    // A folder holding nothing but the output, so any file there is the tool's.
    const auto outputFolder = folder.File ("takes");
    ASSERT_TRUE (outputFolder.createDirectory());
    const auto args = WithData (folder, { "--max-length", "1300", "--tail", "0", song.getFullPathName(),
                                          outputFolder.getChildFile ("take.wav").getFullPathName() });

    // While rendering: once the unfinished output file shows up.
    {
        const auto pid = StartTool (args);
        ASSERT_GT (pid, 0);
        // Waits up to 60 s for the unfinished output file to appear.
        for (int waited = 0; waited < 60000 && outputFolder.getNumberOfChildFiles (juce::File::findFiles, "*") == 0; waited += 10)
            juce::Thread::sleep (10);
        ASSERT_EQ (outputFolder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "the render did not start";
        kill (pid, SIGINT);
        // The tool must exit with 130 within 3 s and remove the unfinished file.
        EXPECT_EQ (ExitStatusWithin (pid, 3000), 130) << "while rendering";
        EXPECT_EQ (outputFolder.getNumberOfChildFiles (juce::File::findFiles, "*"), 0) << "the unfinished output is left";
    }

    // While loading a large bank.
    {
        // The large bank is written only now, so the first run loaded the normal bank.
        ASSERT_TRUE (WriteLargeBank (folder.DataFolder().getChildFile ("Klavex.programs"), 10000));
        const auto messages = folder.File ("messages.txt");
        const auto pid = StartTool (args, messages.getFullPathName());
        ASSERT_GT (pid, 0);
        // The signal is sent 300 ms after start; the test counts on the bank still loading then,
        // and checks below that rendering had not begun.
        juce::Thread::sleep (300);
        kill (pid, SIGINT);
        EXPECT_EQ (ExitStatusWithin (pid, 3000), 130) << "while loading the bank";
        EXPECT_EQ (outputFolder.getNumberOfChildFiles (juce::File::findFiles, "*"), 0);
        // Its own handler answered (a signal without one also gives 130), before any rendering.
        const auto said = messages.loadFileAsString();
        EXPECT_TRUE (said.contains ("interrupted; no output written")) << said;
        // No "rendering" line shows the signal arrived before the render started.
        EXPECT_FALSE (said.contains ("rendering")) << said;
    }
}
