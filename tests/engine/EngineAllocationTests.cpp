/*
 * Builds an engine, then counts heap allocations through the test counter while it drives note
 * events, every setter and 900 blocks of rendering. The first 200 blocks feed the output back and
 * release the notes at block 100. The last 700 blocks render without feedback. The count must stay
 * at zero.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "tests/AllocationCounter.h"

TEST (EngineAllocation, AudioThreadOperationsAllocateNothing)
{
    auto engine = EngineTest::MakeEngine();
    // The counter is cleared before counting is switched on, so allocations made by MakeEngine are
    // excluded.
    allocations.store (0);
    counting = true;

    for (int note = 41; note <= 100; ++note)
        engine->NoteOn (note, 100);
    engine->NoteOn (0, 127);
    engine->NoteOn (2, 127);
    engine->SetPitchBend (0.05f);
    engine->SetAftertouch (0.01f);
    engine->SetDamper (0.3f);
    engine->SetStringQuality (0.7f);
    engine->SetReleaseLength (0.2f);
    engine->SetWoodNoise (0.4f);
    engine->SetToneSwitch (CQelVrk::ToneSwitch::Soft, false);
    engine->SetPickupSelector (CQelVrk::PickupSwitch::CD, false);
    engine->SetBridgePickupPosition (0.9f);
    engine->SetNeckPickupPosition (0.1f);
    engine->SetHammerTipsHardness (0.9f);
    for (int block = 0; block < 200; ++block)
    {
        engine->BeginBlock();
        for (int n = 0; n < 256; ++n)
            engine->FeedbackTap (0.02f * engine->RenderSample());
        if (block == 100)
        {
            engine->NoteOff (2);
            engine->AllNotesOff();   // releases run the silence detection and its clearing
        }
    }

    // Runs without feedback, long enough for the silent engine to come to rest.
    float run[256];
    for (int block = 0; block < 700; ++block)
    {
        engine->BeginBlock();
        engine->RenderSamples (run, 256);
    }

    counting = false;
    EXPECT_EQ (allocations.load(), 0);
}
