/*
 * Checks that the editor's engine commands reach the engine only when the audio thread runs its
 * next block. Fixture prepares a processor in a temporary data folder, and Play runs one 32-sample
 * block with the given messages, all at offset 0. The helpers read the engine's state directly, so
 * a test can see whether a command has been applied yet.
 */
#include "tests/core/ProcessorTestSupport.h"

#include <functional>

// The editor's engine commands (cowbell, MIDI responses switched off) are carried out by the
// audio thread at its next block, whatever the MIDI filters say.
namespace
{
using Msg = juce::MidiMessage;
const CQelVrk::CVrk& Engine (KlavexAudioProcessor& p) { return p.getEngine()->Impl(); }
bool CowbellPlaying (KlavexAudioProcessor& p)
{
    // The cowbell voice counts as sounding when its playingNote is 1.
    return Engine (p).sampler.Voice (CEasySamplePlayer::kCowbellVoice).playingNote == 1;
}

struct Fixture
{
    TempDataFolder data;
    KlavexAudioProcessor p { data.Path() };
    Fixture() { p.prepareToPlay (44100, 512); }
    void Play (std::initializer_list<Msg> messages)
    {
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);
        RunBlock (p, 32, midi);
    }
};
} // namespace

TEST (EditorEngineCommands, CowbellSoundsAtTheNextBlockWhateverTheMidiFilters)
{
    Fixture f;
    // Sets the MIDI filters that the cowbell command must not pass through.
    f.p.SetGlobalOption ("MidiChannel", "3");
    f.p.SetGlobalOption ("OctaveShift", "2");
    f.Play ({});
    ASSERT_FALSE (CowbellPlaying (f.p));

    f.p.PlayCowbell();
    // Checked before any block: PlayCowbell alone must leave the engine untouched.
    EXPECT_FALSE (CowbellPlaying (f.p)) << "the message thread never touches the engine";
    f.Play ({});
    EXPECT_TRUE (CowbellPlaying (f.p));
    // A full 512-sample block must carry the cowbell's sound, not just the voice's state.
    EXPECT_GT (Peak (RunBlock (f.p, 512)), 0.0f);
}

TEST (EditorEngineCommands, ResetsReturnBentAndPressedNotesToPitch)
{
    struct Case
    {
        const char* name;
        Msg message;
        std::function<void (KlavexAudioProcessor&)> reset;
        std::function<float (const CQelVrk::CVrk&)> offset;
        std::function<float (const CQelVrk::CVrk&)> other;
    };
    const Case cases[] = {
        { "pitch bend", Msg::pitchWheel (1, 16383), [] (auto& p) { p.ResetPitchBend(); },
          [] (const auto& e) { return e.pitchBend; }, [] (const auto& e) { return e.aftertouch; } },
        { "aftertouch", Msg::channelPressureChange (1, 127), [] (auto& p) { p.ResetAftertouch(); },
          [] (const auto& e) { return e.aftertouch; }, [] (const auto& e) { return e.pitchBend; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fixture f;
        // Full bend and full pressure together, so each reset can be checked against the other
        // offset still set.
        f.Play ({ Msg::noteOn (1, 60, (juce::uint8) 100), Msg::pitchWheel (1, 16383), Msg::channelPressureChange (1, 127) });
        ASSERT_NE (c.offset (Engine (f.p)), 0.0f);
        const float otherOffset = c.other (Engine (f.p));
        ASSERT_NE (otherOffset, 0.0f);

        c.reset (f.p);
        // Still set after the call: the reset is applied by the next block, not by the caller.
        EXPECT_NE (c.offset (Engine (f.p)), 0.0f) << "waits for the audio thread";
        f.Play ({});
        EXPECT_EQ (c.offset (Engine (f.p)), 0.0f);
        EXPECT_EQ (c.other (Engine (f.p)), otherOffset) << "the other offset stays";
    }
}
