#include "tests/core/ProcessorTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <xmmintrin.h>

namespace
{
struct ProcessorFrame : ::testing::Test
{
    TempDataFolder data { TempDataFolder::BothRates {} };
    std::unique_ptr<KlavexAudioProcessor> processor = std::make_unique<KlavexAudioProcessor> (data.Path());
};
} // namespace

TEST_F (ProcessorFrame, RegistersTheThirtyTwoParametersByTheTableRule)
{
    auto& params = processor->getParameters();
    ASSERT_EQ (params.size(), Klavex::numParameters);
    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = Klavex::Parameters[i];
        auto* p = dynamic_cast<juce::AudioProcessorValueTreeState::Parameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        const juce::String id (row.paramID);
        SCOPED_TRACE (id.toStdString());
        EXPECT_EQ (p->getParameterID(), id);
        EXPECT_EQ (p->getParameterIndex(), i);
        EXPECT_EQ (p->getName (100), juce::String (row.paramName));
        EXPECT_TRUE (p->isMetaParameter());
        const bool discrete = id.startsWith ("btn_") || id.startsWith ("cmb_");
        EXPECT_EQ (p->isDiscrete(), discrete);
        EXPECT_FLOAT_EQ (p->range.start, 0.0f);
        EXPECT_FLOAT_EQ (p->range.end, discrete ? row.maxValue : 1.0f);
        EXPECT_FLOAT_EQ (p->range.interval, discrete ? 1.0f : 0.001f);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue);
    }
    auto* ampType = dynamic_cast<juce::RangedAudioParameter*> (params[Klavex::AmpType]);
    EXPECT_FLOAT_EQ (ampType->convertFrom0to1 (0.75f), 3.0f);
}

TEST_F (ProcessorFrame, FrameworkFacts)
{
    EXPECT_EQ (processor->getName(), "Klavex");
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (data.File ("Klavex.globals").existsAsFile());
}

TEST_F (ProcessorFrame, SampleRatePolicy)
{
    struct Case { double deviceRate; float internalRate; int hold; };
    const Case cases[] = {
        { 44100, 44100, 0 }, { 48000, 48000, 0 }, { 88200, 44100, 1 }, { 96000, 48000, 1 },
        { 176400, 44100, 3 }, { 192000, 48000, 3 }, { 384000, 48000, 7 }, { 32000, 44100, -1 },
        { 22050, 44100, -1 },
    };
    for (const auto& c : cases)
    {
        processor->prepareToPlay (c.deviceRate, 512);
        EXPECT_EQ (processor->getInternalSampleRate(), c.internalRate) << c.deviceRate;
        EXPECT_EQ (processor->getHoldSamples(), c.hold) << c.deviceRate;
        EXPECT_EQ (processor->getEngine()->Impl().sampleRate, c.internalRate) << c.deviceRate;
    }
}

TEST_F (ProcessorFrame, SameInternalRateKeepsTheEngineAndReappliesValues)
{
    processor->prepareToPlay (44100, 512);
    auto* engineBefore = processor->getEngine();
    SetParameter (*processor, Klavex::ReverbDecay, 0.2f);
    RunBlock (*processor, 16);
    // The reverb decay is changed behind the processor's back; prepareToPlay must re-apply the
    // parameter's own value.
    processor->getReverb()->SetDecay (1.0f);
    processor->prepareToPlay (44100, 512);
    RunBlock (*processor, 16);
    EXPECT_EQ (processor->getEngine(), engineBefore);
    EXPECT_FLOAT_EQ (processor->getReverb()->decay, 0.85f * 0.2f);

    processor->prepareToPlay (48000, 512);
    EXPECT_NE (processor->getEngine(), nullptr);
    EXPECT_EQ (processor->getEngine()->Impl().sampleRate, 48000.0f);
    RunBlock (*processor, 16);
    EXPECT_FLOAT_EQ (processor->getReverb()->decay, 0.85f * 0.2f);
}

TEST_F (ProcessorFrame, HigherDeviceRatesRepeatEachComputedPair)
{
    for (const auto [rate, repeat] : { std::pair { 88200.0, 2 }, { 192000.0, 4 } })
    {
        processor->prepareToPlay (rate, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 120), 0);
        auto out = RunBlock (*processor, 4096, midi);
        ASSERT_GT (Peak (out), 0.0f);
        const float* left = out.getReadPointer (0);
        for (int n = 0; n < out.getNumSamples(); n += repeat)
            for (int r = 1; r < repeat; ++r)
                ASSERT_EQ (left[n], left[n + r]) << "rate " << rate << " sample " << n;
        bool changes = false;
        for (int n = repeat; n < out.getNumSamples(); n += repeat)
            changes |= left[n] != left[n - repeat];
        EXPECT_TRUE (changes);
    }
}

