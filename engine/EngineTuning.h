#pragma once

#include <atomic>

#include "QelVrk.h"

// The tuning pass of engine construction: takes each key's target frequency and adjustment from
// `given` when there is one (a provisional table: nothing is read, measured or written), else from
// the tuning file when it was made for this A4, otherwise calibrates every string and writes the
// file. Either way every voice ends sized for target + adjustment, silent. A measurement that
// `cancel` stops leaves `calibrationCancelled` set and writes nothing.
void ApplyTuning (CQelVrk::CVrk& vrk, const TuningData* given, const std::atomic<bool>* cancel);
