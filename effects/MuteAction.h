#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

// A change to apply at the bottom of a muting fade: a small trivially copyable callable stored
// inline. Queuing and running it never allocate, and copying it is a plain byte copy, which is
// what lets it travel through a lock-free queue. A lambda capturing a pointer and a value fits.
class MuteAction
{
public:
    static constexpr std::size_t kMaxSize = 32;

    MuteAction() = default;

    template <typename F>
    static MuteAction From (const F& callable) noexcept
    {
        static_assert (std::is_invocable_r_v<void, F&>, "an action takes no arguments");
        static_assert (std::is_trivially_copyable_v<F>, "an action must be trivially copyable");
        static_assert (sizeof (F) <= kMaxSize, "an action must fit in kMaxSize bytes");
        static_assert (alignof (F) <= alignof (std::max_align_t), "over-aligned action");

        MuteAction action;
        ::new (static_cast<void*> (action.storage)) F (callable);
        action.invoke = [] (void* stored) { (*std::launder (static_cast<F*> (stored)))(); };
        return action;
    }

    void operator()() { invoke (storage); }

private:
    alignas (std::max_align_t) unsigned char storage[kMaxSize] {};
    void (*invoke) (void*) = nullptr;
};
