/*
 * Checks that the hammer-tip hardness setting resizes every key's comb delay line only at the next
 * block boundary. The new length is a fraction of that key's loop period, with one fraction for
 * low-group keys and another for the rest, and the comb is left cleared. Out-of-range hardness
 * must still give lengths inside the buffers. Hardness changed from another thread during
 * rendering must keep the output finite, and the last value sent must end up applied. Every check
 * reads the engine's internals through Impl().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "EngineTestSupport.h"

using EngineTest::MakeEngine;

namespace
{
// What a plain resize leaves: the new length in both fields, an empty line, the write position 0.
void ExpectFreshComb (const DelayLine& line, int length, int key)
{
    EXPECT_EQ (line.length, length) << "key " << key;
    EXPECT_EQ (line.maxLength, length) << "key " << key;
    EXPECT_EQ (line.writePos, 0) << "key " << key;
    // The size is asserted before the scan so that the all_of, which reads length + 1 entries (one
    // more than the comb length), cannot run past the buffer.
    ASSERT_GE (line.buffer.size(), static_cast<std::size_t> (length) + 1) << "key " << key;
    EXPECT_TRUE (std::all_of (line.buffer.begin(), line.buffer.begin() + length + 1, [] (float s) { return s == 0.0f; }))
        << "key " << key << " kept excitation";
}

double LoopPeriod (const CQelVrk& engine, int key)
{
    // Samples per loop cycle: the sample rate divided by the key's loop frequency. For example, a
    // 441 Hz loop at 44100 Hz gives 100 samples.
    return engine.Impl().sampleRate / static_cast<double> (engine.Impl().tuningData.LoopFrequency (key));
}
} // namespace

TEST (EngineHammerTips, HardnessSetsCombLengthsAtTheNextBlock)
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        auto engine = MakeEngine (rate);
        const auto& vrk = engine->Impl();
        // Fill the combs so that clearing them shows.
        for (int note = 41; note <= 100; ++note)
            engine->NoteOn (note, 127);
        EngineTest::RenderPeak (*engine, 100);

        struct Case { float hardness; double lowFraction; double highFraction; };
        for (const Case& c : { Case { 0.0f, 0.10, 0.13 }, Case { 1.0f, 0.30, 0.33 }, Case { 0.25f, 0.15, 0.18 } })
        {
            const int before = vrk.hammerLines[0].length;
            engine->SetHammerTipsHardness (c.hardness);
            // The setter alone must leave the comb untouched; the resize waits for BeginBlock.
            EXPECT_EQ (vrk.hammerLines[0].length, before) << "resized outside a block boundary";
            engine->BeginBlock();
            for (int k = 0; k < Vrkns::kKeyCount; ++k)
            {
                const double fraction = Vrkns::IsLowGroupKey (k) ? c.lowFraction : c.highFraction;
                // The extra 1e-3 absorbs rounding before the cast truncates, and max keeps at
                // least one sample. For example, a fraction of 0.10 of a 100.0-sample period gives
                // 10.
                const int expected = std::max (1, static_cast<int> (fraction * LoopPeriod (*engine, k) + 1e-3));
                ExpectFreshComb (vrk.hammerLines[static_cast<std::size_t> (k)], expected, k);
            }
            // Rendering between cases refills the combs, so the next case's clearing is visible
            // again.
            EngineTest::RenderPeak (*engine, 100);
        }
        // Nothing pending: a block boundary leaves sounding combs alone.
        engine->BeginBlock();
        const auto& comb = vrk.hammerLines[0];
        // The last resize was followed by 100 rendered samples, so the write position has advanced
        // 100 steps modulo the length. That shows this BeginBlock neither resized nor reset the
        // comb.
        EXPECT_EQ (comb.writePos, 100 % comb.length);
        EXPECT_TRUE (std::any_of (comb.buffer.begin(), comb.buffer.end(), [] (float s) { return s != 0.0f; }));
    }
}

TEST (EngineHammerTips, ValuesBeyondTheRangeStayWithinTheCombBuffers)
{
    auto engine = MakeEngine();
    for (float hardness : { -5.0f, 7.0f })
    {
        engine->SetHammerTipsHardness (hardness);
        engine->BeginBlock();
        for (const auto& line : engine->Impl().hammerLines)
        {
            EXPECT_GE (line.length, 1);
            // Lengths must stay within 1 and buffer size − 1, the same bound the fresh-comb check
            // relies on.
            EXPECT_LT (line.length, static_cast<int> (line.buffer.size()));
        }
        engine->NoteOn (60, 100);
        // A note played through the clamped combs must still render finite.
        EXPECT_TRUE (std::isfinite (EngineTest::RenderPeak (*engine, 1000)));
    }
}

TEST (EngineConcurrency, HardnessChangesWhileRenderingAreRaceFree)
{
    auto engine = MakeEngine();
    std::atomic<bool> done { false };
    constexpr float lastHardness = 0.8f;

    std::thread dispatcher ([&] {
        // Hardness cycles through 0.0 to 1.0 in tenths, 2000 times, before the final value and the
        // done signal.
        for (int n = 0; n < 2000; ++n)
            engine->SetHammerTipsHardness (static_cast<float> (n % 11) / 10.0f);
        engine->SetHammerTipsHardness (lastHardness);
        done.store (true);
    });

    bool finite = true;
    int blocks = 0;
    // Rendering runs at least 50 blocks and until the dispatcher finishes, so the rendering
    // overlaps the changes. A note every 8 blocks, cycling through notes 41 to 100, keeps the
    // combs in use.
    while (! done.load() || blocks < 50)
    {
        engine->BeginBlock();
        if (blocks % 8 == 0)
            engine->NoteOn (41 + (blocks / 8) % 60, 100);
        for (int n = 0; n < 64; ++n)
            finite = finite && std::isfinite (engine->RenderSample());
        ++blocks;
    }
    dispatcher.join();
    EXPECT_TRUE (finite);

    // The last value handed over wins.
    engine->BeginBlock();
    // A fresh engine given only 0.8 serves as reference, so equal lengths show that the final
    // value won over the earlier ones.
    auto reference = MakeEngine();
    reference->SetHammerTipsHardness (lastHardness);
    reference->BeginBlock();
    for (std::size_t k = 0; k < engine->Impl().hammerLines.size(); ++k)
        EXPECT_EQ (engine->Impl().hammerLines[k].length, reference->Impl().hammerLines[k].length) << "key " << k;
}
