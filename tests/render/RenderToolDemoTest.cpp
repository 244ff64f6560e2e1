#include <juce_audio_basics/juce_audio_basics.h>

#include "RenderTestSupport.h"

// The demo phrase end to end: what the tool writes, how long, at which rates and sample formats.

namespace
{
// When the phrase ends, from the MIDI file itself: its last event of any track.
double DemoEndSeconds()
{
    juce::FileInputStream stream (DemoPhrase());
    juce::MidiFile midi;
    EXPECT_TRUE (midi.readFrom (stream));
    midi.convertTimestampTicksToSeconds();
    return midi.getLastTimestamp();
}

size_t ExpectedFrames (double tailSeconds, double rate)
{
    return static_cast<size_t> (std::llround ((DemoEndSeconds() + tailSeconds) * rate));
}
} // namespace

TEST (RenderDemo, WritesAStereoWavAtTheRateOfTheRequestedLengthThatSounds)
{
    RenderFolder folder;
    const auto wav = folder.RenderAndRead ("demo.wav", { "--program", "3", "--tail", "2" });

    EXPECT_EQ (wav.format, 1);
    EXPECT_EQ (wav.channels, 2);
    EXPECT_EQ (wav.sampleRate, 44100);
    EXPECT_EQ (wav.bits, 24);
    EXPECT_EQ (wav.blockAlign, 6);
    EXPECT_EQ (wav.byteRate, 44100 * 6);
    ASSERT_EQ (wav.Frames(), ExpectedFrames (2.0, 44100.0));

    // The riff plays from its first beat; the effects give it a stereo image; nothing clips.
    const auto firstBeat = static_cast<size_t> (0.6 * 44100);
    EXPECT_GT (Peak (wav.left, 0, firstBeat), 0.02f);
    EXPECT_GT (Peak (wav.right, 0, firstBeat), 0.02f);
    EXPECT_NE (wav.left, wav.right);
    EXPECT_LT (std::max (Peak (wav.left), Peak (wav.right)), 0.99f);
    // The tail lets the echoes die away instead of cutting them off.
    const auto last = wav.Frames();
    EXPECT_LT (Peak (wav.left, last - 4410, last), 0.01f * Peak (wav.left));
}

TEST (RenderDemo, TailAddsExactlyItsLengthAfterTheLastEvent)
{
    RenderFolder folder;
    for (double tail : { 0.0, 0.5, 3.25 })
    {
        const auto wav = folder.RenderAndRead ("tail.wav", { "--tail", juce::String (tail) });
        EXPECT_EQ (wav.Frames(), ExpectedFrames (tail, 44100.0)) << "tail " << tail;
    }
}

TEST (RenderDemo, SampleFormatsHoldTheSameSignal)
{
    RenderFolder folder;
    const auto floating = folder.RenderAndRead ("32.wav", { "--bit-depth", "32" });
    EXPECT_EQ (floating.format, 3);
    EXPECT_EQ (floating.bits, 32);

    struct Case { const char* depth; int bits; float step; };
    for (const auto& c : { Case { "24", 24, 1.0f / 8388608.0f }, Case { "16", 16, 1.0f / 32768.0f } })
    {
        const auto wav = folder.RenderAndRead (juce::String (c.depth) + ".wav", { "--bit-depth", c.depth });
        EXPECT_EQ (wav.format, 1);
        EXPECT_EQ (wav.bits, c.bits);
        EXPECT_EQ (wav.blockAlign, 2 * c.bits / 8);
        ASSERT_EQ (wav.Frames(), floating.Frames());
        float worst = 0.0f;
        for (size_t i = 0; i < wav.Frames(); ++i)
            worst = std::max ({ worst, std::abs (wav.left[i] - floating.left[i]), std::abs (wav.right[i] - floating.right[i]) });
        EXPECT_LE (worst, c.step) << c.depth << " bits: quantisation only";
    }
}

