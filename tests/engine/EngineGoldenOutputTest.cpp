#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/LaneWidth.h"
#include "engine/TuningCalibration.h"
#include "tests/DenormalMode.h"

// The engine's output must stay the same to the last bit whatever is done to make it faster: these
// hashes were taken from the straightforward renderer, and every later change must keep them.
// A hash that moved means some string's arithmetic changed order or precision.
namespace
{
// FNV-1a over the bit patterns of the values fed to it.
class Fnv1a
{
public:
    void Add (std::uint64_t bits, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
        {
            value ^= (bits >> (8 * i)) & 0xffu;
            value *= 0x100000001b3ull;
        }
    }
    void Add (float x)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &x, sizeof bits);
        Add (bits, 4);
    }
    void Add (double x)
    {
        std::uint64_t bits = 0;
        std::memcpy (&bits, &x, sizeof bits);
        Add (bits, 8);
    }

    std::uint64_t value = 0xcbf29ce484222325ull;
};

constexpr int kBlock = 256;
constexpr int kBlocks = 420;

struct Event
{
    int block;
    std::function<void (CQelVrk&, float& feedbackAmount)> apply;
};

void Notes (CQelVrk& engine, std::initializer_list<int> keys, int velocity)
{
    for (int key : keys)
        engine.NoteOn (Vrkns::kFirstKeyNote + key, velocity);
}

void Releases (CQelVrk& engine, std::initializer_list<int> keys)
{
    for (int key : keys)
        engine.NoteOff (Vrkns::kFirstKeyNote + key);
}

// A varied performance: chords over the whole keyboard, the full keyboard held, releases that
// reach silence, restrikes, bend keys, pitch bend and pressure, pickup feedback, and every
// setting changed between blocks.
std::vector<Event> Performance()
{
    using T = CQelVrk::ToneSwitch;
    using P = CQelVrk::PickupSwitch;
    return {
        { 0, [] (CQelVrk& e, float&) { Notes (e, { 0, 7, 14, 22, 23, 31, 38, 45, 52, 59 }, 100); e.NoteOn (0, 127); } },
        { 6, [] (CQelVrk& e, float& fb) { e.SetPitchBend (0.02f); e.SetAftertouch (0.005f); fb = 0.03f; } },
        { 12, [] (CQelVrk& e, float&) { e.NoteOn (2, 90); } },
        { 30, [] (CQelVrk& e, float&) { e.NoteOff (2); Releases (e, { 7, 22, 31, 45, 59 }); } },
        { 34, [] (CQelVrk& e, float&) { e.SetDamper (0.6f); e.SetReleaseLength (0.3f); e.SetStringQuality (0.2f); } },
        { 40, [] (CQelVrk& e, float&) {
              e.SetHammerTipsHardness (0.85f);
              for (int k = 0; k < Vrkns::kKeyCount; ++k)
                  e.NoteOn (Vrkns::kFirstKeyNote + k, (k * 37) % 128);   // velocities 0..127, mixed
          } },
        { 60, [] (CQelVrk& e, float& fb) {
              e.SetToneSwitch (T::Treble, false);
              e.SetPickupSelector (P::CD, false);
              e.SetBridgePickupPosition (0.9f);
              e.SetNeckPickupPosition (0.15f);
              e.SetWoodNoise (0.8f);
              fb = 0.05f;
          } },
        { 66, [] (CQelVrk& e, float&) { Notes (e, { 14 }, 127); e.NoteOn (1, 10); e.SetAftertouch (0.012f); } },
        { 67, [] (CQelVrk& e, float&) { Notes (e, { 14 }, 60); } },   // a restrike 6 ms after the last
        { 80, [] (CQelVrk& e, float&) { e.SetPitchBend (-0.03f); e.SetAftertouch (0.0f); e.NoteOff (1); } },
        { 90, [] (CQelVrk& e, float&) { e.AllNotesOff(); } },
        { 120, [] (CQelVrk& e, float& fb) {
              e.SetPickupSelector (P::AB, false);
              e.SetToneSwitch (T::Treble, true);
              e.SetToneSwitch (T::Brilliant, false);
              e.SetToneSwitch (T::Soft, false);
              e.SetHammerTipsHardness (0.1f);
              e.SetPitchBend (0.0f);
              fb = 0.0f;
              Notes (e, { 12, 28, 31, 35 }, 110);
          } },
        { 128, [] (CQelVrk& e, float&) { Releases (e, { 28, 31, 35 }); Notes (e, { 29, 33, 36 }, 80); } },
        { 134, [] (CQelVrk& e, float&) { Releases (e, { 29, 33, 36 }); Notes (e, { 27, 31, 34 }, 95); e.NoteOn (2, 1); } },
        { 140, [] (CQelVrk& e, float&) { Releases (e, { 12, 27, 31, 34 }); Notes (e, { 5, 24, 40 }, 127); } },
        { 150, [] (CQelVrk& e, float& fb) { e.NoteOff (0); fb = 0.05f; e.SetReleaseLength (0.9f); e.SetDamper (0.0f); } },
        { 170, [] (CQelVrk& e, float&) {
              e.SetToneSwitch (T::Brilliant, true);
              e.SetToneSwitch (T::Soft, true);
              e.SetToneSwitch (T::Medium, false);
              e.SetPickupSelector (P::CD, true);
              e.SetStringQuality (1.0f);
              Releases (e, { 5, 24, 40 });
              Notes (e, { 50, 53, 57 }, 70);
          } },
        { 200, [] (CQelVrk& e, float&) { e.SetPickupSelector (P::AB, true); e.SetToneSwitch (T::Medium, true); Notes (e, { 1, 2, 3, 4 }, 50); } },
        { 230, [] (CQelVrk& e, float&) { e.AllNotesOff(); } },
    };
}

