#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/QelVrk.h"
#include "engine/TuningFile.h"

namespace EngineTest
{
// A private folder under the system's temporary directory, removed with its contents.
class TempFolder
{
public:
    TempFolder()
    {
        std::random_device entropy;
        path = std::filesystem::temp_directory_path() / ("klavex-engine-test-" + std::to_string (entropy()) + std::to_string (entropy()));
        std::filesystem::create_directories (path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }
    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    std::string File (const std::string& name) const { return (path / name).string(); }

    std::filesystem::path path;
};

// Equal-tempered frequency of a MIDI note.
inline double EqualTempered (int note, double a4 = 440.0) { return a4 * std::pow (2.0, (note - 69) / 12.0); }

// A tuning table that skips calibration: every string is sized from its equal-tempered target
// plus a fixed adjustment of 10 % (about what calibration finds), so that tests which are not
// about tuning build an engine in milliseconds.
inline TuningData SyntheticTuning (float a4)
{
    TuningData data;
    data.tuningA4 = a4;
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
    {
        data.targetFreq[k] = static_cast<float> (EqualTempered (Vrkns::kStringNoteOffset + k, a4));
        data.adjustment[k] = 0.1f * data.targetFreq[k];
        data.reachedFreq[k] = data.targetFreq[k];
    }
    return data;
}

// An engine built from the synthetic table, written to a temporary file for the constructor.
inline std::unique_ptr<CQelVrk> MakeEngine (float sampleRate = 44100.0f, float a4 = 440.0f)
{
    TempFolder folder;
    const std::string path = folder.File ("VoruvIdorav.bin");
    TuningFile::Write (path.c_str(), SyntheticTuning (a4));
    return std::make_unique<CQelVrk> (sampleRate, a4, path.c_str());
}

// Renders `count` samples and returns the largest magnitude seen.
inline float RenderPeak (CQelVrk& engine, int count)
{
    float peak = 0.0f;
    for (int n = 0; n < count; ++n)
        peak = std::fmax (peak, std::fabs (engine.RenderSample()));
    return peak;
}
} // namespace EngineTest
