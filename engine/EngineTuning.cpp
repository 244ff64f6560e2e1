#include "EngineTuning.h"

#include "TuningCalibration.h"
#include "TuningFile.h"

namespace
{
void Calibrate (CQelVrk::CVrk& vrk)
{
    vrk.tuningData.tuningA4 = vrk.tuningA4;
    StringVoice trial;
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
    {
        const float target = vrk.noteFreq[static_cast<std::size_t> (Vrkns::kStringNoteOffset + k)];
        const auto result = TuningCalibration::CalibrateString (trial, k, target, vrk.sampleRate, vrk.lossLow, vrk.lossHigh);
        vrk.tuningData.targetFreq[k] = target;
        vrk.tuningData.reachedFreq[k] = static_cast<float> (result.measured);
        vrk.tuningData.adjustment[k] = result.adjustment;
    }
}
} // namespace

void ApplyTuning (CQelVrk::CVrk& vrk, const TuningData* given)
{
    const char* path = vrk.tuningFilePath.c_str();
    vrk.provisionalTuning = given != nullptr;
    if (given != nullptr)
        vrk.tuningData = *given;
    else if (! TuningFile::Read (path, vrk.tuningA4, vrk.tuningData))
    {
        Calibrate (vrk);
        // Without a writable file the tuning still applies to this engine; it is redone next time.
        TuningFile::Write (path, vrk.tuningData);
    }
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
        vrk.voices.Build (k, vrk.sampleRate, vrk.tuningData.LoopFrequency (k));
}
