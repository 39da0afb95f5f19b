// Four particles at once for the lifetime modules' loops: ages, two-segment
// curve forms, the packed-vector transposes and the emitter matrix, each lane
// doing exactly the scalar code's operations in its order (SSE's add, mul,
// div and sqrt round as the scalar ones do), so a lane's bits equal the
// one-particle-at-a-time result.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/math/simd/Float4.h"
#include "runtime/particles/MinMaxCurve.h"

#include <emmintrin.h>

namespace ParticleLanes
{
using Simd::float4;

// mask ? a : b per lane.
inline float4 Select(float4 mask, float4 a, float4 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// (start - life) / start, as NormalizedAge.
inline float4 NormalizedAges(const float* startLifetimes, const float* lifetimes)
{
    const float4 start = Simd::Load4(startLifetimes);
    return _mm_div_ps(Simd::Sub(start, Simd::Load4(lifetimes)), start);
}

// A two-segment form at four times: the second cubic where t > split.
class TwoSegment
{
public:
    explicit TwoSegment(const TwoSegmentCurve& c)
        : m_Split(Simd::Splat(c.split)),
          m_Seg0{ Simd::Splat(c.seg0[0]), Simd::Splat(c.seg0[1]), Simd::Splat(c.seg0[2]), Simd::Splat(c.seg0[3]) },
          m_Seg1{ Simd::Splat(c.seg1[0]), Simd::Splat(c.seg1[1]), Simd::Splat(c.seg1[2]), Simd::Splat(c.seg1[3]) }
    {
    }
    float4 operator()(float4 t) const
    {
        const float4 x = Simd::Sub(t, m_Split);
        return Select(_mm_cmpgt_ps(t, m_Split), Cubic(m_Seg1, x), Cubic(m_Seg0, t));
    }

private:
    static float4 Cubic(const float4 (&s)[4], float4 x)
    {
        return Simd::Add(Simd::Mul(Simd::Add(Simd::Mul(Simd::Add(Simd::Mul(s[0], x), s[1]), x), s[2]), x), s[3]);
    }
    float4 m_Split;
    float4 m_Seg0[4], m_Seg1[4];
};

// Four packed Vector3f (12 floats) as x, y and z lanes, and back.
inline void LoadVectors(const float* p, float4& x, float4& y, float4& z)
{
    const float4 a = Simd::Load4(p), b = Simd::Load4(p + 4), c = Simd::Load4(p + 8);
    // a = x0 y0 z0 x1, b = y1 z1 x2 y2, c = z2 x3 y3 z3
    const float4 x1y1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 3, 3));
    const float4 low = _mm_shuffle_ps(a, x1y1, _MM_SHUFFLE(2, 0, 1, 0));  // x0 y0 x1 y1
    const float4 high = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 1, 3, 2));    // x2 y2 x3 y3
    x = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    y = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    const float4 z0z1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2));
    z = _mm_shuffle_ps(z0z1, c, _MM_SHUFFLE(3, 0, 2, 0));
}

inline void StoreVectors(float* p, float4 x, float4 y, float4 z)
{
    const float4 xyLow = _mm_unpacklo_ps(x, y);  // x0 y0 x1 y1
    const float4 xyHigh = _mm_unpackhi_ps(x, y); // x2 y2 x3 y3
    const float4 z0x1 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(1, 1, 0, 0));
    Simd::Store4(p, _mm_shuffle_ps(xyLow, z0x1, _MM_SHUFFLE(2, 0, 1, 0)));
    const float4 y1z1 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(1, 1, 1, 1));
    Simd::Store4(p + 4, _mm_shuffle_ps(y1z1, xyHigh, _MM_SHUFFLE(1, 0, 2, 0)));
    const float4 z2z3 = _mm_shuffle_ps(z, xyHigh, _MM_SHUFFLE(3, 2, 3, 2)); // z2 z3 x3 y3
    Simd::Store4(p + 8, _mm_shuffle_ps(z2z3, z2z3, _MM_SHUFFLE(1, 3, 2, 0)));
}

// Matrix4x4f::MultiplyVector3 on four vectors.
class VectorMatrix
{
public:
    explicit VectorMatrix(const Matrix4x4f& m)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m_M[r][c] = Simd::Splat(m.Get(r, c));
    }
    void operator()(float4& x, float4& y, float4& z) const
    {
        const float4 rx = Row(0, x, y, z), ry = Row(1, x, y, z), rz = Row(2, x, y, z);
        x = rx, y = ry, z = rz;
    }

private:
    float4 Row(int r, float4 x, float4 y, float4 z) const
    {
        return Simd::Add(Simd::Add(Simd::Mul(m_M[r][0], x), Simd::Mul(m_M[r][1], y)), Simd::Mul(m_M[r][2], z));
    }
    float4 m_M[3][3];
};
} // namespace ParticleLanes
