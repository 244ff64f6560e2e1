#pragma once

#include <array>
#include <cstdint>

#include "EngineConstants.h"

namespace Vrkns
{
// Stiffness of one string: how many first-order all-passes its loop holds and their coefficient.
struct StringProperties
{
    std::int32_t stages;
    float coef;
};

namespace Detail
{
constexpr StringProperties PropertiesForKey (int key)
{
    // Lower strings are thicker and stiffer, so they get longer all-pass chains.
    if (key <= 4) return { 18, 0.72f };
    if (key <= 7) return { 16, 0.72f };
    if (key <= 9) return { 14, 0.72f };
    if (key == 10) return { 14, 0.7f };
    if (key == 11) return { 12, 0.7f };
    if (key <= 16) return { 10, 0.7f };
    if (key <= 22) return { 8, 0.7f };
    if (key <= 30) return { 4, 0.7f };
    if (key <= 35) return { 4, 0.6f };
    if (key <= 47) return { 2, 0.5f };
    if (key <= 54) return { 1, 0.5f };
    return { 1, 0.4f };
}

constexpr std::array<StringProperties, kKeyCount> BuildTable()
{
    std::array<StringProperties, kKeyCount> table {};
    for (int k = 0; k < kKeyCount; ++k)
        table[static_cast<std::size_t> (k)] = PropertiesForKey (k);
    return table;
}
} // namespace Detail

inline constexpr std::array<StringProperties, kKeyCount> StringsProperties = Detail::BuildTable();

// No key has more all-pass stages than the key below it.
constexpr bool StagesNeverRiseWithKey()
{
    for (std::size_t k = 1; k < StringsProperties.size(); ++k)
        if (StringsProperties[k].stages > StringsProperties[k - 1].stages)
            return false;
    return true;
}
} // namespace Vrkns
