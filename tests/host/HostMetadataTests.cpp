#include "tests/host/ExpectedParameters.h"
#include "tests/host/PluginHost.h"

// What a host sees before and after loading: the bundle's description, buses, MIDI and the 32
// parameters, checked against the instrument's parameter table written out here (not read from
// the plug-in's own code).
using namespace PluginHost;

namespace
{

using HostedMetadata = HostedPlugin;

void ExpectParametersMatchTheTable (juce::AudioPluginInstance& plugin)
{
    const auto parameters = InstrumentParameters (plugin);
    ASSERT_EQ (parameters.size(), numExpected);
    for (int i = 0; i < numExpected; ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* parameter = parameters[i];
        SCOPED_TRACE (::testing::Message() << "parameter " << i << " (" << expected.name << ")");
        EXPECT_EQ (parameter->getName (100), juce::String (expected.name));
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_EQ (parameter->isDiscrete(), expected.discrete);
        if (expected.discrete)
            EXPECT_EQ (parameter->getNumSteps(), static_cast<int> (expected.maxValue) + 1);
        else
            EXPECT_EQ (parameter->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
        // Hosts see normalised values: the plain default over the range.
        const float defaultNormalised = expected.defaultValue / expected.maxValue;
        EXPECT_NEAR (parameter->getDefaultValue(), defaultNormalised, 1.0e-6f);
        // Program 0 of the factory bank is what a new instance plays; its values lie in range.
        EXPECT_GE (parameter->getValue(), 0.0f);
        EXPECT_LE (parameter->getValue(), 1.0f);
        // The extremes of the range read back as such (a choice list's last item, a switch's on).
        const auto top = parameter->getText (1.0f, 100);
        const auto bottom = parameter->getText (0.0f, 100);
        EXPECT_NE (top, bottom);
    }
}
} // namespace

TEST_P (HostedMetadata, DescriptionNamesTheInstrument)
{
    const auto description = Describe (GetParam());
    ASSERT_EQ (description.name, "Klavex") << "bundle not found or misnamed";
    EXPECT_EQ (description.manufacturerName, "Orvanta");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numOutputChannels, 2);
    // No audio input: hosts that do not read the plug-in's class take one with inputs for an effect.
    EXPECT_EQ (description.numInputChannels, 0);
    if (GetParam() == Format::VST3)
        EXPECT_TRUE (description.category.contains ("Instrument")) << description.category;
    else
        EXPECT_TRUE (description.category.startsWith ("Instrument")) << description.category;
}

TEST_P (HostedMetadata, LoadsAndUnloadsTwentyTimesReportingBusesMidiAndParameters)
{
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE (::testing::Message() << "load " << i);
        auto plugin = Load();
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getName(), "Klavex");
        EXPECT_TRUE (plugin->acceptsMidi());
        EXPECT_FALSE (plugin->producesMidi());
        EXPECT_FALSE (plugin->isMidiEffect());
        EXPECT_EQ (plugin->getBusCount (false), 1);
        EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
        EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
        EXPECT_TRUE (plugin->hasEditor());
        // The ring of the current sound (the release, echoes and reverb), which a host needs to
        // freeze or bounce a track whole; LV2 has no way to carry it.
        if (GetParam() == Format::VST3)
        {
            EXPECT_GT (plugin->getTailLengthSeconds(), 1.0);
            EXPECT_LT (plugin->getTailLengthSeconds(), 300.0);
        }
        if (i == 0 || i == 19)
            ExpectParametersMatchTheTable (*plugin);
    }
}

// A host lists the bank's programs by name (a new instance has the factory bank) and recalls them:
// VST3 through the program list and its program parameter, in the bank's order; LV2 as presets,
// which have no order of their own.
TEST_P (HostedMetadata, ListsTheBanksProgramsByNameAndRecallsThem)
{
    const juce::StringArray factoryNames { "This is Qel Klavex", "Sirius", "Outta Space", "Jiminet", "Trampled",
                                           "Very superstitious", "The ballad", "Burning lamp", "Wannabe Guitar",
                                           "The duck", "Get up" };
    auto plugin = Load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), factoryNames.size());
    juce::StringArray listed;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        listed.add (plugin->getProgramName (i));
    if (GetParam() == Format::VST3)
    {
        EXPECT_EQ (listed, factoryNames) << listed.joinIntoString (" | ");
    }
    else
    {
        auto sorted = listed, expected = factoryNames;
        sorted.sort (false);
        expected.sort (false);
        EXPECT_EQ (sorted, expected) << listed.joinIntoString (" | ");
    }

    const auto values = [&plugin] {
        std::vector<float> v;
        for (auto* parameter : InstrumentParameters (*plugin))
            v.push_back (parameter->getValue());
        return v;
    };
    const auto first = values();
    const int jiminet = listed.indexOf ("Jiminet");
    ASSERT_GE (jiminet, 0);
    plugin->setCurrentProgram (jiminet);
    // The plug-in's new values come back to the host with the blocks it plays (VST3's output
    // parameter changes) or through the message thread.
    for (int i = 0; i < 100 && values() == first; ++i)
    {
        Render (*plugin, 1, 512, [] (int, juce::MidiBuffer&) {});
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    EXPECT_EQ (plugin->getCurrentProgram(), jiminet);
    EXPECT_NE (values(), first) << "\"Jiminet\" sounds unlike the first program";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedMetadata, AllFormats(), FormatName);
