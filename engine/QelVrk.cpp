/*
 * Builds the engine state and maps MIDI and parameter calls onto it. The state covers note
 * frequencies, per-key strings, filters, pickup combs, envelopes and tuning. Note 0 hits the
 * cowbell and notes 1 and 2 start the bend envelope. Notes 41..100 strike keys 0..59: NoteOn sets
 * the string's loss, loop gain and pulse envelope, and NoteOff hands the string to the damper
 * values. Damper and release settings are read at the next NoteOn or NoteOff, and hammer hardness
 * waits in a handover until BeginBlock applies it between blocks. The sample table is static, so
 * every engine in the process shares it.
 */
#include "QelVrk.h"
#include "RestState.h"

#include <cmath>

#include "EngineTuning.h"
#include "HammerCombs.h"
#include "SampleData.h"

namespace
{
constexpr int kThumpVoice = CEasySamplePlayer::kThumpVoice;
constexpr int kCowbellVoice = CEasySamplePlayer::kCowbellVoice;
// The thump and cowbell rows each cover only their own note, so these notes select their rows in
// the sampler.
constexpr int kThumpNote = 0;
constexpr int kCowbellNote = 1;
constexpr float kDefaultThumpGain = 0.12f;
constexpr int kThumpRow = 0;

// Fills the frequencies of MIDI notes 0..127 by repeated semitone steps in double precision.
void FillNoteFrequencies (std::array<float, 128>& noteFreq, float tuningA4)
{
    // Starting from A4/64 times two semitones, the first step gives note 0 = A4/64 · 2^(3/12),
    // about 8.18 Hz for A4 = 440; note 69 lands close to A4.
    const double semitone = 1.059463094359;
    double x = static_cast<double> (tuningA4) * 0.015625 * semitone * semitone;
    for (auto& frequency : noteFreq)
    {
        x *= semitone;
        frequency = static_cast<float> (x);
    }
}

// A comb line of about 2 ms, `fraction` of which is the pickup's distance from the string's end.
void BuildPickupLine (DelayLine& line, float sampleRate, float fraction, float combGain)
{
    line.Allocate (std::max (1, static_cast<int> (sampleRate * 0.002f)));
    line.length = static_cast<int> (static_cast<float> (line.maxLength) * fraction);
    line.gain = combGain;
}

// Pickup position slider to comb length; the scale is rounded to float before it is used.
int PickupLength (const DelayLine& line, double v, double slope, double offset, float fraction)
{
    // At v = 0.5 both setters' scales are exactly 1 (0.8·0.5 + 0.6 and 0.6·0.5 + 0.7), so the
    // length equals the one BuildPickupLine gives; at v = 1 the bridge scale is 1.4 and the neck's
    // 1.3.
    const float scale = static_cast<float> (slope * v + offset);
    return static_cast<int> (static_cast<float> (line.maxLength) * (fraction * scale));
}

bool IsKeyNote (int note) { return note >= Vrkns::kFirstKeyNote && note <= Vrkns::kLastKeyNote; }
} // namespace

// Each row's root key equals its only key, so a hit plays at sourceRate/outputRate times the
// tuning factor: about 0.459 source samples per output sample at 48 kHz and A4 = 440.
SampleLibEntry CQelVrk::CVrk::VrkSampleLib[2] = {
    { ClavThump, kClavThumpLength, 22050.0f, kDefaultThumpGain, 0, 0, 0, kThumpNote, kThumpNote, 0, 127 },
    // The last two recorded values are not played.
    { Cowbell_Sample, kCowbellSampleLength - 2, 22050.0f, 0.8f, kCowbellNote, 0, 0, kCowbellNote, kCowbellNote, 0, 127 },
};

// A null path becomes an empty string.
CQelVrk::CVrk::CVrk (float rate, float a4, const char* path)
    : tuningFilePath (path != nullptr ? path : ""),
      tuningA4 (a4),
      sampleRate (rate),
      sampler (VrkSampleLib, 2, rate, a4)
{
}

