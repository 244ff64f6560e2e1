#include "EngineTuning.h"

#include "TuningCalibration.h"
#include "TuningFile.h"

void ApplyTuning (CQelVrk::CVrk& vrk)
{
    const char* path = vrk.tuningFilePath.c_str();
    if (TuningFile::Read (path, vrk.tuningA4, vrk.tuningData))
    {
        for (int k = 0; k < Vrkns::kKeyCount; ++k)
            vrk.voices[static_cast<std::size_t> (k)].Build (vrk.sampleRate, vrk.tuningData.LoopFrequency (k),
                                                            Vrkns::StringsProperties[static_cast<std::size_t> (k)]);
        return;
    }

    vrk.tuningData.tuningA4 = vrk.tuningA4;
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
    {
        const float target = vrk.noteFreq[static_cast<std::size_t> (Vrkns::kStringNoteOffset + k)];
        const auto result = TuningCalibration::CalibrateString (vrk.voices[static_cast<std::size_t> (k)], k, target,
                                                                vrk.sampleRate, vrk.lossLow, vrk.lossHigh);
        vrk.tuningData.targetFreq[k] = target;
        vrk.tuningData.reachedFreq[k] = static_cast<float> (result.measured);
        vrk.tuningData.adjustment[k] = result.adjustment;
    }
    // Without a writable file the tuning still applies to this engine; it is redone next time.
    TuningFile::Write (path, vrk.tuningData);
}
