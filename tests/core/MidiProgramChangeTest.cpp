#include "programs/ProgramManager.h"
#include "tests/core/ProcessorTestSupport.h"

#include <cmath>

// A MIDI program change acts at its place among the block's events, on the audio thread, from the
// program manager's in-memory snapshot of the bank: the events after it act on the new program.

namespace
{
using Msg = juce::MidiMessage;

std::vector<float> Values (KlavexAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

juce::MidiBuffer Events (std::initializer_list<Msg> messages)
{
    juce::MidiBuffer midi;
    for (const auto& m : messages)
        midi.addEvent (m, 0);
    return midi;
}

// Renders `seconds` of blocks of 512 at 44100 Hz, the first one with `first`; the left channel.
std::vector<float> Render (KlavexAudioProcessor& p, juce::MidiBuffer first, double seconds)
{
    std::vector<float> left;
    juce::AudioBuffer<float> buffer (2, 512);
    for (int n = 0; n < static_cast<int> (seconds * 44100.0); n += 512)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (n == 0)
            midi = first;
        p.processBlock (buffer, midi);
        p.ServicePendingWork();
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }
    return left;
}

double Rms (const std::vector<float>& x, double from, double to)
{
    double sum = 0.0;
    const auto a = static_cast<size_t> (from * 44100.0), b = static_cast<size_t> (to * 44100.0);
    for (size_t i = a; i < b; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (b - a));
}

// A processor prepared and settled on program 0, as a host leaves it before a song starts.
struct Settled
{
    TempDataFolder data;
    KlavexAudioProcessor p { data.Path() };
    Settled()
    {
        p.prepareToPlay (44100, 512);
        Render (p, {}, 0.3);
    }
};
} // namespace

// The program change at the start of a song, just before its first note: the note sounds, as
// loud as with the program chosen beforehand.
TEST (MidiProgramChange, NoteAfterItInTheSameBlockSoundsWithTheNewProgram)
{
    Settled byMidi, chosen;
    chosen.p.setCurrentProgram (1);
    Render (chosen.p, {}, 0.3); // its switches pass their fade

    const auto midi = Render (byMidi.p, Events ({ Msg::programChange (1, 1), Msg::noteOn (1, 60, (juce::uint8) 100) }), 1.0);
    const auto reference = Render (chosen.p, Events ({ Msg::noteOn (1, 60, (juce::uint8) 100) }), 1.0);

    EXPECT_EQ (byMidi.p.getCurrentProgram(), 1);
    EXPECT_EQ (Values (byMidi.p), Values (chosen.p));
    const double heard = Rms (midi, 0.6, 1.0), expected = Rms (reference, 0.6, 1.0);
    EXPECT_GT (expected, 1.0e-3);
    // The same within the phaser's and wah's free-running LFOs, which no recall resets (a lost
    // note is a thousand times quieter).
    EXPECT_NEAR (heard, expected, 0.1 * expected) << "RMS over 0.6-1.0 s";
}

TEST (MidiProgramChange, LaterEventsInTheBlockActOnTheNewProgram)
{
    Settled s;
    Render (s.p, Events ({ Msg::programChange (1, 1), Msg::controllerEvent (1, 7, 20) }), 0.05);
    EXPECT_NEAR (s.p.getParameters()[Klavex::Volume]->getValue(), 20.0f / 127.0f, 0.001f); // on its steps
    EXPECT_FLOAT_EQ (s.p.getOutputVolume()->volume, 20.0f / 127.0f);
}

TEST (MidiProgramChange, EachChangeOfTheBlockActsAndOutOfRangeOnesAreIgnored)
{
    Settled s, five;
    five.p.setCurrentProgram (5);
    Render (s.p, Events ({ Msg::programChange (1, 5), Msg::programChange (1, 20) }), 0.05);
    EXPECT_EQ (s.p.getCurrentProgram(), 5);
    EXPECT_EQ (Values (s.p), Values (five.p));

    // Two changes in one block: the second one's program is what stays.
    Render (s.p, Events ({ Msg::programChange (1, 2), Msg::programChange (1, 7) }), 0.05);
    five.p.setCurrentProgram (7);
    EXPECT_EQ (s.p.getCurrentProgram(), 7);
    EXPECT_EQ (Values (s.p), Values (five.p));
}

