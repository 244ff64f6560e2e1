#include "tests/instrument/InstrumentTestSupport.h"

#include <algorithm>

// MIDI at its sample: a block is cut at each event, and each piece starts as a block would.
using namespace InstrumentTest;

namespace
{
// Notes, a chord, a controller, a bend, a program change and a switch, none on a block start.
std::vector<MidiEvent> Performance()
{
    const std::uint8_t bend[] = { 0xE0, 0x00, 0x50 };
    return { NoteOn (37, 60), NoteOn (700, 64, 90), Controller (1333, 7, 90), NoteOff (2100, 60),
             MidiEvent::From (2500, bend, 3), NoteOn (3001, 48), ProgramChange (3500, 1), NoteOn (3503, 72, 127),
             Controller (4100, 84, 127), NoteOff (5000, 64), NoteOff (6007, 48), NoteOff (6008, 72) };
}

std::unique_ptr<KlavexInstrument> WithBank (const ProgramSnapshot& bank)
{
    auto instrument = MakeInstrument();
    instrument->SetProgramBank (&bank);
    return instrument;
}

ProgramSnapshot Bank()
{
    ProgramSnapshot bank;
    bank.programs.resize (2);
    bank.programs[1] = { true, { { Klavex::DelayLevel, 0.5f }, { Klavex::PhaserSwitch, 1.0f }, { Klavex::Damper, 0.3f } } };
    return bank;
}

float LargestDifference (const Stereo& a, const Stereo& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.left.size(); ++i)
        worst = std::max ({ worst, std::fabs (a.left[i] - b.left[i]), std::fabs (a.right[i] - b.right[i]) });
    return worst;
}
} // namespace

// Blocks of any size give the samples of blocks cut at the events: bit for bit.
TEST (InstrumentTiming, AnyBlockSizeGivesTheSamplesOfBlocksCutAtTheEvents)
{
    const auto bank = Bank();
    constexpr int total = 12000;
    auto reference = WithBank (bank);
    const auto single = Render (*reference, total, 1, Performance());
    for (const int blockSize : { 512, 2048, 4096, 333 })
    {
        auto instrument = WithBank (bank);
        const auto blocks = Render (*instrument, total, blockSize, Performance());
        EXPECT_EQ (LargestDifference (single, blocks), 0.0f) << "blocks of " << blockSize;
    }
}

// An event acts at its sample: a note played at sample 300 of a block sounds from there, not from
// the block's start; one that starts and ends inside one block sounds too.
TEST (InstrumentTiming, NotesStartAtTheirSampleAndShortOnesSound)
{
    auto early = MakeInstrument();
    auto late = MakeInstrument();
    const auto atStart = Render (*early, 2048, 2048, { NoteOn (0, 60) });
    const auto at300 = Render (*late, 2048, 2048, { NoteOn (300, 60) });
    const int onset = FirstAbove (atStart.left, 1.0e-4f);
    ASSERT_GE (onset, 0);
    EXPECT_EQ (FirstAbove (at300.left, 1.0e-4f), onset + 300);
    EXPECT_EQ (Peak (at300.left, 0, 300), 0.0f);

    auto shortNote = MakeInstrument();
    const auto out = Render (*shortNote, 4096, 2048, { NoteOn (100, 60), NoteOff (400, 60) });
    EXPECT_GT (Peak (out.left), 0.05f) << "on and off in one block both act";
    auto held = MakeInstrument();
    const auto heldOut = Render (*held, 4096, 2048, { NoteOn (100, 60) });
    EXPECT_LT (Peak (out.left, 3000), 0.5f * Peak (heldOut.left, 3000)) << "the note was released";
}

// Events outside the block (a host's late or early ones) act at its first or last sample; a
// block of no samples still takes its events.
TEST (InstrumentTiming, EventsOutsideTheBlockActAtItsEdges)
{
    auto instrument = MakeInstrument();
    std::vector<float> left (64), right (64);
    const MidiEvent late[] = { NoteOn (-5, 60), Controller (64, 7, 0) };
    instrument->Process (left.data(), right.data(), 64, late, 2);
    EXPECT_GT (Peak (left), 0.0f);
    EXPECT_EQ (instrument->LatestValue (Klavex::Volume), 0.0f);
    const MidiEvent none[] = { Controller (0, 7, 127) };
    instrument->Process (left.data(), right.data(), 0, none, 1);
    EXPECT_EQ (instrument->LatestValue (Klavex::Volume), 1.0f);
}
