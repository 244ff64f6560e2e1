#pragma once

#include "tests/host/PluginHost.h"

#include <atomic>
#include <functional>
#include <thread>

// A thread that plays blocks into a hosted plug-in until stopped, as a host's audio callback does,
// while the test's own thread (the message thread) goes on with editors, state or rebuilds.
class AudioThread
{
public:
    // `beforeBlock(index, midi)` runs on the audio thread before each block (automation, MIDI).
    AudioThread (juce::AudioPluginInstance& plugin, int blockSize,
                 std::function<void (int, juce::MidiBuffer&)> beforeBlock,
                 std::function<void (int)> afterBlock = {})
        : thread ([this, &plugin, blockSize, before = std::move (beforeBlock), after = std::move (afterBlock)] {
              juce::AudioBuffer<float> buffer (std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
              juce::MidiBuffer midi;
              midi.ensureSize (16384);
              for (int block = 0; ! stop.load(); ++block)
              {
                  midi.clear();
                  before (block, midi);
                  buffer.clear();
                  plugin.processBlock (buffer, midi);
                  check.Add (buffer, blockSize);
                  if (after)
                      after (block);
                  blocks.store (block + 1);
              }
          })
    {
    }

    ~AudioThread() { Stop(); }

    void Stop()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    // Pumps the message loop until the audio thread has played `count` blocks in all.
    void PumpUntil (int count)
    {
        while (blocks.load() < count)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    // Waits, without running the message loop, until the audio thread has played `count` blocks.
    void WaitUntil (int count)
    {
        while (blocks.load() < count)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    PluginHost::SampleCheck check; // read after Stop
    std::atomic<int> blocks { 0 };

private:
    std::atomic<bool> stop { false };
    std::thread thread;
};
