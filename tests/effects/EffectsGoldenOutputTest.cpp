// The effects' output must stay the same to the last bit whatever is done to make them faster:
// these hashes were taken from the straightforward per-sample code, and every later change must
// keep them. A hash that moved means some arithmetic changed order or precision, or a setting is
// picked up at a different moment.
#include "GoldenOutputSupport.h"

#include "effects/AmpSim.h"
#include "effects/MutingSystem.h"
#include "effects/OutputSaturation.h"
#include "effects/Phaser.h"
#include "effects/PingPongDelay.h"
#include "effects/Reverb.h"
#include "effects/VolumeWithMetering.h"
#include "effects/WahWah.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
using GoldenOutput::Hash;

constexpr float kSeconds = 2.0f;

struct GoldenCase
{
    std::string name;
    std::function<std::uint64_t()> render;
    std::uint64_t expected;
};

void ExpectRecordedHashes (const std::vector<GoldenCase>& cases)
{
    const GoldenOutput::FlushDenormals flush;
    for (const GoldenCase& c : cases)
    {
        const std::uint64_t got = c.render();
        EXPECT_EQ (got, c.expected) << std::hex << std::showbase << c.name << ": got " << got;
    }
}

// Plays the signal for `rate` through `step (n, x, hash)`, sample by sample. Settings change at
// fixed points of the run, which `Script::At` names as a percentage of its length.
class Script
{
public:
    explicit Script (float rate) : input (GoldenOutput::MakeSignal (rate, kSeconds)) {}

    int Length() const { return static_cast<int> (input.size()); }
    float Input (int n) const { return input[static_cast<std::size_t> (n)]; }
    int Position (int percent) const { return Length() * percent / 100; }
    bool At (int n, int percent) const { return n == Position (percent); }

    // A second channel unlike the first, for the stages that take a pair.
    StereoSample Pair (int n) const
    {
        const float other = input[(static_cast<std::size_t> (n) + 997) % input.size()];
        return { input[static_cast<std::size_t> (n)], -0.6f * other };
    }

    template <typename Step>
    std::uint64_t Run (Step step) const
    {
        Hash hash;
        for (int n = 0; n < Length(); ++n)
            step (n, Input (n), hash);
        return hash.value;
    }

private:
    std::vector<float> input;
};

void AddPair (Hash& hash, StereoSample pair)
{
    hash.Add (pair.left);
    hash.Add (pair.right);
}

// Every mode with the rate/sensitivity setting moved, the pedal moved (as MIDI input writes it),
// a stretch disabled and a program-change clear.
std::uint64_t RenderWah (float rate, int mode)
{
    const Script script (rate);
    WahWahWrapper w (rate);
    w.enabled = true;
    w.wah.mode = mode;
    w.wah.SetRateSens (0.6f);
    return script.Run ([&] (int n, float x, Hash& hash) {
        if (script.At (n, 20))
        {
            w.wah.pedal = 127.0f / 127.0f;
            w.wah.SetRateSens (1.0f);
        }
        if (script.At (n, 35))
            w.enabled = false;
        if (script.At (n, 45))
            w.enabled = true;
        if (script.At (n, 55))
        {
            w.wah.pedal = 32.0f / 127.0f;
            w.wah.SetRateSens (0.0f);
        }
        if (script.At (n, 70))
        {
            w.ClearStates();
            w.wah.SetRateSens (0.3f);
        }
        hash.Add (w.Process (x));
    });
}

// One type with the overdrive off, then at several drives; the same type reselected (which keeps
// the states), a disabled stretch and a program-change clear.
std::uint64_t RenderAmp (float rate, int type)
{
    const Script script (rate);
    AmpSimWrapper a (rate);
    a.enabled = true;
    a.amp.ChangeType (type);
    a.amp.SetOverdrive (0.0f);
    return script.Run ([&] (int n, float x, Hash& hash) {
        if (script.At (n, 25))
            a.amp.SetOverdrive (0.8f);
        if (script.At (n, 50))
            a.amp.SetOverdrive (0.3f);
        if (script.At (n, 60))
            a.amp.ChangeType (type);
        if (script.At (n, 65))
            a.enabled = false;
        if (script.At (n, 70))
            a.enabled = true;
        if (script.At (n, 80))
        {
            a.ClearStates();
            a.amp.SetOverdrive (1.0f);
        }
        hash.Add (a.Process (x));
    });
}

