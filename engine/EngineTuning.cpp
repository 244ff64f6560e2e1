#include "EngineTuning.h"

#include "TuningCalibration.h"
#include "TuningFile.h"

namespace
{
// Measures every string; false when `cancel` stopped it, and then the strings not measured keep
// their bare target (no adjustment), so that the engine is still whole.
bool Calibrate (CQelVrk::CVrk& vrk, const std::atomic<bool>* cancel)
{
    vrk.tuningData.tuningA4 = vrk.tuningA4;
    StringVoice trial;
    bool complete = true;
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
    {
        const float target = vrk.noteFreq[static_cast<std::size_t> (Vrkns::kStringNoteOffset + k)];
        vrk.tuningData.targetFreq[k] = target;
        vrk.tuningData.reachedFreq[k] = 0.0f;
        vrk.tuningData.adjustment[k] = 0.0f;
        if (! complete)
            continue;
        const auto result = TuningCalibration::CalibrateString (trial, k, target, vrk.sampleRate, vrk.lossLow, vrk.lossHigh, cancel);
        complete = ! result.cancelled;
        if (complete)
        {
            vrk.tuningData.reachedFreq[k] = static_cast<float> (result.measured);
            vrk.tuningData.adjustment[k] = result.adjustment;
        }
    }
    return complete;
}
} // namespace

void ApplyTuning (CQelVrk::CVrk& vrk, const TuningData* given, const std::atomic<bool>* cancel)
{
    const char* path = vrk.tuningFilePath.c_str();
    vrk.provisionalTuning = given != nullptr;
    if (given != nullptr)
        vrk.tuningData = *given;
    else if (! TuningFile::Read (path, vrk.tuningA4, vrk.tuningData))
    {
        vrk.calibrationCancelled = ! Calibrate (vrk, cancel);
        // Without a writable file the tuning still applies to this engine; it is redone next time.
        // A table cut short is never stored.
        if (! vrk.calibrationCancelled)
            TuningFile::Write (path, vrk.tuningData);
    }
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
        vrk.voices.Build (k, vrk.sampleRate, vrk.tuningData.LoopFrequency (k));
}
