#include "LaneWidth.h"

#include <atomic>

namespace Lanes
{
namespace
{
std::atomic<int> defaultWidth { 0 };   // 0: not set, the widest available
}

bool IsAvailable (int width)
{
    if (width == 4)
        return true;
#if KLAVEX_WIDE_LANES
    // Asked when an engine is built, not while the program loads: the checks read what the
    // runtime library found out about the processor, which __builtin_cpu_init makes sure of.
    __builtin_cpu_init();
    if (width == 8)
        return __builtin_cpu_supports ("avx2");
    if (width == 16)
        return __builtin_cpu_supports ("avx512f");
#endif
    return false;
}

int WidestAvailable()
{
    static const int widest = IsAvailable (16) ? 16 : IsAvailable (8) ? 8 : 4;
    return widest;
}

int DefaultWidth()
{
    const int width = defaultWidth.load (std::memory_order_relaxed);
    return width != 0 ? width : WidestAvailable();
}

bool SetDefaultWidth (int width)
{
    if (! IsAvailable (width))
        return false;
    defaultWidth.store (width, std::memory_order_relaxed);
    return true;
}
} // namespace Lanes
