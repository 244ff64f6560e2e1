/*
 * Draws a one-line text bar on stderr and redraws it in place with a carriage return. It draws
 * only when stderr is a terminal, only after a second of rendering, and at most once every 100 ms.
 */
#include "tools/render/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
constexpr auto delayBeforeShowing = std::chrono::seconds (1);
constexpr auto redrawInterval = std::chrono::milliseconds (100);
constexpr int barWidth = 40;
} // namespace

// A total of 0 is raised to 1 so that the division in Update never divides by zero.
ProgressBar::ProgressBar (std::int64_t totalSamples, double sampleRate)
    : total (std::max<std::int64_t> (totalSamples, 1)), rate (sampleRate), enabled (isatty (STDERR_FILENO) != 0)
{
}

ProgressBar::~ProgressBar()
{
    // Blanks the line with spaces, wider than the bar text, and returns the cursor to its start.
    if (drawn)
        std::fprintf (stderr, "\r%*s\r", barWidth + 40, "");
}

void ProgressBar::Update (std::int64_t samplesDone)
{
    if (! enabled)
        return;
    const auto now = Clock::now();
    if (now - start < delayBeforeShowing || (drawn && now - lastDrawn < redrawInterval))
        return;

    const double fraction = std::clamp (static_cast<double> (samplesDone) / static_cast<double> (total), 0.0, 1.0);
    // Values are truncated: half done fills 20 of the 40 marks, and 99.9% shows as 99.
    const int filled = static_cast<int> (fraction * barWidth);
    const std::string bar = std::string (static_cast<size_t> (filled), '#') + std::string (static_cast<size_t> (barWidth - filled), '-');
    std::fprintf (stderr, "\r[%s] %3d%%  %.1f of %.1f s", bar.c_str(), static_cast<int> (fraction * 100.0),
                  static_cast<double> (samplesDone) / rate, static_cast<double> (total) / rate);
    std::fflush (stderr);
    lastDrawn = now;
    drawn = true;
}
