#include "tests/core/ProcessorTestSupport.h"

#include <cmath>

// A pedal sweeping an effect switch's controller sends a switch request in every block, so the
// muting countdown never runs out on its own. The changes that wait for the bottom of a fade (the
// retuned engine's hand-over, a MIDI program change's values) must still come, soon and without
// a click, while the sound goes on.
namespace
{
constexpr int kBlock = 64;
// The longest wait for a fade (three 50 ms countdowns) and the fade down (50 ms), in blocks of
// 64 at 44100 Hz, and a block's rounding either side.
constexpr int kHandOverBlocks = (4 * 2205) / kBlock + 2;

struct SweptSwitch
{
    TempDataFolder data;
    KlavexAudioProcessor p { data.Path() };
    std::vector<float> left;
    int blocks = 0;

    SweptSwitch() { p.prepareToPlay (44100, kBlock); }

    // One block: the wah switch's controller flipped, a key struck every 100 blocks so that the
    // output never falls silent, the message-thread work every 13 blocks as a host's timer does.
    void Play (juce::MidiBuffer midi = {})
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 81, blocks % 2 == 0 ? 127 : 0), 0);
        if (blocks % 100 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + (blocks / 100) % 12, (juce::uint8) 110), 0);
        const auto block = RunBlock (p, kBlock, midi);
        left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + kBlock);
        if (++blocks % 13 == 0)
            p.ServicePendingWork();
    }

    float LargestStep (int fromBlock, int toBlock) const
    {
        float largest = 0.0f;
        for (auto n = static_cast<std::size_t> (std::max (1, fromBlock * kBlock)); n < static_cast<std::size_t> (toBlock * kBlock); ++n)
            largest = std::max (largest, std::abs (left[n] - left[n - 1]));
        return largest;
    }
};
} // namespace

// The retuned engine replaces the playing one at the bottom of a fade: with the switch requests
// restarting the countdown every block it used to wait for as long as they went on.
TEST (SwitchSweep, RetunedEngineTakesOverWithinABoundedTimeAndWithoutAClick)
{
    SweptSwitch s;
    for (int i = 0; i < 20; ++i)
        s.Play();
    const float playingStep = s.LargestStep (0, s.blocks);
    ASSERT_GT (playingStep, 1.0e-3f);

    // The audio pauses while the "Retuner" measures the strings for 441 Hz, so that the retuned
    // engine waits for the next block with the string still ringing.
    auto* before = s.p.getEngine();
    s.p.SetGlobalOption ("GlobalTuning", "12");
    for (int i = 0; i < 6000 && s.p.isRetuning(); ++i) // up to a minute, for sanitizer builds
        juce::Thread::sleep (10);
    ASSERT_FALSE (s.p.isRetuning());

    const int published = s.blocks;
    while (s.p.getEngine() == before && s.blocks - published < 2000)
        s.Play();
    const int handOverBlock = s.blocks - 1;
    EXPECT_LE (handOverBlock - published, kHandOverBlocks) << "hand-over held back by the sweeping switch";
    ASSERT_NE (s.p.getEngine(), before);
    EXPECT_EQ (s.p.getEngine()->Impl().tuningA4, 441.0f);

    s.Play();
    EXPECT_LT (s.LargestStep (handOverBlock, s.blocks), 0.1f * playingStep) << "a click at the hand-over";
    s.p.SetGlobalOption ("GlobalTuning", "11");
}

// A MIDI program change while sound rings applies its direct values (here another tone-switch
// set) at the bottom of the fade its own switches share: that bottom, too, must come.
TEST (SwitchSweep, MidiProgramChangeAppliesWithinABoundedTime)
{
    SweptSwitch six;
    six.p.setCurrentProgram (6);
    six.Play();
    const float programSixGain = six.p.getEngine()->Impl().outputGain;

    SweptSwitch s;
    for (int i = 0; i < 20; ++i)
        s.Play();
    const float playingStep = s.LargestStep (0, s.blocks);
    ASSERT_NE (s.p.getEngine()->Impl().outputGain, programSixGain) << "program 6 has other tone switches";

    juce::MidiBuffer change;
    change.addEvent (juce::MidiMessage::programChange (1, 6), 0);
    s.Play (change);
    const int changed = s.blocks;
    while (s.p.getEngine()->Impl().outputGain != programSixGain && s.blocks - changed < 2000)
        s.Play();
    EXPECT_LE (s.blocks - changed, kHandOverBlocks) << "program values held back by the sweeping switch";
    EXPECT_EQ (s.p.getEngine()->Impl().outputGain, programSixGain);
    s.Play();
    EXPECT_LT (s.LargestStep (s.blocks - 2, s.blocks), 0.1f * playingStep) << "a click at the recall";
}
