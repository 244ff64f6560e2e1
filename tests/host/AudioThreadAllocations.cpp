/*
 * Start saves the allocation count as this thread's baseline and switches counting on; Stop
 * switches it off and returns allocations since.
 */
#include "tests/host/AudioThreadAllocations.h"

#define ALLOCATION_COUNTER_REPLACES_MALLOC
#include "tests/AllocationCounter.h"

namespace AudioThreadAllocations
{
namespace
{
thread_local int startCount = 0;
}

void Start()
{
    startCount = allocations.load();
    counting = true;
}

int Stop()
{
    counting = false;
    return allocations.load() - startCount;
}
} // namespace AudioThreadAllocations
