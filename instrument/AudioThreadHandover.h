#pragma once

#include <atomic>
#include <memory>

// Hands a newly built object (an engine rebuilt on another thread) to the audio thread without
// the audio thread ever waiting, allocating or freeing:
//  - a builder thread Publish()es the new object;
//  - the audio thread AdoptPending()s it at a block boundary, and the object it replaces moves to
//    a retired slot;
//  - a non-audio thread CollectRetired()s and frees it.
// The audio thread adopts only while the retired slot is empty, so nothing is ever dropped.
// Publish and CollectRetired must be serialised by the owner (they run on non-audio threads).
template <typename T>
class AudioThreadHandover
{
public:
    AudioThreadHandover() = default;
    ~AudioThreadHandover()
    {
        delete current.exchange (nullptr);
        delete pending.exchange (nullptr);
        delete retired.exchange (nullptr);
    }

    AudioThreadHandover (const AudioThreadHandover&) = delete;
    AudioThreadHandover& operator= (const AudioThreadHandover&) = delete;

    // The object the audio thread renders with.
    T* Current() const noexcept { return current.load (std::memory_order_acquire); }

    // The object the audio thread will use next: the pending one if any, else the current one.
    T* Latest() const noexcept
    {
        if (auto* p = pending.load (std::memory_order_acquire))
            return p;
        return Current();
    }

    // Only while the audio thread is not running (construction, prepareToPlay): replaces at once.
    void ReplaceNow (std::unique_ptr<T> object)
    {
        delete pending.exchange (nullptr);
        delete retired.exchange (nullptr);
        delete current.exchange (object.release(), std::memory_order_acq_rel);
    }

    // Any non-audio thread. An earlier object that the audio thread has not adopted yet is freed.
    void Publish (std::unique_ptr<T> object)
    {
        delete pending.exchange (object.release(), std::memory_order_acq_rel);
    }

    // Audio thread, at a block boundary. Returns true when a new object became current.
    bool AdoptPending() noexcept
    {
        if (pending.load (std::memory_order_relaxed) == nullptr
            || retired.load (std::memory_order_acquire) != nullptr)
            return false;
        T* next = pending.exchange (nullptr, std::memory_order_acq_rel);
        if (next == nullptr)
            return false;
        retired.store (current.exchange (next, std::memory_order_acq_rel), std::memory_order_release);
        return true;
    }

    // Any non-audio thread: frees the object the audio thread has let go of.
    void CollectRetired() { delete retired.exchange (nullptr, std::memory_order_acq_rel); }

private:
    std::atomic<T*> current { nullptr };
    std::atomic<T*> pending { nullptr };
    std::atomic<T*> retired { nullptr };
};
