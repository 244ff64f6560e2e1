#pragma once

#include <atomic>

#include <pthread.h>

// Counts every mutex or read-write lock taken by the thread that armed the counter
// (`countingLocks`), so that audio-path operations can be shown to lock nothing. It replaces the
// C library's lock functions with ones that count and then call the library's own: include it in
// exactly one source file of a test executable. Locks of the program itself, of the framework and
// of the standard library (std::mutex) all go through them.
//
// ThreadSanitizer watches the same functions; a build with it counts nothing
// (`kLocksAreCounted` is false), so that the sanitizer still sees every lock.
#if defined(__SANITIZE_THREAD__)
#define KLAVEX_LOCKS_COUNTED 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KLAVEX_LOCKS_COUNTED 0
#endif
#endif
#ifndef KLAVEX_LOCKS_COUNTED
#define KLAVEX_LOCKS_COUNTED 1
#endif

namespace
{
thread_local bool countingLocks = false;
std::atomic<int> locksTaken { 0 };
[[maybe_unused]] constexpr bool kLocksAreCounted = KLAVEX_LOCKS_COUNTED != 0;

[[maybe_unused]] inline void CountLock() noexcept
{
    if (countingLocks)
        locksTaken.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

#if KLAVEX_LOCKS_COUNTED
#include <dlfcn.h>

namespace
{
// The C library's own function of that name (the next definition after this program's).
template <typename Function>
Function Next (const char* name) noexcept
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

extern "C"
{
int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    static const auto next = Next<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
    CountLock();
    return next (mutex);
}
int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    static const auto next = Next<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
    CountLock();
    return next (mutex);
}
int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
{
    static const auto next = Next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
    CountLock();
    return next (lock);
}
int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
{
    static const auto next = Next<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
    CountLock();
    return next (lock);
}
}
#endif
