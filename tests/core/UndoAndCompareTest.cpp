// The processor's side of undo and compare: restoring a step sets each value it changed inside a
// change gesture and leaves what the host changed since; a program change comes back with the
// values it had; compare sounds the stored program without touching the parameters, and its
// release sounds the exact edit again.
#include "programs/ProgramManager.h"
#include "tests/core/ProcessorTestSupport.h"

#include <vector>

namespace
{
// What a host hears of every parameter: (index, begin / value / end).
struct HostLog : juce::AudioProcessorParameter::Listener
{
    enum Kind { begin, value, end };
    struct Event
    {
        int index;
        Kind kind;
        float v;
        bool operator== (const Event& o) const { return index == o.index && kind == o.kind && v == o.v; }
    };
    std::vector<Event> events;
    KlavexAudioProcessor& p;

    explicit HostLog (KlavexAudioProcessor& processor) : p (processor)
    {
        for (auto* parameter : p.getParameters())
            parameter->addListener (this);
    }
    ~HostLog() override
    {
        for (auto* parameter : p.getParameters())
            parameter->removeListener (this);
    }
    void parameterValueChanged (int index, float v) override { events.push_back ({ index, value, v }); }
    void parameterGestureChanged (int index, bool starting) override { events.push_back ({ index, starting ? begin : end, 0.0f }); }
};

std::vector<float> Values (KlavexAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

void SetFromHost (KlavexAudioProcessor& p, int index, float v) { p.getParameters()[index]->setValueNotifyingHost (v); }

// Renders `seconds` in blocks of 512 at 44100 Hz (a note at the start when `note` > 0); both
// channels, one after the other.
std::vector<float> Render (KlavexAudioProcessor& p, double seconds, int note = 0)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 512);
    for (int n = 0; n < static_cast<int> (seconds * 44100.0); n += 512)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (n == 0 && note > 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        p.processBlock (buffer, midi);
        p.ServicePendingWork();
        for (int channel = 0; channel < 2; ++channel)
            out.insert (out.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + 512);
    }
    return out;
}

// A processor prepared and settled on the factory bank's first program.
struct Settled
{
    TempDataFolder data;
    KlavexAudioProcessor p { data.Path() };
    Settled()
    {
        p.prepareToPlay (44100, 512);
        Render (p, 0.3);
    }
};

// An edit of the first program that a compare takes away and gives back: tone and pickup
// switches, the strings and hammers (the hammer tips rebuilt), the amplifier switched on and its
// model changed (both through the muting fade) and the reverb's size (its buffers rebuilt).
// Settings that glide or sweep in time (the volume, the damper, the delay, the reverb's decay, the
// wah's and the phaser's sweep) are left out: they move on during the hold, so the sound after it
// differs by the path they took, whatever compare does.
const std::pair<int, float> edit[] = {
    { Klavex::Brilliant, 0.0f },     { Klavex::CD, 0.0f },           { Klavex::StringQuality, 0.2f },
    { Klavex::ReleaseLength, 0.9f }, { Klavex::HammerTipsHardness, 0.9f }, { Klavex::WoodNoise, 0.9f },
    { Klavex::NeckPickupPosition, 0.9f }, { Klavex::AmpSwitch, 1.0f }, { Klavex::AmpType, 0.5f },
    { Klavex::Overdrive, 0.8f },     { Klavex::ReverbSize, 0.9f },
};

void Edit (KlavexAudioProcessor& p)
{
    for (const auto& [index, v] : edit)
        SetFromHost (p, index, v);
}
} // namespace

