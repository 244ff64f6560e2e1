#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "effects/AmpSim.h"
#include "effects/MutingSystem.h"
#include "effects/Phaser.h"
#include "effects/PingPongDelay.h"
#include "effects/RateConverter.h"
#include "effects/Reverb.h"
#include "effects/VolumeWithMetering.h"
#include "effects/WahWah.h"
#include "engine/QelVrk.h"
#include "instrument/AudioThreadHandover.h"
#include "instrument/MidiEvent.h"
#include "instrument/ParameterTable.h"
#include "instrument/PendingParameterValues.h"
#include "instrument/ProgramSnapshot.h"

// The instrument itself, free of any plug-in framework: the engine (and the hand-over of a rebuilt
// one), the effect chain, the muting system, the 32 parameter values, MIDI program recall from a
// snapshot of the bank, and the output level. A front end (the plug-in processor, a test, a
// benchmark) gives it parameter values from any thread and blocks of audio with raw MIDI events,
// each at its sample.
//
// Threads:
// - Any thread: SetValue and SetRecalledValue, the requests (release, clear, editor commands),
//   the MIDI options, the output level. They never wait, allocate or lock.
// - The audio thread: Process. A block is cut at every event; each piece begins by taking what
//   other threads handed over (values, requests, a rebuilt engine), so an event acts at its very
//   sample and a value at the start of the piece after it arrived.
// - One non-audio thread at a time (the front end serialises them): ResetDSP while no block runs,
//   ServiceRebuilds and the engine's hand-over (Engines) at any time. These allocate.
class KlavexInstrument
{
public:
    using WahWahWrapper = ::WahWahWrapper;
    using AmpSimWrapper = ::AmpSimWrapper;

    // Below this output level (-100 dBFS) nothing is heard. The meter seldom reaches 0 at rest: it
    // falls slowly from the last note, and converted rates and fading tails leave a residue.
    static constexpr float inaudibleLevel = 1.0e-5f;

    KlavexInstrument();
    KlavexInstrument (const KlavexInstrument&) = delete;
    KlavexInstrument& operator= (const KlavexInstrument&) = delete;

    //============================================================================== setup (no block runs)
    // How the device rate is reached from the internal rate (44100 or 48000): a hold or a
    // converter, whose buffers are made here. Returns the internal rate; a change of it needs
    // ResetDSP.
    float PrepareDeviceRate (double deviceRate);
    int LatencySamples() const noexcept { return rateConverter.LatencySamples(); }
    // Replaces the engine and every effect with new ones at `rate`; every value must be given
    // again afterwards (SetValue, then ServiceRebuilds).
    void ResetDSP (float rate, std::unique_ptr<CQelVrk> newEngine);

    //============================================================================== any thread
    // A parameter's new normalised value. Switches that would click go through the muting fade;
    // the two settings that rebuild buffers are left for ServiceRebuilds; the others are applied
    // at the start of the next block or piece of a block.
    void SetValue (int index, float value) noexcept;
    // A recalled program's value: as SetValue, but the plain settings wait to be applied together
    // with the emptying of the effects (RequestProgramClear).
    void SetRecalledValue (int index, float value) noexcept;
    // The latest value given for a parameter (by SetValue, SetRecalledValue or MIDI).
    float LatestValue (int index) const noexcept { return latestValues[(size_t) index].load (std::memory_order_acquire); }

    void RequestReleaseAll() noexcept { pendingReleaseAll.store (true, std::memory_order_release); }
    void RequestClearEffects() noexcept { pendingClearEffects.store (true, std::memory_order_release); }
    // The recalled values and the emptying of the effects, at once while silent, else at the
    // bottom of a fade.
    void RequestProgramClear() noexcept { pendingProgramClear.store (true, std::memory_order_release); }
    // Editor commands, with the effect of the engine calls at the start of the next block.
    void PlayCowbell() noexcept { pendingCowbell.store (true, std::memory_order_release); }
    void ResetAftertouch() noexcept { pendingAftertouchReset.store (true, std::memory_order_release); }
    void ResetPitchBend() noexcept { pendingPitchBendReset.store (true, std::memory_order_release); }

