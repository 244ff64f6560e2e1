// The helpers that take or return the lanes' vectors are always inlined into the body of their
// width, which is compiled for the instructions those vectors need; the compiler's note that such
// a helper, called on its own, would pass them differently does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "CombStep.h"
#include "LaneWidth.h"
#include "Lanes.h"
#include "ProcessorClones.h"
#include "QelVrk.h"
#include "RestState.h"
#include "StringBankPasses.h"

namespace
{
// Tangent noise: a chaotic 64-bit map whose fractional part is the noise, run every sample.
inline float NextNoise (double& state)
{
    const double x = state * state;
    const double m = x - std::trunc (x);
    state = m + 19.0;
    return static_cast<float> (2.0 * (m - 0.5)) * 0.35f;
}

constexpr float kSilenceLevel = 0.001f;

// The noise through a resting run, which nothing reads until the next strike. With SSE4.1 the
// truncation is one instruction instead of a sequence of them; the values are the same.
KLAVEX_CLONES ("sse4.1", "default") void RunNoise (CQelVrk::CVrk& e, int count)
{
    double state = e.noiseState;
    StateVariableFilter filter = e.tangentNoiseFilter;
    for (int i = 0; i < count; ++i)
        filter.Process (NextNoise (state));
    e.noiseState = state;
    e.tangentNoiseFilter = filter;
}

// How far a released string's pitch sags: the highest keys drop less.
alignas (64) constexpr Vrkns::PerKey<float> kReleaseDropThreshold = [] {
    Vrkns::PerKey<float> threshold {};
    for (int k = 0; k < Vrkns::kLaneKeys; ++k)
        threshold[static_cast<std::size_t> (k)] = k <= 51 ? -0.13f : -0.03f;
    return threshold;
}();

struct StringSums
{
    float y = 0.0f;   // dispersed string signals
    float d = 0.0f;   // comb-shaped excitations
};

template <int W>
constexpr unsigned kAllLanes = W == 32 ? ~0u : (1u << W) - 1u;

template <int W>
[[gnu::always_inline]] inline unsigned GroupLanes (std::uint64_t keys, int group)
{
    return static_cast<unsigned> (keys >> (group * W)) & kAllLanes<W>;
}

inline bool IsSingleLane (unsigned lanes) { return (lanes & (lanes - 1)) == 0; }

// Bit W g is set when any key of group g (of W keys) is in `keys`.
template <int W>
[[gnu::always_inline]] inline std::uint64_t OccupiedGroups (std::uint64_t keys)
{
    constexpr std::uint64_t firstKeys = [] {
        std::uint64_t bits = 0;
        for (int k = 0; k < 64; k += W)
            bits |= std::uint64_t { 1 } << k;
        return bits;
    }();
    for (int shift = 1; shift < W; shift *= 2)
        keys |= keys >> shift;
    return keys & firstKeys;
}

// Follows the comb of a key after its tangent pulse: once the envelope rests and the comb holds
// nothing but the zeros pushed since, the key's excitation is exactly zero until it is struck
// again, and the envelope and comb steps are skipped (the comb's write position then stands
// still, which an all-zero line does not show).
[[gnu::always_inline]] inline void FollowPulseEnd (CQelVrk::CVrk& e, std::size_t key, float pushed)
{
    if (e.envelopes.state[key] == KeyPulse::Idle && pushed == 0.0f)
    {
        if (++e.zeroPushes[key] >= e.hammerLines[key].length)
            e.pulseEndedKeys |= std::uint64_t { 1 } << key;
    }
    else
    {
        e.zeroPushes[key] = 0;
    }
}

// The tangent pulse of a sounding key through its excitation comb.
[[gnu::always_inline]] inline float Excitation (CQelVrk::CVrk& e, int key, float nb)
{
    const auto k = static_cast<std::size_t> (key);
    auto& envelopes = e.envelopes;
    KeyPulse::Step (envelopes.state[k], envelopes.value[k], envelopes.riseStep[k], envelopes.fallStep[k], envelopes.peak[k]);
    const float g = envelopes.value[k] + envelopes.value[k] * nb;
    const float d = g - PushComb (e.hammerLines[k], g);
    FollowPulseEnd (e, k, g);
    return d;
}

// The same for the keys of a group of W in `pulsingLanes`; the others' envelopes and combs stay
// as they are, and their excitation is zero.
template <int W>
[[gnu::always_inline]] inline typename Lanes::Vector<W>::Float Excitations (CQelVrk::CVrk& e, int group, unsigned pulsingLanes, float nb)
{
    using namespace Lanes;
    using F = typename Vector<W>::Float;
    using I = typename Vector<W>::Int;
    const auto first = static_cast<std::size_t> (group * W);
    auto& envelopes = e.envelopes;
    const I pulsing = MaskOfBits<I> (pulsingLanes);
    I state = Load<I> (&envelopes.state[first]);
    F value = Load<F> (&envelopes.value[first]);
    I nextState = state;
    F nextValue = value;
    KeyPulse::Step (nextState, nextValue, Load<F> (&envelopes.riseStep[first]), Load<F> (&envelopes.fallStep[first]), Load<F> (&envelopes.peak[first]));
    state = Select (pulsing, nextState, state);
    value = Select (pulsing, nextValue, value);
    Store (&envelopes.state[first], state);
    Store (&envelopes.value[first], value);

    const F g = value + value * nb;
    // Built from whole scalars: a vector read back after a store into one of its lanes stalls.
    float delayed[W] = {};
    auto* combs = &e.hammerLines[first];
    auto push = [&] (int lane) {
        delayed[lane] = PushComb (combs[lane], g[lane]);
        FollowPulseEnd (e, first + static_cast<std::size_t> (lane), g[lane]);
    };
    if (pulsingLanes == kAllLanes<W>)
    {
        for (int lane = 0; lane < W; ++lane)
            push (lane);
    }
    else
    {
        for (unsigned lanes = pulsingLanes; lanes != 0; lanes &= lanes - 1)
            push (__builtin_ctz (lanes));
    }
    F delayedLanes;
    for (int lane = 0; lane < W; ++lane)
        delayedLanes[lane] = delayed[lane];
    return Select (pulsing, g - delayedLanes, F {});
}

// The damper's work on released strings, one or a group at a time: the string sags in pitch as
// the yarn lets it go slack, and its smoothed level is followed. Returns where it fell silent.
template <typename F, typename M>
[[gnu::always_inline]] inline M DampStep (const CQelVrk::CVrk& e, M released, F threshold, F nominalDelay, F level, F& detune, F& delay, F& follower)
{
    const M sagging = released & (detune > threshold);
    detune = Lanes::Select (sagging, detune - e.releaseDropRate, detune);
    delay = Lanes::Select (sagging, StringLoop::Shortened (nominalDelay, detune), delay);
    follower = Lanes::Select (released, (follower - level) * e.followerCoef + level, follower);
    return released & (follower < kSilenceLevel);
}

void Silence (CQelVrk::CVrk& e, int key)
{
    e.voices.Clear (key);
    e.keyActive[static_cast<std::size_t> (key)] = false;
    e.activeKeys &= ~(std::uint64_t { 1 } << key);
}

template <int W>
[[gnu::always_inline]] inline void Damp (CQelVrk::CVrk& e, int group, unsigned releasedLanes, typename Lanes::Vector<W>::Float y)
{
    using namespace Lanes;
    using F = typename Vector<W>::Float;
    using I = typename Vector<W>::Int;
    const auto first = static_cast<std::size_t> (group * W);
    F detune = Load<F> (&e.detune[first]);
    F delay = Load<F> (&e.voices.delay[first]);
    F follower = Load<F> (&e.follower[first]);
    const I silent = DampStep (e, MaskOfBits<I> (releasedLanes), Load<F> (&kReleaseDropThreshold[first]),
                               Load<F> (&e.voices.nominalDelay[first]), Abs (y), detune, delay, follower);
    Store (&e.detune[first], detune);
    Store (&e.voices.delay[first], delay);
    Store (&e.follower[first], follower);
    for (unsigned lanes = BitsOfMask (silent); lanes != 0; lanes &= lanes - 1)
        Silence (e, group * W + __builtin_ctz (lanes));
}

void DampKey (CQelVrk::CVrk& e, int key, float y)
{
    const auto k = static_cast<std::size_t> (key);
    if (DampStep (e, true, kReleaseDropThreshold[k], e.voices.nominalDelay[k], std::fabs (y), e.detune[k], e.voices.delay[k], e.follower[k]))
        Silence (e, key);
}

// One sample of every sounding string, in groups of W keys: groups with several sounding keys as
// vectors, lone keys as single strings. Each string's steps keep their order and arithmetic, and
// the strings are summed from the highest key down, so every width gives the same bits.
template <int W>
[[gnu::always_inline]] inline StringSums RenderStringsOf (CQelVrk::CVrk& e, float nb)
{
    using namespace Lanes;
    using F = typename Vector<W>::Float;
    using I = typename Vector<W>::Int;
    constexpr int kGroups = StringBank::kGroups<W>;
    const std::uint64_t sounding = e.activeKeys;

    int groups[kGroups];
    unsigned groupLanes[kGroups];
    F groupD[kGroups];
    F groupY[kGroups];
    int groupCount = 0;
    int keys[kGroups];
    float keyD[kGroups];
    float keyY[kGroups];
    int keyCount = 0;
    for (std::uint64_t occupied = OccupiedGroups<W> (sounding); occupied != 0; occupied &= occupied - 1)
    {
        const int first = __builtin_ctzll (occupied);
        const int group = first / W;
        const unsigned lanes = GroupLanes<W> (sounding, group);
        if (IsSingleLane (lanes))
        {
            const int key = first + __builtin_ctz (lanes);
            keys[keyCount] = key;
            keyD[keyCount] = ((e.pulseEndedKeys >> key) & 1u) != 0 ? 0.0f : Excitation (e, key, nb);
            keyY[keyCount] = e.voices.ReadKey (key);
            ++keyCount;
            continue;
        }
        groups[groupCount] = group;
        groupLanes[groupCount] = lanes;
        const unsigned pulsing = lanes & ~GroupLanes<W> (e.pulseEndedKeys, group);
        groupD[groupCount] = pulsing != 0 ? Excitations<W> (e, group, pulsing, nb) : F {};
        groupY[groupCount] = e.voices.Read<W> (group, lanes);
        ++groupCount;
    }

    e.voices.DisperseGroups<W> (groups, groupLanes, groupCount, groupY);
    e.voices.DisperseKeys (keys, keyCount, keyY);

    const F feedback = Broadcast<F> (e.feedbackIn);
    StringSums sums;
    for (int g = groupCount - 1, k = keyCount - 1; g >= 0 || k >= 0;)
    {
        if (k >= 0 && (g < 0 || keys[k] / W > groups[g]))
        {
            const float y = keyY[k];
            e.voices.WriteKey (keys[k], y, e.feedbackIn + keyD[k]);
            sums.y += y;
            sums.d += keyD[k];
            if ((e.releasedKeys >> keys[k]) & 1u)
                DampKey (e, keys[k], y);
            --k;
            continue;
        }
        const int group = groups[g];
        const unsigned lanes = groupLanes[g];
        e.voices.Write<W> (group, lanes, groupY[g], feedback + groupD[g]);
        // Silent lanes add zeros, which leave a sum unchanged (it starts at +0, so it is never -0).
        const I soundingLanes = MaskOfBits<I> (lanes);
        const F y = Select (soundingLanes, groupY[g], F {});
        const F d = Select (soundingLanes, groupD[g], F {});
        for (int lane = W - 1; lane >= 0; --lane)
        {
            sums.y += y[lane];
            sums.d += d[lane];
        }
        if (const unsigned released = lanes & GroupLanes<W> (e.releasedKeys, group))
            Damp<W> (e, group, released, groupY[g]);
        --g;
    }
    return sums;
}

// One body per width, each compiled for the instructions its vectors need; RenderNext calls the
// one chosen at start (LaneWidth.h). No fused multiply-add is formed (-ffp-contract=off).
StringSums RenderStrings4 (CQelVrk::CVrk& e, float nb) { return RenderStringsOf<4> (e, nb); }
#if KLAVEX_WIDE_LANES
__attribute__ ((target ("avx2"))) StringSums RenderStrings8 (CQelVrk::CVrk& e, float nb) { return RenderStringsOf<8> (e, nb); }
__attribute__ ((target ("avx512f"))) StringSums RenderStrings16 (CQelVrk::CVrk& e, float nb) { return RenderStringsOf<16> (e, nb); }
#endif

[[gnu::always_inline]] inline StringSums RenderStrings (CQelVrk::CVrk& e, float nb)
{
#if KLAVEX_WIDE_LANES
    if (e.laneWidth == 16)
        return RenderStrings16 (e, nb);
    if (e.laneWidth == 8)
        return RenderStrings8 (e, nb);
#endif
    return RenderStrings4 (e, nb);
}
} // namespace

