#pragma once

// Counts the heap allocations (operator new and the malloc family) made by the calling thread
// between Start and Stop, those made inside the loaded plug-ins included.
namespace AudioThreadAllocations
{
void Start();
int Stop(); // the allocations since Start
} // namespace AudioThreadAllocations