// The type changes every tenth of the run, with the overdrive on.
std::uint64_t RenderAmpTypeChanges (float rate)
{
    const Script script (rate);
    AmpSimWrapper a (rate);
    a.enabled = true;
    a.amp.SetOverdrive (0.5f);
    return script.Run ([&] (int n, float x, Hash& hash) {
        for (int step = 1; step < 10; ++step)
            if (script.At (n, 10 * step))
                a.amp.ChangeType ((step * 3) % CQelAmpSim::CAmpSim::kNumTypes);
        hash.Add (a.Process (x));
    });
}

// From the construction state (depth 0) through several rates and depths, a stopped sweep and a
// bypassed stretch.
std::uint64_t RenderPhaser (float rate)
{
    const Script script (rate);
    CPhaser p (rate);
    return script.Run ([&] (int n, float x, Hash& hash) {
        if (script.At (n, 5))
        {
            p.SetRate (0.5f);
            p.SetDepth (0.3f);
        }
        if (script.At (n, 30))
        {
            p.SetRate (1.0f);
            p.SetDepth (1.0f);
        }
        if (script.At (n, 45))
            p.bypass = true;
        if (script.At (n, 55))
            p.bypass = false;
        if (script.At (n, 70))
            p.SetRate (0.0f);
        if (script.At (n, 85))
        {
            p.SetRate (0.2f);
            p.SetDepth (0.0f);
        }
        hash.Add (p.Process (x));
    });
}

// Strong feedback, time glides (up, to zero, below one sample), the smallest spread, a reset
// (program change) and the level and feedback taken to 0.
std::uint64_t RenderDelay (float rate)
{
    const Script script (rate);
    CPingPongDelay d (rate);
    d.SetLevel (0.7f);
    d.SetTime (0.3f);
    d.SetFeedback (0.9f);
    d.SetSpread (0.6f);
    return script.Run ([&] (int n, float x, Hash& hash) {
        if (script.At (n, 30))
            d.SetTime (0.8f);
        if (script.At (n, 45))
            d.SetSpread (0.0f);
        if (script.At (n, 55))
            d.SetTime (0.0f);
        if (script.At (n, 60))
            d.SetTime (0.00001f);
        if (script.At (n, 70))
        {
            d.Reset();
            d.SetTime (0.5f);
            d.SetSpread (1.0f);
        }
        if (script.At (n, 85))
        {
            d.SetLevel (0.0f);
            d.SetFeedback (0.0f);
        }
        AddPair (hash, d.Process (x));
    });
}

// One size, with decay, damping and level moved, and a reset (program change) part way.
std::uint64_t RenderReverb (float rate, float size)
{
    const Script script (rate);
    FX_Reverb r (rate);
    r.MakeRevBuffers (size);
    r.SetLevel (0.8f);
    r.SetDecay (0.9f);
    r.SetDamping (0.3f);
    return script.Run ([&] (int n, float, Hash& hash) {
        if (script.At (n, 40))
        {
            r.SetDamping (0.9f);
            r.SetDecay (0.4f);
        }
        if (script.At (n, 60))
            r.Reset();
        if (script.At (n, 75))
        {
            r.SetLevel (0.2f);
            r.SetDamping (0.0f);
            r.SetDecay (1.0f);
        }
        AddPair (hash, r.Process (script.Pair (n)));
    });
}

// The saturation feeding the volume stage, the volume moved, and the meter as the editor reads it.
std::uint64_t RenderOutputStage (float rate)
{
    const Script script (rate);
    SimpleVolumeWithMetering v (rate);
    v.SetVolume (0.8f);
    return script.Run ([&] (int n, float, Hash& hash) {
        if (script.At (n, 30))
            v.SetVolume (0.0f);
        if (script.At (n, 50))
            v.SetVolume (1.0f);
        const StereoSample in = script.Pair (n);
        AddPair (hash, v.Process ({ OutputSaturation (in.left), OutputSaturation (in.right) }));
        hash.Add (v.MeterValue());
    });
}

