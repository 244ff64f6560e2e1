#include "tests/core/ProcessorTestSupport.h"

#include <cmath>
#include <vector>

// A host that freezes or bounces a track renders getTailLengthSeconds() past the last note and
// cuts there: by then the sound must have died away.
namespace
{
struct TailCase
{
    const char* what;
    std::vector<std::pair<int, float>> values;
};

// The peak while a loud chord plays, and the peak from `tail` seconds after its release on.
std::pair<float, float> PlayAndRelease (KlavexAudioProcessor& p, double tail)
{
    constexpr int block = 441;
    juce::MidiBuffer chord, release;
    for (int note : { 43, 60, 79 })
    {
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
        release.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    }
    float playing = Peak (RunBlock (p, block, chord));
    for (int b = 0; b < 50; ++b)
        playing = std::max (playing, Peak (RunBlock (p, block)));
    RunBlock (p, block, release);

    const int tailBlocks = static_cast<int> (std::ceil (tail * 44100.0 / block));
    for (int b = 1; b < tailBlocks; ++b)
        RunBlock (p, block);
    float after = 0.0f;
    for (int b = 0; b < 25; ++b)
        after = std::max (after, Peak (RunBlock (p, block)));
    return { playing, after };
}
} // namespace

TEST (ProcessorTail, TheReportedTailCoversWhatRingsOn)
{
    using namespace Klavex;
    const TailCase cases[] = {
        { "no echoes, no hall", { { DelayLevel, 0.0f }, { ReverbLevel, 0.0f }, { ReleaseLength, 1.0f } } },
        { "no echoes, no hall, other release", { { DelayLevel, 0.0f }, { ReverbLevel, 0.0f }, { ReleaseLength, 0.0f } } },
        { "echoes", { { DelayLevel, 1.0f }, { DelayTime, 0.3f }, { DelayFeedback, 0.7f }, { DelaySpread, 1.0f }, { ReverbLevel, 0.0f } } },
        { "a long hall", { { DelayLevel, 0.0f }, { ReverbLevel, 1.0f }, { ReverbDecay, 1.0f }, { ReverbDamp, 0.1f }, { ReverbSize, 1.0f } } },
        { "echoes into a hall", { { DelayLevel, 0.7f }, { DelayTime, 0.5f }, { DelayFeedback, 0.5f }, { DelaySpread, 0.5f },
                                  { ReverbLevel, 0.8f }, { ReverbDecay, 0.8f }, { ReverbDamp, 0.5f }, { ReverbSize, 0.7f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempDataFolder data;
        KlavexAudioProcessor p (data.Path());
        for (int effectSwitch : { WahSwitch, PhaserSwitch, AmpSwitch })
            SetParameter (p, effectSwitch, 0.0f);
        for (const auto& [index, value] : c.values)
            SetParameter (p, index, value);
        p.prepareToPlay (44100, 441);

        const double tail = p.getTailLengthSeconds();
        ASSERT_GT (tail, 0.0);
        ASSERT_LT (tail, 60.0);
        const auto [playing, after] = PlayAndRelease (p, tail);
        ASSERT_GT (playing, 0.1f);
        EXPECT_LT (after, 1.0e-3f * playing) << "more than -60 dB left after the reported " << tail << " s";
    }
}

// The longest settings give a long but finite tail; a damping at its top (the tank holds its last
// value, no sound) too.
TEST (ProcessorTail, TheLongestSettingsGiveAFiniteTail)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    for (int index : { Klavex::DelayLevel, Klavex::DelayTime, Klavex::DelayFeedback, Klavex::DelaySpread, Klavex::ReverbLevel,
                       Klavex::ReverbDecay, Klavex::ReverbDamp, Klavex::ReverbSize })
        SetParameter (p, index, 1.0f);
    const double tail = p.getTailLengthSeconds();
    EXPECT_TRUE (std::isfinite (tail));
    EXPECT_GT (tail, 100.0) << "echoes at full feedback ring for minutes";
    EXPECT_LT (tail, 300.0);
}
