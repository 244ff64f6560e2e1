#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"

#include "core/AudioThreadScope.h"
#include "core/GlobalOptionsFile.h"
#include "core/MessageThreadDeletion.h"
#include "core/PluginMessageThreadPace.h"
#include "core/Retuner.h"
#include "effects/ExactZero.h"
#include "effects/OutputSaturation.h"
#include "programs/ProgramManager.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace
{
constexpr double kStringsReleaseSeconds = 10.0; // see getTailLengthSeconds
} // namespace

// Picks up, on the message thread, work that the audio thread hands over (see ServicePendingWork).
// The audio thread cannot start a timer, so this one keeps looking; but every tick wakes the
// host's timer and message threads, so after a second without work it looks five times less
// often, until work turns up again. Only the first change after a quiet spell waits the longer
// interval.
struct KlavexAudioProcessor::ServiceTimer : private juce::Timer
{
    static constexpr int busyMilliseconds = 20;
    static constexpr int idleMilliseconds = 100;
    static constexpr int quietTicksBeforeIdle = 1000 / busyMilliseconds;

    explicit ServiceTimer (KlavexAudioProcessor& p) : processor (&p) { startTimer (busyMilliseconds); }
    ~ServiceTimer() override { stopTimer(); }

    // The processor is going away (on whichever thread the host destroys it): waits for a callback
    // that is running, and makes any later one do nothing.
    void Detach()
    {
        stopTimer();
        const juce::ScopedLock lock (callbackLock);
        processor = nullptr;
    }

    void timerCallback() override
    {
        const juce::ScopedLock lock (callbackLock);
        if (processor == nullptr)
            return;
        Klavex::PaceThePluginMessageThread();
        processor->WakeTheEditorIfHeard();
        if (processor->ServicePendingWork())
        {
            quietTicks = 0;
            if (getTimerInterval() != busyMilliseconds)
                startTimer (busyMilliseconds);
        }
        else if (quietTicks < quietTicksBeforeIdle && ++quietTicks == quietTicksBeforeIdle)
        {
            startTimer (idleMilliseconds);
        }
    }

    juce::CriticalSection callbackLock;
    KlavexAudioProcessor* processor;
    int quietTicks = 0;
};

KlavexAudioProcessor::KlavexAudioProcessor() : KlavexAudioProcessor (DefaultSettingsFolder()) {}

// A stereo output, and a stereo input that is never read. The VST3 wrapper of the JUCE version in
// use copies a channel map (a heap vector) for every input bus on every block, which would
// allocate on the audio thread: loaded as a VST3, the instrument has no input bus. Nor as an LV2:
// hosts that do not read the plug-in's class take one with audio inputs for an effect.
juce::AudioProcessor::BusesProperties KlavexAudioProcessor::Buses()
{
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto loadedAs = juce::PluginHostType::getPluginLoadedAs();
    if (loadedAs == wrapperType_VST3 || loadedAs == wrapperType_LV2)
        return BusesProperties().withOutput ("Output", stereo, true);
    return BusesProperties().withInput ("Input", stereo, true).withOutput ("Output", stereo, true);
}

KlavexAudioProcessor::KlavexAudioProcessor (const juce::String& dataFolder) : AudioProcessor (Buses())
{
    settingsFolder = dataFolder.endsWith ("/") ? dataFolder : dataFolder + "/";
    Construct();
}

void KlavexAudioProcessor::Construct()
{
    juce::File (settingsFolder).createDirectory(); // every later file operation finds it
    globalOptions = std::make_unique<GlobalOptionsFile> (juce::File (settingsFolder + "Klavex.globals"));
    dataNotices.add (globalOptions->TakeNotice());

    for (int i = 0; i < Klavex::numParameters; ++i)
    {
        const auto& row = Klavex::Parameters[i];
        const juce::String id (row.paramID);
        const auto prefix = id.substring (0, 3);
        const bool discrete = prefix.equalsIgnoreCase ("cmb") || prefix.equalsIgnoreCase ("btn")
                              || row.maxValue > 1.0f;
        const auto range = discrete ? juce::NormalisableRange<float> (0.0f, row.maxValue, 1.0f, 1.0f)
                                    : juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f);
        auto parameter = std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
            juce::ParameterID { id, 0 }, row.paramName, range, row.defaultValue,
            juce::AudioProcessorValueTreeStateParameterAttributes().withMeta (true).withDiscrete (discrete));
        parameter->addListener (this);
        addParameter (parameter.release());
    }

    ReadGlobalOptions();
    ConnectMutedRows();
    ResetDSP (44100.0f);
    retuner = std::make_unique<Retuner> (*this);

    programManager = std::make_unique<QelProgramManager> (settingsFolder, getParameters());
    programManager->LoadAtStartUp();
    dataNotices.add (programManager->TakeNotice());
    dataNotices.removeEmptyStrings();
    programManager->RecallProgramAtIndex (0);

    serviceTimer = std::make_unique<ServiceTimer> (*this);
}