TEST_F (ProcessorFrame, AllMidiOfABlockActsBeforeItsFirstSample)
{
    processor->prepareToPlay (44100, 512);
    // A zero-length block still applies its events...
    juce::MidiBuffer first;
    first.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 127), 0);
    RunBlock (*processor, 0, first);
    EXPECT_TRUE (processor->getEngine()->Impl().keyActive[31]);

    // ...and a note placed at the last sample of a block sounds from the block's first samples.
    TempDataFolder otherData;
    KlavexAudioProcessor other (otherData.Path());
    other.prepareToPlay (44100, 512);
    juce::MidiBuffer late;
    late.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 127), 511);
    auto out = RunBlock (other, 512, late);
    EXPECT_GT (out.getMagnitude (0, 0, 64), 0.0f);
}

TEST_F (ProcessorFrame, FlushesDenormalsOnlyDuringTheBlock)
{
    processor->prepareToPlay (44100, 512);
    const auto before = _mm_getcsr();
    ASSERT_EQ (before & 0x8040u, 0u);
    RunBlock (*processor, 32);
    EXPECT_EQ (_mm_getcsr(), before);
}

// Echoes and hall ringing when the program changes are emptied, as the program change asks, but
// at the bottom of a fade: cut while they ring they would click.
TEST_F (ProcessorFrame, ProgramChangeEmptiesTheEffectsWithoutAClick)
{
    processor->prepareToPlay (44100, 512);
    SetParameter (*processor, Klavex::DelayLevel, 0.8f);
    SetParameter (*processor, Klavex::DelayFeedback, 0.8f);
    SetParameter (*processor, Klavex::ReverbLevel, 0.7f);
    juce::MidiBuffer strike, release;
    for (int note : { 60, 64, 67 })
    {
        strike.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 120), 0);
        release.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    }
    RunBlock (*processor, 4410, strike);
    RunBlock (*processor, 4410, release);
    RunBlock (*processor, 2 * 44100); // the strings die away; the echoes go on

    auto largestStep = [] (const juce::AudioBuffer<float>& b, int from, int to)
    {
        float step = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = std::max (1, from); i < to; ++i)
                step = std::max (step, std::fabs (b.getSample (ch, i) - b.getSample (ch, i - 1)));
        return step;
    };
    const auto before = RunBlock (*processor, 11025);
    const float ringing = before.getRMSLevel (0, 0, 11025);
    ASSERT_GT (ringing, 1e-3f);

    processor->setCurrentProgram (0);
    const auto after = RunBlock (*processor, 11025);
    EXPECT_LT (largestStep (after, 0, 11025), 1.5f * largestStep (before, 0, 11025));
    // The switch waits 50 ms and fades out over 50 ms: until then the echoes go on (the new
    // program's levels apply at once); from the bottom on, the lines are empty.
    const int bottom = 2 * 2205;
    EXPECT_GT (after.getRMSLevel (0, 0, 2205), 0.02f * ringing);
    EXPECT_LT (after.getRMSLevel (0, bottom + 50, 11025 - bottom - 50), 1e-5f * ringing);
}

// Program 1 flips four of program 0's pickup and tone switches. Flipped under ringing strings
// they would step the sound; they move at the bottom of the program change's fade instead, and
// a change made after the recall is not undone by it.
TEST_F (ProcessorFrame, ProgramChangeMovesTheSwitchesWithTheFade)
{
    processor->prepareToPlay (44100, 512);
    processor->setCurrentProgram (0);
    juce::MidiBuffer chord;
    for (int note : { 57, 64, 69, 72 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    RunBlock (*processor, 512, chord);
    RunBlock (*processor, 22050); // past the attack
    const auto before = RunBlock (*processor, 8820);
    const auto& e = processor->getEngine()->Impl();
    ASSERT_EQ (e.mediumWeight, 0.8f);

    auto largestStep = [] (const juce::AudioBuffer<float>& b)
    {
        float step = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 1; i < b.getNumSamples(); ++i)
                step = std::max (step, std::fabs (b.getSample (ch, i) - b.getSample (ch, i - 1)));
        return step;
    };
    processor->setCurrentProgram (1);
    SetParameter (*processor, Klavex::Treble, 0.0f); // the player's own change, after the recall
    const auto waiting = RunBlock (*processor, 4000);
    EXPECT_EQ (e.mediumWeight, 0.8f) << "program 0's switches until the fade's bottom";
    EXPECT_EQ (e.trebleWeight, 0.0f);
    const auto after = RunBlock (*processor, 8820);
    EXPECT_EQ (e.mediumWeight, 0.0f);
    EXPECT_EQ (e.softWeight, 0.0f);
    EXPECT_EQ (e.trebleWeight, 0.0f) << "the later change is kept";
    EXPECT_LT (std::max (largestStep (waiting), largestStep (after)), 1.2f * largestStep (before));
}

TEST_F (ProcessorFrame, ProgramChangeReleasesEveryKeyBeforeRecall)
{
    processor->prepareToPlay (44100, 512);
    juce::MidiBuffer chord;
    for (int note : { 45, 60, 72, 90 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    RunBlock (*processor, 64, chord);
    processor->setCurrentProgram (1);
    RunBlock (*processor, 1);
    const auto& e = processor->getEngine()->Impl();
    for (int k = 0; k < 60; ++k)
        EXPECT_TRUE (e.keyReleased[(size_t) k]) << k;
}
