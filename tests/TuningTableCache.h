#pragma once

#include "engine/QelVrk.h"
#include "engine/TuningFile.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

// The tuning table measured at `rate` (44100 or 48000) for A4 = 440, kept in `cacheFolder` for
// every test process of a build, so that not each of them spends a second per rate measuring it.
// A table older than `notOlderThan` (the test program: a new build may measure differently) is
// measured again. Several processes may do so at once: each writes a file of its own that then
// takes the shared name by a rename, so no process reads half a table.
inline std::filesystem::path CachedTuningTable (const std::filesystem::path& cacheFolder, float rate,
                                                const std::filesystem::path& notOlderThan)
{
    namespace fs = std::filesystem;
    const auto table = cacheFolder / TuningFile::FileNameForRate (rate);
    std::error_code tableError, referenceError;
    const auto tableTime = fs::last_write_time (table, tableError);
    const auto referenceTime = fs::last_write_time (notOlderThan, referenceError);
    if (! tableError && (referenceError || tableTime >= referenceTime))
        return table;

    std::error_code error;
    fs::create_directories (cacheFolder, error);
    const auto scratch = cacheFolder / (table.filename().string() + "." + std::to_string (getpid()));
    {
        CQelVrk measure (rate, 440.0f, scratch.c_str()); // writes the table it measures
    }
    fs::rename (scratch, table, error);
    return error ? scratch : table;
}
