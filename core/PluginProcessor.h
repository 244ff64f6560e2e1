#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "core/EditHistory.h"
#include "core/EditorNews.h"
#include "core/Parameters.h"
#include "instrument/KlavexInstrument.h"

class GlobalOptionsFile;
class QelProgramManager;

// The plug-in: an adapter between a host (or the standalone shell) and the instrument
// (KlavexInstrument, which owns the engine, the effect chain and the muting system). It owns the
// instrument, the program bank and the global options; it turns the host's parameters and MIDI
// buffers into the instrument's values and events, and keeps the state, the bus layout and the
// editor.
//
// Threads: the audio thread runs processBlock. A parameter change, on whatever thread the host
// makes it, only hands the value to the instrument, lock-free; the audio thread takes it at the
// start of its next block or piece of a block. Nothing that can run on the audio thread allocates,
// locks or posts a message: what the editor shows is published (EditorNews) for its timer to
// take, and the buffers the two rebuilding settings need and the host's notice of what MIDI moved
// are left to ServicePendingWork, which the processor's timer runs on the message thread. A MIDI program change recalls on the audio thread,
// at its sample, from an in-memory snapshot of the bank.
class KlavexAudioProcessor : public juce::AudioProcessor,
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
    float GetOutputLevel() const noexcept { return instrument.GetOutputLevel(); }
    static constexpr float inaudibleLevel = KlavexInstrument::inaudibleLevel;
    // What the editor has to show (values changed, the program changed, a retuning ended); its
    // timer takes them. Published from any thread.
    EditorNews& getEditorNews() noexcept { return editorNews; }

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
    int getHoldSamples() const noexcept { return instrument.HoldSamples(); }
    bool isConvertingRate() const noexcept { return instrument.IsConvertingRate(); }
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
    KlavexInstrument& getInstrument() noexcept { return instrument; }
    CQelVrk* getEngine() const noexcept { return instrument.GetEngine(); }
    WahWahWrapper* getWahWah() const noexcept { return instrument.GetWahWah(); }
    CPhaser* getPhaser() const noexcept { return instrument.GetPhaser(); }
    AmpSimWrapper* getAmpSim() const noexcept { return instrument.GetAmpSim(); }
    CPingPongDelay* getPingPongDelay() const noexcept { return instrument.GetPingPongDelay(); }
    FX_Reverb* getReverb() const noexcept { return instrument.GetReverb(); }
    SimpleVolumeWithMetering* getOutputVolume() const noexcept { return instrument.GetOutputVolume(); }
    CMutingSystem* getMutingSystem() noexcept { return instrument.GetMutingSystem(); }
    float getPickupFeedback() const noexcept { return instrument.GetPickupFeedback(); }
    int getMidiChannel() const noexcept { return instrument.midiOptions.channel.load(); }
    int getWahControlCC() const noexcept { return instrument.midiOptions.wahControlCC.load(); }
    int getOctaveShift() const noexcept { return instrument.midiOptions.octaveShift.load(); }
    float getGlobalTuning() const noexcept { return globalTuning.load(); }
    bool getReceiveMidiPC() const noexcept { return instrument.midiOptions.receiveProgramChange.load(); }
    bool getUseAftertouch() const noexcept { return instrument.midiOptions.useAftertouch.load(); }
    bool getUsePitchBend() const noexcept { return instrument.midiOptions.usePitchBend.load(); }
    bool isRetuning() const;
    // See KlavexInstrument::RestShortcut; only to compare with the full computation.
    using RestShortcut = KlavexInstrument::RestShortcut;
    void setRestShortcut (RestShortcut which) noexcept { instrument.SetRestShortcut (which); }
    std::uint64_t getRestingRuns() const noexcept { return instrument.RestingRuns(); }

    bool isMobileStandalone = false;

private:
    friend class Retuner;
    struct ServiceTimer;

    KlavexInstrument instrument;
    std::unique_ptr<QelProgramManager> programManager;
    // The device rate's internal rate, as the "Retuner" builds engines for it (controlLock).
    float internalSampleRate = 44100.0f;
    std::unique_ptr<Retuner> retuner;

    juce::String settingsFolder;
    std::unique_ptr<GlobalOptionsFile> globalOptions;
    juce::StringArray dataNotices;

    std::atomic<float> globalTuning { 440.0f };
    // The engine must be rebuilt for the current tuning and rate (a tuning change, or a rate
    // whose table still has to be measured); the "Retuner" serves it.
    std::atomic<bool> engineRebuildRequested { false };

    // Serialises the non-audio threads that touch the DSP objects (message thread, "Retuner").
    // The audio thread never takes it.
    juce::CriticalSection controlLock;

    EditorNews editorNews;
    // What the message thread still has to tell the host: the values MIDI moved (with the value),
    // and a MIDI program change.
    PendingParameterValues<Klavex::numParameters> pendingHostReports;
    std::atomic<bool> pendingProgramChanged { false };
    // The processor whose program recall runs on this thread: its plain values wait for the recall
    // (see KlavexInstrument::SetRecalledValue).
    static inline thread_local const KlavexAudioProcessor* recallingHere = nullptr;

    // Editor keyboard notes (touch-screen builds): filled by the message thread, emptied by the
    // audio thread, without a lock.
    static constexpr int kEditorQueueSize = 256;
    juce::AbstractFifo editorQueue { kEditorQueueSize };
    std::array<MidiEvent, kEditorQueueSize> editorEvents {};
    // The block's events in the instrument's form; made in prepareToPlay, never grown on the
    // audio thread (a block with more events is processed in pieces).
    std::vector<MidiEvent> blockEvents;
    float scratchPair[1] {}; // where a block without two channels points the instrument

    std::unique_ptr<ServiceTimer> serviceTimer;

    EditHistory editHistory; // message thread
    std::vector<bool> editedInStep; // per parameter: set by the editor inside the open step
    // Sets the values that differ between `target` and `other` (the step's other side) to `target`'s.
    void RestoreEditState (const EditHistory::State& target, const EditHistory::State& other);
    // Compare: set on the message thread; read on any thread.
    std::atomic<bool> comparing { false };
    std::array<std::atomic<float>, Klavex::numParameters> comparedValues {};

    static BusesProperties Buses();
    void Construct();
    void ReadGlobalOptions();
    void ResendAllParameters();
    void ReportEveryValueToAnLv2Host();
    // The processor whose values this thread reports to the host, not to its own dispatch.
    static inline thread_local const KlavexAudioProcessor* reportingHere = nullptr;
    void ApplyGlobalOptionValue (const juce::String& key, const juce::String& value);

    // Any thread: the sound follows the value.
    void Dispatch (int index, float value);
    // Message thread: a program recall's surroundings (keys released, effects emptied, editor and
    // host told) around `applyValues`.
    void RecallWith (const std::function<void()>& applyValues);
    // Audio thread, after the instrument's block: the parameters that MIDI moved take the value
    // (the host and the editor are told later, by ServicePendingWork).
    void TakeMidiChanges();
    // Builds what the rebuilding settings asked for (controlLock held).
    bool ServiceRebuilds();

    // An engine for `rate`: from that rate's table when it holds the current tuning; otherwise, in
    // real time, a provisional one sized from the table in use while the "Retuner" calibrates.
    // controlLock held.
    std::unique_ptr<CQelVrk> BuildEngineForRate (float rate);
    void RequestEngineRebuild();

    // Retuner: installs an engine built off the audio thread.
    void InstallRetunedEngine (std::unique_ptr<CQelVrk> newEngine);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KlavexAudioProcessor)
};
