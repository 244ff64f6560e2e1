#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

// One recording of the sample table. The gain is atomic because the table is shared by every
// engine in the process and the key-thump gain may be set while another engine renders.
struct SampleLibEntry
{
    const float* data;
    int length;            // samples played
    float sourceRate;      // Hz
    std::atomic<float> gain;
    int rootKey;
    int reserved1;
    int reserved2;
    int loKey;
    int hiKey;
    int reserved3;
    int reserved4;

    bool Covers (int note) const { return loKey <= note && note <= hiKey; }
};

// Plays the key thump (voice 0) and the cowbell (voice 1) from the shared sample table, each voice
// monophonic, through a two-pole smoothing filter whose brightness follows the strike velocity.
class CEasySamplePlayer
{
public:
    static constexpr int kVoiceCount = 2;
    static constexpr int kThumpVoice = 0;
    static constexpr int kCowbellVoice = 1;

    struct CSampleVoice
    {
        int playingNote = -1;
        const float* data = nullptr;   // null while silent
        float outputRate = 0.0f;
        float rateRatio = 0.0f;        // scales the filter coefficient to the output rate
        float pitchFactor = 1.0f;      // the recordings follow the global tuning
        int lastIndex = 0;
        float step = 0.0f;
        float position = 0.0f;
        float gain = 0.0f;
        float fadeStep = 0.0f;
        float lpCoef = 0.0f;
        float y1 = 0.0f;
        float y2 = 0.0f;

        // Restarts the voice on `entry`; the data pointer is set last so that a reader never sees
        // new data with old settings.
        void Trigger (const SampleLibEntry& entry, int note, float velocity)
        {
            playingNote = note;
            step = std::pow (2.0f, static_cast<float> (note - entry.rootKey) / 12.0f) * (entry.sourceRate / outputRate) * pitchFactor;
            gain = entry.gain.load (std::memory_order_relaxed) * velocity;
            lastIndex = entry.length - 1;
            fadeStep = 1.0f / static_cast<float> (lastIndex);
            lpCoef = std::clamp ((0.987f * velocity + 0.003f) * rateRatio, 0.0001f, 0.9999f);
            position = 0.0f;
            data = entry.data;
        }

        // One output sample. The filter keeps running after the end, settling at its 1e-8 offset
        // (which keeps its states away from denormals).
        inline float Render()
        {
            const float p = position;
            float s = 0.0f;
            if (data == nullptr || p >= static_cast<float> (lastIndex))
            {
                data = nullptr;
            }
            else
            {
                const int i = static_cast<int> (p);
                s = (data[i + 1] - data[i]) * (p - static_cast<float> (i)) + data[i];
                position = p + step;
                s = s * gain;
            }
            y1 = y1 + lpCoef * ((1.0f - fadeStep * p) * s + 1e-8f - y1);
            y2 = y2 + lpCoef * (y1 - y2);
            return y2;
        }
    };

    CEasySamplePlayer (SampleLibEntry* table, int tableSize, float outputRate, float tuningA4);

    // Starts the first recording whose key range holds `note` on `voice`; velocity is 0..1.
    void Trigger (int note, float velocity, int voice);

    inline float RenderVoice (int voice) { return voices[static_cast<std::size_t> (voice)].Render(); }

    const CSampleVoice& Voice (int voice) const { return voices[static_cast<std::size_t> (voice)]; }

    SampleLibEntry* library;
    int entryCount;
    int voiceCount = kVoiceCount;
    int reserved = 0;
    std::array<CSampleVoice, kVoiceCount> voices;
};
