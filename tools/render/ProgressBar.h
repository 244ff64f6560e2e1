#pragma once

#include <chrono>
#include <cstdint>

// A one-line progress bar on stderr. It appears only when stderr is a terminal and the render
// has already taken a second, so quick renders and logs stay clean.
class ProgressBar
{
public:
    ProgressBar (std::int64_t totalSamples, double sampleRate);
    ~ProgressBar(); // clears the line if a bar was drawn

    void Update (std::int64_t samplesDone);

private:
    using Clock = std::chrono::steady_clock;

    const std::int64_t total;
    const double rate;
    const bool enabled;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastDrawn {};
    bool drawn = false;
};
