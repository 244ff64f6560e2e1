/*
 * Checks through global counters that the instrument's processing neither allocates nor locks
 * while a second thread keeps changing values, and that the counters do register one lock and one
 * allocation.
 */
#include "tests/AllocationCounter.h"
#include "tests/LockCounter.h"
#include "tests/instrument/InstrumentTestSupport.h"

#include <thread>

// The instrument's block allocates nothing and takes no lock, with notes, controllers, program
// changes, switches and values changed from another thread meanwhile.
TEST (InstrumentAudioThread, BlocksAllocateAndLockNothing)
{
    using namespace InstrumentTest;
    auto instrument = MakeInstrument();
    ProgramSnapshot bank;
    // Four programs, so `block % 4` below always names a program in the bank.
    bank.programs.resize (4, { true, { { Klavex::Volume, 0.8f }, { Klavex::AmpSwitch, 1.0f }, { Klavex::DelayLevel, 0.5f } } });
    instrument->SetProgramBank (&bank);

    std::vector<float> left (512), right (512);
    std::vector<MidiEvent> events;
    // Reserved before counting starts, so pushing at most four events per block never allocates.
    events.reserve (16);
    std::atomic<bool> stop { false };
    std::thread knobs ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            // Walks every parameter index with values from 0 to 6/7, racing the audio loop below.
            instrument->SetValue (i % Klavex::numParameters, (float) (i % 7) / 7.0f);
            std::this_thread::yield();
        }
    });

    allocations.store (0);
    locksTaken.store (0);
    counting = true;
    countingLocks = true;
    for (int block = 0; block < 200; ++block)
    {
        events.clear();
        // With block below 200, the note on's offset equals the block number; the note off is for
        // a key 15 steps on, so keys stay within 48 to 77.
        events.push_back (NoteOn (block % 512, 48 + block % 30));
        events.push_back (NoteOff (511, 48 + (block + 15) % 30));
        if (block % 6 == 0)
            events.push_back (ProgramChange (511, block % 4));
        // Controller 84 goes to 127 at blocks 3, 23, 43… and to 0 at 13, 33…, switching every ten
        // blocks.
        if (block % 10 == 3)
            events.push_back (Controller (511, 84, block % 20 == 3 ? 127 : 0));
        instrument->Process (left.data(), right.data(), 512, events.data(), (int) events.size());
    }
    // Counting stops before the thread is stopped and joined, so their work is not counted.
    counting = false;
    countingLocks = false;
    stop = true;
    knobs.join();
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (locksTaken.load(), 0);
    EXPECT_GT (Peak (left), 0.0f);
}

// The counters count: a guard against a counter that could never fail.
TEST (InstrumentAudioThread, TheCountersSeeALockAndAnAllocation)
{
    std::mutex mutex;
    locksTaken.store (0);
    countingLocks = true;
    {
        const std::lock_guard<std::mutex> lock (mutex);
    }
    countingLocks = false;
    // Without kLocksAreCounted the lock cannot be seen, and zero is expected.
    EXPECT_EQ (locksTaken.load(), kLocksAreCounted ? 1 : 0);

    allocations.store (0);
    counting = true;
    // The volatile pointer keeps the allocation from being optimised away.
    int* volatile p = new int (1);
    counting = false;
    delete p;
    EXPECT_EQ (allocations.load(), 1);
}
