// klavex-render: plays a MIDI file through the instrument, offline, into a WAV file.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include "core/PluginProcessor.h"
#include "tools/render/MidiFileLoader.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/render/ProgressBar.h"
#include "tools/render/RenderFailure.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/SoundOptions.h"
#include "tools/render/WavOutput.h"

namespace
{
// Set by Ctrl-C or a termination request: the render stops and discards its unfinished file.
std::atomic<bool> stopRequested { false };
static_assert (std::atomic<bool>::is_always_lock_free, "read by a signal handler");

extern "C" void RequestStop (int) { stopRequested = true; }

int Fail (const RenderFailure& failure)
{
    std::fprintf (stderr, "klavex-render: error: %s\n", failure.message.toRawUTF8());
    return failure.status;
}

std::unique_ptr<KlavexAudioProcessor> MakeProcessor (const RenderOptions& options)
{
    return options.dataFolder ? std::make_unique<KlavexAudioProcessor> (*options.dataFolder)
                              : std::make_unique<KlavexAudioProcessor>();
}

std::optional<RenderFailure> Render (KlavexAudioProcessor& processor, const LoadedMidi& midi,
                                     const RenderOptions& options)
{
    WavOutput output;
    juce::String error;
    if (! output.Open (options.output, options.rate, options.bitDepth, error))
        return RenderFailure { RenderFailure::fileProblem, error };

    const auto total = static_cast<juce::int64> (std::llround ((midi.endSeconds + options.tailSeconds) * options.rate));
    MidiBlockFeeder feeder (midi.events, options.rate);
    OfflineRenderer renderer (processor, options.rate, options.blockSize);
    ProgressBar progress (total, options.rate);

    while (renderer.Position() < total)
    {
        if (stopRequested)
            return RenderFailure { RenderFailure::fileProblem, "interrupted; no output written" };
        const int n = static_cast<int> (std::min<juce::int64> (options.blockSize, total - renderer.Position()));
        if (! output.Write (renderer.RenderBlock (feeder, n), error))
            return RenderFailure { RenderFailure::fileProblem, error };
        progress.Update (renderer.Position());
    }
    if (! output.Commit (error))
        return RenderFailure { RenderFailure::fileProblem, error };
    return std::nullopt;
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

    // Read the input before the processor is built: a mistyped file name should not wait for a
    // tuning measurement.
    LoadedMidi midi;
    if (! options.listPrograms && ! LoadMidiFile (options.input, midi, error))
        return Fail ({ RenderFailure::fileProblem, error });

    // The processor owns a timer, which needs the message manager; no message loop ever runs,
    // so the timer never fires and all its work is done between blocks, in a fixed order.
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = MakeProcessor (options);

    if (options.listPrograms)
    {
        std::fputs (ListPrograms (*processor).toRawUTF8(), stdout);
        return 0;
    }
    if (auto failure = ApplySoundOptions (*processor, options))
        return Fail (*failure);
    if (auto failure = Render (*processor, midi, options))
        return Fail (*failure);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    std::signal (SIGINT, RequestStop);
    std::signal (SIGTERM, RequestStop);

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return Run (args);
}