CQelVrk::CQelVrk (float sampleRate, float tuningA4, const char* tuningFilePath, const TuningData* provisionalTuning,
                  const std::atomic<bool>* cancelCalibration)
    : vrk (std::make_unique<CVrk> (sampleRate, tuningA4, tuningFilePath))
{
    auto& e = *vrk;
    // The frequencies must exist before the Build loop below and before the calibration, which
    // both read them.
    FillNoteFrequencies (e.noteFreq, tuningA4);
    e.keyActive.fill (false);
    e.keyReleased.fill (true);
    // Bits 0..59 set: every key starts released, matching keyReleased.
    e.releasedKeys = (std::uint64_t { 1 } << Vrkns::kKeyCount) - 1;

    // Each string is first sized for its nominal note (key k at MIDI note 29 + k); ApplyTuning
    // rebuilds every voice for its tuned loop frequency.
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
        e.voices.Build (k, sampleRate, e.noteFreq[static_cast<std::size_t> (Vrkns::kStringNoteOffset + k)]);
    e.envelopes = KeyEnvelopes (sampleRate);
    // Scaled by 44100/rate: 0.0001 at 44.1 kHz, 0.00005 at 88.2 kHz.
    e.releaseDropRate = (44100.0f / sampleRate) * 0.0001f;
    e.followerCoef = std::exp (-4.6051702f / (sampleRate * 0.01f));

    e.tangentNoiseFilter = StateVariableFilter (sampleRate, 1360.0f, 0.40107512f, 0.6333049f);
    e.resonanceFilter = StateVariableFilter (sampleRate, 3300.0f, 0.51741713f, 0.71931714f);
    e.stringHighpass = StateVariableFilter (sampleRate, 100.0f, 1.0f, 1.0f);
    e.feedbackHighpass = StateVariableFilter (sampleRate, 100.0f, 1.0f, 1.0f);

    BuildPickupLine (e.bridgeLine, sampleRate, 0.262f, 0.75f);
    BuildPickupLine (e.neckLine, sampleRate, 0.745f, 0.275f);

    e.brilliantFilter = StateVariableFilter (sampleRate, 1100.0f, 0.70710677f, 0.8408964f);
    e.trebleFilter = StateVariableFilter (sampleRate, 760.0f, 0.6259605f, 0.7911767f);
    e.mediumFilter = StateVariableFilter (sampleRate, 2800.0f, 0.9273356f, 0.96298265f);
    e.softFilter = StateVariableFilter (sampleRate, 1200.0f, 0.9677546f, 0.9837452f);

    e.bendEnvelope = KeyEnvelope (sampleRate);
    // A full 0..1 sweep takes 0.13 s, so the peaks 0.1 and 0.6 are reached after about 0.013 s and
    // 0.078 s.
    e.bendEnvelope.riseStep = e.bendEnvelope.fallStep = 1.0f / (sampleRate * 0.13f);

    // Must precede the comb allocation, whose lengths are fractions of the tuned loop period.
    ApplyTuning (e, provisionalTuning, cancelCalibration);
    HammerCombs::Allocate (e.hammerLines, e.tuningData, sampleRate);

    // The parameters' default values; the owner applies the actual ones afterwards.
    e.tangentNoiseFilter.coefficient = 4.0f * 1360.0f * e.tangentNoiseFilter.period;
    // The coefficient above matches SetStringQuality at 0.5 (360 + 2000·0.5 = 1360), and these two
    // match SetReleaseLength at 0.5.
    e.dampedLoss = 0.96f;
    e.dampedGain = 0.95f;
    // The row is static, so this resets the thump gain for every engine in the process; it equals
    // SetWoodNoise at 0.5.
    CVrk::VrkSampleLib[kThumpRow].gain.store (kDefaultThumpGain, std::memory_order_relaxed);
}

CQelVrk::~CQelVrk() = default;

