/*
 * Sets each voice's output rate, filter rate scale and tuning factor, then starts a voice on the
 * first table row whose key range holds the note; a note no row covers changes nothing.
 */
#include "EasySamplePlayer.h"

CEasySamplePlayer::CEasySamplePlayer (SampleLibEntry* table, int tableSize, float outputRate, float tuningA4)
    : library (table), entryCount (tableSize)
{
    for (auto& voice : voices)
    {
        voice.outputRate = outputRate;
        voice.rateRatio = 48000.0f / outputRate;
        voice.pitchFactor = tuningA4 / 440.0f;
    }
}

void CEasySamplePlayer::Trigger (int note, float velocity, int voice)
{
    for (int row = 0; row < entryCount; ++row)
    {
        if (library[row].Covers (note))
        {
            voices[static_cast<std::size_t> (voice)].Trigger (library[row], note, velocity);
            return;
        }
    }
}
