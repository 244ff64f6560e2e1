/*
 * Hosts the processor for the standalone program. The constructor creates the processor, then
 * init() wires the device manager to this object and the player, restores the saved device setup
 * and processor state, and only then hands the processor to the player. Each audio block passes
 * through audioDeviceIOCallbackWithContext to the player; when input is muted, the device input is
 * swapped for a zeroed buffer. The mute switch lives in a Value on the message thread and is
 * mirrored by valueChanged into an atomic that the audio thread reads. The destructor deletes the
 * processor before it writes the device setup and the mute switch back.
 */
#include "standalone/StandalonePluginHolder.h"

#include "core/UntrustedXml.h"
#include "standalone/SettingsComponent.h"
#include "standalone/SettingsFile.h"

namespace QelStandalone
{
namespace
{
const juce::Identifier filterStateKey (SettingsFile::stateKey);
const juce::Identifier audioSetupKey ("audioSetup");
const juce::Identifier shouldMuteInputKey ("shouldMuteInput");
} // namespace

StandalonePluginHolder::StandalonePluginHolder (juce::PropertySet* settingsToUse,
                                                bool takeOwnershipOfSettings,
                                                const juce::String& preferredDefaultDeviceName,
                                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                const juce::Array<PluginInOuts>& channels,
                                                bool shouldAutoOpenMidiDevices)
    : settings (settingsToUse, takeOwnershipOfSettings),
      channelConfiguration (channels),
      autoOpenMidiDevices (shouldAutoOpenMidiDevices)
{
    // The listener is added before the assignment, so valueChanged copies true into muteInput
    // straight away.
    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    // Must come before init(): getChannelCount and init() read the processor.
    createPlugin();

    if (preferredSetupOptions != nullptr)
        options = std::make_unique<juce::AudioDeviceManager::AudioDeviceSetup> (*preferredSetupOptions);

    // Input is opened only when the first configuration or the main input bus has channels. With
    // the window's { 0, 2 } it stays closed.
    init (getChannelCount (true) > 0, preferredDefaultDeviceName);
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    stopTimer();
    deletePlugin(); // before the devices close, so the processor never sees a half-closed device

    if (settings != nullptr)
    {
        // A missing state is stored as an empty string, which init() reads back as no saved setup.
        const auto state = deviceManager.createStateXml();
        settings->setValue (audioSetupKey.toString(),
                            state != nullptr ? state->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                             : juce::String());
        settings->setValue (shouldMuteInputKey.toString(), (bool) shouldMuteInput.getValue());
    }

    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (this);
}

int StandalonePluginHolder::getChannelCount (bool isInput) const
{
    // Only the first configuration counts. With { 0, 2 }, inputs give 0 and outputs give 2.
    if (! channelConfiguration.isEmpty())
        return isInput ? channelConfiguration.getReference (0).numIns : channelConfiguration.getReference (0).numOuts;
    if (processor != nullptr)
        if (auto* bus = processor->getBus (isInput, 0))
            return bus->getDefaultLayout().size();
    return 0;
}

void StandalonePluginHolder::createPlugin()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor.reset (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    processor->disableNonMainBuses();
    // Provisional values. The player sets the device's real rate and block size when the device
    // starts.
    processor->setRateAndBufferSizeDetails (44100, 512);

    // Only a processor with both inputs and outputs can feed its output back into its input.
    processorHasPotentialFeedbackLoop = getChannelCount (true) > 0 && getChannelCount (false) > 0;
}

void StandalonePluginHolder::deletePlugin()
{
    stopPlaying();
    processor = nullptr;
}

void StandalonePluginHolder::init (bool enableAudioInput, const juce::String& preferredDefaultDeviceName)
{
    deviceManager.addAudioCallback (this);
    deviceManager.addMidiInputDeviceCallback ({}, &player);

    std::unique_ptr<juce::XmlElement> savedState;
    if (settings != nullptr)
    {
        // Text that does not parse, or parses into something else, counts as no saved setup.
        savedState = UntrustedXml::Parse (settings->getValue (audioSetupKey.toString())).root;
        // Parsed XML with any other root tag is discarded, so the device manager never sees it.
        if (savedState != nullptr && ! savedState->hasTagName ("DEVICESETUP"))
            savedState = nullptr;
        // With no stored value, input starts muted.
        shouldMuteInput = settings->getBoolValue (shouldMuteInputKey.toString(), true);
    }

    // JACK is probed only when neither saved state, setup options nor a preferred device name
    // choose a device.
    if (savedState == nullptr && options == nullptr && preferredDefaultDeviceName.isEmpty())
        savedState = RunningJackServerSetup();

    // With no device at all this leaves the manager closed; the editor still works.
    deviceManager.initialise (enableAudioInput ? getChannelCount (true) : 0, getChannelCount (false),
                              savedState.get(), true, preferredDefaultDeviceName, options.get());

    if (settings != nullptr)
    {
        juce::MemoryBlock data;
        // If decoding fails or yields no bytes, the processor keeps the state it was created with.
        if (SettingsFile::DecodeBlob (settings->getValue (filterStateKey.toString()), data) && data.getSize() > 0)
            processor->setStateInformation (data.getData(), (int) data.getSize());
    }

    // Until now the player has had no processor, so blocks from a device opened above never reach
    // a processor without its restored state.
    player.setProcessor (processor.get());

    if (autoOpenMidiDevices)
        startTimer (500);
}

std::unique_ptr<juce::XmlElement> StandalonePluginHolder::RunningJackServerSetup()
{
    // On Linux a running JACK server is where musicians want the sound; the framework would
    // otherwise try ALSA first, whose card the server holds.
    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != "JACK")
            continue;
        // Device names are only available after a scan.
        type->scanForDevices();
        const auto outputs = type->getDeviceNames (false);
        // A JACK type with no outputs ends the search with no setup, and the framework falls back
        // to its own choice.
        if (outputs.isEmpty())
            return nullptr;
        auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
        setup->setAttribute ("deviceType", type->getTypeName());
        // getDefaultDeviceIndex can return -1; clamping picks the first name then.
        setup->setAttribute ("audioOutputDeviceName", outputs[juce::jmax (0, type->getDefaultDeviceIndex (false))]);
        return setup;
    }
    return nullptr;
}

void StandalonePluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    processor->getStateInformation (data);
    // Stored as base64 text, which init() decodes through SettingsFile::DecodeBlob.
    settings->setValue (filterStateKey.toString(), data.toBase64Encoding());
}

void StandalonePluginHolder::showAudioSettingsDialog()
{
    int maxIns = juce::jmax (0, channelConfiguration.isEmpty() ? 0 : (int) channelConfiguration[0].numIns);
    int maxOuts = juce::jmax (0, channelConfiguration.isEmpty() ? 0 : (int) channelConfiguration[0].numOuts);
    // The processor's default bus layouts override the configuration. For a processor with a
    // stereo output bus and no input bus, the result is maxIns 0 (from { 0, 2 }) and maxOuts 2.
    if (auto* bus = processor->getBus (true, 0))
        maxIns = bus->getDefaultLayout().size();
    if (auto* bus = processor->getBus (false, 0))
        maxOuts = bus->getDefaultLayout().size();

    auto content = std::make_unique<SettingsComponent> (*this, deviceManager, maxIns, maxOuts);
    content->setSize (500, 550);

    juce::DialogWindow::LaunchOptions dialog;
    dialog.dialogTitle = TRANS ("Audio/MIDI Settings");
    dialog.dialogBackgroundColour = content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    dialog.escapeKeyTriggersCloseButton = true;
    dialog.useNativeTitleBar = true;
    dialog.resizable = false;
    dialog.content.setOwned (content.release());
    // Returns at once; the dialog owns the content from here on.
    dialog.launchAsync();
}

void StandalonePluginHolder::stopPlaying()
{
    player.setProcessor (nullptr);
}

void StandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                               float* const* outputChannelData, int numOutputChannels,
                                                               int numSamples,
                                                               const juce::AudioIODeviceCallbackContext& context)
{
    if (muteInput.load())
    {
        // The buffer is zeroed in audioDeviceAboutToStart, so this clear runs only if that flag
        // was reset.
        if (! emptyBufferCleared)
        {
            emptyBuffer.clear();
            emptyBufferCleared = true;
        }
        inputChannelData = emptyBuffer.getArrayOfReadPointers();
        // The zero buffer holds as many channels as the device had active inputs at start, so the
        // player never reads past it.
        numInputChannels = juce::jmin (numInputChannels, emptyBuffer.getNumChannels());
    }

    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData,
                                             numOutputChannels, numSamples, context);
}

void StandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // Sized off the audio thread, before the first block. For example, 2 active inputs at 256
    // samples give 2 × 256 zeros.
    emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(),
                         device->getCurrentBufferSizeSamples());
    emptyBuffer.clear();
    emptyBufferCleared = true;

    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void StandalonePluginHolder::audioDeviceStopped()
{
    // Reverse of the start: the MIDI output is detached before the player stops, and the buffer is
    // freed.
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
    emptyBufferCleared = false;
}

void StandalonePluginHolder::valueChanged (juce::Value& value)
{
    // Called on the message thread; the atomic lets the audio thread read the switch without a
    // lock.
    muteInput = (bool) value.getValue();
}

void StandalonePluginHolder::timerCallback()
{
    const auto available = juce::MidiInput::getAvailableDevices();
    // An unchanged device list costs one comparison per tick.
    if (available == lastMidiDevices)
        return;

    // Only differences are applied. For example, going from {A, B} to {B, C} disables A, enables C
    // and leaves B untouched.
    for (const auto& device : lastMidiDevices)
        if (! available.contains (device))
            deviceManager.setMidiInputDeviceEnabled (device.identifier, false);

    for (const auto& device : available)
        if (! lastMidiDevices.contains (device))
            deviceManager.setMidiInputDeviceEnabled (device.identifier, true);

    lastMidiDevices = available;
}
} // namespace QelStandalone
