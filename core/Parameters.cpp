/*
 * Finds a parameter's row by a linear scan of the table's IDs.
 */
#include "core/Parameters.h"

namespace Klavex
{
int getParameterIndexFromID (const juce::String& id)
{
    for (int i = 0; i < numParameters; ++i)
        if (id == Parameters[i].paramID)
            return i;
    return -1;
}
} // namespace Klavex
