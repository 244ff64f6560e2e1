#include "core/GlobalOptionsFile.h"
#include "core/PluginProcessor.h"
#include "core/Retuner.h"
#include "programs/ProgramBankFile.h"

// Options shared by every instance on the machine ("Klavex.globals" in the data folder), stored as
// the editor's item numbers and applied to the processor members that MIDI input reads.

namespace
{
// The stored number limited to the option's items: the file is anyone's to edit, and a channel of
// 0 would silence every MIDI message. The leading integer is read clamped to the int range
// ("99999999999" must not overflow); text that is no number at all counts as absent.
int ItemIn (const juce::String& text, int lowest, int highest, int absent)
{
    const auto start = text.trimStart();
    const auto digits = start.startsWithChar ('-') || start.startsWithChar ('+') ? start.substring (1) : start;
    if (! juce::CharacterFunctions::isDigit (digits[0]))
        return absent;
    return juce::jlimit (lowest, highest, ProgramBankFile::ParseLeadingInt (text));
}

int IndexLimitedTo0To2 (const juce::String& text, int absent) { return ItemIn (text, 0, 2, absent); }
int ChannelOf (const juce::String& text) { return ItemIn (text, 1, 17, 17); }
} // namespace

juce::String KlavexAudioProcessor::GetGlobalOption (const juce::String& key, const juce::String& defaultValue)
{
    const auto stored = globalOptions->GetValue (key);
    return stored.isEmpty() ? defaultValue : stored;
}

void KlavexAudioProcessor::ReadGlobalOptions()
{
    instrument.midiOptions.channel = ChannelOf (GetGlobalOption ("MidiChannel", "17"));
    instrument.midiOptions.receiveProgramChange = GetGlobalOption ("ReceiveMidiPC", "1") == "1";
    instrument.midiOptions.useAftertouch = GetGlobalOption ("UseAftertouch", "1") == "1";
    instrument.midiOptions.usePitchBend = GetGlobalOption ("UsePitchBend", "1") == "1";
    ApplyGlobalOptionValue ("WahControl", GetGlobalOption ("WahControl", "2"));
    ApplyGlobalOptionValue ("OctaveShift", GetGlobalOption ("OctaveShift", "0"));
    ApplyGlobalOptionValue ("GlobalTuning", GetGlobalOption ("GlobalTuning", "11"));
}

void KlavexAudioProcessor::ApplyGlobalOptionValue (const juce::String& key, const juce::String& value)
{
    if (key == "WahControl")
    {
        static constexpr int controllers[] = { 1, 4, 11 };
        instrument.midiOptions.wahControlCC = controllers[IndexLimitedTo0To2 (value, 2)];
    }
    else if (key == "OctaveShift")
    {
        static constexpr int shifts[] = { 0, -12, 12 };
        instrument.midiOptions.octaveShift = shifts[IndexLimitedTo0To2 (value, 0)];
    }
    else if (key == "GlobalTuning")
    {
        // Items 1..21 are 430..450 Hz; the item is limited before the offset is added.
        globalTuning = static_cast<float> (ItemIn (value, 1, 21, 11) + 429);
    }
}

void KlavexAudioProcessor::SetGlobalOption (const juce::String& key, const juce::String& value)
{
    globalOptions->SetValue (key, value);

    if (key.isEmpty())
        return;

    if (key == "GlobalTuning")
    {
        ApplyGlobalOptionValue (key, value);
        RequestEngineRebuild();
    }
    else if (key == "MidiChannel")
    {
        instrument.midiOptions.channel = ChannelOf (value);
    }
    else if (key == "ReceiveMidiPC")
    {
        instrument.midiOptions.receiveProgramChange = value == "1";
    }
    else if (key == "UseAftertouch")
    {
        instrument.midiOptions.useAftertouch = value == "1";
    }
    else if (key == "UsePitchBend")
    {
        instrument.midiOptions.usePitchBend = value == "1";
    }
    else if (key == "WahControl")
    {
        ApplyGlobalOptionValue (key, GetGlobalOption ("WahControl", "2"));
    }
    else if (key == "OctaveShift")
    {
        // Release first, so that no key keeps sounding whose note-off would arrive shifted.
        instrument.RequestReleaseAll();
        ApplyGlobalOptionValue (key, GetGlobalOption ("OctaveShift", "0"));
    }
}