TEST (RenderDemo, SameInputsAndOptionsGiveTheSameBytes)
{
    RenderFolder folder;
    for (const auto& options : { juce::StringArray { "--program", "3" },
                                 juce::StringArray { "--program", "9", "--block-size", "100", "--rate", "48000" } })
    {
        ASSERT_EQ (folder.Render ("first.wav", options).exitCode, 0);
        ASSERT_EQ (folder.Render ("second.wav", options).exitCode, 0);
        EXPECT_TRUE (folder.File ("first.wav").hasIdenticalContentTo (folder.File ("second.wav")))
            << options.joinIntoString (" ");
    }
}

// Above its internal rate the instrument repeats every computed pair: at 96000 Hz each pair of
// the 48000 Hz render appears twice, provided the MIDI lands on the same computed samples
// (blocks of 512 at 96000 Hz are blocks of 256 at 48000 Hz).
TEST (RenderDemo, HigherRatesRepeatEveryComputedSample)
{
    RenderFolder folder;
    const auto base = folder.RenderAndRead ("48k.wav", { "--rate", "48000", "--block-size", "256", "--program", "3", "--tail", "2" });
    const auto high = folder.RenderAndRead ("96k.wav", { "--rate", "96000", "--block-size", "512", "--program", "3", "--tail", "2" });
    EXPECT_EQ (high.sampleRate, 96000);
    ASSERT_EQ (high.Frames(), ExpectedFrames (2.0, 96000.0));
    ASSERT_EQ (high.Frames(), 2 * base.Frames());

    size_t unequalPairs = 0, differentFromBase = 0;
    for (size_t i = 0; i + 1 < high.Frames(); i += 2)
    {
        unequalPairs += high.left[i] != high.left[i + 1] || high.right[i] != high.right[i + 1];
        differentFromBase += high.left[i] != base.left[i / 2] || high.right[i] != base.right[i / 2];
    }
    EXPECT_EQ (unequalPairs, 0u);
    EXPECT_EQ (differentFromBase, 0u);
    EXPECT_GT (Peak (high.left), 0.02f);
}

TEST (RenderDemo, At88200EveryPairIsRepeatedAndTheRiffKeepsItsTiming)
{
    RenderFolder folder;
    const auto base = folder.RenderAndRead ("44k.wav", { "--block-size", "256", "--tail", "2" });
    const auto high = folder.RenderAndRead ("88k.wav", { "--rate", "88200", "--block-size", "512", "--tail", "2" });
    ASSERT_EQ (high.Frames(), ExpectedFrames (2.0, 88200.0));
    ASSERT_EQ (high.Frames(), 2 * base.Frames());
    size_t mismatches = 0;
    for (size_t i = 0; i + 1 < high.Frames(); i += 2)
        mismatches += high.left[i] != high.left[i + 1] || high.left[i] != base.left[i / 2];
    EXPECT_EQ (mismatches, 0u);
}

// Effect switches fade the output out and in when they change, and preparing the processor
// sends every switch again: the render must not begin inside that fade (its bottom is 100 ms in).
// The riff's first and second bars open alike and must sound alike there.
TEST (RenderDemo, FirstNoteIsNotCaughtInTheSwitchFade)
{
    RenderFolder folder;
    for (const char* program : { "0", "3" })
    {
        const auto wav = folder.RenderAndRead ("start.wav", { "--program", program });
        auto rms = [&wav] (double from, double to)
        {
            double sum = 0.0;
            const auto a = static_cast<size_t> (from * 44100), b = static_cast<size_t> (to * 44100);
            for (size_t i = a; i < b; ++i)
                sum += static_cast<double> (wav.left[i]) * wav.left[i];
            return std::sqrt (sum / static_cast<double> (b - a));
        };
        const double barSeconds = 2.4;
        const double firstBar = rms (0.09, 0.13), secondBar = rms (barSeconds + 0.09, barSeconds + 0.13);
        EXPECT_GT (firstBar, 0.7 * secondBar) << "program " << program;
    }
}

