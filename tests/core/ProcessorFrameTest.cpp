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
    EXPECT_FALSE (data.File ("Klavex.globals").exists()) << "written only when an option changes";
}

// Whole multiples of the internal rates repeat each computed pair; every other rate is converted
// from the nearer internal rate, with the delay that adds reported to the host.
TEST_F (ProcessorFrame, SampleRatePolicy)
{
    struct Case { double deviceRate; float internalRate; int hold; bool converts; };
    const Case cases[] = {
        { 44100, 44100, 0, false }, { 48000, 48000, 0, false }, { 88200, 44100, 1, false },
        { 96000, 48000, 1, false }, { 144000, 48000, 2, false }, { 176400, 44100, 3, false },
        { 192000, 48000, 3, false }, { 384000, 48000, 7, false }, { 32000, 44100, 0, true },
        { 22050, 44100, 0, true }, { 8000, 44100, 0, true }, { 64000, 48000, 0, true },
        { 44100, 44100, 0, false },
    };
    for (const auto& c : cases)
    {
        processor->prepareToPlay (c.deviceRate, 512);
        EXPECT_EQ (processor->getInternalSampleRate(), c.internalRate) << c.deviceRate;
        EXPECT_EQ (processor->getHoldSamples(), c.hold) << c.deviceRate;
        EXPECT_EQ (processor->getEngine()->Impl().sampleRate, c.internalRate) << c.deviceRate;
        EXPECT_EQ (processor->isConvertingRate(), c.converts) << c.deviceRate;
        if (c.converts)
        {
            EXPECT_GT (processor->getLatencySamples(), 0) << c.deviceRate;
            EXPECT_LT (processor->getLatencySamples(), 0.006 * c.deviceRate) << c.deviceRate;
        }
        else
        {
            EXPECT_EQ (processor->getLatencySamples(), 0) << c.deviceRate;
        }
    }
}

// Below 44100 Hz the hold count came out at -1 and the renderer divided by zero at the first
// block. Every rate plays, in blocks of any size, larger than prepared ones included.
TEST_F (ProcessorFrame, EveryRatePlaysInBlocksOfAnySize)
{
    for (const double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 50000.0, 64000.0, 100000.0, 144000.0 })
    {
        processor->prepareToPlay (rate, 256);
        juce::MidiBuffer chord;
        for (const int note : { 48, 60, 67 })
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
        float peak = 0.0f;
        for (const int blockSize : { 1, 7, 256, 3000 })
        {
            for (int done = 0; done < 6000; done += blockSize)
            {
                const auto out = RunBlock (*processor, blockSize, chord);
                chord.clear();
                for (int ch = 0; ch < 2; ++ch)
                    for (int n = 0; n < blockSize; ++n)
                        ASSERT_TRUE (std::isfinite (out.getSample (ch, n)) && std::abs (out.getSample (ch, n)) <= 1.0f)
                            << rate << " Hz, blocks of " << blockSize;
                peak = std::max (peak, Peak (out));
            }
        }
        EXPECT_GT (peak, 0.05f) << rate << " Hz: the chord was not heard";
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        RunBlock (*processor, 16, off);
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

// A note played at a converted rate is heard as late as the latency the processor reports: its
// onset, counted from the block that played it, minus the latency, falls where the onset falls
// at the rate it is computed at.
TEST_F (ProcessorFrame, ConvertedRatesReportTheDelayTheyAdd)
{
    constexpr int blockSize = 64, silentBlocks = 20;
    // Where the note's onset (the first sample at a tenth of the peak of its first 50 ms) lies,
    // in seconds after the block that plays it, less the reported latency.
    const auto onsetSeconds = [&] (double rate) {
        processor = std::make_unique<KlavexAudioProcessor> (data.Path());
        processor->prepareToPlay (rate, blockSize);
        SetParameter (*processor, Klavex::ReverbLevel, 0.0f);
        SetParameter (*processor, Klavex::DelayLevel, 0.0f);
        for (int b = 0; b < silentBlocks; ++b)
            RunBlock (*processor, blockSize);
        juce::MidiBuffer note;
        note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 120), 0);
        std::vector<float> out;
        for (int b = 0; b * blockSize < 0.05 * rate; ++b)
        {
            const auto block = RunBlock (*processor, blockSize, note);
            note.clear();
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        }
        float peak = 0.0f;
        for (const float x : out)
            peak = std::max (peak, std::abs (x));
        const auto onset = std::find_if (out.begin(), out.end(), [&] (float x) { return std::abs (x) >= 0.1f * peak; }) - out.begin();
        return (static_cast<double> (onset) - processor->getLatencySamples()) / rate;
    };
    const double at44100 = onsetSeconds (44100.0), at48000 = onsetSeconds (48000.0);
    for (const double rate : { 8000.0, 22050.0, 32000.0, 64000.0 })
    {
        const double computed = DeviceRatePlan::For (rate).internalRate == 44100.0f ? at44100 : at48000;
        EXPECT_NEAR (onsetSeconds (rate) * rate, computed * rate, 2.5) << rate << " Hz";
    }
}

TEST_F (ProcessorFrame, MidiActsAtItsOwnSample)
{
    processor->prepareToPlay (44100, 512);
    // A zero-length block still applies its events...
    juce::MidiBuffer first;
    first.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 127), 0);
    RunBlock (*processor, 0, first);
    EXPECT_TRUE (processor->getEngine()->Impl().keyActive[31]);

    // ...and a note placed at the last sample of a block sounds from that sample, not before.
    TempDataFolder otherData;
    KlavexAudioProcessor other (otherData.Path());
    other.prepareToPlay (44100, 512);
    juce::MidiBuffer late;
    late.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 127), 511);
    auto out = RunBlock (other, 512, late);
    EXPECT_EQ (out.getMagnitude (0, 0, 511), 0.0f);
    auto next = RunBlock (other, 512);
    EXPECT_GT (next.getMagnitude (0, 0, 64), 0.0f);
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
