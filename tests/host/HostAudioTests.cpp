#include "tests/host/PluginHost.h"

#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>

// Playing as hosts play: every common rate and block size with random MIDI, automation in
// sub-blocks and from another thread, preparation cycles and resets.
using namespace PluginHost;

namespace
{
using HostedAudio = HostedPlugin;

// The multiples of 44100 and 48000 Hz, and rates that are converted from one of them.
constexpr double allRates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 22050.0, 32000.0, 64000.0 };
constexpr int allBlockSizes[] = { 1, 64, 256, 511, 1024, 2048 };

// After the last note, program 0 (which empties the echoes) and `seconds` of playing, the last
// tenth of a second must be silent.
float PeakOfTheTail (juce::AudioPluginInstance& plugin, double rate, double seconds)
{
    SampleCheck fading, tail;
    const Playback how { plugin.getBlockSize() };
    Play (plugin, fading, static_cast<int> (rate * seconds), how, EndOfSong());
    Play (plugin, tail, static_cast<int> (rate / 10), how);
    EXPECT_TRUE (fading.Clean() && tail.Clean()) << fading << "; " << tail;
    return tail.peak;
}

constexpr float silence = 1.0e-5f; // -100 dB
constexpr double tailSeconds = 10.0; // undamped low strings ring for several seconds
} // namespace

TEST_P (HostedAudio, EveryRateAndBlockSizeWithRandomMidiStaysCleanAndEndsInSilence)
{
    auto plugin = Load();
    ASSERT_NE (plugin, nullptr);
    MidiStorm storm;
    for (const double rate : allRates)
    {
        SampleCheck check;
        for (const int blockSize : allBlockSizes)
        {
            SCOPED_TRACE (::testing::Message() << rate << " Hz, blocks of " << blockSize);
            Reprepare (*plugin, rate, blockSize);
            // A short stretch per combination: the same checks run on every sample.
            Play (*plugin, check, static_cast<int> (rate * 0.1), { blockSize, true, &storm, std::max (1, blockSize / 64) });
            EXPECT_TRUE (check.Clean()) << check;
        }
        EXPECT_GT (check.peak, 0.01f) << rate << " Hz: the random notes were not heard";
        SCOPED_TRACE (::testing::Message() << rate << " Hz, the tail");
        EXPECT_LT (PeakOfTheTail (*plugin, rate, tailSeconds), silence) << "still sounding " << tailSeconds << " s after the end";
    }
}

// Rates that are converted delay the sound by a few samples, and the host is told, so that it can
// line the instrument up with other tracks; the multiples add nothing.
TEST_P (HostedAudio, ConvertedRatesReportTheirLatency)
{
    auto plugin = Load();
    ASSERT_NE (plugin, nullptr);
    for (const double rate : allRates)
    {
        Reprepare (*plugin, rate, 256);
        // An LV2 plug-in reports its latency from a block, a VST3 one through the message thread.
        SampleCheck check;
        Play (*plugin, check, 256, { 256 });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        const bool multiple = std::fmod (rate, 44100.0) == 0.0 || std::fmod (rate, 48000.0) == 0.0;
        if (multiple)
            EXPECT_EQ (plugin->getLatencySamples(), 0) << rate << " Hz";
        else
            EXPECT_GT (plugin->getLatencySamples(), 0) << rate << " Hz";
        EXPECT_LT (plugin->getLatencySamples(), 0.003 * rate) << rate << " Hz";
    }
}

