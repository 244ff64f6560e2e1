#pragma once

#include <string>

// The instrument's tuning tables for A4 = 440 Hz at both internal rates, put into a data folder
// before a plug-in loads, so that no instance measures them itself (a second per rate) mid-test.
namespace TuningTables
{
// Copies both tables into `dataFolder`, from `cacheFolder` (see CachedTuningTable).
void Seed (const std::string& dataFolder, const std::string& cacheFolder, const std::string& notOlderThan);
} // namespace TuningTables
