#pragma once

#include "tests/core/ProcessorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

// What a factory program sounds like, measured on one short phrase: a staccato funk figure, then
// a held chord that is released into silence.
struct ProgramSound
{
    float levelDb = 0;     // RMS of the whole phrase, dBFS
    float peak = 0;        // largest sample of either channel
    float brightnessHz = 0; // RMS frequency of the staccato figure (the signal's second spectral moment)
    float sustainDb = 0;   // the held chord's level at its end against its start
    float tailDb = 0;      // what remains after the release (echoes, hall) against the held chord
    float width = 0;       // 1 - correlation of left and right
    float movement = 0;    // how much the held chord's brightness moves (wah, phaser), in octaves
};

namespace ProgramSoundPhrase
{
constexpr double rate = 44100;
constexpr int block = 512;
constexpr double figureEnd = 1.2, chordStart = 1.2, chordEnd = 2.0, end = 2.6;

inline int At (double seconds) { return static_cast<int> (seconds * rate); }

inline juce::MidiMessageSequence Events()
{
    juce::MidiMessageSequence events;
    const int figure[] = { 60, 60, 63, 65, 67, 67, 65, 63 };
    for (int i = 0; i < 8; ++i)
    {
        const double t = 0.15 * i;
        events.addEvent (juce::MidiMessage::noteOn (1, figure[i], (juce::uint8) (i % 2 == 0 ? 110 : 80)), t);
        events.addEvent (juce::MidiMessage::noteOff (1, figure[i]), t + 0.09);
    }
    for (int note : { 48, 60, 64, 67, 72 })
    {
        events.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), chordStart);
        events.addEvent (juce::MidiMessage::noteOff (1, note), chordEnd);
    }
    events.sort();
    return events;
}

// Plays the phrase through a freshly prepared processor after selecting `program`.
inline juce::AudioBuffer<float> Render (KlavexAudioProcessor& processor, int program)
{
    processor.prepareToPlay (rate, block);
    processor.setCurrentProgram (program);
    for (int i = 0; i < 20; ++i) // effect switches fade out, apply and fade in
    {
        RunBlock (processor, block);
        processor.ServicePendingWork();
    }

    const auto events = Events();
    juce::AudioBuffer<float> out (2, At (end));
    int next = 0;
    for (int start = 0; start < out.getNumSamples(); start += block)
    {
        const int n = std::min (block, out.getNumSamples() - start);
        juce::MidiBuffer midi;
        for (; next < events.getNumEvents() && At (events.getEventTime (next)) < start + n; ++next)
            midi.addEvent (events.getEventPointer (next)->message, 0);
        auto rendered = RunBlock (processor, n, midi);
        processor.ServicePendingWork();
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, rendered, ch, 0, n);
    }
    return out;
}

inline float Rms (const std::vector<float>& x, int from, int to)
{
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];
    return (float) std::sqrt (sum / std::max (1, to - from));
}

inline float Db (float v) { return 20.0f * std::log10 (std::max (v, 1.0e-9f)); }

inline float BrightnessHz (const std::vector<float>& x, int from, int to)
{
    double energy = 0, slope = 0;
    for (int i = from + 1; i < to; ++i)
    {
        const double d = (double) x[(size_t) i] - x[(size_t) i - 1];
        energy += (double) x[(size_t) i] * x[(size_t) i];
        slope += d * d;
    }
    if (energy <= 0)
        return 0;
    // For a sine of frequency f the ratio is (2 sin (pi f / rate))^2.
    const double s = std::min (1.0, std::sqrt (slope / energy) / 2.0);
    return (float) (std::asin (s) * rate / juce::MathConstants<double>::pi);
}

inline ProgramSound Measure (const juce::AudioBuffer<float>& out)
{
    const int n = out.getNumSamples();
    std::vector<float> mid ((size_t) n);
    double lr = 0, ll = 0, rr = 0;
    for (int i = 0; i < n; ++i)
    {
        const float l = out.getSample (0, i), r = out.getSample (1, i);
        mid[(size_t) i] = 0.5f * (l + r);
        lr += (double) l * r;
        ll += (double) l * l;
        rr += (double) r * r;
    }

    ProgramSound s;
    s.levelDb = Db (Rms (mid, 0, n));
    s.peak = std::max (out.getMagnitude (0, 0, n), out.getMagnitude (1, 0, n));
    s.brightnessHz = BrightnessHz (mid, 0, At (figureEnd));
    const int quarter = At (0.2);
    const float chordStartRms = Rms (mid, At (chordStart), At (chordStart) + quarter);
    const float chordEndRms = Rms (mid, At (chordEnd) - quarter, At (chordEnd));
    s.sustainDb = Db (chordEndRms) - Db (chordStartRms);
    s.tailDb = Db (Rms (mid, At (chordEnd) + At (0.1), n)) - Db (Rms (mid, At (chordStart), At (chordEnd)));
    s.width = (ll > 0 && rr > 0) ? (float) (1.0 - lr / std::sqrt (ll * rr)) : 0.0f;

    // Brightness of successive 46 ms frames of the held chord; a decaying chord darkens steadily,
    // so only what departs from the straight line through the frames counts as movement.
    std::vector<double> octaves;
    for (int from = At (chordStart) + 2048; from + 2048 <= At (chordEnd); from += 1024)
        octaves.push_back (std::log2 (std::max (1.0f, BrightnessHz (mid, from, from + 2048))));
    const double count = (double) octaves.size();
    double sumT = 0, sumO = 0, sumTT = 0, sumTO = 0;
    for (size_t t = 0; t < octaves.size(); ++t)
    {
        sumT += (double) t;
        sumO += octaves[t];
        sumTT += (double) t * (double) t;
        sumTO += (double) t * octaves[t];
    }
    const double slope = (count * sumTO - sumT * sumO) / (count * sumTT - sumT * sumT);
    const double offset = (sumO - slope * sumT) / count;
    double residual = 0;
    for (size_t t = 0; t < octaves.size(); ++t)
    {
        const double r = octaves[t] - (offset + slope * (double) t);
        residual += r * r / count;
    }
    s.movement = (float) std::sqrt (residual);
    return s;
}

// Distance between two sounds in steps a listener notices.
inline float Difference (const ProgramSound& a, const ProgramSound& b)
{
    const float d[] = { (a.levelDb - b.levelDb) / 3.0f,
                        std::log2 (a.brightnessHz / b.brightnessHz) / 0.25f,
                        (a.sustainDb - b.sustainDb) / 3.0f,
                        (a.tailDb - b.tailDb) / 4.0f,
                        (a.width - b.width) / 0.1f,
                        (a.movement - b.movement) / 0.05f };
    float sum = 0;
    for (float v : d)
        sum += v * v;
    return std::sqrt (sum);
}
} // namespace ProgramSoundPhrase
