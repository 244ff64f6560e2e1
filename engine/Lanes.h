#pragma once

#include <cstdint>
#include <cstring>

// Four strings computed side by side. Each lane does exactly the single-precision operation a
// scalar float would do (SSE2 on x86-64, which is always there; plain code elsewhere), so a
// string's result does not depend on whether it is computed alone or in a group of four.
namespace Lanes
{
constexpr int kWidth = 4;

typedef float Float4 __attribute__ ((vector_size (16)));
typedef std::int32_t Int4 __attribute__ ((vector_size (16)));

inline Float4 Load (const float* p)
{
    Float4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline Int4 Load (const std::int32_t* p)
{
    Int4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void Store (float* p, Float4 v) { std::memcpy (p, &v, sizeof v); }
inline void Store (std::int32_t* p, Int4 v) { std::memcpy (p, &v, sizeof v); }

// One value or four from `p`, by the type of `v`, for code written for both.
inline void LoadInto (Float4& v, const float* p) { v = Load (p); }
inline void LoadInto (float& v, const float* p) { v = *p; }
inline void Store (float* p, float v) { *p = v; }

inline Float4 Broadcast (float x) { return Float4 { x, x, x, x }; }

// Masks are all ones in the lanes where a condition holds, as vector comparisons give them.
inline Float4 Select (Int4 mask, Float4 ifTrue, Float4 ifFalse)
{
    return (Float4) ((mask & (Int4) ifTrue) | (~mask & (Int4) ifFalse));
}

inline Int4 Select (Int4 mask, Int4 ifTrue, Int4 ifFalse) { return (mask & ifTrue) | (~mask & ifFalse); }

// The lanes of the low four bits of `bits` (lane 0 is bit 0).
inline Int4 MaskOfBits (unsigned bits)
{
    alignas (16) static constexpr std::int32_t masks[16][kWidth] = {
        { 0, 0, 0, 0 }, { -1, 0, 0, 0 }, { 0, -1, 0, 0 }, { -1, -1, 0, 0 },
        { 0, 0, -1, 0 }, { -1, 0, -1, 0 }, { 0, -1, -1, 0 }, { -1, -1, -1, 0 },
        { 0, 0, 0, -1 }, { -1, 0, 0, -1 }, { 0, -1, 0, -1 }, { -1, -1, 0, -1 },
        { 0, 0, -1, -1 }, { -1, 0, -1, -1 }, { 0, -1, -1, -1 }, { -1, -1, -1, -1 },
    };
    return Load (masks[bits & 0xfu]);
}

inline unsigned BitsOfMask (Int4 mask)
{
#if defined(__SSE__)
    return static_cast<unsigned> (__builtin_ia32_movmskps ((Float4) mask));
#else
    return static_cast<unsigned> ((mask[0] & 1) | (mask[1] & 2) | (mask[2] & 4) | (mask[3] & 8));
#endif
}

// Clears the sign bit: the same bits std::fabs gives.
inline Float4 Abs (Float4 v) { return (Float4) ((Int4) v & 0x7fffffff); }

// Conversions with the rounding of static_cast: exact for ints below 2^24, truncation to int.
inline Float4 ToFloat (Int4 v) { return __builtin_convertvector (v, Float4); }
inline Int4 Truncate (Float4 v) { return __builtin_convertvector (v, Int4); }

// Scalar counterparts, so that arithmetic written once serves a single string and four lanes.
inline float Select (bool condition, float ifTrue, float ifFalse) { return condition ? ifTrue : ifFalse; }
inline std::int32_t Select (bool condition, std::int32_t ifTrue, std::int32_t ifFalse) { return condition ? ifTrue : ifFalse; }
inline float ToFloat (std::int32_t v) { return static_cast<float> (v); }
inline std::int32_t Truncate (float v) { return static_cast<std::int32_t> (v); }
} // namespace Lanes