// Renders the performance block by block, returning the hash of every output sample. Each sample
// returns part of the output through the pickup-feedback path, as the processor does.
std::uint64_t RenderPerformance (CQelVrk& engine)
{
    const auto events = Performance();
    auto next = events.begin();
    float feedbackAmount = 0.0f;
    Fnv1a hash;
    for (int block = 0; block < kBlocks; ++block)
    {
        for (; next != events.end() && next->block == block; ++next)
            next->apply (engine, feedbackAmount);
        engine.BeginBlock();
        for (int n = 0; n < kBlock; ++n)
        {
            const float out = engine.RenderSample();
            hash.Add (out);
            engine.FeedbackTap (feedbackAmount * (out / (1.0f + std::fabs (out))));
        }
    }
    return hash.value;
}

struct GoldenCase
{
    float rate;
    bool flushDenormals;
    std::uint64_t expected;
};
} // namespace

TEST (EngineGoldenOutput, PerformanceRendersTheRecordedBits)
{
    const GoldenCase cases[] = {
        { 44100.0f, true, 0xbc9ba748183b4e8dull },
        { 48000.0f, true, 0x3c27d602c7d67b6cull },
    };
    for (const auto& c : cases)
    {
        auto engine = EngineTest::MakeEngine (c.rate);
        const DenormalMode mode (c.flushDenormals);
        EXPECT_EQ (RenderPerformance (*engine), c.expected) << std::hex << "rate " << c.rate << ", flush " << c.flushDenormals;

        // The performance ends in silence: every released string was detected as quiet.
        for (int k = 0; k < Vrkns::kKeyCount; ++k)
            EXPECT_FALSE (engine->Impl().keyActive[static_cast<std::size_t> (k)]) << "key " << k;
    }
}

// The strings step 4, 8 or 16 at a time by the processor (the widest it has by default): every
// width this machine runs must give the recorded bits, at both rates.
TEST (EngineGoldenOutput, EveryLaneWidthRendersTheRecordedBits)
{
    const GoldenCase cases[] = {
        { 44100.0f, true, 0xbc9ba748183b4e8dull },
        { 48000.0f, true, 0x3c27d602c7d67b6cull },
    };
    int widthsRun = 0;
    for (const int width : { 4, 8, 16 })
    {
        if (! Lanes::IsAvailable (width))
        {
            std::cout << "[ INFO     ] this processor has no " << width << "-lane vectors; that width is not checked\n";
            continue;
        }
        ++widthsRun;
        for (const auto& c : cases)
        {
            auto engine = EngineTest::MakeEngine (c.rate);
            ASSERT_TRUE (engine->UseLaneWidth (width));
            ASSERT_EQ (engine->Impl().laneWidth, width);
            const DenormalMode mode (c.flushDenormals);
            EXPECT_EQ (RenderPerformance (*engine), c.expected) << std::hex << "rate " << c.rate << std::dec << ", " << width << " lanes";
        }
    }
    EXPECT_GE (widthsRun, 1);

    // A width the engine has no code for is refused and changes nothing.
    auto engine = EngineTest::MakeEngine();
    const int before = engine->Impl().laneWidth;
    EXPECT_FALSE (engine->UseLaneWidth (12));
    EXPECT_EQ (engine->Impl().laneWidth, before);
    EXPECT_EQ (before, Lanes::DefaultWidth());
}

// Calibration drives the same string loop: its measurements must not move either.
TEST (EngineGoldenOutput, CalibrationMeasuresTheRecordedPitches)
{
    const GoldenCase cases[] = {
        { 44100.0f, false, 0xd8faa2f1f931e00full },
        { 48000.0f, false, 0xfbe153c23c78acd1ull },
    };
    for (const auto& c : cases)
    {
        const DenormalMode mode (c.flushDenormals);
        Fnv1a hash;
        for (int key : { 0, 9, 17, 22, 23, 35, 47, 59 })
        {
            StringVoice voice;
            const float target = static_cast<float> (EngineTest::EqualTempered (Vrkns::kStringNoteOffset + key));
            const auto result = TuningCalibration::CalibrateString (voice, key, target, c.rate, 1.3f, 1.0f);
            hash.Add (result.adjustment);
            hash.Add (result.measured);
        }
        EXPECT_EQ (hash.value, c.expected) << std::hex << "rate " << c.rate;
    }
}