KlavexAudioProcessor::~KlavexAudioProcessor()
{
    // The service timer and the settings file's saving timer may be on their way on the message
    // thread while a host destroys the processor on another: see DeleteOnMessageThread.
    serviceTimer->Detach();
    DeleteOnMessageThread (std::move (serviceTimer));
    retuner.reset(); // waits for a running tuning pass
    if (globalOptions != nullptr && globalOptions->NeedsSaving())
        globalOptions->Save();
    DeleteOnMessageThread (std::move (globalOptions));
    for (auto* parameter : getParameters())
        parameter->removeListener (this);
}

juce::StringArray KlavexAudioProcessor::TakeDataNotices()
{
    return std::exchange (dataNotices, {});
}

juce::String KlavexAudioProcessor::DefaultSettingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
           + "/" + "Orvanta" + "/" + "Klavex" + "/";
}

// The tail a host renders past the last note (freezing or bouncing a track): the strings' release,
// then the delay's echoes, then the reverb's tail (the delay feeds the reverb, so the three follow
// one another), each until it has fallen 60 dB below the sound that went in, for the settings of
// this moment. The strings' part is a fixed bound: the longest release of any key at any "Release
// Length", measured (the bass strings ring longest). With every setting at its longest the whole
// is under 3 minutes, most of it the delay at full feedback. Hosts ask rarely; the values are
// read, never locked, so any thread may ask.
double KlavexAudioProcessor::getTailLengthSeconds() const
{
    const auto& parameters = getParameters();
    const auto value = [&parameters] (int index) { return parameters.getUnchecked (index)->getValue(); };
    return kStringsReleaseSeconds
           + CPingPongDelay::TailSeconds (value (Klavex::DelayLevel), value (Klavex::DelayTime), value (Klavex::DelayFeedback),
                                          value (Klavex::DelaySpread))
           + FX_Reverb::TailSeconds (value (Klavex::ReverbLevel), value (Klavex::ReverbDecay), value (Klavex::ReverbDamp),
                                     value (Klavex::ReverbSize));
}

bool KlavexAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessorEditor* KlavexAudioProcessor::createEditor()
{
    auto* editor = new KlavexAudioProcessorEditor (*this);
    removeAllActionListeners();
    addActionListener (editor);
    return editor;
}

bool KlavexAudioProcessor::IsAudioThread() const noexcept
{
    if (AudioThreadScope::IsActive())
        return true;
    return preparingHere != this && std::this_thread::get_id() == audioThreadId.load (std::memory_order_relaxed);
}

bool KlavexAudioProcessor::isRetuning() const
{
    return retuner != nullptr && retuner->isThreadRunning();
}

//==============================================================================
void KlavexAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const auto plan = DeviceRatePlan::For (sampleRate);
    const float rate = plan.internalRate;
    holdSamples = plan.holdSamples;
    // Every buffer of the conversion is made here; the blocks only use them. A rate the library
    // refuses plays unconverted rather than not at all.
    if (plan.converts)
        rateConverter.Prepare (rate, sampleRate);
    else
        rateConverter.Release();
    setLatencySamples (rateConverter.LatencySamples());
    {
        const juce::ScopedLock lock (controlLock); // the "Retuner" reads the rate
        if (rate != internalSampleRate)
        {
            internalSampleRate = rate;
            ResetDSP (rate);
        }
    }
    // The host runs no block while it prepares, even when it prepares on the thread that ran the
    // last one: the values go the way of any thread's, so buffers are rebuilt here and now instead
    // of at some later block.
    const juce::ScopedValueSetter<const KlavexAudioProcessor*> preparing (preparingHere, this);
    ResendAllParameters();
    // The LV2 wrapper prepares once, from its constructor, after it began listening.
    ReportEveryValueToAnLv2Host();
}

