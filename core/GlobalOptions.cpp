#include "core/PluginProcessor.h"
#include "core/Retuner.h"
#include "core/UntrustedXml.h"
#include "programs/ProgramBankFile.h"

// Options shared by every instance on the machine ("Klavex.globals" in the data folder), stored as
// the editor's item numbers and applied to the processor members that MIDI input reads.

namespace
{
// The leading integer of a stored text, clamped to the int range: the file is anyone's to edit,
// and "2147483647" must not overflow the arithmetic that follows.
int LeadingInt (const juce::String& text) { return ProgramBankFile::ParseLeadingInt (text); }

int IndexLimitedTo0To2 (const juce::String& text)
{
    return juce::jlimit (0, 2, LeadingInt (text));
}
} // namespace

void KlavexAudioProcessor::SetAsideDamagedGlobalOptions (const juce::File& optionsFile)
{
    const auto parsed = UntrustedXml::ParseFile (optionsFile);
    const bool damaged = parsed.problem == UntrustedXml::Problem::damaged
                         || (parsed.root != nullptr && ! parsed.root->hasTagName ("PROPERTIES"));
    if (damaged)
        ProgramBankFile::SetAside (optionsFile);
}

juce::String KlavexAudioProcessor::GetGlobalOption (const juce::String& key, const juce::String& defaultValue)
{
    const auto stored = globalOptions->getValue (key);
    return stored.isEmpty() ? defaultValue : stored;
}

void KlavexAudioProcessor::ReadGlobalOptions()
{
    midiChannel = LeadingInt (GetGlobalOption ("MidiChannel", "17"));
    receiveMidiPC = GetGlobalOption ("ReceiveMidiPC", "1") == "1";
    useAftertouch = GetGlobalOption ("UseAftertouch", "1") == "1";
    usePitchBend = GetGlobalOption ("UsePitchBend", "1") == "1";
    ApplyGlobalOptionValue ("WahControl", GetGlobalOption ("WahControl", "2"));
    ApplyGlobalOptionValue ("OctaveShift", GetGlobalOption ("OctaveShift", "0"));
    ApplyGlobalOptionValue ("GlobalTuning", GetGlobalOption ("GlobalTuning", "11"));
}

void KlavexAudioProcessor::ApplyGlobalOptionValue (const juce::String& key, const juce::String& value)
{
    if (key == "WahControl")
    {
        static constexpr int controllers[] = { 1, 4, 11 };
        wahControlCC = controllers[IndexLimitedTo0To2 (value)];
    }
    else if (key == "OctaveShift")
    {
        static constexpr int shifts[] = { 0, -12, 12 };
        octaveShift = shifts[IndexLimitedTo0To2 (value)];
    }
    else if (key == "GlobalTuning")
    {
        // Items 1..21 are 430..450 Hz; the item is limited before the offset is added.
        globalTuning = static_cast<float> (juce::jlimit (1, 21, LeadingInt (value)) + 429);
    }
}

void KlavexAudioProcessor::SetGlobalOption (const juce::String& key, const juce::String& value)
{
    globalOptions->setValue (key, value);

    if (key.isEmpty())
        return;

    if (key == "GlobalTuning")
    {
        ApplyGlobalOptionValue (key, value);
        RequestEngineRebuild();
    }
    else if (key == "MidiChannel")
    {
        midiChannel = LeadingInt (value);
    }
    else if (key == "ReceiveMidiPC")
    {
        receiveMidiPC = value == "1";
    }
    else if (key == "UseAftertouch")
    {
        useAftertouch = value == "1";
    }
    else if (key == "UsePitchBend")
    {
        usePitchBend = value == "1";
    }
    else if (key == "WahControl")
    {
        ApplyGlobalOptionValue (key, GetGlobalOption ("WahControl", "2"));
    }
    else if (key == "OctaveShift")
    {
        // Release first, so that no key keeps sounding whose note-off would arrive shifted.
        pendingReleaseAll = true;
        ApplyGlobalOptionValue (key, GetGlobalOption ("OctaveShift", "0"));
    }
}
