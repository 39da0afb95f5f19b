// Equality of two small blocks of a size known when compiling, without a
// library call: the per-draw caches compare their keys and shadows with it,
// where calling memcmp costs more than the comparison itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

template<size_t N>
__attribute__((always_inline)) inline bool SameBytes(const void* a, const void* b)
{
#if defined(__SSE2__)
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    __m128i equal = _mm_set1_epi8(-1);
    size_t i = 0;
#pragma GCC unroll 8
    for (; i + 16 <= N; i += 16)
    {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + i));
        equal = _mm_and_si128(equal, _mm_cmpeq_epi8(x, y));
    }
    if (_mm_movemask_epi8(equal) != 0xFFFF)
        return false;
    if constexpr (N % 16 != 0)
        return std::memcmp(pa + i, pb + i, N % 16) == 0;
    return true;
#else
    return std::memcmp(a, b, N) == 0;
#endif
}
