#pragma once

// KLAVEX_CLONES ("avx2", "default") compiles a function once for each family of processors named,
// and the dynamic loader picks the best for the processor at start-up (GCC's target_clones).
// The pick runs through a resolver before anything else; the thread sanitizer's runtime is not
// ready then and the program crashes at start. The thread sanitizer's build therefore keeps the
// default code only (the address sanitizer's build checks every clone).
#if defined(__SANITIZE_THREAD__)
#define KLAVEX_CLONES(...)
#else
#define KLAVEX_CLONES(...) __attribute__ ((target_clones (__VA_ARGS__)))
#endif
