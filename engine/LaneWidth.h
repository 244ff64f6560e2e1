#pragma once

// How many strings the engine steps in one vector (see Lanes.h): 16 on processors with AVX-512,
// 8 with AVX2, 4 everywhere else. Every width gives the same bits; the widest the processor has
// is the fastest and the default.
#if defined(__x86_64__) && defined(__GNUC__)
#define KLAVEX_WIDE_LANES 1
#else
#define KLAVEX_WIDE_LANES 0
#endif

namespace Lanes
{
// Whether this processor (and its operating system) runs vectors of `width` lanes: 4, 8 or 16.
bool IsAvailable (int width);

// The widest available, decided once per process.
int WidestAvailable();

// The width engines built from now on take: the widest available unless set otherwise (to compare
// widths). Setting an unavailable width changes nothing and returns false.
int DefaultWidth();
bool SetDefaultWidth (int width);
} // namespace Lanes
