#include "tests/host/TuningTables.h"

#include "engine/QelVrk.h"
#include "engine/TuningFile.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace TuningTables
{
namespace
{
bool IsFresh (const fs::path& table, const fs::path& notOlderThan)
{
    std::error_code error;
    const auto tableTime = fs::last_write_time (table, error);
    if (error)
        return false;
    const auto referenceTime = fs::last_write_time (notOlderThan, error);
    return error || tableTime >= referenceTime;
}

void Measure (const fs::path& table, float rate)
{
    const auto scratch = table.parent_path() / (table.filename().string() + "." + std::to_string (getpid()));
    CQelVrk measure (rate, 440.0f, scratch.c_str()); // writes the table it measures
    std::error_code error;
    fs::rename (scratch, table, error);
}
} // namespace

void Seed (const std::string& dataFolder, const std::string& cacheFolder, const std::string& notOlderThan)
{
    fs::create_directories (dataFolder);
    fs::create_directories (cacheFolder);
    for (const float rate : { 44100.0f, 48000.0f })
    {
        const auto name = TuningFile::FileNameForRate (rate);
        const auto cached = fs::path (cacheFolder) / name;
        if (! IsFresh (cached, notOlderThan))
            Measure (cached, rate);
        fs::copy_file (cached, fs::path (dataFolder) / name, fs::copy_options::overwrite_existing);
    }
}
} // namespace TuningTables
