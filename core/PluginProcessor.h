#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "core/AudioThreadHandover.h"
#include "core/EditHistory.h"
#include "core/Parameters.h"
#include "core/PendingParameterValues.h"
#include "effects/AmpSim.h"
#include "effects/MutingSystem.h"
#include "effects/Phaser.h"
#include "effects/PingPongDelay.h"
#include "effects/RateConverter.h"
#include "effects/Reverb.h"
#include "effects/VolumeWithMetering.h"
#include "effects/WahWah.h"
#include "engine/QelVrk.h"

class GlobalOptionsFile;
class QelProgramManager;
struct ProgramSnapshot;

// The plug-in core: owns the clavinet engine, the effect chain, the muting system, the program
// bank and the global options, and renders stereo audio from MIDI.
//
// Threads: the audio thread runs processBlock. Parameter changes from any other thread are posted
// and applied by the audio thread at the start of its next block; effect switches go through the
// muting system; the two settings that rebuild buffers (hammer-tip combs, reverb size) build them
// off the audio thread. A MIDI program change recalls on the audio thread, at its place among the
// block's events, from an in-memory snapshot of the bank. Work the audio thread must not do itself
// (editor messages, buffer rebuilds requested by MIDI) is picked up by ServicePendingWork on the
// message thread.
class KlavexAudioProcessor : public juce::AudioProcessor,
                             public juce::ActionBroadcaster,
                             public juce::AudioProcessorParameter::Listener
{
public:
    using WahWahWrapper = ::WahWahWrapper;
    using AmpSimWrapper = ::AmpSimWrapper;
    class Retuner;

    KlavexAudioProcessor();
    // Uses `dataFolder` (ending with "/") instead of the user's data folder.
    explicit KlavexAudioProcessor (const juce::String& dataFolder);
    ~KlavexAudioProcessor() override;

    //============================================================================== framework
    const juce::String getName() const override { return "Klavex"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // What rings on after the last note, from the current settings (any thread; see the .cpp).
    double getTailLengthSeconds() const override;
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    void parameterValueChanged (int index, float value) override;
    void parameterGestureChanged (int, bool) override {}

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    // Recalls a program from outside the bank (a program file's "Program" element) exactly as
    // setCurrentProgram recalls one of the bank's; the current program index stays.
    void RecallProgram (const juce::XmlElement& program);

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // What restoring a state blob did, for callers that tell the user (the renderer).
    struct StateRestore
    {
        bool recognised = false; // a Klavex state, read
        int parametersSet = 0;   // entries with a known ID and a usable value
        juce::String problem;    // why the blob is not a Klavex state
    };
    // setStateInformation, saying what it did.
    StateRestore RestoreState (const void* data, int sizeInBytes);

    //============================================================================== own operations
    void ResetDSP (float rate);
    // Path of the tuning table for an internal rate (one file per rate).
    juce::String TuningFilePath (float rate) const;
    void SetGlobalOption (const juce::String& key, const juce::String& value);
    juce::String GetGlobalOption (const juce::String& key, const juce::String& defaultValue);

    // Message thread (the processor's timer calls it; an offline host calls it between blocks):
    // sends the editor messages of changes made on the audio thread (a MIDI program change among
    // them), rebuilds buffers whose settings MIDI changed, frees a replaced engine and bank
    // snapshot. Returns whether there was anything to send, rebuild or start (freeing alone does
    // not count).
    bool ServicePendingWork();

    // Appends editor keyboard notes for the next block (message thread).
    void QueueMidiFromEditor (const juce::MidiMessage& message);

    // Editor commands for the engine (any thread): the audio thread carries them out at the start
    // of its next block, where a MIDI event at position 0 would act.
    void PlayCowbell();      // the cowbell sample (the engine's note 0) at full velocity
    void ResetAftertouch();  // the aftertouch pitch offset back to 0
    void ResetPitchBend();   // the pitch-bend offset back to 0
    // The output meter after the last block (any thread; the meter itself is rebuilt with the DSP).
    float GetOutputLevel() const noexcept { return outputLevel.load (std::memory_order_relaxed); }
    // Below this output level (-100 dBFS) nothing is heard. The meter seldom reaches 0 at rest: it
    // falls slowly from the last note, and converted rates and fading tails leave a residue.
    static constexpr float inaudibleLevel = 1.0e-5f;
    // The editor's timer stops while nothing moves (every tick wakes the host's timer and message
    // threads); the processor's own timer, which keeps looking for work anyway, sends the editor
    // "Audible" at the first sound after that (message thread).
    void WakeTheEditorAtTheNextSound() { editorWaitsForSound = true; }

    // What went wrong with the data folder's files when the processor started (a bank or options
    // file kept aside, a bank we may not read, a read-only folder), one text per problem, for the
    // editor to show. Message thread; once: the list is emptied.
    juce::StringArray TakeDataNotices();

    // The user's data folder: application data + "/Orvanta/Klavex/".
    static juce::String DefaultSettingsFolder();

    //============================================================================== undo (message thread)
    // The editor's undo history lives here, so that it outlasts the editor. Only the user's edits
    // in the editor and the program changes made there become steps; what a host's automation or
    // MIDI changes never does. The audio thread never touches the history.
    EditHistory::State CaptureEditState();
    // Around an edit of the editor (a drag's gestures, a click, a menu command): one step from
    // the state at the outermost Begin to the state at its End. Nested calls count. Only the
    // parameters the editor marks as set by it count: what a host's automation changes meanwhile
    // is left out of the step.
    void BeginEditStep (const juce::String& label);
    void MarkEditedInStep (int index);
    void EndEditStep();
    // A program change (a selection, an import): `before` and `after` hold the program number and
    // every value, as CaptureEditState gives them.
    void RecordProgramChange (const EditHistory::State& before, const EditHistory::State& after,
                              const juce::String& label = "Program Change");
    // Restores the state before the last step (after the next undone one). Each parameter the step
    // changed is set inside a change gesture of its own, so a host's automation and undo follow;
    // a step that changed the program selects it again, as a program change does, without reading
    // the bank. False when there was nothing to undo (redo).
    bool UndoEdit();
    bool RedoEdit();
    // Program numbers of the history name other programs once the bank's list changes under them.
    void ClearEditHistory() { editHistory.Clear(); }
    const EditHistory& getEditHistory() const noexcept { return editHistory; }

    //============================================================================== compare (message thread)
    // While compare is held, the current program's stored values sound instead of the edit. The
    // parameters keep the edit: the host, the plug-in state and the undo history never see the
    // stored values, and releasing brings back the exact edit. Changes made to the parameters
    // meanwhile (automation, MIDI) are heard from the release on. Does nothing when the current
    // program has no stored values.
    void BeginCompare();
    void EndCompare();
    bool isComparing() const noexcept { return comparing.load (std::memory_order_acquire); }
    // What the sound is made of: the compared value while compare is held, else the parameter's.
    // Any thread.
    float GetSoundingValue (int index) const;

    //============================================================================== inspection
    float getInternalSampleRate() const noexcept { return internalSampleRate; }
    int getHoldSamples() const noexcept { return holdSamples; }
    bool isConvertingRate() const noexcept { return rateConverter.IsActive(); }
    const juce::String& getSettingsFolder() const noexcept { return settingsFolder; }
    QelProgramManager* getProgramManager() const noexcept { return programManager.get(); }
    // The editor's program list shows favourites only; kept here while its window is closed.
    bool programListFavouritesOnly = false;
    // This instance's editor size in percent of its design size, kept in the plug-in state; 0
    // until the editor or a state sets it (new instances then take the global option
    // "EditorZoom"). Written on the message thread, read by any thread that saves the state.
    static constexpr int minimumEditorZoom = 50, maximumEditorZoom = 200;
    std::atomic<int> editorZoomPercent { 0 };
    // Audio-thread objects: read them from tests and the editor only while no block runs.
    CQelVrk* getEngine() const noexcept { return engine.Current(); }
    WahWahWrapper* getWahWah() const noexcept { return wahWah.get(); }
    CPhaser* getPhaser() const noexcept { return phaser.get(); }
    AmpSimWrapper* getAmpSim() const noexcept { return ampSim.get(); }
    CPingPongDelay* getPingPongDelay() const noexcept { return pingPongDelay.get(); }
    FX_Reverb* getReverb() const noexcept { return reverb.get(); }
    SimpleVolumeWithMetering* getOutputVolume() const noexcept { return outputVolume.get(); }
    CMutingSystem* getMutingSystem() noexcept { return &mutingSystem; }
    float getPickupFeedback() const noexcept { return pickupFeedback; }
    int getMidiChannel() const noexcept { return midiChannel.load(); }
    int getWahControlCC() const noexcept { return wahControlCC.load(); }
    int getOctaveShift() const noexcept { return octaveShift.load(); }
    float getGlobalTuning() const noexcept { return globalTuning.load(); }
    bool getReceiveMidiPC() const noexcept { return receiveMidiPC.load(); }
    bool getUseAftertouch() const noexcept { return useAftertouch.load(); }
    bool getUsePitchBend() const noexcept { return usePitchBend.load(); }
    bool isRetuning() const;
    // What a silent processor leaves out: nothing (every sample computed), the samples of a
    // resting engine (which repeat), or those and the silent effects (see RestThroughEffects).
    // Anything but the last only to compare with the full computation; set while no block runs.
    enum class RestShortcut { None, Engine, EngineAndEffects };
    void setRestShortcut (RestShortcut which) noexcept { restShortcut = which; }
    // How many runs took that shortcut so far; audio thread's count, read while no block runs.
    std::uint64_t getRestingRuns() const noexcept { return restingRuns; }

    bool isMobileStandalone = false;

private:
    friend class Retuner;
    struct ServiceTimer;

    std::unique_ptr<QelProgramManager> programManager;
    juce::MidiBuffer midiQueue;
    juce::SpinLock midiQueueLock; // the audio thread only ever tries it
    float internalSampleRate = 44100.0f;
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
    // Lives as long as the processor, since any thread may queue into it at any time; a rate
    // change resets it instead of replacing it.
    CMutingSystem mutingSystem { 44100.0f };
    std::unique_ptr<Retuner> retuner;

    juce::String settingsFolder;
    std::unique_ptr<GlobalOptionsFile> globalOptions;
    juce::StringArray dataNotices;

    std::atomic<bool> receiveMidiPC { true };
    std::atomic<bool> useAftertouch { true };
    std::atomic<bool> usePitchBend { true };
    std::atomic<int> midiChannel { 17 };
    std::atomic<int> wahControlCC { 11 };
    std::atomic<int> octaveShift { 0 };
    std::atomic<float> globalTuning { 440.0f };
    // The engine must be rebuilt for the current tuning and rate (a tuning change, or a rate
    // whose table still has to be measured); the "Retuner" serves it.
    std::atomic<bool> engineRebuildRequested { false };
    float pickupFeedback = 0.0f; // audio thread

    // Serialises the non-audio threads that touch the DSP objects (message thread, "Retuner").
    // The audio thread never takes it.
    juce::CriticalSection controlLock;

    // Hand-over between other threads and the audio thread.
    PendingParameterValues<Klavex::numParameters> pendingValues;   // values to apply
    PendingParameterValues<Klavex::numParameters> programValues;   // a recalled program's, see ApplyRecalledProgram
    PendingParameterValues<Klavex::numParameters> pendingMessages; // "UpdateParameter=" to send
    std::atomic<bool> pendingReleaseAll { false };   // AllNotesOff at the next block
    std::atomic<bool> pendingClearEffects { false }; // empty delays, reset reverb at the next block
    std::atomic<bool> pendingProgramClear { false }; // a recalled program's values and emptying
    // The processor whose program recall runs on this thread: its direct values wait in
    // programValues.
    static inline thread_local const KlavexAudioProcessor* recallingHere = nullptr;
    std::atomic<bool> pendingProgramChanged { false }; // MIDI recalled: tell the editor and host
    const ProgramSnapshot* bankSnapshot = nullptr;     // audio thread: the bank MIDI recalls from
    // The processor whose MIDI program change runs on this thread while nothing sounds.
    static inline thread_local const KlavexAudioProcessor* silentRecallHere = nullptr;
    std::atomic<bool> pendingCowbell { false };          // editor commands for the engine
    std::atomic<bool> pendingAftertouchReset { false };
    std::atomic<bool> pendingPitchBendReset { false };
    std::atomic<float> outputLevel { 0.0f };
    std::atomic<bool> pendingHammerRebuild { false }; // MIDI asked for buffer rebuilds
    std::atomic<bool> pendingReverbRebuild { false };

    std::unique_ptr<ServiceTimer> serviceTimer;
    bool editorWaitsForSound = false; // message thread
    void WakeTheEditorIfHeard();

    EditHistory editHistory; // message thread
    std::vector<bool> editedInStep; // per parameter: set by the editor inside the open step
    // Sets the values that differ between `target` and `other` (the step's other side) to `target`'s.
    void RestoreEditState (const EditHistory::State& target, const EditHistory::State& other);
    // Compare: set on the message thread; read on the audio thread (a rebuilt engine's values).
    std::atomic<bool> comparing { false };
    std::array<std::atomic<float>, Klavex::numParameters> comparedValues {};

    // The thread that ran the last block. Hosts apply automation on that thread just before the
    // block (outside processBlock), so such changes must take the audio-thread path too.
    std::atomic<std::thread::id> audioThreadId {};
    // The processor that prepareToPlay re-applies every value of on this thread.
    static inline thread_local const KlavexAudioProcessor* preparingHere = nullptr;
    bool IsAudioThread() const noexcept;

    static BusesProperties Buses();
    void Construct();
    void ReadGlobalOptions();
    void ResendAllParameters();
    void ReportEveryValueToAnLv2Host();
    // The processor whose values this thread reports to the host, not to its own dispatch.
    static inline thread_local const KlavexAudioProcessor* reportingHere = nullptr;
    void ApplyGlobalOptionValue (const juce::String& key, const juce::String& value);

    // The changes that go through the muting fade, one row each.
    enum MutedRow { wahSwitchRow, phaserSwitchRow, ampSwitchRow, ampTypeRow, programEmptyingRow, engineSwapRow };
    void ConnectMutedRows();

    // Dispatch (parameter index, normalised value).
    void Dispatch (int index, float value);         // any thread: the sound follows the value
    void ApplyDirect (int index, float value);      // audio thread
    void QueueMuted (int index, float value);       // any thread
    void RebuildHammerTips (float value);           // non-audio thread, controlLock held
    void RebuildReverb (float value);               // non-audio thread, controlLock held
    static bool IsMutedRow (int index);
    static bool IsRebuildRow (int index);

    // Audio thread, at the start of every block.
    void ApplyPendingChanges();
    void ApplyEditorCommands (CQelVrk& vrk);
    void HandleMidiMessage (const juce::MidiMessage& message);
    // A MIDI program change, at its place among the block's events.
    void RecallProgramFromMidi (int index);
    // Message thread: a program recall's surroundings (keys released, effects emptied, editor and
    // host told) around `applyValues`.
    void RecallWith (const std::function<void()>& applyValues);
    // Whether the output is too quiet for any change to be heard as a click.
    bool IsInaudible() const noexcept;
    void RenderBlock (juce::AudioBuffer<float>& buffer);
    // `numSamples` output pairs, each computed pair written `stride` times.
    void RenderSamples (float* left, float* right, int numSamples, int stride);
    // Whether a run of `count` exact zeros from the engine comes out of the effects as exact zeros
    // and the fade has nothing to do; if so, moves on what moves without sound (the LFOs, the
    // glides, the lines' positions, the fade's countdown) as `count` samples would.
    bool RestThroughEffects (int count);
    // Sets to zero the states of each stage whose states all lie in the dead band (see
    // effects/ExactZero.h), which would otherwise keep it from ever falling silent.
    void ZeroEffectsDeadBand();
    RestShortcut restShortcut = RestShortcut::EngineAndEffects;
    std::uint64_t restingRuns = 0;
    bool effectLinesEmpty = false; // the delay's and the reverb's lines were seen to hold only zeros
    int linesLookWait = 0;         // rests to let pass before looking at the lines again
    int linesLookInterval = 1;
    // Wah and amplifier filters, both delay lines and the reverb; audio thread.
    void ClearEffectStates();
    // A program change's work on the audio thread: the effects emptied and the recalled direct
    // values applied together, at the bottom of a fade while sound rings.
    void ApplyRecalledProgram();
    // Makes a rebuilt engine current and gives it every value; at a block's start or a fade's bottom.
    void AdoptRebuiltEngine();
    bool engineSwapQueued = false; // audio thread: a fade will adopt the rebuilt engine

    // An engine for `rate`: from that rate's table when it holds the current tuning; otherwise, in
    // real time, a provisional one sized from the table in use while the "Retuner" calibrates.
    // controlLock held.
    std::unique_ptr<CQelVrk> BuildEngineForRate (float rate);
    void RequestEngineRebuild();

    // Retuner: installs an engine built off the audio thread.
    void InstallRetunedEngine (std::unique_ptr<CQelVrk> newEngine);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KlavexAudioProcessor)
};