TEST (Undo, RestoresEachChangedValueInAGestureOfItsOwnAndLeavesTheHostsChanges)
{
    Settled s;
    auto& p = s.p;
    const auto before = Values (p);

    // What the editor does around a drag: each value it sets marked as its own.
    const auto edit = [&p] (int index, float v)
    {
        SetFromHost (p, index, v);
        p.MarkEditedInStep (index);
    };
    p.BeginEditStep ("Damper");
    edit (Klavex::Damper, 0.25f);
    edit (Klavex::Damper, 0.625f); // a drag's values
    SetFromHost (p, Klavex::ReverbLevel, 0.875f); // the host's automation during the drag
    edit (Klavex::CD, before[Klavex::CD] > 0.5f ? 0.0f : 1.0f);
    p.EndEditStep();
    const float automatedReverb = p.getParameters()[Klavex::ReverbLevel]->getValue();
    const auto after = Values (p);
    SetFromHost (p, Klavex::Volume, 0.375f); // the host's automation since
    const float hostVolume = p.getParameters()[Klavex::Volume]->getValue();
    ASSERT_EQ (p.getEditHistory().UndoCount(), 1u);
    EXPECT_EQ (p.getEditHistory().NextUndo()->label, "Damper");

    HostLog log (p);
    ASSERT_TRUE (p.UndoEdit());
    const std::vector<HostLog::Event> expected {
        { Klavex::Damper, HostLog::begin, 0.0f }, { Klavex::Damper, HostLog::value, before[Klavex::Damper] }, { Klavex::Damper, HostLog::end, 0.0f },
        { Klavex::CD, HostLog::begin, 0.0f },     { Klavex::CD, HostLog::value, before[Klavex::CD] },         { Klavex::CD, HostLog::end, 0.0f },
    };
    EXPECT_EQ (log.events, expected);
    auto restored = before;
    restored[Klavex::Volume] = hostVolume;
    restored[Klavex::ReverbLevel] = automatedReverb;
    EXPECT_EQ (Values (p), restored) << "the step's values exactly as they were, the host's changes as the host left them";
    EXPECT_FALSE (p.UndoEdit()) << "one step only";

    log.events.clear();
    ASSERT_TRUE (p.RedoEdit());
    EXPECT_EQ (Values (p)[Klavex::Damper], after[Klavex::Damper]);
    EXPECT_EQ (Values (p)[Klavex::CD], after[Klavex::CD]);
    EXPECT_EQ (log.events.size(), 6u);
}

TEST (Undo, AutomationAndMidiControllersMakeNoSteps)
{
    Settled s;
    auto& p = s.p;
    SetFromHost (p, Klavex::Overdrive, 0.8f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, Klavex::Parameters[Klavex::DelayLevel].midiCC, 90), 0);
    p.processBlock (buffer, midi);
    p.ServicePendingWork();
    ASSERT_NE (p.getParameters()[Klavex::DelayLevel]->getValue(), Klavex::Parameters[Klavex::DelayLevel].defaultValue)
        << "the controller reached the parameter";
    EXPECT_EQ (p.getEditHistory().UndoCount(), 0u);
    EXPECT_FALSE (p.UndoEdit());
}

TEST (Undo, AProgramChangeComesBackWithTheValuesItHad)
{
    Settled s;
    auto& p = s.p;
    const auto original = Values (p);
    p.BeginEditStep ("Overdrive");
    SetFromHost (p, Klavex::Overdrive, 0.875f); // an edit of program 0, not stored
    p.MarkEditedInStep (Klavex::Overdrive);
    p.EndEditStep();
    const auto edited = Values (p);

    const auto before = p.CaptureEditState();
    p.setCurrentProgram (2);
    p.RecordProgramChange (before, p.CaptureEditState());
    Render (p, 0.1);
    const auto third = Values (p);
    ASSERT_NE (third, edited);

    NewsCollector messages (p);
    messages.Take();
    messages.messages.clear();
    ASSERT_TRUE (p.UndoEdit());
    messages.Pump();
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (Values (p), edited) << "the edit, not the stored program";
    EXPECT_TRUE (messages.messages.contains ("ProgramChanged"));

    ASSERT_TRUE (p.RedoEdit());
    EXPECT_EQ (p.getCurrentProgram(), 2);
    EXPECT_EQ (Values (p), third);
    ASSERT_TRUE (p.UndoEdit());
    ASSERT_TRUE (p.UndoEdit());
    EXPECT_EQ (Values (p), original);
    EXPECT_FALSE (p.getProgramManager()->IsProgramChanged (0)) << "back to the stored program 0";
}

