#include "tests/core/ProcessorTestSupport.h"
#include "tests/effects/GoldenOutputSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

// A silent processor skips its silent effects: once the engine has settled and every state of the
// effects is an exact zero, a run costs a check and gives the zeros the stages would give, while
// what moves without sound (the LFOs, the glides, the lines' positions) moves on as it would. A
// render with the shortcut must be the render without it, bit for bit, through the rest and the
// notes after it.
namespace
{
struct Event
{
    double second;
    enum Kind { NoteOn, NoteOff, Parameter, Controller } kind;
    int a;
    float value;
};

// Every effect on, a chord, a rest long enough for the delay's and the reverb's tails to die to
// exact zeros (short echoes and a small hall, so that it does not take a minute), settings moved
// while resting, the first note after the rest; then a second rest with the wah in its pedal mode,
// the pedal moved, and another note.
constexpr Event kScript[] = {
    { 0.0, Event::Parameter, Klavex::WahSwitch, 1.0f },
    { 0.0, Event::Parameter, Klavex::PhaserSwitch, 1.0f },
    { 0.0, Event::Parameter, Klavex::AmpSwitch, 1.0f },
    { 0.0, Event::Parameter, Klavex::Overdrive, 0.5f },
    { 0.0, Event::Parameter, Klavex::DelayLevel, 0.5f },
    { 0.0, Event::Parameter, Klavex::DelayFeedback, 0.2f },
    { 0.0, Event::Parameter, Klavex::ReverbLevel, 0.4f },
    { 0.0, Event::Parameter, Klavex::ReverbDecay, 0.3f },
    { 0.1, Event::NoteOn, 48, 100 },
    { 0.1, Event::NoteOn, 0, 90 },   // the cowbell recording
    { 0.2, Event::NoteOn, 64, 110 },
    { 0.6, Event::NoteOff, 48, 0 },
    { 0.7, Event::NoteOff, 64, 0 },
    { 30.0, Event::Parameter, Klavex::DelayLevel, 0.8f },
    { 31.0, Event::Parameter, Klavex::Volume, 0.6f },
    { 40.0, Event::NoteOn, 60, 120 },   // the first note after the rest
    { 40.5, Event::NoteOff, 60, 0 },
    { 41.0, Event::Parameter, Klavex::WahType, 0.0f },
    { 65.0, Event::Controller, 11, 20 },   // the wah pedal moved while resting
    { 80.0, Event::NoteOn, 72, 90 },
    { 80.3, Event::NoteOff, 72, 0 },
};
constexpr double kSeconds = 82.0;

struct Rendered
{
    std::vector<float> samples;
    std::uint64_t restingRuns;
};

Rendered Render (double rate, int blockSize, KlavexAudioProcessor::RestShortcut shortcut)
{
    TempDataFolder data (TempDataFolder::BothRates {});
    KlavexAudioProcessor processor (data.Path());
    processor.setRestShortcut (shortcut);
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    Rendered r;
    const int numBlocks = static_cast<int> (kSeconds * rate / blockSize);
    r.samples.reserve (static_cast<std::size_t> (2 * numBlocks * blockSize));
    std::size_t next = 0;
    for (int b = 0; b < numBlocks; ++b)
    {
        juce::MidiBuffer midi;
        for (; next < std::size (kScript) && kScript[next].second * rate < (b + 1) * blockSize; ++next)
        {
            const Event& e = kScript[next];
            const int offset = static_cast<int> (e.second * rate) % blockSize;
            if (e.kind == Event::NoteOn)
                midi.addEvent (juce::MidiMessage::noteOn (1, e.a, static_cast<juce::uint8> (e.value)), offset);
            else if (e.kind == Event::NoteOff)
                midi.addEvent (juce::MidiMessage::noteOff (1, e.a), offset);
            else if (e.kind == Event::Controller)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, e.a, static_cast<int> (e.value)), offset);
            else
                SetParameter (processor, e.a, e.value);
        }
        buffer.clear();
        processor.processBlock (buffer, midi);

        processor.ServicePendingWork();
        for (int ch = 0; ch < 2; ++ch)
            r.samples.insert (r.samples.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
    }
    r.restingRuns = processor.getRestingRuns();
    return r;
}
} // namespace

TEST (ProcessorRest, ShortcutGivesTheSameBitsAsTheFullComputation)
{
    // A plain rate, one held twice (every pair written twice) and one converted, in block sizes
    // that divide nothing.
    const std::pair<double, int> cases[] = { { 44100.0, 512 }, { 96000.0, 333 }, { 32000.0, 250 } };
    for (const auto& [rate, blockSize] : cases)
    {
        SCOPED_TRACE (::testing::Message() << rate << " Hz, blocks of " << blockSize);
        const Rendered with = Render (rate, blockSize, KlavexAudioProcessor::RestShortcut::EngineAndEffects);
        const Rendered without = Render (rate, blockSize, KlavexAudioProcessor::RestShortcut::None);
        ASSERT_EQ (with.samples.size(), without.samples.size());
        std::size_t firstDifference = with.samples.size();
        for (std::size_t i = 0; i < with.samples.size() && firstDifference == with.samples.size(); ++i)
            if (std::memcmp (&with.samples[i], &without.samples[i], sizeof (float)) != 0)
                firstDifference = i;
        EXPECT_EQ (firstDifference, with.samples.size()) << "first differing sample (both channels' blocks in turn)";

        // The shortcut was taken for most of both rests (else the comparison proves nothing) and
        // never without it; the notes after the first rest sound.
        const double runs = kSeconds * rate / 256.0;
        EXPECT_GT (static_cast<double> (with.restingRuns), 0.1 * runs);
        EXPECT_EQ (without.restingRuns, 0u);
        float peakAfterRest = 0.0f;
        const auto from = static_cast<std::size_t> (2 * 40.0 * rate);
        for (std::size_t i = from; i < from + static_cast<std::size_t> (2 * rate); ++i)
            peakAfterRest = std::max (peakAfterRest, std::fabs (with.samples[i]));
        EXPECT_GT (peakAfterRest, 0.05f);
    }
}