float CQelVrk::RenderSample()
{
    return RenderNext();
}

[[gnu::always_inline]] inline float CQelVrk::RenderNext()
{
    auto& e = *vrk;

    e.tangentNoiseFilter.Process (NextNoise (e.noiseState));
    const float nb = e.tangentNoiseFilter.band;

    if (e.bendEnvelope.state != KeyEnvelope::Idle)
    {
        // When a fall has just ended the last bend stays, as the envelope stops before reaching it.
        if (e.bendEnvelope.StepBend())
        {
            const float value = e.bendEnvelope.value;
            if (value > 0.0f)
                e.pitchBend = 0.24f * value;
            else if (value < 0.0f)
                e.pitchBend = 0.05f * value;
        }
        UpdateStringDelays();
    }

    const StringSums strings = RenderStrings (e, nb);
    const float sumY = strings.y;
    const float sumD = strings.d;

    // All strings together: a share goes back into every string (sympathetic coupling).
    e.stringHighpass.Process ((sumY + sumD) * 0.09f);
    const float h = e.stringHighpass.high;
    e.feedbackIn = sumD * 0.01f + h * 0.005f + e.pickupFeedbackIn;

    e.resonanceFilter.Process (1.5f * h);
    float x = e.resonanceFilter.band + h;
    x += e.sampler.RenderVoice (CEasySamplePlayer::kThumpVoice);

    const float n = x - e.neckLine.gain * PushComb (e.neckLine, x);
    const float b = x - e.bridgeLine.gain * PushComb (e.bridgeLine, x);
    const float p = e.bridgeWeight * b + e.neckWeight * n;

    e.brilliantFilter.Process (p);
    e.trebleFilter.Process (p);
    e.mediumFilter.Process (p);
    e.softFilter.Process (p);
    const float tone = e.trebleWeight * e.trebleFilter.high + e.brilliantWeight * e.brilliantFilter.high
                       + e.mediumWeight * e.mediumFilter.low + e.softWeight * e.softFilter.low;

    return (e.sampler.RenderVoice (CEasySamplePlayer::kCowbellVoice) + tone) * e.outputGain;
}

