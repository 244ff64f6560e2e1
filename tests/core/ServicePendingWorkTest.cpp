// The message-thread service of work handed over by the audio thread: what it reports (its timer
// slows down while it finds nothing) and that its timer still delivers after a quiet spell.
#include "core/PluginProcessor.h"
#include "tests/core/ProcessorTestSupport.h"

#include <atomic>
#include <thread>

namespace
{
struct ServiceCase
{
    const char* what;
    juce::MidiMessage message; // played on the audio thread before the service runs
    bool found;
};

juce::MidiMessage Silence() { return juce::MidiMessage::noteOff (1, 60); }
} // namespace

TEST (ServicePendingWork, ReportsWhetherTheAudioThreadHandedOverWork)
{
    const ServiceCase cases[] = {
        { "a block with nothing to hand over", Silence(), false },
        { "a controller moves a parameter: its editor message", juce::MidiMessage::controllerEvent (1, 7, 64), true },
        { "a controller moves the reverb size: a buffer rebuild", juce::MidiMessage::controllerEvent (1, 25, 100), true },
        { "a program change: the editor and the host are told", juce::MidiMessage::programChange (1, 2), true },
    };
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    p.prepareToPlay (44100.0, 256);
    RunBlock (p, 256);
    while (p.ServicePendingWork()) {} // what preparing left

    for (const auto& c : cases)
    {
        juce::MidiBuffer midi;
        midi.addEvent (c.message, 0);
        RunBlock (p, 256, midi);
        EXPECT_EQ (p.ServicePendingWork(), c.found) << c.what;
        EXPECT_FALSE (p.ServicePendingWork()) << c.what << ": nothing is left for a second look";
    }
}

TEST (ServicePendingWork, ItsTimerStillDeliversAfterAQuietSpell)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    p.prepareToPlay (44100.0, 256);
    // The host hears of a value MIDI moved from the processor's timer.
    struct HostReports : juce::AudioProcessorListener
    {
        std::vector<int> indices;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { indices.push_back (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } host;
    p.addListener (&host);
    RunBlock (p, 256);
    // Longer than the second after which the timer looks less often.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1300);
    host.indices.clear();

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 30), 0); // the volume
    RunBlock (p, 256, midi);
    const auto heard = [&host] { return std::find (host.indices.begin(), host.indices.end(), 0) != host.indices.end(); };
    for (int waited = 0; waited < 3000 && ! heard(); waited += 20)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (heard());
    p.removeListener (&host);
}

// A host may destroy the processor on a thread of its own while the message thread is inside the
// service timer's callback (an LV2 host re-creates the plug-in at every change of rate): the
// destruction must wait for that callback, which works on the processor.
TEST (ServicePendingWork, DestroyedOnAHostThreadTheProcessorWaitsForARunningCallback)
{
    // Told of the program change by the service, on the message thread; stays there until the
    // destruction has had ample time to finish if it did not wait.
    struct StallingHost : juce::AudioProcessorListener
    {
        std::atomic<bool> entered { false }, returned { false };
        juce::WaitableEvent destroying;
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
        {
            if (entered.exchange (true))
                return;
            destroying.wait (5000);
            juce::Thread::sleep (200);
            returned = true;
        }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    };

    TempDataFolder data;
    auto p = std::make_unique<KlavexAudioProcessor> (data.Path());
    p->prepareToPlay (44100.0, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 2), 0);
    RunBlock (*p, 256, midi);
    StallingHost host;
    p->addListener (&host);

    std::atomic<bool> destroyed { false }, destroyedFirst { false };
    std::thread hostThread ([&] {
        for (int waited = 0; waited < 5000 && ! host.entered; ++waited)
            juce::Thread::sleep (1);
        host.destroying.signal();
        p.reset();
        destroyedFirst = ! host.returned;
        destroyed = true;
    });
    for (int waited = 0; waited < 10000 && ! destroyed; waited += 20)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    hostThread.join();

    ASSERT_TRUE (host.entered) << "the service never told the host of the program change";
    EXPECT_FALSE (destroyedFirst) << "the processor was gone while its timer's callback still ran";
}
