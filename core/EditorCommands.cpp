#include "core/PluginProcessor.h"

// The editor never reaches into the engine: its commands are requests that the instrument takes
// at the start of its next block, with the same effect as the engine calls made there directly.

void KlavexAudioProcessor::PlayCowbell() { instrument.PlayCowbell(); }
void KlavexAudioProcessor::ResetAftertouch() { instrument.ResetAftertouch(); }
void KlavexAudioProcessor::ResetPitchBend() { instrument.ResetPitchBend(); }
