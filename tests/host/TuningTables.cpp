/*
 * Copies the cached tuning table for each of the two internal rates into a data folder, creating
 * the folder first and overwriting any earlier copy.
 */
#include "tests/host/TuningTables.h"

#include "tests/TuningTableCache.h"

namespace fs = std::filesystem;

namespace TuningTables
{
void Seed (const std::string& dataFolder, const std::string& cacheFolder, const std::string& notOlderThan)
{
    fs::create_directories (dataFolder);
    for (const float rate : { 44100.0f, 48000.0f })
    {
        // `notOlderThan` is handed to CachedTuningTable unchanged; the returned path is the copy's
        // source.
        const auto cached = CachedTuningTable (cacheFolder, rate, notOlderThan);
        fs::copy_file (cached, fs::path (dataFolder) / TuningFile::FileNameForRate (rate),
                       fs::copy_options::overwrite_existing);
    }
}
} // namespace TuningTables