// The snapshot is rebuilt from every load and write of the bank: a MIDI recall gives what a
// recall from the file gives, for every program and after the user saves one, and needs no file.
TEST (MidiProgramChange, RecallsWhatTheBankFileHoldsWithoutReadingIt)
{
    Settled s, fromFile;
    for (int i = 0; i < s.p.getNumPrograms(); ++i)
    {
        Render (s.p, Events ({ Msg::programChange (1, i) }), 0.02);
        fromFile.p.setCurrentProgram (i);
        EXPECT_EQ (Values (s.p), Values (fromFile.p)) << "program " << i;
    }

    SetParameter (s.p, Klavex::ReverbDecay, 0.123f);
    const int saved = s.p.getProgramManager()->SaveProgram ("Late night");
    ASSERT_EQ (saved, s.p.getNumPrograms() - 1);
    Render (s.p, Events ({ Msg::programChange (1, 0), Msg::programChange (1, saved) }), 0.02);
    EXPECT_FLOAT_EQ (s.p.getParameters()[Klavex::ReverbDecay]->getValue(), 0.123f);
    EXPECT_EQ (s.p.getCurrentProgram(), saved);

    ASSERT_TRUE (s.p.getProgramManager()->GetBankFile().deleteFile());
    Render (s.p, Events ({ Msg::programChange (1, 4) }), 0.02);
    fromFile.p.setCurrentProgram (4);
    EXPECT_EQ (Values (s.p), Values (fromFile.p));
}

TEST (MidiProgramChange, TellsTheEditorFromTheMessageThread)
{
    Settled s;
    NewsCollector collector (s.p);
    collector.Pump();
    collector.messages.clear();

    juce::AudioBuffer<float> buffer (2, 64);
    auto midi = Events ({ Msg::programChange (1, 3) });
    s.p.processBlock (buffer, midi);
    s.p.ServicePendingWork();
    collector.Pump();
    EXPECT_TRUE (collector.messages.contains ("ProgramChanged"));
}

// While sound rings the recall's switches, the emptying of the effects and its direct values wait
// for the bottom of one shared fade, so nothing clicks; the keys are released at once.
TEST (MidiProgramChange, WhileSoundRingsTheChangeWaitsForTheBottomOfTheFade)
{
    // Program 6 has another tone-switch set than program 0 (Brilliant and Treble off), which
    // changes the engine's output gain.
    Settled six;
    six.p.setCurrentProgram (6);
    Render (six.p, {}, 0.3);
    const float programSixTone = six.p.getEngine()->Impl().outputGain;

    Settled s;
    Render (s.p, Events ({ Msg::noteOn (1, 60, (juce::uint8) 110), Msg::noteOn (1, 64, (juce::uint8) 110) }), 0.2);
    const float toneBefore = s.p.getEngine()->Impl().outputGain;
    ASSERT_NE (toneBefore, programSixTone);

    juce::AudioBuffer<float> buffer (2, 64);
    auto midi = Events ({ Msg::programChange (1, 6) });
    s.p.processBlock (buffer, midi);
    EXPECT_EQ (s.p.getEngine()->Impl().outputGain, toneBefore) << "applied at the fade's bottom, not now";
    EXPECT_GT (s.p.getMutingSystem()->WaitingCount(), 0u);

    const auto after = Render (s.p, {}, 0.3);
    float largestStep = 0.0f;
    for (size_t i = 1; i < after.size(); ++i)
        largestStep = std::max (largestStep, std::abs (after[i] - after[i - 1]));
    EXPECT_LT (largestStep, 0.05f) << "no click";
    EXPECT_EQ (s.p.getEngine()->Impl().outputGain, programSixTone);
    EXPECT_EQ (Values (s.p), Values (six.p));
}