    // What MIDI input obeys.
    struct MidiOptions
    {
        std::atomic<bool> receiveProgramChange { true };
        std::atomic<bool> useAftertouch { true };
        std::atomic<bool> usePitchBend { true };
        std::atomic<int> channel { 17 }; // 1..16, 17 = every channel
        std::atomic<int> wahControlCC { 11 };
        std::atomic<int> octaveShift { 0 };
    };
    MidiOptions midiOptions;

    // The output meter after the last block.
    float GetOutputLevel() const noexcept { return outputLevel.load (std::memory_order_relaxed); }

    //============================================================================== non-audio thread
    // Builds what the rebuilding settings asked for (hammer-tip combs, reverb lines), from their
    // latest values. Returns whether there was anything to build.
    bool ServiceRebuilds();
    // The engine the audio thread plays, and the hand-over of a rebuilt one.
    AudioThreadHandover<CQelVrk>& Engines() noexcept { return engine; }

    //============================================================================== audio thread
    // The bank MIDI program changes recall from (owned by the front end; replaced between blocks).
    void SetProgramBank (const ProgramSnapshot* bank) noexcept { bankSnapshot = bank; }
    // Renders `numSamples` stereo pairs at the device rate. `events` are in time order, each
    // offset inside the block (earlier ones act at the start, later ones at the last sample).
    void Process (float* left, float* right, int numSamples, const MidiEvent* events, int numEvents) noexcept;

    // What MIDI changed during the blocks since the last call, for the front end to show and tell:
    // the parameters moved (a bit per index; their values are LatestValue), and whether a program
    // was recalled (`bankIndex`: its place in the bank, or -1 for a program the bank file lacks).
    std::uint32_t TakeValuesChangedByMidi() noexcept { return std::exchange (changedByMidi, 0u); }
    bool TakeProgramRecalledByMidi (int& bankIndex) noexcept
    {
        bankIndex = recalledProgram;
        return std::exchange (programRecalled, false);
    }

    // What a silent instrument leaves out: nothing (every sample computed), the samples of a
    // resting engine (which repeat), or those and the silent effects (see RestThroughEffects).
    // Anything but the last only to compare with the full computation; set while no block runs.
    enum class RestShortcut { None, Engine, EngineAndEffects };
    void SetRestShortcut (RestShortcut which) noexcept { restShortcut = which; }
    // How many runs took that shortcut so far; audio thread's count, read while no block runs.
    std::uint64_t RestingRuns() const noexcept { return restingRuns; }

    //============================================================================== inspection
    // Audio-thread objects: read them only while no block runs.
    float InternalRate() const noexcept { return internalRate; }
    int HoldSamples() const noexcept { return holdSamples; }
    bool IsConvertingRate() const noexcept { return rateConverter.IsActive(); }
    CQelVrk* GetEngine() const noexcept { return engine.Current(); }
    WahWahWrapper* GetWahWah() const noexcept { return wahWah.get(); }
    CPhaser* GetPhaser() const noexcept { return phaser.get(); }
    AmpSimWrapper* GetAmpSim() const noexcept { return ampSim.get(); }
    CPingPongDelay* GetPingPongDelay() const noexcept { return pingPongDelay.get(); }
    FX_Reverb* GetReverb() const noexcept { return reverb.get(); }
    SimpleVolumeWithMetering* GetOutputVolume() const noexcept { return outputVolume.get(); }
    CMutingSystem* GetMutingSystem() noexcept { return &mutingSystem; }
    float GetPickupFeedback() const noexcept { return pickupFeedback; }

    static bool IsMutedRow (int index) noexcept;
    static bool IsRebuildRow (int index) noexcept;

private:
    float internalRate = 44100.0f;
    int holdSamples = 1;
    // Takes the internal rate to a device rate that is no whole multiple of it; inactive otherwise.
    RateConverter rateConverter;

