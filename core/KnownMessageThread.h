#pragma once

#include <atomic>
#include <thread>

// The message thread, as seen running the processor's own code (its construction, its service
// timer). A parameter change made there tells the editor at once; one made on any other thread
// leaves it to the service. Only a thread seen running message-thread code counts: nothing is
// guessed from which thread ran a block.
namespace KnownMessageThread
{
inline std::atomic<std::thread::id> id {};

inline void NoteThisThread() noexcept { id.store (std::this_thread::get_id(), std::memory_order_relaxed); }
inline bool IsThisThread() noexcept { return std::this_thread::get_id() == id.load (std::memory_order_relaxed); }
} // namespace KnownMessageThread
