#pragma once

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// Sets or clears flush-to-zero and denormals-are-zero for a scope. The processor renders every
// block with them set; construction (and so calibration) runs in the thread's default mode.
class DenormalMode
{
public:
    explicit DenormalMode (bool flush)
    {
#if defined(__SSE__)
        saved = _mm_getcsr();
        constexpr unsigned int ftzDaz = 0x8040u;
        _mm_setcsr (flush ? (saved | ftzDaz) : (saved & ~ftzDaz));
#else
        (void) flush;
#endif
    }
    ~DenormalMode()
    {
#if defined(__SSE__)
        _mm_setcsr (saved);
#endif
    }
    DenormalMode (const DenormalMode&) = delete;
    DenormalMode& operator= (const DenormalMode&) = delete;

private:
    unsigned int saved = 0;
};

// The processor's mode.
struct FlushDenormals : DenormalMode
{
    FlushDenormals() : DenormalMode (true) {}
};
