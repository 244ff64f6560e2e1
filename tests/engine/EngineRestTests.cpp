#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/RestState.h"
#include "tests/DenormalMode.h"

// Without pickup feedback the processor renders the engine a run at a time (RenderSamples), and a
// settled silent engine repeats its last sample instead of computing it. Both must give exactly
// what sample-by-sample rendering gives.
namespace
{
struct Step
{
    int runs;          // runs of `runLength` samples before the change
    int runLength;
    void (*change) (CQelVrk&);
};

// Strikes, releases and switches between silences long enough for the engine to settle, a
// pickup moved while it rests (its comb changes length), a bend and both recordings.
const Step kScript[] = {
    { 40, 256, [] (CQelVrk& e) { e.NoteOn (60, 100); } },
    { 3, 100, [] (CQelVrk& e) { e.NoteOn (0, 90); } },          // cowbell
    { 20, 37, [] (CQelVrk& e) { e.NoteOff (60); } },
    { 700, 256, [] (CQelVrk& e) { e.SetBridgePickupPosition (0.9f); } },
    { 30, 256, [] (CQelVrk& e) { e.SetNeckPickupPosition (0.1f); } },
    { 1, 1, [] (CQelVrk& e) { e.NoteOn (72, 127); e.NoteOn (48, 60); } },
    { 5, 256, [] (CQelVrk& e) { e.NoteOn (1, 100); } },         // bend key
    { 9, 256, [] (CQelVrk& e) { e.NoteOff (1); e.NoteOff (72); e.NoteOff (48); } },
    { 800, 256, [] (CQelVrk& e) { e.SetBridgePickupPosition (0.2f); e.NoteOn (65, 80); } },
    { 60, 255, [] (CQelVrk& e) { e.NoteOff (65); } },
    { 700, 256, nullptr },
};

std::vector<float> RenderByRuns (CQelVrk& engine)
{
    std::vector<float> out;
    for (const Step& step : kScript)
    {
        for (int r = 0; r < step.runs; ++r)
        {
            engine.BeginBlock();
            const std::size_t at = out.size();
            out.resize (at + static_cast<std::size_t> (step.runLength));
            engine.RenderSamples (&out[at], step.runLength);
        }
        if (step.change != nullptr)
            step.change (engine);
    }
    return out;
}

std::vector<float> RenderBySamples (CQelVrk& engine)
{
    std::vector<float> out;
    for (const Step& step : kScript)
    {
        for (int r = 0; r < step.runs; ++r)
        {
            engine.BeginBlock();
            for (int n = 0; n < step.runLength; ++n)
            {
                out.push_back (engine.RenderSample());
                engine.FeedbackTap (0.0f);
            }
        }
        if (step.change != nullptr)
            step.change (engine);
    }
    return out;
}
} // namespace

TEST (EngineRest, RunsGiveTheSameBitsAsSampleBySample)
{
    for (const bool flush : { true, false })
        for (const float rate : { 44100.0f, 48000.0f })
        {
            SCOPED_TRACE (::testing::Message() << rate << " Hz, flush to zero " << flush);
            auto byRuns = EngineTest::MakeEngine (rate);
            auto bySamples = EngineTest::MakeEngine (rate);
            const DenormalMode mode (flush);
            const std::vector<float> a = RenderByRuns (*byRuns);
            const std::vector<float> b = RenderBySamples (*bySamples);
            ASSERT_EQ (a.size(), b.size());
            std::size_t firstDifference = a.size();
            for (std::size_t i = 0; i < a.size() && firstDifference == a.size(); ++i)
                if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
                    firstDifference = i;
            EXPECT_EQ (firstDifference, a.size()) << "first differing sample";
            // A skipped sample must leave the engine where computing it would have.
            const auto& x = byRuns->Impl();
            const auto& y = bySamples->Impl();
            EXPECT_TRUE (RestState::Snapshot (x) == RestState::Snapshot (y));
            EXPECT_EQ (x.neckLine.writePos, y.neckLine.writePos);
            EXPECT_EQ (x.bridgeLine.writePos, y.bridgeLine.writePos);
            EXPECT_EQ (x.noiseState, y.noiseState);
            float peak = 0.0f;
            for (const float x : a)
                peak = std::max (peak, std::fabs (x));
            EXPECT_GT (peak, 0.01f); // equal silences would prove nothing
        }
}

// The shortcut only pays if a silent engine really comes to rest: a few seconds after the last
// note and the last recording, one more sample must leave every state as it was.
TEST (EngineRest, SilentEngineComesToRest)
{
    auto engine = EngineTest::MakeEngine();
    const FlushDenormals flush;
    engine->NoteOn (60, 127);
    engine->NoteOn (0, 100);
    EngineTest::RenderPeak (*engine, 4410);
    engine->NoteOff (60);
    EngineTest::RenderPeak (*engine, 3 * 44100);

    const auto& e = engine->Impl();
    ASSERT_TRUE (RestState::CanRest (e));
    const RestState::Snapshot before (e);
    engine->RenderSample();
    engine->FeedbackTap (0.0f);
    EXPECT_TRUE (RestState::Snapshot (e) == before);
    EXPECT_TRUE (RestState::IsUniform (e.neckLine));
    EXPECT_TRUE (RestState::IsUniform (e.bridgeLine));
}

// Settled, an engine that has played goes back to the state it was built in, so that it rests on
// exact zeros (not on the recordings' offset or a filter's dead band, which the effects would
// carry on for ever); until it has settled, nothing is taken from the fading sound.
TEST (EngineRest, SettledEngineReturnsToItsBuildStateAndGivesZeros)
{
    for (const bool flush : { true, false })
    {
        SCOPED_TRACE (::testing::Message() << "flush to zero " << flush);
        auto engine = EngineTest::MakeEngine();
        const DenormalMode mode (flush);
        engine->NoteOn (60, 127);
        engine->NoteOn (0, 100);
        std::vector<float> run (256);
        for (int r = 0; r < 20; ++r)
        {
            engine->BeginBlock();
            engine->RenderSamples (run.data(), 256);
        }
        engine->NoteOff (60);
        int runsUntilBuildState = 0;
        while (! RestState::IsAsBuilt (engine->Impl()) && runsUntilBuildState < 4000)
        {
            engine->BeginBlock();
            engine->RenderSamples (run.data(), 256);
            ++runsUntilBuildState;
        }
        EXPECT_GT (runsUntilBuildState, 50);     // not before the sound has died away (0.3 s)
        EXPECT_LT (runsUntilBuildState, 4000);   // within 23 s

        // From then on every run is zeros, repeated rather than computed, and +0 to the bit.
        bool repeated = true;
        std::uint32_t bits = 0;
        for (int r = 0; r < 2000; ++r)   // 11.6 s, for the filters' slowest decays
        {
            engine->BeginBlock();
            repeated = engine->RenderSamples (run.data(), 256);
            for (const float x : run)
            {
                std::uint32_t b;
                std::memcpy (&b, &x, sizeof b);
                bits |= b;
            }
        }
        EXPECT_TRUE (repeated);
        EXPECT_EQ (bits, 0u);
    }
}