// An LV2 host learns a parameter's value only from the plug-in's reports, and the wrapper reports
// only values that change: a host would show the values of the plug-in's description (or none)
// instead of those the plug-in was made with or restored to, in its controls and automation
// lanes. So every value is reported once, to the host's listener only (the sound has them
// already). A VST3 host asks for values itself; a change reported there would be taken for an edit.
void KlavexAudioProcessor::ReportEveryValueToAnLv2Host()
{
    if (wrapperType != wrapperType_LV2)
        return;
    const juce::ScopedValueSetter<const KlavexAudioProcessor*> reporting (reportingHere, this);
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

// Straight to the processor's own dispatch: telling the host's wrapper would report a change that
// is none, and the value it reports is the one of this moment, which a host's newer value sent in
// the meantime would be overwritten with when the report reaches the host. Nor is the value set
// again: that would overwrite such a newer value in the parameter itself.
void KlavexAudioProcessor::ResendAllParameters()
{
    for (int i = 0; i < Klavex::numParameters; ++i)
        Dispatch (i, GetSoundingValue (i));
}

void KlavexAudioProcessor::releaseResources()
{
    pendingReleaseAll = true;
    pendingClearEffects = true;
}

void KlavexAudioProcessor::QueueMidiFromEditor (const juce::MidiMessage& message)
{
    const juce::SpinLock::ScopedLockType lock (midiQueueLock);
    midiQueue.addEvent (message, 0);
}

//==============================================================================
void KlavexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals; // flush-to-zero and denormals-are-zero for this block
    const AudioThreadScope onAudioThread;
    audioThreadId.store (std::this_thread::get_id(), std::memory_order_relaxed);

    if (engine.Current() == nullptr)
        return;

    ApplyPendingChanges();

    if (isMobileStandalone)
    {
        // The editor holds this lock only to append; if it does right now, its notes wait a block.
        const juce::SpinLock::ScopedTryLockType lock (midiQueueLock);
        if (lock.isLocked())
        {
            midi.addEvents (midiQueue, 0, -1, 0);
            midiQueue.clear();
        }
    }

    for (const auto metadata : midi)
        HandleMidiMessage (metadata.getMessage());

    RenderBlock (buffer);
    outputLevel.store (outputVolume->MeterValue(), std::memory_order_relaxed);
}

void KlavexAudioProcessor::ApplyPendingChanges()
{
    if (engine.Latest() != engine.Current() && ! engineSwapQueued)
    {
        // The new engine starts silent, so swapping while strings ring would cut them: then the
        // swap waits for the bottom of a muting fade. Silence cannot click.
        if (IsInaudible())
        {
            AdoptRebuiltEngine();
        }
        else
        {
            mutingSystem.MuteQ (engineSwapRow, 0.0f);
            engineSwapQueued = true;
        }
    }
    auto* vrk = engine.Current();

    if (pendingReleaseAll.exchange (false))
        vrk->AllNotesOff();

    if (pendingClearEffects.exchange (false))
        ClearEffectStates();

    if (pendingProgramClear.exchange (false))
    {
        // Cut while they ring, the echoes and the hall would click, and so would the pickup and
        // tone switches flipping under ringing strings: then both wait for the bottom of the
        // muting fade that the recall's other switches share. Silence cannot click.
        if (IsInaudible())
            ApplyRecalledProgram();
        else
            mutingSystem.MuteQ (programEmptyingRow, 0.0f);
    }
    if (programManager != nullptr)
        bankSnapshot = programManager->AdoptSnapshot();

    pendingValues.Drain ([this] (int index, float value) { ApplyDirect (index, value); });
    vrk->BeginBlock();
    ApplyEditorCommands (*vrk);
}

void KlavexAudioProcessor::AdoptRebuiltEngine()
{
    engineSwapQueued = false;
    if (! engine.AdoptPending())
        return;
    // A rebuilt engine starts from its construction state: give it every current value.
    for (int i = 0; i < Klavex::numParameters; ++i)
        if (! IsRebuildRow (i) && ! IsMutedRow (i))
            ApplyDirect (i, GetSoundingValue (i));
    engine.Current()->BeginBlock();
}

void KlavexAudioProcessor::ClearEffectStates()
{
    wahWah->ClearStates();
    ampSim->ClearStates();
    pingPongDelay->Reset();
    reverb->Reset();
}

