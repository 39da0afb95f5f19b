// Four-lane float helpers over SSE for the vector kernels. Products and sums
// stay separate instructions: the kernels' results depend on each product
// being rounded before it is added.
#pragma once

#include <xmmintrin.h>

namespace Simd
{
typedef __m128 float4;

inline float4 Load4(const float* p) { return _mm_loadu_ps(p); }
inline void Store4(float* p, float4 v) { _mm_storeu_ps(p, v); }
inline float4 Splat(float f) { return _mm_set1_ps(f); }
inline float4 Add(float4 a, float4 b) { return _mm_add_ps(a, b); }
inline float4 Mul(float4 a, float4 b) { return _mm_mul_ps(a, b); }
inline float4 Sub(float4 a, float4 b) { return _mm_sub_ps(a, b); }
// Per lane a < b ? a : b and a > b ? a : b: b when either is NaN or both are equal.
inline float4 Min(float4 a, float4 b) { return _mm_min_ps(a, b); }
inline float4 Max(float4 a, float4 b) { return _mm_max_ps(a, b); }
// Bit i set when lane i of a < lane i of b.
inline int LessMask(float4 a, float4 b) { return _mm_movemask_ps(_mm_cmplt_ps(a, b)); }

template<int kLane>
inline float4 Lane(float4 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(kLane, kLane, kLane, kLane)); }

// Lanes x, y and z only: packed vertex streams leave no room for a fourth float.
inline void Store3(float* p, float4 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
}

// Lanes x, y, z of xyz with lane w of w.
inline float4 WithW(float4 xyz, float4 w)
{
    const float4 zw = _mm_shuffle_ps(xyz, w, _MM_SHUFFLE(3, 3, 2, 2));
    return _mm_shuffle_ps(xyz, zw, _MM_SHUFFLE(2, 0, 1, 0));
}

inline void Prefetch(const void* p) { _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0); }

// Column-major 4x4 as four column registers.
struct Columns
{
    float4 c[4];
};

inline Columns LoadColumns(const float* m)
{
    return Columns{{Load4(m), Load4(m + 4), Load4(m + 8), Load4(m + 12)}};
}

inline void StoreColumns(float* m, const Columns& columns)
{
    for (int i = 0; i < 4; ++i)
        Store4(m + 4 * i, columns.c[i]);
}

// ((a.c0 v.x + a.c1 v.y) + a.c2 v.z) + a.c3 v.w: one column of a product.
inline float4 MultiplyColumn(const Columns& a, float4 v)
{
    return Add(Add(Add(Mul(a.c[0], Lane<0>(v)), Mul(a.c[1], Lane<1>(v))), Mul(a.c[2], Lane<2>(v))), Mul(a.c[3], Lane<3>(v)));
}

inline Columns Multiply(const Columns& a, const Columns& b)
{
    return Columns{{MultiplyColumn(a, b.c[0]), MultiplyColumn(a, b.c[1]), MultiplyColumn(a, b.c[2]), MultiplyColumn(a, b.c[3])}};
}
}