    AudioThreadHandover<CQelVrk> engine;
    std::unique_ptr<WahWahWrapper> wahWah;
    std::unique_ptr<CPhaser> phaser;
    std::unique_ptr<AmpSimWrapper> ampSim;
    std::unique_ptr<CPingPongDelay> pingPongDelay;
    std::unique_ptr<FX_Reverb> reverb;
    std::unique_ptr<SimpleVolumeWithMetering> outputVolume;
    // Lives as long as the instrument, since any thread may queue into it at any time; a rate
    // change resets it instead of replacing it.
    CMutingSystem mutingSystem { 44100.0f };
    float pickupFeedback = 0.0f; // audio thread

    std::array<std::atomic<float>, Klavex::numParameters> latestValues {};
    PendingParameterValues<Klavex::numParameters> pendingValues; // plain settings to apply
    PendingParameterValues<Klavex::numParameters> programValues; // a recalled program's, see ApplyRecalledProgram
    std::atomic<std::uint32_t> rebuildRequests { 0 };            // a bit per rebuilding parameter
    std::atomic<bool> pendingReleaseAll { false };
    std::atomic<bool> pendingClearEffects { false };
    std::atomic<bool> pendingProgramClear { false };
    std::atomic<bool> pendingCowbell { false };
    std::atomic<bool> pendingAftertouchReset { false };
    std::atomic<bool> pendingPitchBendReset { false };
    std::atomic<float> outputLevel { 0.0f };

    // Audio thread.
    const ProgramSnapshot* bankSnapshot = nullptr;
    bool engineSwapQueued = false; // a fade will adopt the rebuilt engine
    std::uint32_t changedByMidi = 0;
    bool programRecalled = false;
    int recalledProgram = -1;

    // The changes that go through the muting fade, one row each.
    enum MutedRow { wahSwitchRow, phaserSwitchRow, ampSwitchRow, ampTypeRow, programEmptyingRow, engineSwapRow };
    void ConnectMutedRows();
    // Queues a switch's change; while a MIDI program change recalls in silence, applies it at once.
    void QueueMuted (int index, float value, bool now) noexcept;
    void RequestRebuild (int index) noexcept { rebuildRequests.fetch_or (1u << index, std::memory_order_release); }
    void ApplyDirect (int index, float value) noexcept;

    // At the start of every block and piece of a block.
    void ApplyPendingChanges() noexcept;
    void ApplyEditorCommands (CQelVrk& vrk) noexcept;
    void HandleMidi (const MidiEvent& event) noexcept;
    // A parameter moved by a controller or a program change, on the audio thread.
    void SetValueFromMidi (int index, float value, bool recalling, bool silent) noexcept;
    void RecallProgramFromMidi (int index) noexcept;
    bool IsInaudible() const noexcept;
    void AdoptRebuiltEngine() noexcept;
    void ClearEffectStates() noexcept;
    void ApplyRecalledProgram() noexcept;

    // Whether a run of `count` exact zeros from the engine comes out of the effects as exact zeros
    // and the fade has nothing to do; if so, moves on what moves without sound (the LFOs, the
    // glides, the lines' positions, the fade's countdown) as `count` samples would.
    bool RestThroughEffects (int count) noexcept;
    // Sets to zero the states of each stage whose states all lie in the dead band (see
    // effects/ExactZero.h), which would otherwise keep it from ever falling silent.
    void ZeroEffectsDeadBand() noexcept;
    RestShortcut restShortcut = RestShortcut::EngineAndEffects;
    std::uint64_t restingRuns = 0;
    bool effectLinesEmpty = false; // the delay's and the reverb's lines were seen to hold only zeros
    int linesLookWait = 0;         // rests to let pass before looking at the lines again
    int linesLookInterval = 1;

    // `numSamples` device-rate pairs, through the converter or the hold.
    void RenderPiece (float* left, float* right, int numSamples) noexcept;
    // `numSamples` output pairs, each computed pair written `stride` times.
    void RenderSamples (float* left, float* right, int numSamples, int stride) noexcept;
};
