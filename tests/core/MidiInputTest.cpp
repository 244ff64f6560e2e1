/*
 * Drives the processor with MIDI and checks where each message lands in the engine, the effects
 * and the parameters. Each MidiCase sets global options, plays an optional block of setup
 * messages, then plays a block of the messages under test, and passes the processor to its check
 * lambda. The parameterised MidiInput test runs every row of Cases() the same way. Separate tests
 * cover program change gating, the timing of events inside a block, and an octave shift made while
 * a key is held. Keys are counted from MIDI note 41, so MIDI 60 is key 19.
 */
#include "tests/core/ProcessorTestSupport.h"

#include <functional>

namespace
{
using Msg = juce::MidiMessage;
using Check = std::function<void (KlavexAudioProcessor&)>;

// Read-only view of the engine state that every check inspects after the blocks have run.
const CQelVrk::CVrk& Engine (KlavexAudioProcessor& p) { return p.getEngine()->Impl(); }
// A key counts as sounding while its keyReleased flag is clear; key is the zero-based key index,
// not the MIDI note.
bool KeyOn (KlavexAudioProcessor& p, int key) { return ! Engine (p).keyReleased[(size_t) key]; }
// Counts sounding keys across all 60 keys, 0 to 59, which the end-key case shows are MIDI 41 to
// 100.
int ActiveKeys (KlavexAudioProcessor& p)
{
    int n = 0;
    for (int k = 0; k < 60; ++k)
        n += KeyOn (p, k) ? 1 : 0;
    return n;
}
// Returns the parameter's normalised value as JUCE reports it, so controller checks compare in the
// 0 to 1 range; for example, controller 7 at 127 reads 1.0.
float Param (KlavexAudioProcessor& p, int index) { return p.getParameters()[index]->getValue(); }

// One table row. The options are applied with SetGlobalOption before prepareToPlay, and check runs
// only after both the setup block and the events block.
struct MidiCase
{
    const char* name;
    std::vector<std::pair<juce::String, juce::String>> options;
    std::vector<Msg> before; // a block played first (for note-offs)
    std::vector<Msg> events;
    Check check;
};

std::vector<MidiCase> Cases()
{
    // A short system exclusive message carries no channel, so with a channel filter set it must be
    // passed over without disturbing the note-on that follows in the same block.
    const auto sysex = Msg::createSysExMessage ("\x01\x02", 2);
    return {
        { "channel filter passes its channel", { { "MidiChannel", "3" } }, {},
          { Msg::noteOn (3, 60, (juce::uint8) 100) }, [] (auto& p) { EXPECT_TRUE (KeyOn (p, 19)); } },
        { "channel filter blocks other channels", { { "MidiChannel", "3" } }, {},
          { Msg::noteOn (4, 60, (juce::uint8) 100) }, [] (auto& p) { EXPECT_EQ (ActiveKeys (p), 0); } },
        { "omni receives every channel", { { "MidiChannel", "17" } }, {},
          { Msg::noteOn (4, 60, (juce::uint8) 100), Msg::noteOn (16, 62, (juce::uint8) 100) },
          [] (auto& p) { EXPECT_TRUE (KeyOn (p, 19)); EXPECT_TRUE (KeyOn (p, 21)); } },
        { "system exclusive is skipped with a channel filter", { { "MidiChannel", "3" } }, {},
          { sysex, Msg::noteOn (3, 60, (juce::uint8) 100) }, [] (auto& p) { EXPECT_EQ (ActiveKeys (p), 1); } },
        // Text that is no channel counts as absent (every channel), never as a channel 0 that no
        // message carries.
        { "non-numeric channel receives every channel", { { "MidiChannel", "abc" } }, {},
          { Msg::noteOn (1, 60, (juce::uint8) 100) }, [] (auto& p) { EXPECT_EQ (ActiveKeys (p), 1); } },
        { "velocity 0 note-on is a note-off", {}, { Msg::noteOn (1, 60, (juce::uint8) 100) },
          { Msg::noteOn (1, 60, (juce::uint8) 0) }, [] (auto& p) { EXPECT_FALSE (KeyOn (p, 19)); } },
        { "notes 40 and 101 are outside the keyboard", {}, {},
          { Msg::noteOn (1, 40, (juce::uint8) 100), Msg::noteOn (1, 101, (juce::uint8) 100) },
          [] (auto& p) { EXPECT_EQ (ActiveKeys (p), 0); } },
        { "notes 41 and 100 are the end keys", {}, {},
          { Msg::noteOn (1, 41, (juce::uint8) 100), Msg::noteOn (1, 100, (juce::uint8) 100) },
          [] (auto& p) { EXPECT_TRUE (KeyOn (p, 0)); EXPECT_TRUE (KeyOn (p, 59)); } },
        { "note 0 plays the cowbell", {}, {}, { Msg::noteOn (1, 0, (juce::uint8) 100) },
          [] (auto& p) { EXPECT_EQ (Engine (p).sampler.Voice (CEasySamplePlayer::kCowbellVoice).playingNote, 1); } },
        { "note 2 starts the big bend rise", {}, {}, { Msg::noteOn (1, 2, (juce::uint8) 100) },
          [] (auto& p) {
              // MIDI 2 lies below the lowest key (41), yet it starts the bend envelope rising
              // toward a peak of 0.6.
              EXPECT_EQ (Engine (p).bendEnvelope.state, KeyEnvelope::Rising);
              EXPECT_FLOAT_EQ (Engine (p).bendEnvelope.peak, 0.6f);
          } },
        { "any note-off below 3 lets the bend fall", {}, { Msg::noteOn (1, 2, (juce::uint8) 100) },
          { Msg::noteOff (1, 0) }, [] (auto& p) { EXPECT_NE (Engine (p).bendEnvelope.state, KeyEnvelope::Rising); } },
        { "octave up: MIDI 29 plays key 0", { { "OctaveShift", "2" } }, {},
          { Msg::noteOn (1, 29, (juce::uint8) 100) }, [] (auto& p) { EXPECT_TRUE (KeyOn (p, 0)); } },
        { "the cowbell and the bend keys stay on MIDI 0 to 2 an octave up", { { "OctaveShift", "2" } }, {},
          { Msg::noteOn (1, 0, (juce::uint8) 100), Msg::noteOn (1, 2, (juce::uint8) 100) },
          [] (auto& p) {
              EXPECT_EQ (Engine (p).sampler.Voice (CEasySamplePlayer::kCowbellVoice).playingNote, 1);
              EXPECT_EQ (Engine (p).bendEnvelope.state, KeyEnvelope::Rising);
          } },
        { "the cowbell and the bend keys stay on MIDI 0 to 2 an octave down", { { "OctaveShift", "1" } }, {},
          { Msg::noteOn (1, 0, (juce::uint8) 100), Msg::noteOn (1, 1, (juce::uint8) 100) },
          [] (auto& p) {
              EXPECT_EQ (Engine (p).sampler.Voice (CEasySamplePlayer::kCowbellVoice).playingNote, 1);
              // An octave down, MIDI 1 still reaches its special key and gives the smaller peak
              // 0.1, while MIDI 0 still rings the cowbell.
              EXPECT_FLOAT_EQ (Engine (p).bendEnvelope.peak, 0.1f);
          } },
        { "octave down: MIDI 53 plays key 0, 12 to 14 are no special keys", { { "OctaveShift", "1" } }, {},
          { Msg::noteOn (1, 53, (juce::uint8) 100), Msg::noteOn (1, 12, (juce::uint8) 100),
            Msg::noteOn (1, 13, (juce::uint8) 100), Msg::noteOn (1, 14, (juce::uint8) 100) },
          [] (auto& p) {
              EXPECT_TRUE (KeyOn (p, 0));
              // With the octave shifted down, MIDI 12 to 14 fall below key 0 rather than onto the
              // special keys, so only the note from MIDI 53 sounds.
              EXPECT_EQ (ActiveKeys (p), 1);
              // Unlike MIDI 0 in the cases above, none of MIDI 12 to 14 triggers the cowbell.
              EXPECT_EQ (Engine (p).sampler.Voice (CEasySamplePlayer::kCowbellVoice).playingNote, -1);
              EXPECT_EQ (Engine (p).bendEnvelope.state, KeyEnvelope::Idle);
          } },
        { "octave down: releasing a note below the keys leaves the bend alone", { { "OctaveShift", "1" } },
          { Msg::noteOn (1, 2, (juce::uint8) 100) }, { Msg::noteOff (1, 13), Msg::noteOff (1, 5) },
          [] (auto& p) { EXPECT_EQ (Engine (p).bendEnvelope.state, KeyEnvelope::Rising); } },
        { "pitch bend full up", {}, {}, { Msg::pitchWheel (1, 16383) },
          [] (auto& p) { EXPECT_FLOAT_EQ (Engine (p).pitchBend, 0.12f); } },
        { "pitch bend full down", {}, {}, { Msg::pitchWheel (1, 0) },
          [] (auto& p) { EXPECT_FLOAT_EQ (Engine (p).pitchBend, -0.025f); } },
        { "pitch bend centre is a tiny upward offset", {}, {}, { Msg::pitchWheel (1, 8192) },
          [] (auto& p) { EXPECT_NEAR (Engine (p).pitchBend, 0.24f * 3.05e-5f, 1e-7f); } },
        { "pitch bend ignored when switched off", { { "UsePitchBend", "0" } }, {}, { Msg::pitchWheel (1, 16383) },
          [] (auto& p) { EXPECT_EQ (Engine (p).pitchBend, 0.0f); } },
        { "channel pressure shortens by up to 1 %", {}, {}, { Msg::channelPressureChange (1, 127) },
          [] (auto& p) { EXPECT_FLOAT_EQ (Engine (p).aftertouch, 0.01f); } },
        { "channel pressure ignored when switched off", { { "UseAftertouch", "0" } }, {},
          { Msg::channelPressureChange (1, 127) }, [] (auto& p) { EXPECT_EQ (Engine (p).aftertouch, 0.0f); } },
        { "controller 7 sets the volume", {}, {}, { Msg::controllerEvent (1, 7, 127) },
          [] (auto& p) { EXPECT_FLOAT_EQ (Param (p, Klavex::Volume), 1.0f); } },
        { "controller 12 value 1 switches Brilliant on, unsnapped", {}, {},
          { Msg::controllerEvent (1, 12, 0), Msg::controllerEvent (1, 12, 1) },
          [] (auto& p) { EXPECT_FLOAT_EQ (Engine (p).brilliantWeight, 1.1f); } },
        { "controller 11 moves the wah pedal only", {}, {}, { Msg::controllerEvent (1, 11, 127) },
          [] (auto& p) {
              // With its default WahControl, controller 11 drives the wah pedal to full, and the
              // loop below shows that no parameter moved with it.
              EXPECT_FLOAT_EQ (p.getWahWah()->wah.pedal, 1.0f);
              for (int i = 0; i < Klavex::numParameters; ++i)
                  EXPECT_FLOAT_EQ (Param (p, i), p.getParameters()[i]->getDefaultValue()) << i;
          } },
        { "controller 11 does nothing when the pedal is on 1", { { "WahControl", "0" } }, {},
          { Msg::controllerEvent (1, 11, 127) }, [] (auto& p) { EXPECT_FLOAT_EQ (p.getWahWah()->wah.pedal, 0.5f); } },
        { "controller 1 moves the pedal when chosen", { { "WahControl", "0" } }, {},
          { Msg::controllerEvent (1, 1, 0) }, [] (auto& p) { EXPECT_FLOAT_EQ (p.getWahWah()->wah.pedal, 0.0f); } },
        { "controller 64 is ignored", {}, {}, { Msg::controllerEvent (1, 64, 127) },
          [] (auto& p) {
              // Every parameter still equals its default, which the test body makes possible by
              // resetting them all first.
              for (int i = 0; i < Klavex::numParameters; ++i)
                  EXPECT_FLOAT_EQ (Param (p, i), p.getParameters()[i]->getDefaultValue()) << i;
          } },
    };
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo (const MidiCase& c, std::ostream* os) { *os << c.name; }

// Empty fixture; each MidiCase arrives through GetParam.
class MidiInput : public ::testing::TestWithParam<MidiCase>
{
};

} // namespace

TEST_P (MidiInput, Applies)
{
    const auto& c = GetParam();
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    // Resets every parameter to its default before the options are applied, so checks against
    // getDefaultValue, such as those for controllers 11 and 64, start from a known state.
    for (auto* parameter : p.getParameters())
        SetParameter (p, parameter->getParameterIndex(), parameter->getDefaultValue());
    for (const auto& [key, value] : c.options)
        p.SetGlobalOption (key, value);
    // Prepares at 44100 Hz with 512-sample blocks after the options are set; the blocks below are
    // shorter, at 32 samples.
    p.prepareToPlay (44100, 512);

    juce::MidiBuffer before;
    for (const auto& m : c.before)
        before.addEvent (m, 0);
    // The setup block always runs, empty for most rows, so every case goes through the same two
    // blocks before its check.
    RunBlock (p, 32, before);

    juce::MidiBuffer midi;
    for (const auto& m : c.events)
        midi.addEvent (m, 0);
    // All events under test sit at sample 0 of a single 32-sample block.
    RunBlock (p, 32, midi);
    c.check (p);
}

// Test names are built from each case name with every character except letters and digits removed,
// because GoogleTest accepts only alphanumeric names for parameterised tests.
INSTANTIATE_TEST_SUITE_P (Table, MidiInput, ::testing::ValuesIn (Cases()),
                          [] (const auto& info) {
                              juce::String n (info.param.name);
                              return n.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
                          });

namespace
{
// program is the number sent, receive is the ReceiveMidiPC option, and expectedCurrent is the
// program the processor should end on.
struct ProgramChangeCase { int program; bool receive; int expectedCurrent; };
}

TEST (MidiProgramChange, RecallsWithinTheListOnly)
{
    // Program 5 is recalled. Program 20 lies outside the 11 programs (0 to 10) and leaves program
    // 0. With reception off, even program 5 leaves program 0.
    for (const auto c : { ProgramChangeCase { 5, true, 5 }, { 20, true, 0 }, { 5, false, 0 } })
    {
        TempDataFolder data;
        KlavexAudioProcessor p (data.Path());
        // The cases rely on exactly 11 programs, so that 5 lies inside the list and 20 outside it.
        ASSERT_EQ (p.getNumPrograms(), 11);
        p.SetGlobalOption ("ReceiveMidiPC", c.receive ? "1" : "0");
        juce::MidiBuffer midi;
        midi.addEvent (Msg::programChange (1, c.program), 0);
        RunBlock (p, 32, midi); // recalled inside the block
        EXPECT_EQ (p.getCurrentProgram(), c.expectedCurrent) << c.program;
    }
}

TEST (MidiTiming, EventsAtAnyPositionActBeforeTheFirstSample)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    p.prepareToPlay (44100, 512);
    juce::MidiBuffer midi;
    midi.addEvent (Msg::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (Msg::noteOn (1, 72, (juce::uint8) 100), 500);
    // The note at offset 500 lies far beyond this 1-sample block, yet both notes are held
    // afterwards.
    RunBlock (p, 1, midi);
    EXPECT_TRUE (KeyOn (p, 19));
    // MIDI 72 is key 31, just as MIDI 60 is key 19.
    EXPECT_TRUE (KeyOn (p, 31));
}

TEST (MidiOptions, OctaveUpReleasesHeldKeysAndShiftsLaterNotes)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    juce::MidiBuffer held;
    held.addEvent (Msg::noteOn (1, 60, (juce::uint8) 100), 0);
    RunBlock (p, 16, held);
    ASSERT_TRUE (KeyOn (p, 19));
    p.SetGlobalOption ("OctaveShift", "2");
    // The option change takes effect at the next block, which releases the held key even when that
    // block is a single sample long.
    RunBlock (p, 1);
    EXPECT_EQ (ActiveKeys (p), 0);
    juce::MidiBuffer next;
    next.addEvent (Msg::noteOn (1, 60, (juce::uint8) 100), 0);
    RunBlock (p, 1, next);
    // With the octave up, MIDI 60 plays what MIDI 72 plays unshifted: key 72 - 41 = 31, twelve
    // keys above key 19.
    EXPECT_TRUE (KeyOn (p, 72 - 41));
}
