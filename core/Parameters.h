#pragma once

#include "instrument/ParameterTable.h"

#include <juce_core/juce_core.h>

namespace Klavex
{
// Exact, case-sensitive match; -1 when no row has this ID.
int getParameterIndexFromID (const juce::String& id);
} // namespace Klavex
