/*
 * Turns the parameter table into text for a command-line user. List prints one padded row per
 * parameter, and Meaning reads each ID's prefix to describe it as a switch, a list or a continuous
 * control. ClosestIds ranks every ID by a case-blind edit distance to suggest what a mistyped ID
 * meant.
 */
#include "tools/render/ParameterGuide.h"

#include "core/Parameters.h"

#include <algorithm>
#include <vector>

namespace ParameterGuide
{
namespace
{
// The item texts of the two lists, as the instrument's interface shows them.
const char* const wahTypes[] = { "LFO", "envelope", "pedal", "pedal" };
const char* const ampTypes[] = { "type 1", "type 2", "type 3", "type 4", "type 5" };

juce::String Meaning (int index)
{
    const auto& row = Klavex::Parameters[index];
    const juce::String id (row.paramID);
    if (id.startsWith ("btn_"))
        return "switch: off at 0, on above 0";
    if (id.startsWith ("cmb_"))
    {
        // An item is the whole part of minValue + v * (maxValue - minValue).
        const int items = static_cast<int> (row.maxValue) + 1;
        // The wah list takes its item texts from wahTypes, and every other list from ampTypes,
        // indexed by item.
        const bool wah = index == Klavex::WahType;
        juce::StringArray parts;
        for (int item = 0; item < items; ++item)
        {
            // Item k starts at k / maxValue: with maxValue 3 the parts read 0.000 to below 0.333,
            // 0.333 to below 0.667, 0.667 to below 1.000, and the last item holds only at exactly
            // 1.000.
            const float from = static_cast<float> (item) / row.maxValue;
            const juce::String range = item + 1 < items
                                           ? juce::String (from, 3) + " to below " + juce::String (static_cast<float> (item + 1) / row.maxValue, 3)
                                           : juce::String (from, 3);
            parts.add (range + " " + (wah ? wahTypes[item] : ampTypes[item]));
        }
        return "list: " + parts.joinIntoString (", ");
    }
    return "continuous, 0 to 1";
}

// Levenshtein distance after lowercasing both texts, kept in two rows of m + 1 counts, so memory
// grows only with the length of b.
int EditDistance (const juce::String& a, const juce::String& b)
{
    const auto x = a.toLowerCase(), y = b.toLowerCase();
    const int n = x.length(), m = y.length();
    std::vector<int> previous (static_cast<size_t> (m + 1)), current (static_cast<size_t> (m + 1));
    for (int j = 0; j <= m; ++j)
        previous[static_cast<size_t> (j)] = j;
    for (int i = 1; i <= n; ++i)
    {
        current[0] = i;
        for (int j = 1; j <= m; ++j)
        {
            // Each cell takes the cheapest of deleting, inserting or replacing one character, and
            // a replacement by an equal character is free.
            const int substitution = previous[static_cast<size_t> (j - 1)] + (x[i - 1] == y[j - 1] ? 0 : 1);
            current[static_cast<size_t> (j)] = std::min ({ previous[static_cast<size_t> (j)] + 1,
                                                           current[static_cast<size_t> (j - 1)] + 1, substitution });
        }
        // After the swap, previous holds the row just finished, which is why the result is read
        // from previous.
        std::swap (previous, current);
    }
    return previous[static_cast<size_t> (m)];
}
} // namespace

juce::String List()
{
    juce::String text;
    text << "ID                        name                    default  value 0..1\n";
    for (int i = 0; i < Klavex::numParameters; ++i)
    {
        const auto& row = Klavex::Parameters[i];
        text << juce::String (row.paramID).paddedRight (' ', 26) << juce::String (row.paramName).paddedRight (' ', 24)
             << juce::String (row.defaultValue, 3).paddedRight (' ', 9) << Meaning (i) << "\n";
    }
    return text;
}

juce::StringArray ClosestIds (const juce::String& id, int count)
{
    std::vector<std::pair<int, int>> byDistance; // distance, row
    for (int i = 0; i < Klavex::numParameters; ++i)
    {
        const juce::String candidate (Klavex::Parameters[i].paramID);
        // The part after the prefix counts too: "ReverbLevel" or "sld_reverblevel" are near.
        const int distance = std::min (EditDistance (id, candidate),
                                       EditDistance (id, candidate.fromFirstOccurrenceOf ("_", false, false)));
        // Each row counts with the smaller of its two distances: sld_ReverbLevel is 4 edits from
        // ReverbLevel as a whole, but 0 after its prefix.
        byDistance.emplace_back (distance, i);
    }
    // Pairs sort by distance and then by row, so ties keep the table's order.
    std::stable_sort (byDistance.begin(), byDistance.end());
    juce::StringArray closest;
    // A count of 0 or less gives an empty list.
    for (int k = 0; k < std::min (count, static_cast<int> (byDistance.size())); ++k)
        closest.add (Klavex::Parameters[byDistance[static_cast<size_t> (k)].second].paramID);
    return closest;
}
} // namespace ParameterGuide