// Automation as hosts send it: parameters moved between 32-sample pieces of every block, then
// values set from another thread while blocks run.
TEST_P (HostedAudio, AutomationInSubBlocksAndFromAnotherThread)
{
    constexpr int blockSize = 256, piece = 32;
    auto plugin = Load (44100.0, blockSize);
    ASSERT_NE (plugin, nullptr);
    const auto parameters = InstrumentParameters (*plugin);
    ASSERT_EQ (parameters.size(), 32);

    std::mt19937 random (5);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    MidiStorm storm;
    SampleCheck check;
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int block = 0; block < 200; ++block)
        for (int start = 0; start < blockSize; start += piece)
        {
            for (auto* parameter : parameters)
                parameter->setValue (unit (random));
            juce::AudioBuffer<float> sub (buffer.getArrayOfWritePointers(), 2, start, piece);
            sub.clear();
            juce::MidiBuffer midi;
            storm.Fill (midi, piece, 1);
            plugin->processBlock (sub, midi);
            check.Add (sub, piece);
        }
    EXPECT_TRUE (check.Clean()) << check;
    EXPECT_GT (check.peak, 0.0f) << "nothing sounded";

    check.Reset();
    std::atomic<bool> stop { false };
    std::thread automation ([&] {
        std::mt19937 r (9);
        while (! stop.load())
        {
            parameters[static_cast<int> (r() % 32u)]->setValue (static_cast<float> (r() % 1001) / 1000.0f);
            std::this_thread::yield();
        }
    });
    Play (*plugin, check, 44100 * 2, { blockSize, true, &storm, 2 });
    stop = true;
    automation.join();
    EXPECT_TRUE (check.Clean()) << check;
    EXPECT_LT (PeakOfTheTail (*plugin, 44100.0, tailSeconds), silence);
}

// releaseResources / prepareToPlay at changing rates (the internal rate switching between 44100
// and 48000 Hz, the rate converter coming and going), and reset between blocks: the instrument keeps playing and ends in silence.
TEST_P (HostedAudio, PrepareReleaseCyclesAndReset)
{
    auto plugin = Load();
    ASSERT_NE (plugin, nullptr);
    SampleCheck check;
    for (int cycle = 0; cycle < 2; ++cycle)
        for (const double rate : { 44100.0, 96000.0, 32000.0, 48000.0, 88200.0, 64000.0, 192000.0, 22050.0, 176400.0 })
        {
            SCOPED_TRACE (::testing::Message() << "cycle " << cycle << ", " << rate << " Hz");
            Reprepare (*plugin, rate, 512);
            juce::MidiBuffer chord;
            for (const int note : { 48, 55, 60, 64 })
                chord.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
            SampleCheck sounding;
            Play (*plugin, sounding, 4096, { 512 }, chord);
            EXPECT_GT (sounding.peak, 0.01f) << "the chord is not heard";
            plugin->reset();
            Play (*plugin, sounding, 2048, { 512 });
            plugin->reset();
            EXPECT_TRUE (sounding.Clean()) << sounding;
        }
    EXPECT_LT (PeakOfTheTail (*plugin, 176400.0, tailSeconds), silence);
}

// Hosts destroy plug-ins on threads of their own, and an LV2 host re-creates one at every change of
// rate, while the plug-in's message thread may be busy with what the blocks handed it (a program
// change to report, a reverb to rebuild): the destruction must not pull the processor from under it.
TEST_P (HostedAudio, DestroyedWhileItsMessageThreadIsAtWork)
{
    std::mt19937 random (3);
    for (int round = 0; round < 150; ++round)
    {
        SCOPED_TRACE (::testing::Message() << "round " << round);
        auto plugin = Load (44100.0, 256);
        ASSERT_NE (plugin, nullptr);
        juce::MidiBuffer work;
        work.addEvent (juce::MidiMessage::programChange (1, round % 8), 0);
        work.addEvent (juce::MidiMessage::controllerEvent (1, 25, (round * 37) % 128), 1); // reverb size
        SampleCheck check;
        Play (*plugin, check, 1024, { 256 }, work);
        EXPECT_TRUE (check.Clean()) << check;
        // Anywhere in the plug-in's 20 ms service period.
        std::this_thread::sleep_for (std::chrono::microseconds (random() % 25000u));
        Reprepare (*plugin, 48000.0, 256);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedAudio, AllFormats(), FormatName);
