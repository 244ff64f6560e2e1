/*
 * Checks the output stage's settings. Tone switches set the four filter weights and the output
 * gain, and the two selector switches set the bridge and neck weights. Pickup positions set the
 * comb lengths immediately, with no block boundary needed. The feedback tap soft-limits its input
 * and passes it on to the shared string input. With every tone switch off, only the cowbell
 * reaches the output, scaled by the output gain.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

using EngineTest::MakeEngine;
using ToneSwitch = CQelVrk::ToneSwitch;
using PickupSwitch = CQelVrk::PickupSwitch;

namespace
{
void SetAllToneSwitches (CQelVrk& engine, bool on)
{
    for (auto which : { ToneSwitch::Brilliant, ToneSwitch::Treble, ToneSwitch::Medium, ToneSwitch::Soft })
        engine.SetToneSwitch (which, on);
}
} // namespace

TEST (EnginePickupTone, ToneSwitchWeightsAndOutputGainForEveryCombination)
{
    auto engine = MakeEngine();
    const auto& vrk = engine->Impl();
    for (int mask = 0; mask < 16; ++mask)
    {
        // Bit 0 is Brilliant, bit 1 Treble, bit 2 Medium and bit 3 Soft; for example, mask 5 turns
        // on Brilliant and Medium.
        const bool brilliant = mask & 1, treble = mask & 2, medium = mask & 4, soft = mask & 8;
        engine->SetToneSwitch (ToneSwitch::Brilliant, brilliant);
        engine->SetToneSwitch (ToneSwitch::Treble, treble);
        engine->SetToneSwitch (ToneSwitch::Medium, medium);
        engine->SetToneSwitch (ToneSwitch::Soft, soft);
        EXPECT_FLOAT_EQ (vrk.brilliantWeight, brilliant ? 1.1f : 0.0f);
        EXPECT_FLOAT_EQ (vrk.trebleWeight, treble ? 1.4f : 0.0f);
        EXPECT_FLOAT_EQ (vrk.mediumWeight, medium ? 0.8f : 0.0f);
        EXPECT_FLOAT_EQ (vrk.softWeight, soft ? 1.0f : 0.0f);
        // The gain is 1.0 only with all four switches on (mask 15). Every other combination,
        // including all off, gives 1.4.
        EXPECT_FLOAT_EQ (vrk.outputGain, mask == 15 ? 1.0f : 1.4f) << "switch mask " << mask;
    }
}

TEST (EnginePickupTone, SelectorSwitchesGiveTheTableWeightsInEitherOrder)
{
    struct Case { bool cd; bool ab; float bridge; float neck; };
    // Both switches on gives the neck alone, CD alone gives the bridge alone, and AB alone gives
    // an even blend. Both off gives bridge −1 against neck +1.
    const Case cases[] = { { true, true, 0.0f, 1.0f }, { true, false, 1.0f, 0.0f }, { false, true, 0.5f, 0.5f }, { false, false, -1.0f, 1.0f } };
    for (const Case& c : cases)
    {
        // Each pair is applied in both orders on a fresh engine, so the weights must depend only
        // on the final switch states.
        for (bool cdFirst : { true, false })
        {
            auto engine = MakeEngine();
            if (cdFirst)
            {
                engine->SetPickupSelector (PickupSwitch::CD, c.cd);
                engine->SetPickupSelector (PickupSwitch::AB, c.ab);
            }
            else
            {
                engine->SetPickupSelector (PickupSwitch::AB, c.ab);
                engine->SetPickupSelector (PickupSwitch::CD, c.cd);
            }
            EXPECT_FLOAT_EQ (engine->Impl().bridgeWeight, c.bridge) << "cd " << c.cd << " ab " << c.ab;
            EXPECT_FLOAT_EQ (engine->Impl().neckWeight, c.neck) << "cd " << c.cd << " ab " << c.ab;
        }
    }
}

TEST (EnginePickupTone, PickupPositionsSetCombLengthsWithoutMovingTheLine)
{
    auto engine = MakeEngine (44100.0f);
    const auto& vrk = engine->Impl();
    struct Case { float v; int bridge; int neck; };
    // At 44100 Hz, positions 0, 0.5 and 1 give bridge combs of 13, 23 and 32 samples and neck
    // combs of 45, 65 and 85. The gains stay fixed whatever the position.
    for (const Case& c : { Case { 0.0f, 13, 45 }, Case { 0.5f, 23, 65 }, Case { 1.0f, 32, 85 } })
    {
        engine->SetBridgePickupPosition (c.v);
        engine->SetNeckPickupPosition (c.v);
        EXPECT_EQ (vrk.bridgeLine.length, c.bridge) << "v " << c.v;
        EXPECT_EQ (vrk.neckLine.length, c.neck) << "v " << c.v;
        EXPECT_FLOAT_EQ (vrk.bridgeLine.gain, 0.75f);
        EXPECT_FLOAT_EQ (vrk.neckLine.gain, 0.275f);
    }
    // A sweep of about a thousand positions in 0.001 steps confirms the length stays below
    // maxLength everywhere, not just at the three exact cases.
    for (float v = 0.0f; v <= 1.0f; v += 0.001f)
    {
        engine->SetBridgePickupPosition (v);
        engine->SetNeckPickupPosition (v);
        EXPECT_LT (vrk.bridgeLine.length, vrk.bridgeLine.maxLength);
        EXPECT_LT (vrk.neckLine.length, vrk.neckLine.maxLength);
    }

    // Shortening a line leaves its write position; the next write folds it back to the start.
    engine->SetNeckPickupPosition (1.0f);
    // 80 samples move the write position of the 85-sample neck comb to 80.
    for (int n = 0; n < 80; ++n)
        engine->RenderSample();
    ASSERT_EQ (vrk.neckLine.writePos, 80);
    // Shortening the comb to 45 samples leaves the write position at 80, beyond the new end.
    engine->SetNeckPickupPosition (0.0f);
    EXPECT_EQ (vrk.neckLine.writePos, 80);
    engine->RenderSample();
    // The next write wraps the out-of-range position back to 0 instead of indexing past the
    // length.
    EXPECT_EQ (vrk.neckLine.writePos, 0);
}

TEST (EnginePickupTone, FeedbackIsSoftLimitedAndReachesTheStringInput)
{
    // The chain delivers at most 0.05 in magnitude; far beyond that the limit still holds.
    for (float t : { 0.0f, 0.05f, -1.0f, 40.0f, -1.0e6f })
    {
        auto engine = MakeEngine();
        engine->FeedbackTap (t);
        // From rest the high-pass passes its first input unchanged, so this is the limited input.
        const float limited = engine->Impl().pickupFeedbackIn;
        // The limit is t / (|t| + 1): 40 gives 40/41 ≈ 0.976, and −1e6 gives just above −1, so the
        // magnitude never reaches 1.
        EXPECT_FLOAT_EQ (limited, t / (std::fabs (t) + 1.0f)) << "t " << t;
        EXPECT_LT (std::fabs (limited), 1.0f) << "t " << t;

        // With every string idle the shared string input is the feedback alone.
        engine->RenderSample();
        // One sample later, the limited value is the whole shared string input.
        EXPECT_FLOAT_EQ (engine->Impl().feedbackIn, limited);
    }
}

TEST (EnginePickupTone, SharedStringInputDiesAwayWhenEverythingIsQuiet)
{
    auto engine = MakeEngine();
    engine->NoteOn (45, 127);
    // A tenth of a second held, then five seconds after release, long enough for key index 4,
    // struck by note 45, to be detected as quiet.
    EngineTest::RenderPeak (*engine, 4410);
    engine->NoteOff (45);
    EngineTest::RenderPeak (*engine, 5 * 44100);
    ASSERT_FALSE (engine->Impl().keyActive[4]);
    // Below 1e-7 shows the shared input decays away rather than being held by filter state.
    EXPECT_LT (std::fabs (engine->Impl().feedbackIn), 1e-7f);
}

TEST (EnginePickupTone, WithEveryToneSwitchOffOnlyTheCowbellSounds)
{
    auto silent = MakeEngine();
    SetAllToneSwitches (*silent, false);
    silent->NoteOn (60, 127);
    silent->NoteOn (80, 127);
    // Notes 60 and 80 together must stay below 1e-6 for 0.2 seconds: strings and thump are fully
    // blocked.
    EXPECT_LT (EngineTest::RenderPeak (*silent, 8820), 1e-6f) << "strings and thump must not pass";

    auto open = MakeEngine();
    auto shut = MakeEngine();
    SetAllToneSwitches (*shut, false);
    // Note 0 strikes the cowbell.
    open->NoteOn (0, 127);
    shut->NoteOn (0, 127);
    const float openPeak = EngineTest::RenderPeak (*open, 11025);
    const float shutPeak = EngineTest::RenderPeak (*shut, 11025);
    EXPECT_GT (openPeak, 0.05f);
    // The ratio equals the all-off output gain of 1.4 against 1.0 with every switch on. So the
    // cowbell bypasses the tone weights but still passes the output gain.
    EXPECT_NEAR (shutPeak / openPeak, 1.4f, 1e-3f);
}
