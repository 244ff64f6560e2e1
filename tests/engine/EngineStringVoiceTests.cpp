/*
 * Drives the engine through note, release, bend, pitch-bend and aftertouch events and reads its
 * per-key state directly through Impl(). Each test builds a fresh engine with MakeEngine, plays
 * notes with NoteOn and NoteOff, and advances time one sample per RenderSample call, 44100 per
 * second at the default rate. It then compares envelopes, loop loss and gain, delays, detune and
 * string buffers against values worked out by hand from rate, velocity and note number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EngineTestSupport.h"

using EngineTest::MakeEngine;

namespace
{
// Index into the per-key arrays; valid only from kFirstKeyNote upward, since a lower note wraps to
// a huge unsigned index.
std::size_t Key (int note) { return static_cast<std::size_t> (note - Vrkns::kFirstKeyNote); }

void Render (CQelVrk& engine, int count)
{
    for (int n = 0; n < count; ++n)
        engine.RenderSample();
}

// Everything a note event may change, to show that an ignored event changed nothing.
struct Snapshot
{
    std::array<bool, Vrkns::kKeyCount> active;
    std::array<bool, Vrkns::kKeyCount> released;
    int bendState;
    // Sampler voices 0 and 1 are compared by their data pointer, so an event that points either
    // voice at other sample data shows up.
    const float* thumpData;
    const float* cowbellData;

    explicit Snapshot (const CQelVrk& engine)
        : active (engine.Impl().keyActive), released (engine.Impl().keyReleased),
          bendState (engine.Impl().bendEnvelope.state),
          thumpData (engine.Impl().sampler.Voice (0).data), cowbellData (engine.Impl().sampler.Voice (1).data)
    {
    }

    bool operator== (const Snapshot& o) const
    {
        // Only the bend envelope's state is compared here, not the per-key envelopes.
        return active == o.active && released == o.released && bendState == o.bendState && thumpData == o.thumpData
               && cowbellData == o.cowbellData;
    }
};
} // namespace

TEST (EngineNotes, NotesOutsideTheKeyboardAndSpecialKeysChangeNothing)
{
    auto engine = MakeEngine();
    // Leaving key 60 both active and released means an ignored event that set or cleared either
    // flag would break the equality.
    engine->NoteOn (60, 100);
    engine->NoteOff (60);
    const Snapshot before (*engine);
    for (int note : { 3, 40, 101, 127, -1 })
    {
        engine->NoteOn (note, 100);
        EXPECT_TRUE (Snapshot (*engine) == before) << "NoteOn " << note;
    }
    // Same notes for NoteOff, except -1.
    for (int note : { 3, 40, 101, 127 })
    {
        engine->NoteOff (note);
        EXPECT_TRUE (Snapshot (*engine) == before) << "NoteOff " << note;
    }
}

TEST (EngineNotes, KeyStartSetsEnvelopeLossAndLoopGain)
{
    auto engine = MakeEngine();
    engine->SetDamper (0.5f);   // lossLow 2.92, lossHigh 17.2: the two key groups differ clearly
    const auto& vrk = engine->Impl();
    const float rate = 44100.0f;
    // Peak is 0.95 * velocity/127 + 0.05, with the velocity term scaled by 0.7 in the upper group
    // (note 100: 0.665 + 0.05 = 0.715). Loop gain is 0.982 plus 0.008 * (note - 41)/60 plus 0.01 *
    // velocity/127 (note 41 at 127: 0.992). The rise lasts (1.1 - velocity/127) half-milliseconds,
    // so full velocity takes 2.205 samples.
    struct Case { int note; int velocity; float peak; float lossCoef; float loopGain; float riseSamples; };
    // Notes 63 and 64 straddle the split between the two loss groups at equal velocity, so besides
    // the loss coefficient only the 0.7 peak factor and one key's step of loop gain differ.
    const Case cases[] = {
        { 41, 127, 1.0f, 0.584f, 0.992f, 0.1f * 0.0005f * rate },
        { 100, 127, 0.715f, 0.344f, 0.999867f, 0.1f * 0.0005f * rate },
        { 63, 64, 0.95f * (64.0f / 127.0f) + 0.05f, 0.584f, 0.982f + 22.0f / 60.0f * 0.008f + 0.01f * 64.0f / 127.0f, (1.1f - 64.0f / 127.0f) * 0.0005f * rate },
        { 64, 64, 0.95f * 0.7f * (64.0f / 127.0f) + 0.05f, 0.344f, 0.982f + 23.0f / 60.0f * 0.008f + 0.01f * 64.0f / 127.0f, (1.1f - 64.0f / 127.0f) * 0.0005f * rate },
    };
    for (const Case& c : cases)
    {
        engine->NoteOn (c.note, c.velocity);
        const auto& envelopes = vrk.envelopes;
        const auto& voices = vrk.voices;
        const auto key = Key (c.note);
        EXPECT_NEAR (envelopes.peak[key], c.peak, 1e-6f) << "note " << c.note;
        EXPECT_NEAR (envelopes.riseStep[key], 1.0f / c.riseSamples, 1e-5f) << "note " << c.note;
        // The fall takes (102 - note) half-milliseconds: for note 41, 61 * 22.05 = 1345.05
        // samples.
        EXPECT_NEAR (envelopes.fallStep[key], 1.0f / (static_cast<float> (102 - c.note) * 0.0005f * rate), 1e-7f);
        EXPECT_EQ (envelopes.state[key], KeyEnvelope::Rising);
        EXPECT_FLOAT_EQ (envelopes.value[key], -envelopes.riseStep[key]);
        EXPECT_NEAR (voices.lossCoef[key], c.lossCoef, 1e-6f) << "note " << c.note;
        EXPECT_NEAR (voices.lossCoefComplement[key], 1.0f - c.lossCoef, 1e-6f);
        EXPECT_NEAR (voices.loopGain[key], c.loopGain, 1e-6f) << "note " << c.note;
        EXPECT_TRUE (vrk.keyActive[Key (c.note)]);
        EXPECT_FALSE (vrk.keyReleased[Key (c.note)]);
        EXPECT_FLOAT_EQ (vrk.follower[Key (c.note)], 1.0f);
    }
}

TEST (EngineNotes, ReleaseAppliesTheDamperLoopSettings)
{
    auto engine = MakeEngine();
    // With release length 1, a released key's loop takes loss 0.99 and gain 0.91.
    engine->SetReleaseLength (1.0f);
    engine->NoteOn (50, 100);
    engine->NoteOff (50);
    const auto& voices = engine->Impl().voices;
    EXPECT_FLOAT_EQ (voices.lossCoef[Key (50)], 0.99f);
    EXPECT_FLOAT_EQ (voices.lossCoefComplement[Key (50)], 1.0f - 0.99f);
    EXPECT_FLOAT_EQ (voices.loopGain[Key (50)], 0.91f);
    EXPECT_TRUE (engine->Impl().keyActive[Key (50)]) << "a released key sounds on";
}

TEST (EngineNotes, ReleasedKeyFallsSilentAndHeldKeyNeverDoes)
{
    auto engine = MakeEngine();
    const auto& vrk = engine->Impl();
    const int released = 60;
    const int held = 41;
    engine->NoteOn (released, 100);
    engine->NoteOn (held, 100);
    // A tenth of a second of sound before the release gives the string energy to decay.
    Render (*engine, 4410);
    engine->NoteOff (released);

    int samples = 0;
    while (vrk.keyActive[Key (released)] && samples < 10 * 44100)
    {
        engine->RenderSample();
        ++samples;
    }
    ASSERT_FALSE (vrk.keyActive[Key (released)]) << "still sounding after 10 s";
    EXPECT_LT (vrk.follower[Key (released)], 0.001f);
    // 441 samples is 10 ms; a key silenced sooner counts as cut off.
    EXPECT_GT (samples, 441) << "went silent too early";
    const auto& voices = vrk.voices;
    const auto key = Key (released);
    // Going inactive also resets the string: zeroed delay line, rewound write position and cleared
    // filter states.
    EXPECT_TRUE (std::all_of (voices.buffer[key].begin(), voices.buffer[key].end(), [] (float s) { return s == 0.0f; }));
    EXPECT_EQ (voices.writePos[key], 0);
    EXPECT_EQ (voices.lossState[key], 0.0f);
    EXPECT_EQ (voices.interpState[key], 0.0f);

    // Twenty seconds on, the held key keeps its active flag however far it has decayed.
    Render (*engine, 20 * 44100);
    EXPECT_TRUE (vrk.keyActive[Key (held)]) << "a held key stays active however quiet";
}

// Neighbouring keys are computed together; the silent ones among them must not pick up the
// shared string input, which reaches every sounding string through the pickup feedback.
TEST (EngineNotes, SilentStringsBesideSoundingOnesStayUntouched)
{
    auto engine = MakeEngine();
    const auto& vrk = engine->Impl();
    const int held[] = { 65, 67 };   // with the two below, one group of four
    const int released = 66;
    const int neverPlayed = 68;
    engine->NoteOn (held[0], 120);
    engine->NoteOn (held[1], 120);
    engine->NoteOn (released, 120);
    // Feedback stays zero until the released key is silent, so no shared input exists before the
    // check starts.
    float feedback = 0.0f;
    auto render = [&] (int count) {
        for (int n = 0; n < count; ++n)
            engine->FeedbackTap (feedback * engine->RenderSample());
    };
    render (2205);
    engine->NoteOff (released);
    // One sample at a time until key 66 goes inactive, for at most 10 s.
    for (int n = 0; n < 10 * 44100 && vrk.keyActive[Key (released)]; ++n)
        render (1);
    ASSERT_FALSE (vrk.keyActive[Key (released)]);
    feedback = 0.05f;
    render (4410);
    ASSERT_TRUE (vrk.keyActive[Key (held[0])] && vrk.keyActive[Key (held[1])]);
    // With zero feedback input the checks below would pass trivially.
    ASSERT_NE (vrk.feedbackIn, 0.0f) << "nothing that could leak";

    for (int note : { released, neverPlayed })
    {
        const auto key = Key (note);
        const auto& line = vrk.voices.buffer[key];
        EXPECT_TRUE (std::all_of (line.begin(), line.end(), [] (float s) { return s == 0.0f; })) << "note " << note;
        EXPECT_EQ (vrk.voices.writePos[key], 0) << "note " << note;
        EXPECT_EQ (vrk.voices.interpState[key], 0.0f) << "note " << note;
        EXPECT_EQ (vrk.voices.lossState[key], 0.0f) << "note " << note;
    }
}

TEST (EngineNotes, ReleasedStringSagsToItsThresholdThenStays)
{
    struct Case { int key; float threshold; };
    // Keys 51 and 52 straddle the change of threshold; key 0 checks the bottom key.
    for (const Case& c : { Case { 0, -0.13f }, Case { 51, -0.13f }, Case { 52, -0.03f } })
    {
        auto engine = MakeEngine();
        engine->SetReleaseLength (0.0f);   // the longest-ringing damped loop
        const auto& vrk = engine->Impl();
        const auto key = static_cast<std::size_t> (c.key);
        engine->NoteOn (Vrkns::kFirstKeyNote + c.key, 127);
        // 2205 samples is 50 ms of sound before the release.
        Render (*engine, 2205);
        engine->NoteOff (Vrkns::kFirstKeyNote + c.key);

        // After release, each sample lowers detune by releaseDropRate while it is above the
        // threshold and leaves it after, and the delay follows as (1 - detune) times nominal.
        float previous = vrk.detune[key];
        bool reached = false;
        for (int n = 0; n < 3000 && vrk.keyActive[key]; ++n)
        {
            engine->RenderSample();
            const float detune = vrk.detune[key];
            if (previous > c.threshold)
                EXPECT_FLOAT_EQ (detune, previous - vrk.releaseDropRate) << "key " << c.key << " sample " << n;
            else
                EXPECT_EQ (detune, previous) << "key " << c.key << " moved past its threshold";
            EXPECT_FLOAT_EQ (vrk.voices.delay[key], (1.0f - detune) * vrk.voices.nominalDelay[key]);
            reached = reached || detune <= c.threshold;
            previous = detune;
        }
        EXPECT_TRUE (reached) << "key " << c.key << " fell silent before its pitch drop ended";
        // The last step may cross the threshold by less than one drop; 1.5 drops leaves room for
        // rounding.
        EXPECT_GT (previous, c.threshold - 1.5f * vrk.releaseDropRate);
    }
}

TEST (EngineNotes, BendKeysRiseToTheirPeakHoldAndGlideBack)
{
    struct Case { int note; float peak; int riseMilliseconds; };
    for (const Case& c : { Case { 1, 0.1f, 13 }, Case { 2, 0.6f, 78 } })
    {
        auto engine = MakeEngine();
        const auto& vrk = engine->Impl();
        engine->NoteOn (c.note, 1);
        // 44 samples per millisecond undercounts 44.1, so one millisecond short of the rise time
        // the envelope must still be rising, and two milliseconds later it must be done.
        Render (*engine, 44 * (c.riseMilliseconds - 1));
        EXPECT_EQ (vrk.bendEnvelope.state, KeyEnvelope::Rising) << "note " << c.note << " rose too fast";
        Render (*engine, 44 * 2);
        EXPECT_EQ (vrk.bendEnvelope.state, KeyEnvelope::Idle) << "note " << c.note;
        EXPECT_FLOAT_EQ (vrk.bendEnvelope.value, c.peak);
        // The bend shortens every delay by 0.24 times the envelope: for note 2, 0.24 * 0.6 =
        // 0.144, so each delay is 0.856 of nominal.
        EXPECT_FLOAT_EQ (vrk.pitchBend, 0.24f * c.peak);
        for (std::size_t k = 0; k < Vrkns::kKeyCount; ++k)
            EXPECT_FLOAT_EQ (vrk.voices.delay[k], (1.0f - 0.24f * c.peak) * vrk.voices.nominalDelay[k]);

        engine->NoteOff (0);   // the cowbell key releases the bend too
        EXPECT_EQ (vrk.bendEnvelope.state, KeyEnvelope::Falling);
        Render (*engine, 44100 / 5);
        EXPECT_EQ (vrk.bendEnvelope.state, KeyEnvelope::Idle);
        EXPECT_EQ (vrk.bendEnvelope.value, 0.0f);
        // The last sample of the fall keeps the bend of the one before it: a trace at most.
        EXPECT_GE (vrk.pitchBend, 0.0f);
        EXPECT_LE (vrk.pitchBend, 0.24f * vrk.bendEnvelope.fallStep);
    }
}

TEST (EngineNotes, PitchBendRewritesEveryDelayAndNewKeysUseIt)
{
    auto engine = MakeEngine();
    const auto& vrk = engine->Impl();
    // The bend reaches every key at once, sounding or not: delay becomes 0.88 of nominal.
    engine->SetPitchBend (0.12f);
    for (std::size_t k = 0; k < Vrkns::kKeyCount; ++k)
        EXPECT_FLOAT_EQ (vrk.voices.delay[k], 0.88f * vrk.voices.nominalDelay[k]) << "idle key " << k;

    // Aftertouch adds to the bend, giving unstruck key 70 a factor of 1 - 0.13 = 0.87.
    engine->SetAftertouch (0.01f);
    EXPECT_FLOAT_EQ (vrk.voices.delay[Key (70)], (1.0f - (0.12f + 0.01f)) * vrk.voices.nominalDelay[Key (70)]);
    // A new key takes the bend but not the pressure, which returns at its next update.
    engine->NoteOn (70, 100);
    EXPECT_FLOAT_EQ (vrk.voices.delay[Key (70)], 0.88f * vrk.voices.nominalDelay[Key (70)]);
}

TEST (EngineNotes, RestrikingASoundingKeyAddsAPulseAndRestartsTheThump)
{
    auto engine = MakeEngine();
    const auto& vrk = engine->Impl();
    engine->NoteOn (55, 100);
    Render (*engine, 44);
    const auto& buffer = vrk.voices.buffer[Key (55)];
    ASSERT_TRUE (std::any_of (buffer.begin(), buffer.end(), [] (float s) { return s != 0.0f; }));
    ASSERT_GT (vrk.sampler.Voice (0).position, 0.0f);

    // Restriking must keep the string's content, rewind sampler voice 0 and restart the rising
    // envelope.
    engine->NoteOn (55, 100);
    EXPECT_TRUE (std::any_of (buffer.begin(), buffer.end(), [] (float s) { return s != 0.0f; })) << "the string was cleared";
    EXPECT_EQ (vrk.sampler.Voice (0).position, 0.0f);
    EXPECT_EQ (vrk.envelopes.state[Key (55)], KeyEnvelope::Rising);
}

TEST (EngineNotes, AllNotesOffReleasesEveryKey)
{
    auto engine = MakeEngine();
    // Strikes nine keys, 41 to 97 in steps of 7; the check then covers every key, struck or not.
    for (int note = 41; note <= 100; note += 7)
        engine->NoteOn (note, 90);
    engine->AllNotesOff();
    const auto& released = engine->Impl().keyReleased;
    EXPECT_TRUE (std::all_of (released.begin(), released.end(), [] (bool r) { return r; }));
}