// A burst of three requests, one joining a fade under way, and one alone; the actions' effect is
// hashed with the output.
std::uint64_t RenderMuting (float rate)
{
    const Script script (rate);
    CMutingSystem m (rate);
    float applied = 0.0f;
    m.SetRowAction (0, [] (void* target, float value) { *static_cast<float*> (target) = value; }, &applied);
    const auto request = [&] (float value) { m.MuteQ (0, value); };
    return script.Run ([&] (int n, float x, Hash& hash) {
        for (const int percent : { 10, 11, 12, 16, 60 })
            if (script.At (n, percent))
                request (static_cast<float> (percent));
        AddPair (hash, m.Process ({ x, -x }));
        hash.Add (applied);
    });
}

// The whole chain, switched and retyped through the muting system as parameter dispatch does, with
// the other settings written directly at fixed points of the run.
struct ChainSettings
{
    float rate;
    float reverbSize;
    int wahMode;
    int ampType;
};

class Chain
{
public:
    // The points of the run (in percent) where the settings change.
    static constexpr int kChanges[] = { 25, 45, 60, 80 };

    explicit Chain (const ChainSettings& s) : settings (s), script (s.rate)
    {
        ConnectMutedRows();
        muting.MuteQ (WahOn, 1.0f);
        muting.MuteQ (AmpOn, 1.0f);
        muting.MuteQ (AmpType, static_cast<float> (s.ampType));
        wah.wah.mode = s.wahMode;
        wah.wah.SetRateSens (0.5f);
        phaser.SetRate (0.4f);
        phaser.SetDepth (0.7f);
        amp.amp.SetOverdrive (0.5f);
        delay.SetLevel (0.6f);
        delay.SetTime (0.45f);
        delay.SetFeedback (0.5f);
        delay.SetSpread (0.7f);
        reverb.MakeRevBuffers (s.reverbSize);
        reverb.SetLevel (0.5f);
        reverb.SetDecay (0.6f);
        reverb.SetDamping (0.4f);
        volume.SetVolume (0.8f);
    }

    // Every stage for one sample before the next sample, as the processor runs the chain.
    std::uint64_t RenderSampleBySample()
    {
        return script.Run ([&] (int n, float x, Hash& hash) {
            ChangeSettingsAt (n);
            const float y = MonoStages (x);
            AddPair (hash, muting.Process (volume.Process (reverb.Process (delay.Process (y)))));
        });
    }

    // The mono stages and the fade gain sample by sample, then each stereo stage over a whole
    // block with its block step: the order a block-wise caller would use. Blocks of varied
    // lengths, ending where the settings change (a caller changes settings between blocks).
    std::uint64_t RenderStereoStagesByBlock()
    {
        constexpr int kLengths[] = { 1, 37, 256, 512 };
        std::vector<float> mono, gains;
        std::vector<StereoSample> pairs;
        Hash hash;
        const int total = script.Length();
        for (int start = 0, block = 0; start < total; ++block)
        {
            int end = std::min (total, start + kLengths[block % 4]);
            for (const int percent : kChanges)
                if (const int change = script.Position (percent); change > start && change < end)
                    end = change;

            ChangeSettingsAt (start);
            mono.clear();
            gains.clear();
            for (int n = start; n < end; ++n)
            {
                mono.push_back (MonoStages (script.Input (n)));
                gains.push_back (muting.NextGain());
            }
            const int count = end - start;
            pairs.assign (mono.size(), {});
            delay.ProcessBlock (mono.data(), pairs.data(), count);
            reverb.ProcessBlock (pairs.data(), count);
            volume.ProcessBlock (pairs.data(), count);
            for (std::size_t k = 0; k < pairs.size(); ++k)
                AddPair (hash, CMutingSystem::Apply (gains[k], pairs[k]));
            start = end;
        }
        return hash.value;
    }

private:
    ChainSettings settings;
    Script script;
    WahWahWrapper wah { settings.rate };
    CPhaser phaser { settings.rate };
    AmpSimWrapper amp { settings.rate };
    CPingPongDelay delay { settings.rate };
    FX_Reverb reverb { settings.rate };
    SimpleVolumeWithMetering volume { settings.rate };
    CMutingSystem muting { settings.rate };

