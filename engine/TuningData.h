#pragma once

#include "EngineConstants.h"

// Result of the tuning pass for one A4, laid out exactly as the tuning file stores it.
struct TuningData
{
    float tuningA4 = 0.0f;
    float targetFreq[Vrkns::kKeyCount] = {};   // pitch each string must sound
    float reachedFreq[Vrkns::kKeyCount] = {};  // pitch measured with the final adjustment (informative)
    float adjustment[Vrkns::kKeyCount] = {};   // Hz added to the target before sizing the loop

    // The frequency from which the loop and the excitation comb of a key are sized.
    float LoopFrequency (int key) const { return targetFreq[key] + adjustment[key]; }
};

static_assert (sizeof (TuningData) == 724, "the tuning file image is 724 bytes");
