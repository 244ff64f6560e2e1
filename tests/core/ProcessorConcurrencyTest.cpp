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
    std::atomic<bool> nonFinite { false }; // checked by the test thread: a failure must not hang
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        int note = 41;
        while (! stop.load() && ! nonFinite.load())
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, note == 41 ? 100 : note - 1), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 91, note), 0); // reverb level
            note = note == 100 ? 41 : note + 1;
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < buffer.getNumSamples(); ++n)
                    if (! std::isfinite (buffer.getSample (ch, n)))
                        nonFinite = true;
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
    p.ServicePendingWork(); // the message thread builds the combs; the audio thread takes them in
    // While sound rings, the retuned engine takes over at the bottom of a muting fade: 100 ms of
    // audio (18 blocks) at most after the "Retuner" is done.
    const int seen = blocks.load();
    for (int waited = 0; blocks.load() < seen + 30 && ! nonFinite.load() && waited < 10000; ++waited)
        juce::Thread::sleep (1);
    stop = true;
    audio.join();
    p.ServicePendingWork();
    ASSERT_FALSE (nonFinite.load()) << "the audio thread rendered a value that is not a finite number";
    ASSERT_GE (blocks.load(), seen + 3) << "the audio thread stopped rendering";

    const auto& engine = p.getEngine()->Impl();
    EXPECT_EQ (engine.tuningA4, 439.0f);
    EXPECT_FLOAT_EQ (engine.lossLow, 2.7f * (1.2f * 0.75f) + 1.3f);
    const float loop = engine.tuningData.targetFreq[59] + engine.tuningData.adjustment[59];
    EXPECT_EQ (engine.hammerLines[59].length, std::max (1, (int) ((0.13f + 0.2f) * (44100.0f / loop))));
}

// A rate change replaces the engine and effects while other threads queue effect switches (the
// "Retuner" re-sending every parameter, a host's automation thread): the muting system they queue
// into must stay valid throughout, and the last switch states must be what plays afterwards.
TEST (ProcessorConcurrency, RateChangesWhileAnotherThreadTogglesSwitches)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    p.prepareToPlay (44100, 256);

    constexpr int kToggles = 3000;
    std::atomic<bool> started { false };
    std::thread toggler ([&] {
        started = true;
        for (int i = 0; i < kToggles; ++i)
        {
            const float on = (i % 2 == 0) ? 1.0f : 0.0f;
            SetParameter (p, Klavex::WahSwitch, on);
            SetParameter (p, Klavex::PhaserSwitch, 1.0f - on);
            SetParameter (p, Klavex::AmpSwitch, on);
            SetParameter (p, Klavex::AmpType, static_cast<float> (i % 5) / 4.0f);
        }
        // The final states, chosen apart from the alternation above.
        SetParameter (p, Klavex::WahSwitch, 1.0f);
        SetParameter (p, Klavex::PhaserSwitch, 1.0f);
        SetParameter (p, Klavex::AmpSwitch, 0.0f);
        SetParameter (p, Klavex::AmpType, 0.5f);
    });
    while (! started.load())
        std::this_thread::yield();
    for (int i = 0; i < 40; ++i)
        p.prepareToPlay (i % 2 == 0 ? 48000 : 44100, 256);
    toggler.join();
    p.prepareToPlay (48000, 256);

    for (int i = 0; i < 40; ++i) // 200 ms at 48000: the countdown and the fade pass
        RunBlock (p, 256);
    EXPECT_TRUE (p.getWahWah()->enabled);
    EXPECT_FALSE (p.getPhaser()->bypass);
    EXPECT_FALSE (p.getAmpSim()->enabled);
    EXPECT_EQ (p.getAmpSim()->amp.type, 2);
    EXPECT_EQ (p.getMutingSystem()->WaitingCount(), 0u);
}
