// Four-lane arithmetic, quaternions and the xform algebra every part of the
// animation runtime composes with. Quaternions are (x, y, z, w), w the scalar
// part; a ⊗ b applies b first. Normalising something shorter than 1e-5 gives
// the identity rather than NaN.
#pragma once

#include "runtime/animation/tavrine/Blob.h"

#include <cmath>

namespace math
{
inline float4 operator+(const float4& a, const float4& b) { return { a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w }; }
inline float4 operator-(const float4& a, const float4& b) { return { a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w }; }
inline float4 operator*(const float4& a, const float4& b) { return { a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w }; }
inline float4 operator*(const float4& a, float s) { return { a.x * s, a.y * s, a.z * s, a.w * s }; }
inline float4 operator-(const float4& a) { return { -a.x, -a.y, -a.z, -a.w }; }
inline float4 splat(float s) { return { s, s, s, s }; }

inline float dot4(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float4 cross3(const float4& a, const float4& b)
{
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f };
}

// The four-float helpers of the blends.
inline float4 zero4() { return { 0, 0, 0, 0 }; }
inline float4 mad(const float4& a, const float4& b, const float4& c) { return a + b * c; }
inline float4 addDelta(const float4& a, const float4& b, const float4& c, const float4& d) { return a + (b - c) * d; }
inline float4 lerp4(const float4& a, const float4& b, const float4& c) { return a + (b - a) * c; }

const float kNormalizeEpsilon = 1e-5f;

inline float4 quatIdentity() { return { 0, 0, 0, 1 }; }
inline float4 quatConj(const float4& q) { return { -q.x, -q.y, -q.z, q.w }; }
inline float4 quatMul(const float4& a, const float4& b)
{
    return { a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y), a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
             a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x), a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z) };
}
inline float4 normalizeQuat(const float4& q)
{
    const float length = std::sqrt(dot4(q, q));
    if (!(length >= kNormalizeEpsilon))
        return quatIdentity();
    return q * (1.0f / length);
}
// Zero-length (or nearly) vectors give the zero vector: callers treat that as
// "no direction".
inline float4 normalize3(const float4& v)
{
    const float length = std::sqrt(dot3(v, v));
    if (!(length >= kNormalizeEpsilon))
        return zero4();
    const float inverse = 1.0f / length;
    return { v.x * inverse, v.y * inverse, v.z * inverse, 0.0f };
}
// Weighting a rotation by w: a partial turn from the identity.
inline float4 quatWeight(const float4& q, float w) { return normalizeQuat({ q.x * w, q.y * w, q.z * w, q.w }); }
// Rotates the x, y, z lanes of v; the w lane is carried unchanged, so a
// translation's unused lane stays what it was through every rotation
// (for a unit quaternion q).
inline float4 quatMulVec(const float4& q, const float4& v)
{
    const float d = 2.0f * (q.x * v.x + q.y * v.y + q.z * v.z);
    const float s = 2.0f * q.w * q.w - 1.0f;
    const float4 c = cross3(q, v);
    return { d * q.x + s * v.x + 2.0f * q.w * c.x, d * q.y + s * v.y + 2.0f * q.w * c.y,
             d * q.z + s * v.z + 2.0f * q.w * c.z, v.w };
}

// The rotation whose columns are the three axes (either sign).
inline float4 quatFromAxes(const float4& x, const float4& y, const float4& z)
{
    const float m00 = x.x, m10 = x.y, m20 = x.z;
    const float m01 = y.x, m11 = y.y, m21 = y.z;
    const float m02 = z.x, m12 = z.y, m22 = z.z;
    const float trace = m00 + m11 + m22;
    float4 q;
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = { (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s };
    }
    else if (m00 > m11 && m00 > m22)
    {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = { 0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s };
    }
    else if (m11 > m22)
    {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = { (m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s };
    }
    else
    {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = { (m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s };
    }
    return normalizeQuat(q);
}

// P·C: the global xform of a child C of P.
inline xform mul(const xform& p, const xform& c)
{
    xform r;
    r.t = p.t + quatMulVec(p.q, p.s * c.t);
    r.t.w = p.t.w + p.s.w * c.t.w;
    r.q = normalizeQuat(quatMul(p.q, c.q));
    r.s = p.s * c.s;
    return r;
}
// P⁻¹·G: the local xform of the child of P whose global xform is G.
inline xform invMul(const xform& p, const xform& g)
{
    const float4 inverseScale = { 1.0f / p.s.x, 1.0f / p.s.y, 1.0f / p.s.z, 1.0f / p.s.w };
    xform r;
    r.t = inverseScale * quatMulVec(quatConj(p.q), g.t - p.t);
    r.t.w = (g.t.w - p.t.w) * inverseScale.w;
    r.q = normalizeQuat(quatMul(quatConj(p.q), g.q));
    r.s = inverseScale * g.s;
    return r;
}

inline xform XformWeight(const xform& x, const float4& weight)
{
    xform r;
    r.t = x.t * weight;
    r.q = normalizeQuat({ x.q.x * weight.z, x.q.y * weight.z, x.q.z * weight.z, x.q.w });
    r.s = splat(1.0f);
    return r;
}
inline xform XformBlend(const xform& a, const xform& b, const float4& weight)
{
    xform r;
    r.t = lerp4(a.t, b.t, weight);
    const float4 bq = dot4(a.q, b.q) < 0.0f ? -b.q : b.q;
    r.q = normalizeQuat(lerp4(a.q, bq, weight));
    r.s = lerp4(a.s, b.s, weight);
    return r;
}
} // namespace math
