#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

// Counts every allocation made by the thread that armed the counter (`counting`), so that
// audio-path operations can be shown to allocate nothing. It replaces the global allocation
// functions: include it in exactly one source file of a test executable.
namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };

void* CountedAllocate (std::size_t size)
{
    if (counting)
        allocations.fetch_add (1);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return CountedAllocate (size); }
void* operator new[] (std::size_t size) { return CountedAllocate (size); }
// The non-throwing forms too (the standard library's temporary buffers use them): otherwise they
// would come from the runtime's allocator and be returned to malloc's by the deletes below.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting)
        allocations.fetch_add (1);
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
