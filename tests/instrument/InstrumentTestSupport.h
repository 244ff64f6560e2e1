/*
 * Drives the instrument directly: a factory that prepares it with a test engine and every default,
 * builders of channel-1 MIDI events, a renderer that splits a time line into blocks and rebases
 * each event's offset, and scans for onset and peak.
 */
#pragma once

#include "instrument/KlavexInstrument.h"
#include "tests/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace InstrumentTest
{
// An instrument at 44100 Hz with a quickly built engine, every parameter at its default.
inline std::unique_ptr<KlavexInstrument> MakeInstrument (double deviceRate = 44100.0)
{
    auto instrument = std::make_unique<KlavexInstrument>();
    // The rate returned here, not `deviceRate`, is what the DSP and the engine are prepared for.
    const float rate = instrument->PrepareDeviceRate (deviceRate);
    instrument->ResetDSP (rate, EngineTest::MakeEngine (rate));
    for (int i = 0; i < Klavex::numParameters; ++i)
        instrument->SetValue (i, Klavex::Parameters[i].defaultValue);
    // Builds what the defaults of the rebuilding settings requested, so a test starts with those
    // buffers in place.
    instrument->ServiceRebuilds();
    return instrument;
}

inline MidiEvent NoteOn (int offset, int note, int velocity = 100)
{
    // Note and velocity are cast to a byte with no range check.
    const std::uint8_t bytes[] = { 0x90, (std::uint8_t) note, (std::uint8_t) velocity };
    return MidiEvent::From (offset, bytes, 3);
}
inline MidiEvent NoteOff (int offset, int note)
{
    const std::uint8_t bytes[] = { 0x80, (std::uint8_t) note, 0 };
    return MidiEvent::From (offset, bytes, 3);
}
inline MidiEvent Controller (int offset, int number, int value)
{
    const std::uint8_t bytes[] = { 0xB0, (std::uint8_t) number, (std::uint8_t) value };
    return MidiEvent::From (offset, bytes, 3);
}
inline MidiEvent ProgramChange (int offset, int program)
{
    // A program change carries two bytes, not three.
    const std::uint8_t bytes[] = { 0xC0, (std::uint8_t) program };
    return MidiEvent::From (offset, bytes, 2);
}

struct Stereo
{
    std::vector<float> left, right;
};

// Renders `total` samples in blocks of `blockSize`, each event (offsets counted from the start of
// the render) handed to the block that holds it.
inline Stereo Render (KlavexInstrument& instrument, int total, int blockSize, const std::vector<MidiEvent>& timeline)
{
    Stereo out { std::vector<float> ((size_t) total), std::vector<float> ((size_t) total) };
    std::vector<MidiEvent> block;
    size_t next = 0;
    for (int start = 0; start < total; start += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 give 512, then 488.
        const int n = std::min (blockSize, total - start);
        block.clear();
        // The time line must be sorted by offset: the scan stops at the first event past the
        // block, and events at or after `total` are never handed over.
        for (; next < timeline.size() && timeline[next].sampleOffset < start + n; ++next)
        {
            auto event = timeline[next];
            // An event at 700 in blocks of 512 arrives at offset 188 of the second block.
            event.sampleOffset -= start;
            block.push_back (event);
        }
        instrument.Process (out.left.data() + start, out.right.data() + start, n, block.data(), (int) block.size());
    }
    return out;
}

// The first sample whose magnitude reaches `threshold`, or -1.
inline int FirstAbove (const std::vector<float>& samples, float threshold)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs (samples[i]) >= threshold)
            return (int) i;
    return -1;
}

inline float Peak (const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX)
{
    float peak = 0.0f;
    // `to` is clamped to the size, so the default means the end; `from` at or past it gives 0.
    for (size_t i = from; i < std::min (to, samples.size()); ++i)
        peak = std::fmax (peak, std::fabs (samples[i]));
    return peak;
}
} // namespace InstrumentTest