void CQelVrk::NoteOn (int note, int velocity)
{
    auto& e = *vrk;
    if (note == 0)
    {
        // The cowbell ignores velocity: every hit is the same.
        e.sampler.Trigger (kCowbellNote, 1.0f, kCowbellVoice);
        return;
    }
    // A repeated start restarts the bend from zero, even mid-rise.
    if (note == 1 || note == 2)
    {
        e.bendEnvelope.peak = (note == 1) ? 0.1f : 0.6f;
        e.bendEnvelope.Start();
        return;
    }
    if (! IsKeyNote (note))
        return;

    const int k = note - Vrkns::kFirstKeyNote;
    const auto key = static_cast<std::size_t> (k);
    // Velocity 0..127 becomes 0..1.
    const float v = static_cast<float> (velocity) * (1.0f / 127.0f);

    // Channel pressure re-enters at its next update.
    e.detune[key] = 0.0f;
    e.voices.SetShortening (k, 0.0f + e.pitchBend);
    // Notes below 64 are exactly the low group, keys 0..22.
    e.voices.SetLoss (k, note < 64 ? 0.2f * e.lossLow : 0.02f * e.lossHigh);
    // Key 0 at v = 0 gives 0.982; key 59 at v = 1 gives about 0.99987.
    e.voices.loopGain[key] = static_cast<float> (k) * (1.0f / 60.0f) * 0.008f + 0.982f + v * 0.01f;

    auto& envelopes = e.envelopes;
    // At 48 kHz a full-velocity rise takes (1.1 − 1)·24 = 2.4 samples and velocity 0 takes 26.4;
    // the fall lasts (102 − note)·24 samples, 1464 for note 41 and 48 for note 100.
    envelopes.riseStep[key] = 1.0f / ((1.1f - v) * 0.0005f * e.sampleRate);
    envelopes.fallStep[key] = 1.0f / (static_cast<float> (102 - note) * 0.0005f * e.sampleRate);
    // Full velocity gives peak 1.0 below note 64 and 0.715 above; velocity 0 still gives 0.05.
    envelopes.peak[key] = 0.95f * (note > 63 ? 0.7f * v : v) + 0.05f;
    envelopes.Start (k);
    // Clears the state an earlier strike of this key left, so the new pulse starts fresh.
    e.pulseEndedKeys &= ~(std::uint64_t { 1 } << k);
    e.zeroPushes[key] = 0;

    e.follower[key] = 1.0f;
    // Every key strike retriggers the single monophonic thump voice, cutting off a thump still
    // playing.
    e.sampler.Trigger (kThumpNote, v, kThumpVoice);
    e.keyActive[key] = true;
    // Each per-key bool has a bit in a 64-bit mask, updated alongside it.
    e.activeKeys |= std::uint64_t { 1 } << k;
    e.keyReleased[key] = false;
    e.releasedKeys &= ~(std::uint64_t { 1 } << k);
}

void CQelVrk::NoteOff (int note)
{
    auto& e = *vrk;
    // Notes below 3, the cowbell's included, send the bend envelope into its fall.
    if (note < 3)
    {
        e.bendEnvelope.state = KeyEnvelope::Falling;
        return;
    }
    if (! IsKeyNote (note))
        return;

    // The yarn damper takes over; the string sounds on until it falls silent.
    const int k = note - Vrkns::kFirstKeyNote;
    const auto key = static_cast<std::size_t> (k);
    // keyActive stays set: only the loss and loop gain switch to the damped values.
    e.keyReleased[key] = true;
    e.releasedKeys |= std::uint64_t { 1 } << k;
    // The damped values are read now, so SetReleaseLength affects only keys released after it.
    e.voices.SetLoss (k, e.dampedLoss);
    e.voices.loopGain[key] = e.dampedGain;
}

void CQelVrk::AllNotesOff()
{
    // Only key notes are released; the bend envelope and the samples run on.
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
        NoteOff (Vrkns::kFirstKeyNote + k);
}

void CQelVrk::SetPitchBend (float value)
{
    vrk->pitchBend = value;
    UpdateStringDelays();
}

void CQelVrk::SetAftertouch (float value)
{
    vrk->aftertouch = value;
    UpdateStringDelays();
}

void CQelVrk::SetDamper (float v)
{
    // v = 0 gives 1.3 and 1.0, v = 1 gives 4.54 and 33.4; only NoteOn reads them, so held keys
    // keep their loss.
    vrk->lossLow = 1.3f + 2.7f * (1.2f * v);
    vrk->lossHigh = 1.0f + 27.0f * (1.2f * v);
}

