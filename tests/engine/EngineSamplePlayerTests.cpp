/*
 * Checks the sample player that plays two recordings. Voice 0 is the thump heard on key strikes,
 * and voice 1 is the cowbell played by note 0. The tests read each voice's fields through Impl():
 * the playback step, which follows the rate and A4; the length and fade step; the gain, which
 * follows wood noise and velocity; and the smoothing coefficient. They also check that the cowbell
 * ignores velocity and that a new strike restarts the single thump. A last test checks the
 * recordings' own data: peaks, where the energy lies, and spectral centroids.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/SampleData.h"

using EngineTest::MakeEngine;

namespace
{
// Voice index 0 is the thump; index 1 below is the cowbell.
const CEasySamplePlayer::CSampleVoice& Thump (const CQelVrk& engine) { return engine.Impl().sampler.Voice (0); }
const CEasySamplePlayer::CSampleVoice& Cowbell (const CQelVrk& engine) { return engine.Impl().sampler.Voice (1); }

// Magnitude-weighted mean frequency of the first `count` samples (Hann-windowed DFT, 22050 Hz).
double SpectralCentroid (const float* data, int count)
{
    double weighted = 0.0;
    double total = 0.0;
    // Only odd bins from 1 up to below count / 2 are summed, each with a directly computed DFT.
    for (int bin = 1; bin < count / 2; bin += 2)
    {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < count; ++n)
        {
            const double phase = 2.0 * M_PI * bin * n / count;
            const double windowed = data[n] * (0.5 - 0.5 * std::cos (2.0 * M_PI * n / count));
            re += windowed * std::cos (phase);
            im -= windowed * std::sin (phase);
        }
        const double magnitude = std::hypot (re, im);
        // Each bin's frequency is bin × 22050 / count; for example, bin 101 of 4096 is about 543.7
        // Hz.
        weighted += magnitude * bin * 22050.0 / count;
        total += magnitude;
    }
    return weighted / total;
}

float Peak (const float* data, int count)
{
    float peak = 0.0f;
    for (int n = 0; n < count; ++n)
        peak = std::fmax (peak, std::fabs (data[n]));
    return peak;
}
} // namespace

TEST (EngineSamplePlayer, ThumpStepFollowsRateAndTuning)
{
    struct Case { float rate; float a4; float step; };
    // The step scales as 22050 / rate × A4 / 440: 0.5 at 44100 Hz, about 0.511 with A4 = 450, and
    // 0.459375 at 48000 Hz.
    for (const Case& c : { Case { 44100.0f, 440.0f, 0.5f }, Case { 44100.0f, 450.0f, 0.5f * 450.0f / 440.0f }, Case { 48000.0f, 440.0f, 22050.0f / 48000.0f } })
    {
        auto engine = MakeEngine (c.rate, c.a4);
        engine->NoteOn (60, 127);
        EXPECT_FLOAT_EQ (Thump (*engine).step, c.step) << "rate " << c.rate << " A4 " << c.a4;
        EXPECT_EQ (Thump (*engine).lastIndex, kClavThumpLength - 1);
        // The fade runs over the whole recording, one step per source sample from the first to the
        // last index.
        EXPECT_FLOAT_EQ (Thump (*engine).fadeStep, 1.0f / (kClavThumpLength - 1));
    }
}

TEST (EngineSamplePlayer, ThumpPlaysItsWholeLengthThenStops)
{
    auto engine = MakeEngine();
    engine->NoteOn (60, 127);
    // After 87838 samples (about 1.99 s at 44100 Hz) the thump still has data; one more sample
    // ends it and clears the pointer.
    EngineTest::RenderPeak (*engine, 87838);
    EXPECT_NE (Thump (*engine).data, nullptr) << "ended before 1.99 s";
    engine->RenderSample();
    EXPECT_EQ (Thump (*engine).data, nullptr);
}

TEST (EngineSamplePlayer, ThumpGainFollowsWoodNoiseAndVelocity)
{
    struct Case { float woodNoise; int velocity; float gain; };
    // All cases fit gain = (0.01 + 0.22 × wood noise) × velocity / 127. For example, wood noise
    // 0.5 at velocity 127 gives 0.12, and velocity 0 gives 0.
    const Case cases[] = { { 0.5f, 127, 0.12f }, { 0.5f, 0, 0.0f }, { 0.0f, 127, 0.01f }, { 1.0f, 127, 0.23f }, { 1.0f, 64, 0.23f * 64.0f / 127.0f } };
    for (const Case& c : cases)
    {
        auto engine = MakeEngine();
        engine->SetWoodNoise (c.woodNoise);
        engine->NoteOn (70, c.velocity);
        EXPECT_NEAR (Thump (*engine).gain, c.gain, 1e-6f) << "wood noise " << c.woodNoise << " velocity " << c.velocity;
    }
    // A thump already playing keeps its gain.
    auto engine = MakeEngine();
    engine->NoteOn (70, 127);
    engine->SetWoodNoise (1.0f);
    // Wood noise changed after the strike leaves the running thump at the gain of its own strike.
    EXPECT_FLOAT_EQ (Thump (*engine).gain, 0.12f);
}

TEST (EngineSamplePlayer, SmoothingCoefficientFollowsVelocityAndRate)
{
    struct Case { float rate; int velocity; float lpCoef; };
    // All cases fit (0.987 × velocity / 127 + 0.003) × 48000 / rate, clamped to 0.9999. For
    // example, velocity 127 at 44100 Hz computes to about 1.078 and is clamped.
    const Case cases[] = {
        { 44100.0f, 127, 0.9999f },                                  // clamped
        { 44100.0f, 0, 0.003f * 48000.0f / 44100.0f },
        { 48000.0f, 127, 0.99f },
        { 48000.0f, 64, 0.987f * 64.0f / 127.0f + 0.003f },
    };
    for (const Case& c : cases)
    {
        auto engine = MakeEngine (c.rate);
        engine->NoteOn (50, c.velocity);
        EXPECT_NEAR (Thump (*engine).lpCoef, c.lpCoef, 1e-6f) << "rate " << c.rate << " velocity " << c.velocity;
    }
}

TEST (EngineSamplePlayer, CowbellIgnoresVelocity)
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        auto soft = MakeEngine (rate);
        auto hard = MakeEngine (rate);
        soft->NoteOn (0, 1);
        hard->NoteOn (0, 127);
        EXPECT_FLOAT_EQ (Cowbell (*hard).gain, 0.8f);
        EXPECT_EQ (Cowbell (*hard).lastIndex, 4961);
        // The cowbell gets the fixed gain 0.8, the last index 4961, and the coefficient a
        // velocity-127 thump would get at that rate, whatever its own velocity.
        EXPECT_FLOAT_EQ (Cowbell (*hard).lpCoef, rate == 44100.0f ? 0.9999f : 0.99f);
        for (int n = 0; n < 11025; ++n)
            ASSERT_EQ (soft->RenderSample(), hard->RenderSample()) << "sample " << n;
        EXPECT_EQ (Thump (*hard).data, nullptr) << "the cowbell must not strike a key";
    }
}

TEST (EngineSamplePlayer, StrikingAgainRestartsTheSingleThump)
{
    auto engine = MakeEngine();
    engine->NoteOn (60, 100);
    engine->RenderSample();
    engine->RenderSample();
    ASSERT_GT (Thump (*engine).position, 0.0f);
    // Only one thump voice exists, so a second key restarts it from position 0 rather than adding
    // another.
    engine->NoteOn (62, 100);
    EXPECT_EQ (Thump (*engine).position, 0.0f);
    EXPECT_EQ (Thump (*engine).playingNote, 0);
}

TEST (EngineSamplePlayer, RecordingsSoundLikeAKnockAndABell)
{
    // Peaks of the raw recordings, independent of any engine setting.
    EXPECT_NEAR (Peak (ClavThump, kClavThumpLength), 0.122f, 0.002f);
    EXPECT_NEAR (Peak (Cowbell_Sample, kCowbellSampleLength), 0.248f, 0.002f);

    // The knock is low and short: nearly all its energy lies in the first quarter second.
    double early = 0.0, total = 0.0;
    for (int n = 0; n < kClavThumpLength; ++n)
    {
        total += ClavThump[n] * ClavThump[n];
        // 5512 samples is a quarter second at the recordings' 22050 Hz.
        if (n < 5512)
            early += ClavThump[n] * ClavThump[n];
    }
    EXPECT_GT (early / total, 0.95);
    // The centroid is measured over the first 4096 samples, about 0.19 s.
    EXPECT_LT (SpectralCentroid (ClavThump, 4096), 600.0);

    // The bell is metallic: its spectrum centres between its two partials and above.
    const double bell = SpectralCentroid (Cowbell_Sample, 4096);
    EXPECT_GT (bell, 540.0);
    EXPECT_LT (bell, 2000.0);
    // The recording's last sample must be near zero, so stopping at the end cuts nothing audible.
    EXPECT_LT (std::fabs (Cowbell_Sample[kCowbellSampleLength - 1]), 1e-3f) << "the hit should have died away";
}
