#include "tests/core/ProcessorTestSupport.h"

#include <atomic>
#include <random>
#include <thread>

// The audio thread renders without pause while the message thread turns knobs (including the two
// that rebuild buffers and the switches that go through the muting fade), recalls programs,
// shifts octaves and retunes the strings. Run under ThreadSanitizer this shows the hand-overs
// race-free; in any build it shows the last values all arrive.
TEST (ProcessorConcurrency, MessageThreadChangesWhileTheAudioThreadRenders)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    p.prepareToPlay (44100, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        int note = 41;
        while (! stop.load())
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, note == 41 ? 100 : note - 1), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 91, note), 0); // reverb level
            note = note == 100 ? 41 : note + 1;
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < buffer.getNumSamples(); ++n)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, n)));
            ++blocks;
        }
    });

    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    p.SetGlobalOption ("GlobalTuning", "10"); // 439 Hz: the Retuner runs alongside
    for (int i = 0; i < 400; ++i)
    {
        const int index = (int) (random() % Klavex::numParameters);
        SetParameter (p, index, unit (random));
        if (i % 50 == 0)
            p.setCurrentProgram ((i / 50) % p.getNumPrograms());
        if (i % 97 == 0)
            p.SetGlobalOption ("OctaveShift", juce::String (i % 3));
        p.ServicePendingWork();
        juce::Thread::sleep (1);
    }
    while (p.isRetuning())
        juce::Thread::sleep (10);

    SetParameter (p, Klavex::Damper, 0.75f);
    SetParameter (p, Klavex::HammerTipsHardness, 1.0f);
    const int seen = blocks.load();
    while (blocks.load() < seen + 3)
        juce::Thread::sleep (1);
    stop = true;
    audio.join();
    p.ServicePendingWork();

    const auto& engine = p.getEngine()->Impl();
    EXPECT_EQ (engine.tuningA4, 439.0f);
    EXPECT_FLOAT_EQ (engine.lossLow, 2.7f * (1.2f * 0.75f) + 1.3f);
    const float loop = engine.tuningData.targetFreq[59] + engine.tuningData.adjustment[59];
    EXPECT_EQ (engine.hammerLines[59].length, std::max (1, (int) ((0.13f + 0.2f) * (44100.0f / loop))));
}
