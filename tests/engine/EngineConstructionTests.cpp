/*
 * Checks the state a freshly built engine sets up. This covers the string bank delays, the note
 * frequency table for a range of A4 tunings, the pickup comb lines and the idle keys. It also
 * checks that the initial hammer combs match hardness 0.5 and that building an engine resets a
 * sample gain shared by all engines.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

using EngineTest::MakeEngine;

TEST (EngineConstruction, StringLinesBeforeTuningFollowTheNoteFrequencies)
{
    auto engine = MakeEngine (44100.0f);
    const auto& vrk = engine->Impl();
    struct Case { int key; float nominalDelay; int wrapLength; };
    // Each case builds a fresh StringBank for one key from noteFreq[29 + key]. The buffer holds
    // one sample more than the wrap length.
    for (const Case& c : { Case { 0, 1009.2f, 16144 }, Case { 59, 32.4f, 512 } })
    {
        StringBank voices;
        const auto key = static_cast<std::size_t> (c.key);
        voices.Build (c.key, 44100.0f, vrk.noteFreq[29 + key]);
        EXPECT_NEAR (voices.nominalDelay[key], c.nominalDelay, 0.05f) << "key " << c.key;
        EXPECT_EQ (voices.wrapLength[key], c.wrapLength) << "key " << c.key;
        EXPECT_EQ (voices.buffer[key].size(), static_cast<std::size_t> (c.wrapLength) + 1);
    }
}

TEST (EngineConstruction, NoteFrequenciesHitA4AcrossTheTuningRange)
{
    // A4 is tuned from 430 to 450 in steps of 0.5. Index 69 must equal A4, index 81 one octave up
    // and index 33 three octaves down, a4 / 8.
    for (float a4 = 430.0f; a4 <= 450.0f; a4 += 0.5f)
    {
        auto engine = MakeEngine (44100.0f, a4);
        const auto& noteFreq = engine->Impl().noteFreq;
        EXPECT_FLOAT_EQ (noteFreq[69], a4);
        EXPECT_NEAR (noteFreq[81], 2.0f * a4, 1e-3f);
        EXPECT_NEAR (noteFreq[33], a4 / 8.0f, 1e-4f) << "A of the lowest string octave";
    }
}

TEST (EngineConstruction, PickupLinesAreTwoMillisecondCombs)
{
    struct Case { float rate; int maxLength; int bridge; int neck; };
    // The maximum length is 2 ms rounded down: 88.2 samples at 44100 Hz gives 88, and 96 at 48000
    // Hz.
    for (const Case& c : { Case { 44100.0f, 88, 23, 65 }, Case { 48000.0f, 96, 25, 71 } })
    {
        auto engine = MakeEngine (c.rate);
        const auto& vrk = engine->Impl();
        EXPECT_EQ (vrk.bridgeLine.maxLength, c.maxLength);
        EXPECT_EQ (vrk.neckLine.maxLength, c.maxLength);
        EXPECT_EQ (vrk.bridgeLine.buffer.size(), static_cast<std::size_t> (c.maxLength) + 1);
        EXPECT_EQ (vrk.bridgeLine.length, c.bridge);
        EXPECT_EQ (vrk.neckLine.length, c.neck);
        EXPECT_FLOAT_EQ (vrk.bridgeLine.gain, 0.75f);
        EXPECT_FLOAT_EQ (vrk.neckLine.gain, 0.275f);
    }
}

TEST (EngineConstruction, FreshEngineIsSilentWithEveryKeyUp)
{
    auto engine = MakeEngine();
    const auto& vrk = engine->Impl();
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
    {
        EXPECT_FALSE (vrk.keyActive[static_cast<std::size_t> (k)]);
        EXPECT_TRUE (vrk.keyReleased[static_cast<std::size_t> (k)]);
    }
    EXPECT_FLOAT_EQ (vrk.releaseDropRate, 0.0001f);
    // Only the sample player's tiny filter offset may come out.
    EXPECT_LT (EngineTest::RenderPeak (*engine, 4410), 1e-6f);
}

TEST (EngineConstruction, InitialCombsMatchTheDefaultHardness)
{
    auto engine = MakeEngine();
    const auto& vrk = engine->Impl();
    // The lengths are recorded before the setter. They are compared after BeginBlock, where the
    // test expects the new hardness to have taken effect.
    std::array<int, Vrkns::kKeyCount> initial {};
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
        initial[static_cast<std::size_t> (k)] = vrk.hammerLines[static_cast<std::size_t> (k)].length;

    engine->SetHammerTipsHardness (0.5f);
    engine->BeginBlock();
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
        EXPECT_NEAR (vrk.hammerLines[static_cast<std::size_t> (k)].length, initial[static_cast<std::size_t> (k)], 1) << "key " << k;
}

TEST (EngineConstruction, BuildingAnEngineResetsTheSharedThumpGain)
{
    auto first = MakeEngine();
    first->SetWoodNoise (1.0f);
    // VrkSampleLib is static and shared by every engine. Wood noise 1 sets entry 0 to 0.23, and
    // constructing a second engine puts it back to 0.12, which also affects the first engine.
    EXPECT_FLOAT_EQ (CQelVrk::CVrk::VrkSampleLib[0].gain.load(), 0.23f);
    auto second = MakeEngine();
    EXPECT_FLOAT_EQ (CQelVrk::CVrk::VrkSampleLib[0].gain.load(), 0.12f);
}