void CQelVrk::SetReleaseLength (float v)
{
    vrk->dampedLoss = 0.93f + 0.06f * v;
    vrk->dampedGain = 0.99f - 0.08f * v;
}

void CQelVrk::SetStringQuality (float v)
{
    auto& filter = vrk->tangentNoiseFilter;
    // v = 0 gives 360 and v = 1 gives 2360, times four periods.
    filter.coefficient = (360.0f + 2000.0f * v) * filter.period * 4.0f;
}

void CQelVrk::SetHammerTipsHardness (float v)
{
    // Only posts the value; the combs change at the next BeginBlock.
    vrk->hammerTipsHandover.Post (v);
}

void CQelVrk::BeginBlock()
{
    auto& e = *vrk;
    float hardness = 0.0f;
    // Resizing empties every comb and rewinds it.
    if (e.hammerTipsHandover.Take (hardness))
        HammerCombs::Resize (e.hammerLines, e.tuningData, e.sampleRate, hardness);
    if (RestState::CanRest (e) && ! RestState::IsAsBuilt (e) && WouldStayAtRest())
        RestState::ReturnToBuildState (e);
}

void CQelVrk::SetToneSwitch (ToneSwitch which, bool on)
{
    auto& e = *vrk;
    switch (which)
    {
        case ToneSwitch::Brilliant: e.brilliantWeight = on ? 1.1f : 0.0f; break;
        case ToneSwitch::Treble: e.trebleWeight = on ? 1.4f : 0.0f; break;
        case ToneSwitch::Medium: e.mediumWeight = on ? 0.8f : 0.0f; break;
        case ToneSwitch::Soft: e.softWeight = on ? 1.0f : 0.0f; break;
    }
    // With all switches off the sum is 0 and the cap gives 1.4; only all four on (sum 4.3) falls
    // below the cap, giving 1.0.
    e.outputGain = std::min (1.4f, 5.3f - (e.brilliantWeight + e.trebleWeight + e.mediumWeight + e.softWeight));
}

void CQelVrk::SetPickupSelector (PickupSwitch which, bool on)
{
    auto& e = *vrk;
    (which == PickupSwitch::CD ? e.cdSwitch : e.abSwitch) = on;
    // C/D on selects one pickup (A/B: neck or bridge); off uses both (A/B: in or out of phase).
    if (e.cdSwitch)
    {
        // The other switch keeps its last state, so the weights depend on both switches and not on
        // the order of calls.
        e.bridgeWeight = e.abSwitch ? 0.0f : 1.0f;
        e.neckWeight = e.abSwitch ? 1.0f : 0.0f;
    }
    else
    {
        e.bridgeWeight = e.abSwitch ? 0.5f : -1.0f;
        e.neckWeight = e.abSwitch ? 0.5f : 1.0f;
    }
}

void CQelVrk::SetBridgePickupPosition (float v)
{
    auto& line = vrk->bridgeLine;
    line.length = PickupLength (line, v, 0.8, 0.6, 0.262f);
    // Also restores the construction gain.
    line.gain = 0.75f;
}

void CQelVrk::SetNeckPickupPosition (float v)
{
    auto& line = vrk->neckLine;
    line.length = PickupLength (line, v, 0.6, 0.7, 0.745f);
    line.gain = 0.275f;
}

void CQelVrk::SetWoodNoise (float v)
{
    // v = 0 gives 0.01 and v = 1 gives 0.23; the sampler reads the gain when a thump starts, so
    // every engine's next thump uses it.
    CVrk::VrkSampleLib[kThumpRow].gain.store (0.22f * v + 0.01f, std::memory_order_relaxed);
}

void CQelVrk::UpdateStringDelays()
{
    auto& e = *vrk;
    e.voices.ShortenAll (e.detune, e.pitchBend, e.aftertouch);
}

bool CQelVrk::UseLaneWidth (int width)
{
    if (! Lanes::IsAvailable (width))
        return false;
    // An unavailable width returns false above and leaves the stored width as it was.
    vrk->laneWidth = width;
    return true;
}

bool CQelVrk::IsSilentAsBuilt() const
{
    return RestState::CanRest (*vrk) && RestState::IsAsBuilt (*vrk);
}