    // The switches that go through the fade, as the processor's rows.
    enum MutedRow { WahOn, PhaserBypass, AmpOn, AmpType };
    void ConnectMutedRows()
    {
        muting.SetRowAction (WahOn, [] (void* c, float v) { static_cast<Chain*> (c)->wah.enabled = v > 0.0f; }, this);
        muting.SetRowAction (PhaserBypass, [] (void* c, float v) { static_cast<Chain*> (c)->phaser.bypass = v > 0.0f; }, this);
        muting.SetRowAction (AmpOn, [] (void* c, float v) { static_cast<Chain*> (c)->amp.enabled = v > 0.0f; }, this);
        muting.SetRowAction (AmpType, [] (void* c, float v) { static_cast<Chain*> (c)->amp.amp.ChangeType (static_cast<int> (v)); }, this);
    }

    float MonoStages (float x)
    {
        x = wah.Process (x);
        x = phaser.Process (x);
        x = amp.Process (x);
        return OutputSaturation (x);
    }

    void ChangeSettingsAt (int n)
    {
        if (script.At (n, 25))
        {
            muting.MuteQ (PhaserBypass, 1.0f);
            muting.MuteQ (AmpType, static_cast<float> ((amp.amp.type + 2) % CQelAmpSim::CAmpSim::kNumTypes));
            wah.wah.pedal = 100.0f / 127.0f;
            amp.amp.SetOverdrive (0.0f);
        }
        if (script.At (n, 45))
        {
            muting.MuteQ (WahOn, 0.0f);
            muting.MuteQ (PhaserBypass, 0.0f);
            delay.SetTime (0.2f);
            reverb.SetDamping (0.7f);
        }
        if (script.At (n, 60))
        {
            // A program change: the processor clears these between blocks.
            wah.ClearStates();
            amp.ClearStates();
            delay.Reset();
            reverb.Reset();
            muting.MuteQ (WahOn, 1.0f);
            wah.wah.mode = settings.wahMode % 3 + 1;
            amp.amp.SetOverdrive (0.9f);
        }
        if (script.At (n, 80))
        {
            volume.SetVolume (0.3f);
            delay.SetFeedback (0.95f);
            phaser.SetRate (0.9f);
        }
    }
};

TEST (EffectsGoldenOutput, WahWahEveryMode)
{
    ExpectRecordedHashes ({
        { "LFO at 44100", [] { return RenderWah (44100.0f, 1); }, 0xb870de0d0313c9dcull },
        { "envelope at 44100", [] { return RenderWah (44100.0f, 2); }, 0xf709f37738db65caull },
        { "manual at 44100", [] { return RenderWah (44100.0f, 3); }, 0x920d44e9d173d46bull },
        { "mode 4 at 44100", [] { return RenderWah (44100.0f, 4); }, 0x920d44e9d173d46bull },
        { "LFO at 48000", [] { return RenderWah (48000.0f, 1); }, 0x71c3f1ff11405418ull },
        { "envelope at 48000", [] { return RenderWah (48000.0f, 2); }, 0x9b5af1fda7a2436full },
        { "manual at 48000", [] { return RenderWah (48000.0f, 3); }, 0x465f466c9f97f21cull },
        { "mode 4 at 48000", [] { return RenderWah (48000.0f, 4); }, 0x465f466c9f97f21cull },
    });
}

TEST (EffectsGoldenOutput, AmplifierEveryType)
{
    ExpectRecordedHashes ({
        { "TWIN at 44100", [] { return RenderAmp (44100.0f, 0); }, 0x87ec8775c982d1d2ull },
        { "JCM at 44100", [] { return RenderAmp (44100.0f, 1); }, 0x2df045950791b0fdull },
        { "AC at 44100", [] { return RenderAmp (44100.0f, 2); }, 0x1d9c4e82bb2b7fa1ull },
        { "RJC at 44100", [] { return RenderAmp (44100.0f, 3); }, 0x918e8e2fd609d48eull },
        { "BASS at 44100", [] { return RenderAmp (44100.0f, 4); }, 0x6475ba4edc353624ull },
        { "TWIN at 48000", [] { return RenderAmp (48000.0f, 0); }, 0xa26f4d10ec4c928ull },
        { "JCM at 48000", [] { return RenderAmp (48000.0f, 1); }, 0x8c2ad358ff6e2de1ull },
        { "AC at 48000", [] { return RenderAmp (48000.0f, 2); }, 0xc77be8d7a2142b72ull },
        { "RJC at 48000", [] { return RenderAmp (48000.0f, 3); }, 0x19302699673c970full },
        { "BASS at 48000", [] { return RenderAmp (48000.0f, 4); }, 0x2a3b15c5de69d0d5ull },
        { "type changes at 44100", [] { return RenderAmpTypeChanges (44100.0f); }, 0x2009dbb66638f843ull },
        { "type changes at 48000", [] { return RenderAmpTypeChanges (48000.0f); }, 0x4c2b26a4456a12adull },
    });
}

