// The whole effect chain after the engine, every effect on, as the audio callback runs it:
// wah -> phaser -> amplifier -> saturation -> ping-pong delay -> reverb -> volume -> muting;
// and the same chain with the stereo stages taken a block at a time.
// The "realtime_x" counter is seconds of 44100 Hz audio computed per second of CPU time.
#include "effects/AlwaysInline.h"
#include "effects/AmpSim.h"
#include "effects/MutingSystem.h"
#include "effects/OutputSaturation.h"
#include "effects/Phaser.h"
#include "effects/PingPongDelay.h"
#include "effects/Reverb.h"
#include "effects/VolumeWithMetering.h"
#include "effects/WahWah.h"

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <array>
#include <cmath>

namespace
{
constexpr float kRate = 44100.0f;
constexpr int kBlock = 512;

struct EffectChain
{
    WahWahWrapper wahWah { kRate };
    CPhaser phaser { kRate };
    AmpSimWrapper ampSim { kRate };
    CPingPongDelay delay { kRate };
    FX_Reverb reverb { kRate };
    SimpleVolumeWithMetering volume { kRate };
    CMutingSystem muting { kRate };

    EffectChain()
    {
        wahWah.enabled = true;
        wahWah.wah.SetRateSens (0.5f);
        phaser.SetRate (0.4f);
        phaser.SetDepth (0.7f);
        ampSim.enabled = true;
        ampSim.amp.SetOverdrive (0.5f); // the saturation stage runs too
        ampSim.amp.ChangeType (1);
        delay.SetLevel (0.6f);
        delay.SetTime (0.45f);
        delay.SetFeedback (0.5f);
        delay.SetSpread (0.7f);
        reverb.SetLevel (0.5f);
        reverb.SetDecay (0.6f);
        reverb.SetDamping (0.4f);
        volume.SetVolume (0.8f);
    }

    KLAVEX_ALWAYS_INLINE float MonoStages (float x)
    {
        x = wahWah.Process (x);
        x = phaser.Process (x);
        x = ampSim.Process (x);
        return OutputSaturation (x);
    }

    KLAVEX_ALWAYS_INLINE StereoSample Process (float x)
    {
        return muting.Process (volume.Process (reverb.Process (delay.Process (MonoStages (x)))));
    }
};

// A decaying plucked-string-like tone, so the wah follower and the tails have something to do.
std::array<float, kBlock * 64> MakeInput()
{
    std::array<float, kBlock * 64> input {};
    for (size_t n = 0; n < input.size(); ++n)
    {
        const float t = static_cast<float> (n % 8192) / kRate;
        input[n] = 0.6f * std::exp (-8.0f * t) * (std::sin (6.2831853f * 196.0f * t) + 0.3f * std::sin (6.2831853f * 392.0f * t));
    }
    return input;
}

// Both orders are out of line so that callgrind can count the chain's instructions alone
// (instructions per sample = the count / 51200):
// valgrind --tool=callgrind --toggle-collect='*::RenderBlock(*' ./klavex_effects_bench --benchmark_filter=AllOnFixed
// valgrind --tool=callgrind --toggle-collect='*::RenderBlockStereoStagesByBlock(*' ./klavex_effects_bench --benchmark_filter=ByBlockFixed
// Every stage for one sample before the next sample, as the processor runs the chain.
[[gnu::noinline]] void RenderBlock (EffectChain& chain, const float* input, StereoSample* out)
{
    for (int n = 0; n < kBlock; ++n)
        out[n] = chain.Process (input[n]);
}

// The same output in another order: the mono stages and the fade gain sample by sample (the
// processor's pickup feedback and the muting actions need them there), then each stereo stage over
// the whole block with its block step, which keeps the stage's states in registers.
[[gnu::noinline]] void RenderBlockStereoStagesByBlock (EffectChain& chain, const float* input, StereoSample* out)
{
    std::array<float, kBlock> mono;
    std::array<float, kBlock> gains;
    for (int n = 0; n < kBlock; ++n)
    {
        mono[static_cast<size_t> (n)] = chain.MonoStages (input[n]);
        gains[static_cast<size_t> (n)] = chain.muting.NextGain();
    }
    chain.delay.ProcessBlock (mono.data(), out, kBlock);
    chain.reverb.ProcessBlock (out, kBlock);
    chain.volume.ProcessBlock (out, kBlock);
    for (int n = 0; n < kBlock; ++n)
        out[n] = CMutingSystem::Apply (gains[static_cast<size_t> (n)], out[n]);
}

template <void (*render) (EffectChain&, const float*, StereoSample*)>
void EffectChainAllOn (benchmark::State& state)
{
    // As in block processing: flush denormals to zero for the whole run.
    const unsigned int savedCsr = _mm_getcsr();
    _mm_setcsr (savedCsr | 0x8040);

    static const auto input = MakeInput();
    EffectChain chain;
    std::array<StereoSample, kBlock> out;
    size_t position = 0;
    for (auto _ : state)
    {
        render (chain, input.data() + position, out.data());
        position = (position + kBlock) % input.size(); // the input is a whole number of blocks
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime_x"] = benchmark::Counter (static_cast<double> (state.iterations()) * kBlock / kRate,
                                                       benchmark::Counter::kIsRate);
    _mm_setcsr (savedCsr);
}
} // namespace

BENCHMARK (EffectChainAllOn<RenderBlock>)->Name ("EffectChainAllOn");
BENCHMARK (EffectChainAllOn<RenderBlockStereoStagesByBlock>)->Name ("EffectChainAllOnStereoStagesByBlock");
// A fixed amount of work (100 blocks, 1.16 s of audio) for counting instructions per sample.
BENCHMARK (EffectChainAllOn<RenderBlock>)->Name ("EffectChainAllOnFixed")->Iterations (100);
BENCHMARK (EffectChainAllOn<RenderBlockStereoStagesByBlock>)->Name ("EffectChainAllOnStereoStagesByBlockFixed")->Iterations (100);
