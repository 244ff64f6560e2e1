/*
 * Finds a parameter's row in the expected table by exact name match.
 */
#include "tests/host/ExpectedParameters.h"

#include <cstring>

int IndexOfName (const char* name)
{
    for (int i = 0; i < numExpected; ++i)
        if (std::strcmp (expectedParameters[i].name, name) == 0)
            return i;
    return -1;
}
