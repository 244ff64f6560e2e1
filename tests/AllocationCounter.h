#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

// Counts every allocation made by the thread that armed the counter (`counting`), so that
// audio-path operations can be shown to allocate nothing. It replaces the global allocation
// functions: include it in exactly one source file of a test executable.
//
// With ALLOCATION_COUNTER_REPLACES_MALLOC defined before the include, the C allocation functions
// (malloc, calloc, realloc, the aligned forms) are replaced and counted too, and operator new is
// counted through them. A program that exports them (linked with -rdynamic) makes the plug-ins it
// loads allocate through them as well.
namespace
{
thread_local bool counting = false;
std::atomic<int> allocations { 0 };

inline void CountAllocation() noexcept
{
    if (counting)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

#ifdef ALLOCATION_COUNTER_REPLACES_MALLOC
inline void CountNewAllocation() noexcept {} // counted by the malloc it calls
#else
inline void CountNewAllocation() noexcept { CountAllocation(); }
#endif

void* CountedAllocate (std::size_t size)
{
    CountNewAllocation();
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
    CountNewAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

#ifdef ALLOCATION_COUNTER_REPLACES_MALLOC
#include <cerrno>
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size) noexcept
{
    CountAllocation();
    return __libc_malloc (size);
}
void* calloc (std::size_t count, std::size_t size) noexcept
{
    CountAllocation();
    return __libc_calloc (count, size);
}
void* realloc (void* p, std::size_t size) noexcept
{
    CountAllocation();
    return __libc_realloc (p, size);
}
void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    CountAllocation();
    return __libc_memalign (alignment, size);
}
void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept { return memalign (alignment, size); }
int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    void* p = memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}
void free (void* p) noexcept { __libc_free (p); }
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (void* p = memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t alignment) { return operator new (size, alignment); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
#endif