TEST (EffectsGoldenOutput, PhaserAndDelay)
{
    ExpectRecordedHashes ({
        { "phaser at 44100", [] { return RenderPhaser (44100.0f); }, 0x2ad0c0789c29ef8aull },
        { "phaser at 48000", [] { return RenderPhaser (48000.0f); }, 0xdce479fb005dac4eull },
        { "delay at 44100", [] { return RenderDelay (44100.0f); }, 0x27e00cc1d3085a94ull },
        { "delay at 48000", [] { return RenderDelay (48000.0f); }, 0xaf4b44a070df1240ull },
    });
}

TEST (EffectsGoldenOutput, ReverbEverySize)
{
    ExpectRecordedHashes ({
        { "size 0.5 at 44100", [] { return RenderReverb (44100.0f, 0.5f); }, 0xe29e13cdeb7a8d81ull },
        { "size 1.0 at 44100", [] { return RenderReverb (44100.0f, 1.0f); }, 0x92e22141b4c34170ull },
        { "size 1.5 at 44100", [] { return RenderReverb (44100.0f, 1.5f); }, 0xe3774294bba032fbull },
        { "size 0.5 at 48000", [] { return RenderReverb (48000.0f, 0.5f); }, 0x64fe11be7f704788ull },
        { "size 1.0 at 48000", [] { return RenderReverb (48000.0f, 1.0f); }, 0x8efebc32932b23a4ull },
        { "size 1.5 at 48000", [] { return RenderReverb (48000.0f, 1.5f); }, 0x4d81e1226dd08540ull },
    });
}

TEST (EffectsGoldenOutput, OutputStageAndMuting)
{
    ExpectRecordedHashes ({
        { "output stage at 44100", [] { return RenderOutputStage (44100.0f); }, 0x4ca8f186938835f7ull },
        { "output stage at 48000", [] { return RenderOutputStage (48000.0f); }, 0x1756e392eee7a5cfull },
        { "muting at 44100", [] { return RenderMuting (44100.0f); }, 0x3368fd1dec295e3bull },
        { "muting at 48000", [] { return RenderMuting (48000.0f); }, 0xda2102c712a8f386ull },
    });
}

// Taking the stereo stages a block at a time after the mono stages (with the fade gains taken
// sample by sample) must not change a bit either.
TEST (EffectsGoldenOutput, WholeChainInBothOrders)
{
    struct ChainCase
    {
        const char* name;
        ChainSettings settings;
        std::uint64_t expected;
    };
    const ChainCase cases[] = {
        { "44100, size 0.5, LFO, TWIN", { 44100.0f, 0.5f, 1, 0 }, 0x10a389a1d506a500ull },
        { "44100, size 1.0, envelope, AC", { 44100.0f, 1.0f, 2, 2 }, 0xc6041da452c27352ull },
        { "44100, size 1.5, manual, BASS", { 44100.0f, 1.5f, 3, 4 }, 0x36bcd6bb76279e3bull },
        { "48000, size 0.5, mode 4, JCM", { 48000.0f, 0.5f, 4, 1 }, 0xbb79b29876f1f78dull },
        { "48000, size 1.0, LFO, RJC", { 48000.0f, 1.0f, 1, 3 }, 0x3b4f23bff4fca1aeull },
        { "48000, size 1.5, envelope, TWIN", { 48000.0f, 1.5f, 2, 0 }, 0xd7f0975b6be1ea4ull },
    };
    const GoldenOutput::FlushDenormals flush;
    for (const ChainCase& c : cases)
    {
        const std::uint64_t bySample = Chain (c.settings).RenderSampleBySample();
        EXPECT_EQ (bySample, c.expected) << std::hex << std::showbase << c.name << ": got " << bySample;
        const std::uint64_t byBlock = Chain (c.settings).RenderStereoStagesByBlock();
        EXPECT_EQ (byBlock, c.expected) << std::hex << std::showbase << c.name << ", stereo stages by block: got " << byBlock;
    }
}
} // namespace