void KlavexAudioProcessor::ApplyRecalledProgram()
{
    ClearEffectStates();
    programValues.Drain ([this] (int index, float value) { ApplyDirect (index, value); });
}

void KlavexAudioProcessor::RenderBlock (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    if (buffer.getNumChannels() < 2 || numSamples == 0)
        return;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    if (rateConverter.IsActive())
    {
        rateConverter.Process (left, right, numSamples,
                               [this] (float* l, float* r, int n) { RenderSamples (l, r, n, 1); });
        // Between full-scale samples the converted signal can overshoot a little: held at full
        // scale too.
        juce::FloatVectorOperations::clip (left, left, -1.0f, 1.0f, numSamples);
        juce::FloatVectorOperations::clip (right, right, -1.0f, 1.0f, numSamples);
    }
    else
        RenderSamples (left, right, numSamples, holdSamples + 1);
}

void KlavexAudioProcessor::RenderSamples (float* left, float* right, int numSamples, int stride)
{
    // The chain runs in short runs, every sample through the same arithmetic in the same order
    // as a sample-by-sample loop:
    // - the engine, then the mono stages (wah, phaser, amplifier, saturation) and the muting fade
    //   sample by sample. With pickup feedback, each output feeds the engine's next sample, so
    //   the engine goes sample by sample with them; without it (amount 0, the feedback return
    //   carries only zeros) the engine renders the whole run first, and the processor can then
    //   overlap one sample's effects with the next one's instead of waiting on each in turn.
    //   While a fade is pending the engine also goes sample by sample, since the fade's actions
    //   may change its settings (a recalled program's) at any sample.
    // - the stereo stages (delay, reverb, volume) a run at a time, which keeps their states in
    //   registers. A run is cut at a fade's bottom: that sample's gain is taken, and the fade's
    //   actions run, once every stage has processed it, so that what the actions change starts
    //   with the very next sample in every stage.
    constexpr int kRunLength = 256;
    float mono[kRunLength];
    float fade[kRunLength];
    StereoSample pairs[kRunLength];

    // Local references: the stores could otherwise alias the objects' float members and make the
    // compiler reload every pointer each sample.
    // A fade's action may swap the engine (see AdoptRebuiltEngine): it is looked up again then.
    auto* vrk = engine.Current();
    auto& wah = *wahWah;
    auto& phase = *phaser;
    auto& amp = *ampSim;
    auto& delay = *pingPongDelay;
    auto& rev = *reverb;
    auto& volume = *outputVolume;
    auto& muting = mutingSystem;
    float feedbackAmount = pickupFeedback; // an action may change it

    // Mono stages and fade gains for samples [from, to); returns where it stopped: `to`, or just
    // after a fade's bottom, whose gain is left to take (`bottomAt`).
    int bottomAt = -1;
    auto monoStages = [&] (auto engineRendered, int from, int to)
    {
        for (int i = from; i < to; ++i)
        {
            float x;
            if constexpr (engineRendered)
                x = mono[i];
            else
                x = vrk->RenderSample();
            x = wah.Process (x);
            x = phase.Process (x);
            x = amp.Process (x);
            const float y = OutputSaturation (x);
            if constexpr (! engineRendered)
                vrk->FeedbackTap (feedbackAmount * y);
            mono[i] = y;

            if (muting.ActionsRunNext())
            {
                bottomAt = i;
                return i + 1;
            }
            fade[i] = muting.NextGain();
        }
        return to;
    };

    for (int n = 0; n < numSamples;)
    {
        const int count = std::min (kRunLength, (numSamples - n + stride - 1) / stride);
        const bool engineAhead = feedbackAmount == 0.0f && muting.IsIdle();
        // An engine at rest in its build state gives zeros: the effects' last traces are let go
        // (with or without the shortcut, so that both compute the same).
        if (engineAhead && vrk->IsSilentAsBuilt())
            ZeroEffectsDeadBand();
        if (engineAhead && vrk->RenderSamples (mono, count, restShortcut != RestShortcut::None)
            && restShortcut == RestShortcut::EngineAndEffects && IsExactZero (mono[0]) && RestThroughEffects (count))
        {
            // Exactly what the stages would give: zeros, held `stride` times.
            const int end = std::min (numSamples, n + count * stride);
            std::fill (left + n, left + end, 0.0f);
            std::fill (right + n, right + end, 0.0f);
            n = end;
            ++restingRuns;
            continue;
        }
        // The delay and reverb may write what is not zero now.
        effectLinesEmpty = false;

        for (int from = 0; from < count;)
        {
            const int to = engineAhead ? monoStages (std::true_type {}, from, count)
                                       : monoStages (std::false_type {}, from, count);
            const int length = to - from;
            delay.ProcessBlock (mono + from, pairs + from, length);
            rev.ProcessBlock (pairs + from, length);
            volume.ProcessBlock (pairs + from, length);
            if (bottomAt >= 0)
            {
                fade[bottomAt] = muting.NextGain(); // runs the actions
                feedbackAmount = pickupFeedback;
                vrk = engine.Current();
                bottomAt = -1;
            }
            from = to;
        }

        for (int i = 0; i < count; ++i)
        {
            const StereoSample pair = CMutingSystem::Apply (fade[i], pairs[i]);
            // The delay and the reverb add to the saturated signal: the output is held at full
            // scale, which leaves every sample within it untouched.
            const float outLeft = std::clamp (pair.left, -1.0f, 1.0f);
            const float outRight = std::clamp (pair.right, -1.0f, 1.0f);
            for (const int end = std::min (numSamples, n + stride); n < end; ++n)
            {
                left[n] = outLeft;
                right[n] = outRight;
            }
        }
    }
}

