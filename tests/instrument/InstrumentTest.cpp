#include "tests/instrument/InstrumentTestSupport.h"

// The instrument without any plug-in framework: values from any thread, MIDI events, program
// recall from a bank snapshot, and what it reports back to its front end.
using namespace InstrumentTest;

TEST (Instrument, ANoteSoundsAndItsReleaseFadesOut)
{
    auto instrument = MakeInstrument();
    const auto played = Render (*instrument, 44100, 512, { NoteOn (0, 60), NoteOff (22050, 60) });
    EXPECT_GT (Peak (played.left, 0, 22050), 0.05f);
    EXPECT_LT (Peak (played.left, 40000), 0.2f * Peak (played.left, 0, 22050));
    EXPECT_GT (instrument->GetOutputLevel(), 0.0f);
}

// Plain settings are applied at the start of the next block; switches wait for the bottom of a
// fade; the two rebuilding settings wait for ServiceRebuilds.
TEST (InstrumentValues, EachKindOfSettingArrivesByItsOwnPath)
{
    auto instrument = MakeInstrument();
    Render (*instrument, 8192, 512, {});
    const int reverbLines = instrument->GetReverb()->CurrentLines().delayA.length;

    instrument->SetValue (Klavex::Volume, 0.3f);
    instrument->SetValue (Klavex::DelayTime, 0.7f);
    instrument->SetValue (Klavex::WahSwitch, 1.0f);
    instrument->SetValue (Klavex::ReverbSize, 1.0f);
    EXPECT_EQ (instrument->GetOutputVolume()->volume, 1.0f) << "nothing changes between blocks";
    EXPECT_EQ (instrument->LatestValue (Klavex::ReverbSize), 1.0f);

    Render (*instrument, 16, 16, {});
    EXPECT_EQ (instrument->GetOutputVolume()->volume, 0.3f);
    EXPECT_EQ (instrument->GetPingPongDelay()->time, 0.7f);
    EXPECT_FALSE (instrument->GetWahWah()->enabled) << "a switch waits for its fade";
    EXPECT_EQ (instrument->GetReverb()->CurrentLines().delayA.length, reverbLines) << "no buffer is built on the audio thread";

    Render (*instrument, 4600, 64, {}); // ~50 ms countdown and a 50 ms fade
    EXPECT_TRUE (instrument->GetWahWah()->enabled);
    EXPECT_TRUE (instrument->ServiceRebuilds());
    EXPECT_FALSE (instrument->ServiceRebuilds()) << "each request is built once";
    Render (*instrument, 16, 16, {});
    EXPECT_GT (instrument->GetReverb()->CurrentLines().delayA.length, reverbLines);
}

TEST (InstrumentMidi, ControllersMoveParametersAndAreReportedOnce)
{
    auto instrument = MakeInstrument();
    instrument->TakeValuesChangedByMidi();
    Render (*instrument, 64, 64, { Controller (0, 7, 64), Controller (0, 91, 127), Controller (0, 11, 90) });
    EXPECT_FLOAT_EQ (instrument->GetOutputVolume()->volume, 64.0f / 127.0f);
    EXPECT_FLOAT_EQ (instrument->GetWahWah()->wah.pedal, 90.0f / 127.0f) << "the wah pedal is no parameter";
    EXPECT_EQ (instrument->TakeValuesChangedByMidi(), (1u << Klavex::Volume) | (1u << Klavex::ReverbLevel));
    EXPECT_EQ (instrument->TakeValuesChangedByMidi(), 0u);
    EXPECT_FLOAT_EQ (instrument->LatestValue (Klavex::Volume), 64.0f / 127.0f);
}

TEST (InstrumentMidi, OptionsFilterChannelsAndShiftKeys)
{
    struct Case
    {
        const char* what;
        int channel, shift, note;
        bool sounds;
    };
    const Case cases[] = {
        { "every channel", 17, 0, 60, true },
        { "another channel", 2, 0, 60, false },
        { "an octave up", 17, 12, 60, true },
        { "shifted below the keys", 17, -12, 40, false },
    };
    for (const auto& c : cases)
    {
        auto instrument = MakeInstrument();
        instrument->midiOptions.channel = c.channel;
        instrument->midiOptions.octaveShift = c.shift;
        const auto out = Render (*instrument, 4096, 512, { NoteOn (0, c.note) });
        EXPECT_EQ (Peak (out.left) > 0.01f, c.sounds) << c.what;
    }
}

// A program change recalls from the bank snapshot at once while nothing sounds: the switch and
// the plain value are in place for the notes after it, and the front end learns which program.
TEST (InstrumentMidi, AProgramChangeRecallsFromTheBankSnapshot)
{
    auto instrument = MakeInstrument();
    ProgramSnapshot bank;
    bank.programs.resize (3);
    bank.programs[2] = { true, { { Klavex::Volume, 0.25f }, { Klavex::WahSwitch, 1.0f }, { Klavex::ReverbSize, 0.9f } } };
    bank.programs[1] = { false, { { Klavex::Volume, 0.5f } } };
    instrument->SetProgramBank (&bank);
    instrument->TakeValuesChangedByMidi();

    Render (*instrument, 64, 64, { ProgramChange (0, 2), NoteOn (0, 60) });
    EXPECT_TRUE (instrument->GetWahWah()->enabled);
    EXPECT_EQ (instrument->GetOutputVolume()->volume, 0.25f);
    int bankIndex = -1;
    EXPECT_TRUE (instrument->TakeProgramRecalledByMidi (bankIndex));
    EXPECT_EQ (bankIndex, 2);
    EXPECT_EQ (instrument->TakeValuesChangedByMidi(),
               (1u << Klavex::Volume) | (1u << Klavex::WahSwitch) | (1u << Klavex::ReverbSize));
    EXPECT_TRUE (instrument->ServiceRebuilds()) << "the reverb size is left to a rebuild";

    Render (*instrument, 64, 64, { ProgramChange (0, 1), ProgramChange (0, 7) });
    EXPECT_TRUE (instrument->TakeProgramRecalledByMidi (bankIndex));
    EXPECT_EQ (bankIndex, -1) << "a program the bank file lacks keeps the bank's index";
    instrument->midiOptions.receiveProgramChange = false;
    Render (*instrument, 64, 64, { ProgramChange (0, 2) });
    EXPECT_FALSE (instrument->TakeProgramRecalledByMidi (bankIndex));
}
