#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// Strings computed side by side in the lanes of a vector: 4 (SSE2 on x86-64, which is always
// there; plain code elsewhere), 8 (AVX2) or 16 (AVX-512), chosen at run time (LaneWidth.h). Each
// lane does exactly the single-precision operation a scalar float would do, so a string's result
// does not depend on whether it is computed alone or in a group, nor on the group's width.
namespace Lanes
{
constexpr int kWidth = 4;       // the width every x86-64 processor has
constexpr int kMaxWidth = 16;   // the widest, which the per-key arrays are padded for

template <int W>
struct Vector
{
    static_assert (W == 4 || W == 8 || W == 16, "4, 8 or 16 lanes");
    typedef float Float __attribute__ ((vector_size (4 * W)));
    typedef std::int32_t Int __attribute__ ((vector_size (4 * W)));
};

typedef Vector<4>::Float Float4;
typedef Vector<4>::Int Int4;

// Whether T is one of the vectors (the templates below leave scalars to their own overloads; a
// scalar mask such as `bool & bool` is an int of 1, not of all ones).
template <typename T>
constexpr bool kIsVector = ! std::is_arithmetic_v<T> && sizeof (T) >= 16;

// The width of a vector type.
template <typename V>
constexpr int WidthOf = sizeof (V) / 4;

template <typename V = Float4>
[[gnu::always_inline]] inline V Load (const float* p)
{
    V v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

template <typename V = Int4>
[[gnu::always_inline]] inline V Load (const std::int32_t* p)
{
    V v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

template <typename V>
[[gnu::always_inline]] inline void Store (float* p, V v)
{
    static_assert (sizeof (V) % 16 == 0, "a vector");
    std::memcpy (p, &v, sizeof v);
}

template <typename V>
[[gnu::always_inline]] inline void Store (std::int32_t* p, V v)
{
    static_assert (sizeof (V) % 16 == 0, "a vector");
    std::memcpy (p, &v, sizeof v);
}

// One value or a vector from `p`, by the type of `v`, for code written for both.
template <typename V>
[[gnu::always_inline]] inline void LoadInto (V& v, const float* p) { v = Load<V> (p); }
[[gnu::always_inline]] inline void LoadInto (float& v, const float* p) { v = *p; }
[[gnu::always_inline]] inline void Store (float* p, float v) { *p = v; }

// Every lane `x` (a zero keeps its sign).
template <typename V = Float4>
[[gnu::always_inline]] inline V Broadcast (float x)
{
    V v;
    for (int l = 0; l < WidthOf<V>; ++l)
        v[l] = x;
    return v;
}

// Masks are all ones in the lanes where a condition holds, as vector comparisons give them.
template <typename F, typename I, typename = std::enable_if_t<kIsVector<I>>>
[[gnu::always_inline]] inline F Select (I mask, F ifTrue, F ifFalse)
{
    static_assert (sizeof (F) == sizeof (I), "mask and values of one width");
    return (F) ((mask & (I) ifTrue) | (~mask & (I) ifFalse));
}

// The lanes of the low W bits of `bits` (lane l is bit l), for the integer vector type I.
template <typename I = Int4>
[[gnu::always_inline]] inline I MaskOfBits (unsigned bits)
{
    I laneBits;
    for (int l = 0; l < WidthOf<I>; ++l)
        laneBits[l] = std::int32_t { 1 } << l;
    return (laneBits & static_cast<std::int32_t> (bits)) != 0;
}

template <typename I, typename = std::enable_if_t<kIsVector<I>>>
[[gnu::always_inline]] inline unsigned BitsOfMask (I mask)
{
#if defined(__SSE__)
    if constexpr (sizeof (I) == 16)
        return static_cast<unsigned> (__builtin_ia32_movmskps ((Float4) mask));
#endif
    unsigned bits = 0;
    for (int l = 0; l < WidthOf<I>; ++l)
        bits |= static_cast<unsigned> (mask[l] & 1) << l;
    return bits;
}

// Clears the sign bit: the same bits std::fabs gives.
template <typename F, typename = std::enable_if_t<kIsVector<F>>>
[[gnu::always_inline]] inline F Abs (F v)
{
    typedef std::int32_t I __attribute__ ((vector_size (sizeof (F))));
    return (F) ((I) v & 0x7fffffff);
}

// Conversions with the rounding of static_cast: exact for ints below 2^24, truncation to int.
template <typename I, typename = std::enable_if_t<kIsVector<I>>>
[[gnu::always_inline]] inline auto ToFloat (I v)
{
    typedef float F __attribute__ ((vector_size (sizeof (I))));
    return __builtin_convertvector (v, F);
}

template <typename F, typename = std::enable_if_t<kIsVector<F>>>
[[gnu::always_inline]] inline auto Truncate (F v)
{
    typedef std::int32_t I __attribute__ ((vector_size (sizeof (F))));
    return __builtin_convertvector (v, I);
}

// Scalar counterparts, so that arithmetic written once serves a single string and the lanes.
[[gnu::always_inline]] inline float Select (bool condition, float ifTrue, float ifFalse) { return condition ? ifTrue : ifFalse; }
[[gnu::always_inline]] inline std::int32_t Select (bool condition, std::int32_t ifTrue, std::int32_t ifFalse) { return condition ? ifTrue : ifFalse; }
[[gnu::always_inline]] inline float ToFloat (std::int32_t v) { return static_cast<float> (v); }
[[gnu::always_inline]] inline std::int32_t Truncate (float v) { return static_cast<std::int32_t> (v); }
} // namespace Lanes
