#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "DelayLine.h"
#include "EasySamplePlayer.h"
#include "EngineConstants.h"
#include "HammerTipsHandover.h"
#include "KeyEnvelope.h"
#include "LaneWidth.h"
#include "StateVariableFilter.h"
#include "StringBank.h"
#include "TuningData.h"

// The clavinet: 60 waveguide strings struck by noisy tangent pulses and damped by yarn, two
// pickup combs, four tone filters, and the key-thump and cowbell sample player.
//
// Threading: everything except SetHammerTipsHardness must be called on the audio thread (the
// owner queues other threads' changes). SetHammerTipsHardness may be called from any one thread
// while the audio thread renders; the new combs take effect at the next BeginBlock. Construction
// (which may calibrate for seconds) allocates and belongs off the audio thread; a whole engine can
// be built on another thread and swapped in, since engines share nothing but the thump gain.
class CQelVrk
{
public:
    enum class ToneSwitch { Brilliant, Treble, Medium, Soft };
    enum class PickupSwitch { CD, AB };

    struct CVrk
    {
        std::string tuningFilePath;   // only read during construction
        float tuningA4 = 440.0f;
        float sampleRate = 44100.0f;
        std::array<float, 128> noteFreq {};
        float pitchBend = 0.0f;
        float aftertouch = 0.0f;
        float feedbackIn = 0.0f;
        float lossLow = 1.3f;
        float lossHigh = 1.0f;
        float outputGain = 1.0f;
        float dampedLoss = 0.96f;
        float dampedGain = 0.95f;
        float pickupFeedbackIn = 0.0f;
        std::array<bool, Vrkns::kKeyCount> keyActive {};
        std::uint64_t activeKeys = 0;   // keyActive as bits, so that idle keys cost nothing
        std::array<bool, Vrkns::kKeyCount> keyReleased {};
        std::uint64_t releasedKeys = 0;   // keyReleased as bits
        Vrkns::PerKey<float> detune {};
        float releaseDropRate = 0.0f;
        Vrkns::PerKey<float> follower {};
        float followerCoef = 0.0f;
        float bridgeWeight = 0.0f;
        float neckWeight = 1.0f;
        float brilliantWeight = 1.0f;
        float trebleWeight = 1.0f;
        float mediumWeight = 1.0f;
        float softWeight = 1.0f;
        bool cdSwitch = true;
        bool abSwitch = true;
        StringBank voices;   // the 60 strings, stored for stepping several at a time
        int laneWidth = Lanes::DefaultWidth();   // strings a vector steps: 4, 8 or 16
        DelayLine bridgeLine;
        DelayLine neckLine;
        // Each comb's buffer is sized once for the longest length the hardness range gives, so
        // that a hardness change never reallocates what the audio thread reads.
        std::array<DelayLine, Vrkns::kKeyCount> hammerLines;
        KeyEnvelopes envelopes;
        // Keys whose pulse has ended and left their comb: their excitation is zero until struck
        // again. zeroPushes counts the zeros pushed into a comb since its envelope came to rest.
        std::uint64_t pulseEndedKeys = 0;
        std::array<std::int32_t, Vrkns::kKeyCount> zeroPushes {};
        KeyEnvelope bendEnvelope;
        double noiseState = 19.19191919191919;
        CEasySamplePlayer sampler;
        StateVariableFilter brilliantFilter;
        StateVariableFilter trebleFilter;
        StateVariableFilter mediumFilter;
        StateVariableFilter softFilter;
        StateVariableFilter tangentNoiseFilter;
        StateVariableFilter resonanceFilter;
        StateVariableFilter stringHighpass;
        StateVariableFilter feedbackHighpass;
        TuningData tuningData;
        bool provisionalTuning = false; // sized from a table given at construction, not measured here
        bool calibrationCancelled = false; // the measurement was stopped: out of tune, nothing stored
        HammerTipsHandover hammerTipsHandover;

        // The thump and cowbell recordings. One table for the whole program: the thump gain set
        // by "sld_WoodNoise" is shared by every engine.
        static SampleLibEntry VrkSampleLib[2];

        CVrk (float rate, float a4, const char* path);
    };

    // `provisionalTuning`, when given, replaces the tuning pass: the strings are sized from that
    // table at once (an engine to play with while a calibrated one is being built).
    // `cancelCalibration`, when given, stops a measurement within a few milliseconds of being set:
    // the engine is then built whole but out of tune (`calibrationCancelled`), for the bin.
    CQelVrk (float sampleRate, float tuningA4, const char* tuningFilePath, const TuningData* provisionalTuning = nullptr,
             const std::atomic<bool>* cancelCalibration = nullptr);
    ~CQelVrk();
    CQelVrk (const CQelVrk&) = delete;
    CQelVrk& operator= (const CQelVrk&) = delete;

    // Notes 41..100 play the keys, 1 and 2 the bend keys, 0 the cowbell; velocity 0..127.
    void NoteOn (int note, int velocity);
    void NoteOff (int note);
    void AllNotesOff();
    void SetPitchBend (float value);
    void SetAftertouch (float value);

    // Applies settings handed over from other threads; call at the start of every audio block.
    // A silent engine that has settled goes back to the state it was built in (see RestState.h).
    void BeginBlock();
    float RenderSample();
    // Pickup-feedback return: t is the feedback amount times the saturated output of the chain.
    void FeedbackTap (float t);
    // `count` samples with no pickup feedback (amount 0): each sample is RenderSample followed by
    // FeedbackTap (0). The strings then do not wait for the effects, so a caller can render a
    // run of samples first and process it afterwards. A silent engine that has come to rest
    // repeats its last sample instead of computing it (see RestState.h); the bits are the same.
    // Returns whether the run was such a repetition; `mayRest` false computes every sample.
    bool RenderSamples (float* out, int count, bool mayRest = true);

    void SetDamper (float v);
    void SetReleaseLength (float v);
    void SetStringQuality (float v);
    void SetHammerTipsHardness (float v);
    void SetToneSwitch (ToneSwitch which, bool on);
    void SetPickupSelector (PickupSwitch which, bool on);
    void SetBridgePickupPosition (float v);
    void SetNeckPickupPosition (float v);
    void SetWoodNoise (float v);

    // Steps the strings `width` (4, 8 or 16) at a time from now on, if the processor can; the widest
    // it can is the default. Every width gives the same bits. Returns whether the width is taken.
    bool UseLaneWidth (int width);

    // Nothing sounds and every state is as built: the next samples are exact zeros.
    bool IsSilentAsBuilt() const;

    const CVrk& Impl() const { return *vrk; }

private:
    float RenderNext(); // RenderSample's body, inlined into RenderSamples' loop
    // Whether one more sample would leave every state as it is; computes it and puts all back.
    bool WouldStayAtRest();
    // Every string's loop delay from its release detune, pitch bend and channel pressure.
    void UpdateStringDelays();

    std::unique_ptr<CVrk> vrk;
};