// Other rates are converted from the nearer internal rate, which delays the sound by a few
// samples: the tool makes up for it, so the riff starts when it starts at 44100 Hz, and the file
// has the length asked for.
TEST (RenderDemo, AtConvertedRatesTheRiffKeepsItsTimingAndLength)
{
    RenderFolder folder;
    // Where the first note sets in: the first sample at a tenth of the peak of the first 0.1 s.
    const auto onsetSeconds = [] (const std::vector<float>& left, double rate) {
        const auto window = static_cast<size_t> (0.1 * rate);
        const float peak = Peak (left, 0, window);
        EXPECT_GT (peak, 0.02f) << rate << " Hz: the first note was not heard";
        size_t n = 0;
        while (n < window && std::abs (left[n]) < 0.1f * peak)
            ++n;
        return static_cast<double> (n) / rate;
    };
    const auto base = folder.RenderAndRead ("44k.wav", { "--tail", "1" });
    const double baseOnset = onsetSeconds (base.left, 44100.0);
    for (const int rate : { 8000, 32000, 64000 })
    {
        const auto wav = folder.RenderAndRead ("rate.wav", { "--rate", juce::String (rate), "--tail", "1" });
        EXPECT_EQ (wav.sampleRate, rate);
        EXPECT_EQ (wav.Frames(), ExpectedFrames (1.0, rate));
        EXPECT_NEAR (onsetSeconds (wav.left, rate), baseOnset, 0.0005) << rate << " Hz";
    }
}

// Each MIDI event acts at its own sample whatever the block size: notes that fall inside blocks
// of 512 or 2048 samples start where they start with blocks of 1, and a note that begins and ends
// inside one block still sounds.
TEST (RenderDemo, EveryBlockSizePlaysTheNotesAtTheirSample)
{
    RenderFolder folder;
    const auto midi = folder.File ("notes.mid");
    // Onsets a note apart by over a second, so each one's start is found in silence.
    const std::vector<double> starts { 0.0123, 1.3377, 2.7301, 4.0007 };
    std::vector<std::pair<double, juce::MidiMessage>> events;
    for (size_t i = 0; i < starts.size(); ++i)
    {
        const int key = 48 + 5 * static_cast<int> (i);
        events.push_back ({ starts[i], juce::MidiMessage::noteOn (1, key, (juce::uint8) 100) });
        // The last note lasts 20 ms: on and off inside one block of 2048 samples.
        events.push_back ({ starts[i] + (i + 1 == starts.size() ? 0.02 : 0.4), juce::MidiMessage::noteOff (1, key) });
    }
    ASSERT_TRUE (WriteMidiFile (midi, events));

    const auto render = [&] (int blockSize) {
        return folder.RenderAndRead ("blocks.wav", { "--block-size", juce::String (blockSize), "--bit-depth", "32", "--tail", "1" },
                                     midi);
    };
    const auto single = render (1);
    const auto onsetAfter = [] (const std::vector<float>& left, double seconds) {
        auto n = static_cast<size_t> (seconds * 44100.0) - 2205;
        while (n < left.size() && std::abs (left[n]) < 1.0e-3f)
            ++n;
        return static_cast<long> (n);
    };
    for (const int blockSize : { 512, 2048 })
    {
        const auto blocks = render (blockSize);
        ASSERT_EQ (blocks.Frames(), single.Frames());
        for (const double start : starts)
        {
            const long reference = onsetAfter (single.left, start);
            ASSERT_LT (reference, static_cast<long> (single.Frames())) << "the note at " << start << " s sounds";
            EXPECT_NEAR (onsetAfter (blocks.left, start), reference, 2) << "blocks of " << blockSize << ", note at " << start << " s";
        }
        float worst = 0.0f;
        for (size_t i = 0; i < single.Frames(); ++i)
            worst = std::max ({ worst, std::abs (blocks.left[i] - single.left[i]), std::abs (blocks.right[i] - single.right[i]) });
        EXPECT_LE (worst, 1.0e-4f) << "blocks of " << blockSize;
    }
}