void CQelVrk::FeedbackTap (float t)
{
    // Soft limit: whatever the level, the feedback entering the strings stays below 1.
    vrk->feedbackHighpass.Process (t / (std::fabs (t) + 1.0f));
    vrk->pickupFeedbackIn = vrk->feedbackHighpass.high;
}

bool CQelVrk::WouldStayAtRest()
{
    auto& e = *vrk;
    if (! RestState::IsUniform (e.neckLine) || ! RestState::IsUniform (e.bridgeLine))
        return false;
    const RestState::Snapshot before (e);
    const double noise = e.noiseState;
    const StateVariableFilter noiseFilter = e.tangentNoiseFilter;
    DelayLine* combs[] = { &e.neckLine, &e.bridgeLine };
    int positions[2];
    float written[2];
    for (int c = 0; c < 2; ++c)
    {
        positions[c] = combs[c]->writePos;
        written[c] = combs[c]->buffer[static_cast<std::size_t> (positions[c])];
    }

    RenderNext();
    const bool unchanged = RestState::Snapshot (e) == before && RestState::IsUniform (e.neckLine) && RestState::IsUniform (e.bridgeLine);

    before.Restore (e);
    e.noiseState = noise;
    e.tangentNoiseFilter = noiseFilter;
    for (int c = 0; c < 2; ++c)
    {
        combs[c]->writePos = positions[c];
        combs[c]->buffer[static_cast<std::size_t> (positions[c])] = written[c];
    }
    return unchanged;
}

bool CQelVrk::RenderSamples (float* out, int count, bool mayRest)
{
    auto& e = *vrk;
    auto renderWithoutFeedback = [&]
    {
        const float y = RenderNext();
        // The feedback step with its input at zero (the soft limit of 0 is 0).
        e.feedbackHighpass.Process (0.0f);
        e.pickupFeedbackIn = e.feedbackHighpass.high;
        return y;
    };

    int i = 0;
    if (mayRest && count > 1 && RestState::CanRest (e))
    {
        // One sample the full way; if it changed nothing, the rest of the run repeats it.
        const RestState::Snapshot before (e);
        out[i++] = renderWithoutFeedback();
        if (RestState::Snapshot (e) == before && RestState::IsUniform (e.neckLine) && RestState::IsUniform (e.bridgeLine))
        {
            RunNoise (e, count - 1);
            std::fill (out + 1, out + count, out[0]);
            RestState::Advance (e.neckLine, count - 1);
            RestState::Advance (e.bridgeLine, count - 1);
            return true;
        }
    }
    for (; i < count; ++i)
        out[i] = renderWithoutFeedback();
    return false;
}
