#include "core/PluginProcessor.h"

KlavexAudioProcessor::KlavexAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    settingsFolder = DefaultSettingsFolder();

    juce::PropertiesFile::Options options;
    options.applicationName = "Klavex";
    options.filenameSuffix = ".globals";
    options.folderName = settingsFolder;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    globalOptions = std::make_unique<juce::PropertiesFile> (options);
    globalOptions->save(); // creates the data folder, so every later file operation finds it

    for (int i = 0; i < Klavex::numParameters; ++i)
    {
        const auto& row = Klavex::Parameters[i];
        const juce::String id (row.paramID);
        const bool discrete = id.substring (0, 3).equalsIgnoreCase ("cmb")
                              || id.substring (0, 3).equalsIgnoreCase ("btn")
                              || row.maxValue > 1.0f;
        const auto range = discrete ? juce::NormalisableRange<float> (0.0f, row.maxValue, 1.0f, 1.0f)
                                    : juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f);
        auto parameter = std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
            juce::ParameterID { id, 0 }, row.paramName, range, row.defaultValue,
            juce::AudioProcessorValueTreeStateParameterAttributes().withMeta (true).withDiscrete (discrete));
        parameter->addListener (this);
        addParameter (parameter.release());
    }

    globalOptions->reload();
    ReadGlobalOptions();
    ResetDSP (44100.0f);
}

KlavexAudioProcessor::~KlavexAudioProcessor()
{
    if (globalOptions != nullptr && globalOptions->needsToBeSaved())
        globalOptions->save();
}

juce::String KlavexAudioProcessor::DefaultSettingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
           + "/" + "Orvanta" + "/" + "Klavex" + "/";
}

bool KlavexAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessorEditor* KlavexAudioProcessor::createEditor()
{
    auto* editor = new juce::GenericAudioProcessorEditor (*this);
    removeAllActionListeners();
    return editor;
}

void KlavexAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const bool rate48k = sampleRate == 48000.0 || sampleRate == 96000.0 || sampleRate == 192000.0
                         || sampleRate == 384000.0;
    const float rate = rate48k ? 48000.0f : 44100.0f;
    holdSamples = static_cast<int> (sampleRate / rate) - 1;
    if (rate != internalSampleRate)
    {
        internalSampleRate = rate;
        ResetDSP (rate);
    }
    ResendAllParameters();
}

void KlavexAudioProcessor::ResendAllParameters()
{
    for (auto* parameter : getParameters())
    {
        const float v = parameter->getValue();
        parameter->setValue (v);
        parameter->sendValueChangedMessageToListeners (v);
    }
}

void KlavexAudioProcessor::releaseResources() {}

void KlavexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

void KlavexAudioProcessor::ResetDSP (float) {}

void KlavexAudioProcessor::parameterValueChanged (int, float) {}

int KlavexAudioProcessor::getNumPrograms() { return 1; }
int KlavexAudioProcessor::getCurrentProgram() { return 0; }
void KlavexAudioProcessor::setCurrentProgram (int) {}
const juce::String KlavexAudioProcessor::getProgramName (int) { return {}; }
void KlavexAudioProcessor::changeProgramName (int, const juce::String&) {}
void KlavexAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void KlavexAudioProcessor::setStateInformation (const void*, int) {}

void KlavexAudioProcessor::ReadGlobalOptions() {}
void KlavexAudioProcessor::SetGlobalOption (const juce::String&, const juce::String&) {}
juce::String KlavexAudioProcessor::GetGlobalOption (const juce::String&, const juce::String& d) { return d; }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KlavexAudioProcessor();
}