// The reference is the same edit taken back on the parameters themselves, at the same moment: a
// rebuilt reverb or hammer set starts afresh, so the sound also depends on when it was rebuilt.
TEST (Compare, WhileHeldTheStoredProgramSoundsAndTheParametersKeepTheEdit)
{
    Settled compared, reverted;
    const auto stored = Values (compared.p);
    Edit (compared.p);
    Edit (reverted.p);
    Render (compared.p, 0.3);
    Render (reverted.p, 0.3);
    const auto edited = Values (compared.p);
    const auto steps = compared.p.getEditHistory().UndoCount();

    HostLog log (compared.p);
    compared.p.BeginCompare();
    ASSERT_TRUE (compared.p.isComparing());
    for (int i = 0; i < Klavex::numParameters; ++i)
        EXPECT_EQ (compared.p.GetSoundingValue (i), stored[(size_t) i]) << Klavex::Parameters[i].paramID;
    for (int i = 0; i < Klavex::numParameters; ++i)
        SetFromHost (reverted.p, i, stored[(size_t) i]);
    ASSERT_EQ (Values (reverted.p), stored);

    Render (compared.p, 0.3);
    Render (reverted.p, 0.3);
    EXPECT_EQ (Render (compared.p, 1.0, 60), Render (reverted.p, 1.0, 60)) << "the stored program's sound, bit for bit";

    EXPECT_EQ (Values (compared.p), edited) << "the parameters keep the edit";
    EXPECT_TRUE (log.events.empty()) << "the host hears nothing of compare";
    EXPECT_EQ (compared.p.getEditHistory().UndoCount(), steps);
    EXPECT_TRUE (compared.p.getProgramManager()->IsProgramChanged (0));
    compared.p.EndCompare();
}

// Two processors with the same edit, played in: one to compare with, one to hear it against.
struct EditedTwins
{
    Settled toggled, other;
    std::vector<float> edited;
    EditedTwins()
    {
        for (auto* p : { &toggled.p, &other.p })
        {
            Edit (*p);
            Render (*p, 0.3);
        }
        edited = Values (toggled.p);
    }
};

TEST (Compare, AfterTheReleaseTheEditSoundsBitForBit)
{
    EditedTwins twins;
    auto& toggled = twins.toggled;
    auto& untouched = twins.other;
    const auto& edited = twins.edited;

    toggled.p.BeginCompare();
    Render (toggled.p, 0.3);
    toggled.p.EndCompare();
    EXPECT_FALSE (toggled.p.isComparing());
    Render (untouched.p, 0.3);
    Render (toggled.p, 0.3);
    Render (untouched.p, 0.3);

    EXPECT_EQ (Values (toggled.p), edited);
    EXPECT_EQ (Render (toggled.p, 1.0, 60), Render (untouched.p, 1.0, 60));
}

// Automation during the hold is heard from the release on; a host's state saved meanwhile holds
// the edit.
TEST (Compare, ChangesDuringTheHoldAreHeardFromTheRelease)
{
    EditedTwins twins;
    auto& toggled = twins.toggled;
    auto& automated = twins.other;
    const auto& edited = twins.edited;

    toggled.p.BeginCompare();
    juce::MemoryBlock state;
    toggled.p.getStateInformation (state);
    SetFromHost (toggled.p, Klavex::Soft, 0.0f);
    EXPECT_NE (toggled.p.GetSoundingValue (Klavex::Soft), 0.0f) << "held: the stored value sounds";
    Render (toggled.p, 0.3);
    toggled.p.EndCompare();
    SetFromHost (automated.p, Klavex::Soft, 0.0f);
    Render (toggled.p, 0.6);
    Render (automated.p, 0.9);
    EXPECT_EQ (Render (toggled.p, 1.0, 48), Render (automated.p, 1.0, 48));

    Settled fresh;
    fresh.p.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (Values (fresh.p), edited) << "the saved state holds the edit";
}
