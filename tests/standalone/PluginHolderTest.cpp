/*
 * Tests StandalonePluginHolder over a temporary settings file. The holder is built through
 * MakeHolder with output-only device options. It is checked for the processor and device setup it
 * starts with, and for saving its state so that a second holder over the same file restores the
 * same bytes. It is also checked for falling back to a fresh processor state when one stored entry
 * is damaged.
 */
#include "StandaloneTestSupport.h"

using QelStandalone::StandalonePluginHolder;

namespace
{
std::unique_ptr<StandalonePluginHolder> MakeHolder (juce::PropertySet* settings)
{
    return std::make_unique<StandalonePluginHolder> (settings, false, juce::String(), nullptr, OutputOnly(), false);
}

juce::AudioProcessorParameter& ParameterWithId (juce::AudioProcessor& processor, const juce::String& id)
{
    // The reference dynamic_cast throws std::bad_cast if a parameter has no ID.
    for (auto* parameter : processor.getParameters())
        if (dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID == id)
            return *parameter;
    // Throws for an unknown ID, so a misspelt ID fails the test instead of returning a reference
    // to nothing.
    throw std::runtime_error ("no parameter " + id.toStdString());
}
} // namespace

TEST (PluginHolder, HostsAnOutputOnlyStandaloneProcessor)
{
    TemporarySettings settings;
    auto holder = MakeHolder (settings.file.get());

    ASSERT_NE (holder->processor, nullptr);
    EXPECT_EQ (holder->processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    // A first start with empty settings mutes the input and asks for no input channels.
    EXPECT_FALSE (holder->getProcessorHasPotentialFeedbackLoop());
    EXPECT_TRUE ((bool) holder->getMuteInputValue().getValue()); // first start: input muted
    EXPECT_EQ (holder->deviceManager.getAudioDeviceSetup().inputChannels.countNumberOfSetBits(), 0);
    // Checked only when a device actually opened.
    if (auto* device = holder->deviceManager.getCurrentAudioDevice())
    {
        EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 0);
    }

    juce::StringArray types;
    for (auto* type : holder->deviceManager.getAvailableDeviceTypes())
        types.add (type->getTypeName());
    // Both Linux audio backends must be offered; the list is printed if one is missing.
    EXPECT_TRUE (types.contains ("JACK")) << types.joinIntoString (", ");
    EXPECT_TRUE (types.contains ("ALSA")) << types.joinIntoString (", ");
}

TEST (PluginHolder, SettingsRoundTripRestoresTheExactStateBytes)
{
    TemporarySettings settings;
    juce::MemoryBlock saved;
    {
        auto holder = MakeHolder (settings.file.get());
        holder->processor->setCurrentProgram (3);
        ParameterWithId (*holder->processor, "sld_ReverbDecay").setValueNotifyingHost (0.25f);
        holder->getMuteInputValue() = false;
        // Writes the state into the settings before it is captured, and before the holder is
        // destroyed at the end of this scope.
        holder->savePluginState();
        saved = StateOf (*holder->processor);
    }
    // Reloads the file, so the checks below read what was written instead of values still held in
    // memory.
    settings.reopen();

    EXPECT_TRUE (settings.file->containsKey ("filterState"));
    EXPECT_TRUE (settings.file->containsKey ("audioSetup"));
    EXPECT_FALSE (settings.file->getBoolValue ("shouldMuteInput", true));

    juce::MemoryBlock stored;
    // The state is stored as base64 and must decode back to exactly the captured bytes.
    ASSERT_TRUE (stored.fromBase64Encoding (settings.file->getValue ("filterState")));
    EXPECT_EQ (stored, saved);

    // A second holder over the same file rebuilds the program, the parameter and the mute choice
    // from it.
    auto restarted = MakeHolder (settings.file.get());
    EXPECT_EQ (StateOf (*restarted->processor), saved);
    EXPECT_EQ (restarted->processor->getCurrentProgram(), 3);
    EXPECT_FLOAT_EQ (ParameterWithId (*restarted->processor, "sld_ReverbDecay").getValue(), 0.25f);
    EXPECT_FALSE ((bool) restarted->getMuteInputValue().getValue());
}

TEST (PluginHolder, DamagedEntriesAreIgnored)
{
    juce::MemoryBlock fresh;
    {
        TemporarySettings clean;
        // Reference state from an untouched settings file; every damaged case must end up equal to
        // it.
        fresh = StateOf (*MakeHolder (clean.file.get())->processor);
    }

    struct Case
    {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        { "filterState", "not base64 at all \x01" },
        { "filterState", "0." },                      // decodes to no bytes
        { "filterState", "12.AAAAAAAAAAAAAAAAAAAAAAAA" }, // bytes that are no state
        { "filterState", "999999999.ABC" },           // claims more bytes than it has
        { "audioSetup", "<DEVICESETUP deviceType=\"No such type\" audioOutputDeviceName=\"gone\" "
                        "audioDeviceRate=\"-5\" audioDeviceBufferSize=\"99999999\"/>" },
        { "audioSetup", "<SOMETHINGELSE/>" },
        { "audioSetup", "<DEVICESETUP" },
        { "shouldMuteInput", "maybe" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " = " + c.value);
        TemporarySettings settings;
        settings.file->setValue (c.key, juce::String (c.value));
        auto holder = MakeHolder (settings.file.get());
        ASSERT_NE (holder->processor, nullptr);
        // Each holder starts with only one damaged key. Matching the fresh state shows the entry
        // was ignored instead of half applied.
        EXPECT_EQ (StateOf (*holder->processor), fresh);
    }
}
