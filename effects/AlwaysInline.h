#pragma once

// For the per-sample steps of the effects: the processor calls them once per sample in a chain,
// and a step left out of line costs a call and passes its samples through the stack. The
// compiler's size heuristics would otherwise leave the larger ones (the reverb) out of line.
#if defined(__GNUC__)
#define KLAVEX_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define KLAVEX_ALWAYS_INLINE inline
#endif
