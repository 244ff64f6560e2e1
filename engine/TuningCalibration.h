#pragma once

#include <atomic>

#include "StringVoice.h"

// Measures the pitch a string loop really sounds (the interpolator, the dispersion all-passes and
// the loss filter all add delay) and finds how much to raise the frequency the loop is sized
// from, in steps of 0.1 Hz, until the measured pitch reaches the target.
namespace TuningCalibration
{
struct Result
{
    float adjustment;       // Hz added to the target; a float sum of 0.1 steps
    double measured;        // pitch measured with that adjustment, >= the target
    bool cancelled = false; // stopped on request before the target was reached: neither is final
};

// Calibrates key `key` for `target` Hz with the construction loss settings. Leaves `voice` sized
// for the last adjustment tried and silent. Allocates; runs off the audio thread. `cancel`, when
// given, is looked at before every trial (a trial takes about a millisecond): once it is set the
// measurement stops with a cancelled result.
Result CalibrateString (StringVoice& voice, int key, float target, float sampleRate, float lossLow, float lossHigh,
                        const std::atomic<bool>* cancel = nullptr);
} // namespace TuningCalibration