void KlavexAudioProcessor::ZeroEffectsDeadBand()
{
    wahWah->ZeroDeadBand();
    phaser->ZeroDeadBand();
    ampSim->ZeroDeadBand();
    pingPongDelay->ZeroDeadBand();
    reverb->ZeroDeadBand();
}

bool KlavexAudioProcessor::RestThroughEffects (int count)
{
    auto& delay = *pingPongDelay;
    auto& rev = *reverb;
    if (! (wahWah->IsSilent() && phaser->IsSilent() && ampSim->IsSilent() && delay.IsSilentBesideLines()
           && rev.IsSilentBesideLines()))
    {
        linesLookInterval = 1;
        return false;
    }
    if (! effectLinesEmpty)
    {
        // Reading the lines costs about as much as a run through them: while their echoes die
        // away, they are read at doubling intervals, up to about one in 64 runs.
        if (linesLookWait > 0)
        {
            --linesLookWait;
            return false;
        }
        effectLinesEmpty = delay.LinesHoldOnlyZeros() && rev.LinesHoldOnlyZeros();
        if (! effectLinesEmpty)
        {
            linesLookWait = linesLookInterval;
            linesLookInterval = std::min (2 * linesLookInterval, 64);
            return false;
        }
        linesLookInterval = 1;
    }
    if (! mutingSystem.IsSteady())
        return false;

    mutingSystem.SkipSteady (count);
    wahWah->AdvanceSilent (count);
    phaser->AdvanceSilent (count);
    delay.AdvanceSilent (count);
    rev.AdvanceSilent (count);
    outputVolume->AdvanceSilent (count);
    return true;
}

//==============================================================================
void KlavexAudioProcessor::WakeTheEditorIfHeard()
{
    if (editorWaitsForSound && GetOutputLevel() >= inaudibleLevel)
    {
        editorWaitsForSound = false;
        sendActionMessage ("Audible");
    }
}

bool KlavexAudioProcessor::ServicePendingWork()
{
    bool found = false;
    const uint32_t messages = pendingMessages.TakeMask();
    for (int i = 0; i < Klavex::numParameters; ++i)
        if (messages & (1u << i))
            sendActionMessage ("UpdateParameter=" + juce::String (i));
    found |= messages != 0;

    {
        const juce::ScopedLock lock (controlLock);
        if (pendingHammerRebuild.exchange (false))
        {
            RebuildHammerTips (GetSoundingValue (Klavex::HammerTipsHardness));
            found = true;
        }
        if (pendingReverbRebuild.exchange (false))
        {
            RebuildReverb (GetSoundingValue (Klavex::ReverbSize));
            found = true;
        }
        engine.CollectRetired();
    }
    if (programManager != nullptr)
        programManager->CollectRetiredSnapshot();

    if (pendingProgramChanged.exchange (false))
    {
        sendActionMessage ("ProgramChanged");
        updateHostDisplay();
        found = true;
    }

    // A request made just as the "Retuner" finished its last pass found it still running.
    if (engineRebuildRequested.load() && retuner != nullptr && ! retuner->isThreadRunning())
    {
        retuner->startThread();
        found = true;
    }
    return found;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KlavexAudioProcessor();
}
