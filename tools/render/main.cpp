// klavex-render: plays a MIDI file through the instrument, offline, into a WAV file.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include <unistd.h>

#include "core/PluginProcessor.h"
#include "tools/render/MidiFileLoader.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/render/ParameterGuide.h"
#include "tools/render/RenderChecks.h"
#include "tools/render/RenderLength.h"
#include "tools/render/ProgressBar.h"
#include "tools/render/RenderFailure.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/SoundOptions.h"
#include "tools/render/WavOutput.h"

namespace
{
// The unfinished output file while a render writes it, for the signal handler to remove.
char unfinishedOutputPath[4096];
std::atomic<bool> outputUnfinished { false };
static_assert (std::atomic<bool>::is_always_lock_free, "read by a signal handler");

// Ctrl-C or a termination request ends the tool at once, whatever it is doing (loading a large
// bank, measuring a tuning table, rendering), with the shell's status for that signal (130 for
// SIGINT, 143 for SIGTERM). Files of the data folder are only ever replaced whole, so stopping
// between two of its steps leaves nothing half written; the unfinished output is removed.
extern "C" void StopAtOnce (int signalNumber)
{
    if (outputUnfinished.load())
        ::unlink (unfinishedOutputPath);
    static const char message[] = "klavex-render: interrupted; no output written\n";
    [[maybe_unused]] const auto written = ::write (STDERR_FILENO, message, sizeof (message) - 1);
    ::_exit (128 + signalNumber);
}

// Marks the output file as unfinished for as long as it lives.
struct UnfinishedOutput
{
    explicit UnfinishedOutput (const juce::File& file)
    {
        juce::zeromem (unfinishedOutputPath, sizeof (unfinishedOutputPath));
        file.getFullPathName().copyToUTF8 (unfinishedOutputPath, sizeof (unfinishedOutputPath) - 1);
        outputUnfinished = true;
    }
    ~UnfinishedOutput() { outputUnfinished = false; }
};

int Fail (const RenderFailure& failure)
{
    std::fprintf (stderr, "klavex-render: error: %s\n", failure.message.toRawUTF8());
    return failure.status;
}

juce::String DataFolderOf (const RenderOptions& options)
{
    return options.dataFolder ? *options.dataFolder : KlavexAudioProcessor::DefaultSettingsFolder();
}

juce::String Seconds (double seconds) { return juce::String (seconds, 2) + " s"; }

juce::String Decibels (float level)
{
    return level > 0.0f ? juce::String (juce::Decibels::gainToDecibels (level), 1) + " dBFS" : juce::String ("silence");
}

std::optional<RenderFailure> CheckLength (const LoadedMidi& midi, const RenderOptions& options)
{
    const double length = midi.endSeconds + options.tailSeconds.value_or (0.0);
    if (length <= options.maxLengthSeconds)
        return std::nullopt;
    return RenderFailure { RenderFailure::wrongUsage,
                           options.input.getFileName() + " lasts " + Seconds (length) + " with its tail, more than the limit of "
                               + Seconds (options.maxLengthSeconds) + " (give --max-length SECONDS to render it anyway)" };
}

struct Rendered
{
    juce::int64 samples = 0;
    float peak = 0.0f;
};

std::optional<RenderFailure> Render (KlavexAudioProcessor& processor, const LoadedMidi& midi,
                                     const RenderOptions& options, Rendered& rendered)
{
    WavOutput output;
    juce::String error;
    if (! output.Open (options.output, options.rate, options.bitDepth, error))
        return RenderFailure { RenderFailure::fileProblem, error };
    const UnfinishedOutput unfinished (output.TemporaryFile());

    RenderLength length (midi.endSeconds, options.tailSeconds, options.rate);
    std::fprintf (stderr, "klavex-render: rendering %s: %s of MIDI, then %s\n", options.input.getFileName().toRawUTF8(),
                  Seconds (midi.endSeconds).toRawUTF8(),
                  (options.tailSeconds ? "a tail of " + Seconds (*options.tailSeconds)
                                       : juce::String ("until the sound has died away")).toRawUTF8());

    OfflineRenderer renderer (processor, options.rate, options.blockSize);
    MidiBlockFeeder feeder (midi.events, options.rate, processor.getInstrument().HoldSamples() + 1);
    ProgressBar progress (length.MostSamples(), options.rate);

    for (int n; (n = length.NextBlock (renderer.Position(), options.blockSize)) > 0;)
    {
        const auto start = renderer.Position();
        const auto& block = renderer.RenderBlock (feeder, n);
        length.Observe (block, start);
        if (! output.Write (block, error))
            return RenderFailure { RenderFailure::fileProblem, error };
        progress.Update (renderer.Position());
    }
    if (! output.Commit (error))
        return RenderFailure { RenderFailure::fileProblem, error };
    if (length.StoppedAtCap (renderer.Position()))
        RenderChecks::Warn ("the sound had not died away " + Seconds (RenderLength::maxTailSeconds)
                            + " after the last event; give --tail SECONDS for a longer ending");
    rendered = { renderer.Position(), length.Peak() };
    return std::nullopt;
}

void PrintListings (KlavexAudioProcessor* processor, const RenderOptions& options)
{
    if (! options.ignoredByListing.isEmpty())
        RenderChecks::Warn ("listing only; ignored: " + options.ignoredByListing.joinIntoString (" "));
    if (options.listParameters)
        std::fputs (ParameterGuide::List().toRawUTF8(), stdout);
    if (processor != nullptr)
        std::fputs (ListPrograms (*processor).toRawUTF8(), stdout);
}

int Run (const juce::StringArray& args)
{
    RenderOptions options;
    juce::String error;
    if (! ParseRenderOptions (args, options, error))
        return Fail ({ RenderFailure::wrongUsage, error });
    if (options.showHelp)
    {
        std::fputs (RenderUsage().toRawUTF8(), stdout);
        return 0;
    }
    if (options.listParameters && ! options.listPrograms)
    {
        PrintListings (nullptr, options);
        return 0;
    }

    // Check the files before the processor is built: a mistyped name should not wait for a
    // tuning measurement.
    LoadedMidi midi;
    const bool listing = options.listPrograms;
    if (! listing)
    {
        if (! LoadMidiFile (options.input, midi, error))
            return Fail ({ RenderFailure::fileProblem, error });
        if (auto failure = CheckLength (midi, options))
            return Fail (*failure);
        if (auto failure = RenderChecks::CheckOutputPath (options))
            return Fail (*failure);
    }
    const auto dataFolder = DataFolderOf (options);
    if (auto failure = RenderChecks::PrepareDataFolder (dataFolder))
        return Fail (*failure);
    const auto setAsideBefore = RenderChecks::SetAsideBanks (dataFolder);

    // The processor owns a timer, which needs the message manager; no message loop ever runs,
    // so the timer never fires and all its work is done between blocks, in a fixed order.
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<KlavexAudioProcessor> (dataFolder);
    if (auto failure = RenderChecks::CheckDataFolder (*processor, options, setAsideBefore))
        return Fail (*failure);

    if (listing)
    {
        PrintListings (processor.get(), options);
        return 0;
    }
    if (auto failure = ApplySoundOptions (*processor, options))
        return Fail (*failure);
    if (! RenderChecks::PlaysAnyKey (midi.events, *processor))
        RenderChecks::Warn ("no note of " + options.input.getFileName()
                            + " reaches the 60 keys (MIDI notes 41 to 100, moved by the octave shift option)");

    const auto sound = DescribeSound (*processor, options);
    Rendered rendered;
    if (auto failure = Render (*processor, midi, options, rendered))
        return Fail (*failure);
    std::fprintf (stderr, "klavex-render: wrote %s: %s at %d Hz, %d-bit, %s, peak %s\n",
                  options.output.getFileName().toRawUTF8(),
                  Seconds (static_cast<double> (rendered.samples) / options.rate).toRawUTF8(),
                  static_cast<int> (options.rate), options.bitDepth, sound.toRawUTF8(), Decibels (rendered.peak).toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    std::signal (SIGINT, StopAtOnce);
    std::signal (SIGTERM, StopAtOnce);

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return Run (args);
}
