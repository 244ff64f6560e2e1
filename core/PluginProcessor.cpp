#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"

#include "core/GlobalOptionsFile.h"
#include "core/MessageThreadDeletion.h"
#include "core/PluginMessageThreadPace.h"
#include "core/Retuner.h"
#include "programs/ProgramManager.h"

#include <algorithm>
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
    blockEvents.reserve (1024);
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
    return new KlavexAudioProcessorEditor (*this);
}

bool KlavexAudioProcessor::isRetuning() const
{
    return retuner != nullptr && retuner->isThreadRunning();
}

//==============================================================================
void KlavexAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // No block runs while the host prepares: every buffer is made here.
    const float rate = instrument.PrepareDeviceRate (sampleRate);
    setLatencySamples (instrument.LatencySamples());
    blockEvents.reserve ((size_t) juce::jlimit (1024, 16384, maximumBlockSize));
    {
        const juce::ScopedLock lock (controlLock); // the "Retuner" reads the rate
        if (rate != internalSampleRate)
        {
            internalSampleRate = rate;
            ResetDSP (rate);
        }
        ResendAllParameters();
        ServiceRebuilds();
    }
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

// Straight to the instrument: telling the host's wrapper would report a change that is none, and
// the value it reports is the one of this moment, which a host's newer value sent in the meantime
// would be overwritten with when the report reaches the host. Nor is the value set again: that
// would overwrite such a newer value in the parameter itself. The editor shows nothing new.
void KlavexAudioProcessor::ResendAllParameters()
{
    for (int i = 0; i < Klavex::numParameters; ++i)
        instrument.SetValue (i, GetSoundingValue (i));
}

void KlavexAudioProcessor::releaseResources()
{
    instrument.RequestReleaseAll();
    instrument.RequestClearEffects();
}

void KlavexAudioProcessor::QueueMidiFromEditor (const juce::MidiMessage& message)
{
    // A full queue drops the note: the editor's keyboard cannot outrun the audio thread by 256.
    const auto scope = editorQueue.write (1);
    if (scope.blockSize1 > 0)
        editorEvents[(size_t) scope.startIndex1] = MidiEvent::From (0, message.getRawData(), message.getRawDataSize());
}

//==============================================================================
void KlavexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals; // flush-to-zero and denormals-are-zero for this block
    if (programManager != nullptr)
        instrument.SetProgramBank (programManager->AdoptSnapshot());

    const int numSamples = buffer.getNumChannels() < 2 ? 0 : buffer.getNumSamples();
    float* left = numSamples > 0 ? buffer.getWritePointer (0) : scratchPair;
    float* right = numSamples > 0 ? buffer.getWritePointer (1) : scratchPair;
    const int lastOffset = std::max (0, numSamples - 1);

    blockEvents.clear();
    if (isMobileStandalone)
    {
        const auto scope = editorQueue.read (editorQueue.getNumReady());
        for (int i = 0; i < scope.blockSize1; ++i)
            blockEvents.push_back (editorEvents[(size_t) (scope.startIndex1 + i)]);
        for (int i = 0; i < scope.blockSize2; ++i)
            blockEvents.push_back (editorEvents[(size_t) (scope.startIndex2 + i)]);
    }
    // Events beyond what was reserved go in pieces of the block, cut at the first event that
    // would not fit, so the vector never grows here.
    int done = 0;
    for (const auto metadata : midi)
    {
        const int offset = juce::jlimit (done, lastOffset, metadata.samplePosition);
        if (blockEvents.size() == blockEvents.capacity())
        {
            for (auto& event : blockEvents)
                event.sampleOffset -= done;
            instrument.Process (left + done, right + done, offset - done, blockEvents.data(), (int) blockEvents.size());
            blockEvents.clear();
            done = offset;
        }
        blockEvents.push_back (MidiEvent::From (offset, metadata.data, metadata.numBytes));
    }
    for (auto& event : blockEvents)
        event.sampleOffset -= done;
    instrument.Process (left + done, right + done, numSamples - done, blockEvents.data(), (int) blockEvents.size());
    TakeMidiChanges();
}

//==============================================================================

bool KlavexAudioProcessor::ServicePendingWork()
{
    bool found = false;
    // The host hears of what MIDI moved; the parameter's own listener call (this processor's
    // among them) is no new change.
    pendingHostReports.Drain ([this, &found] (int index, float value) {
        const juce::ScopedValueSetter<const KlavexAudioProcessor*> reporting (reportingHere, this);
        getParameters().getUnchecked (index)->sendValueChangedMessageToListeners (value);
        found = true;
    });

    {
        const juce::ScopedLock lock (controlLock);
        found |= ServiceRebuilds();
        instrument.Engines().CollectRetired();
    }
    if (programManager != nullptr)
        programManager->CollectRetiredSnapshot();

    if (pendingProgramChanged.exchange (false))
    {
        editorNews.ProgramChanged();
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
