#pragma once

// Marks the current thread as the audio thread for the duration of a block, so that parameter
// changes made inside the block (MIDI controllers) are applied at once instead of being posted.
class AudioThreadScope
{
public:
    AudioThreadScope() noexcept { active = true; }
    ~AudioThreadScope() { active = false; }
    AudioThreadScope (const AudioThreadScope&) = delete;
    AudioThreadScope& operator= (const AudioThreadScope&) = delete;

    static bool IsActive() noexcept { return active; }

private:
    static inline thread_local bool active = false;
};
