#include "tests/host/PluginHost.h"

// Plug-in state as hosts keep it: saved and restored byte for byte, moved into a new instance
// that then sounds the same, and damaged blobs shrugged off.
using namespace PluginHost;

namespace
{
using HostedState = HostedPlugin;
constexpr int blockSize = 256;

// Plays silent blocks and lets the plug-in's message-thread work run (buffers that a setting
// rebuilds, fades of switched effects), so that every value has fully taken effect.
void Settle (juce::AudioPluginInstance& plugin)
{
    for (int round = 0; round < 3; ++round)
    {
        Render (plugin, 10, blockSize, [] (int, juce::MidiBuffer&) {});
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    }
}

std::vector<float> PlaySong (juce::AudioPluginInstance& plugin)
{
    MidiStorm notesOnly (3);
    return Render (plugin, 150, blockSize, [&] (int block, juce::MidiBuffer& midi) {
        if (block % 8 != 0)
            return;
        const int note = 41 + static_cast<int> (notesOnly.random() % 60u);
        midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, note), blockSize / 2);
    });
}

juce::MemoryBlock StateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

void Restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

// Cut short, bytes flipped, pure noise.
std::vector<juce::MemoryBlock> DamagedCopies (const juce::MemoryBlock& state)
{
    std::mt19937 random (21);
    std::vector<juce::MemoryBlock> damaged;
    for (const auto size : { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 8 }, state.getSize() / 3,
                             state.getSize() / 2, state.getSize() - 1 })
        damaged.emplace_back (state.getData(), size);
    for (int i = 0; i < 30; ++i)
    {
        auto flipped = state;
        for (int f = 0; f < 1 + i % 6; ++f)
            static_cast<char*> (flipped.getData())[random() % flipped.getSize()] ^= static_cast<char> (1 << (random() % 8));
        damaged.push_back (flipped);
        juce::MemoryBlock noise (1 + random() % 4096);
        for (std::size_t b = 0; b < noise.getSize(); ++b)
            static_cast<char*> (noise.getData())[b] = static_cast<char> (random());
        damaged.push_back (noise);
    }
    return damaged;
}
} // namespace

// Both instances play the same blocks from their loading on (the original: its values set, then
// its own state restored; the fresh one: the state restored, twice), so that everything that runs
// on by itself (oscillators, noise) stands at the same point when the song starts.
TEST_P (HostedState, RoundTripIsByteExactAndAFreshInstanceSoundsTheSame)
{
    auto original = Load (44100.0, blockSize);
    ASSERT_NE (original, nullptr);
    std::mt19937 random (7);
    for (auto* parameter : InstrumentParameters (*original))
        parameter->setValue (static_cast<float> (random() % 1001) / 1000.0f);
    Settle (*original);

    const auto state = StateOf (*original);
    ASSERT_GT (state.getSize(), 0u);
    Restore (*original, state);
    Settle (*original);
    EXPECT_EQ (StateOf (*original), state) << "a restored state reads back different bytes";

    auto fresh = Load (44100.0, blockSize);
    ASSERT_NE (fresh, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        Restore (*fresh, state);
        Settle (*fresh);
    }
    EXPECT_EQ (StateOf (*fresh), state) << "the moved state reads back different bytes";

    const auto heard = PlaySong (*original);
    EXPECT_TRUE (heard == PlaySong (*fresh)) << "the fresh instance sounds different";
    EXPECT_GT (*std::max_element (heard.begin(), heard.end()), 0.01f) << "the song is not heard";
}

// reset() between blocks, as hosts call it when playback jumps: two instances that played the
// same, reset at the same point, go on alike (nothing the reset sets off happens at a later,
// timing-dependent block).
TEST_P (HostedState, ResetBetweenBlocksKeepsInstancesAlike)
{
    auto first = Load (44100.0, blockSize);
    auto second = Load (44100.0, blockSize);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    for (auto* plugin : { first.get(), second.get() })
    {
        PlaySong (*plugin);
        plugin->reset();
    }
    const auto heard = PlaySong (*first);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_TRUE (heard == PlaySong (*second)) << "the reset instances sound different";
}

TEST_P (HostedState, DamagedAndRandomBlobsAreIgnored)
{
    auto plugin = Load (44100.0, blockSize);
    ASSERT_NE (plugin, nullptr);
    Settle (*plugin);
    const auto state = StateOf (*plugin);

    SampleCheck check;
    for (const auto& blob : DamagedCopies (state))
    {
        Restore (*plugin, blob);
        juce::MidiBuffer note;
        note.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
        Play (*plugin, check, 1024, { blockSize }, note);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (check.Clean()) << check;

    Restore (*plugin, state);
    Settle (*plugin);
    EXPECT_EQ (StateOf (*plugin), state) << "a good state no longer loads after damaged ones";
    SampleCheck after;
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
    Play (*plugin, after, 8192, { blockSize }, note);
    EXPECT_GT (after.peak, 0.01f) << "the instrument no longer plays";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedState, AllFormats(), FormatName);
