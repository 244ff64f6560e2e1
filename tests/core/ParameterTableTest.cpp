/*
 * Checks that getParameterIndexFromID returns a table index only for an exact, case-sensitive ID,
 * and -1 for anything else, empty included.
 */
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"

TEST (ParameterTable, LooksUpIdsExactly)
{
    EXPECT_EQ (Klavex::getParameterIndexFromID ("sld_Volume"), 0);
    EXPECT_EQ (Klavex::getParameterIndexFromID ("sld_ReverbSize"), 31);
    for (const char* unknown : { "SLD_VOLUME", "", "btn_Brilliance" })
        EXPECT_EQ (Klavex::getParameterIndexFromID (unknown), -1) << unknown;
}
