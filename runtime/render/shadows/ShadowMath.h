// Small matrix helpers the shadow passes share: products, the light frame
// read from the light's transform, and the texture-space bias matrix.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/MatrixKernels.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/math/Vector4f.h"

#include <cstdint>

class Light;

// Render-target flags with which the shadow passes make their targets
// active: bits 2 and 3 become the device's bind flags (3), which only back
// ends interpret; none of this program's does.
constexpr uint32_t kShadowTargetFlags = 12;

inline Matrix4x4f ShadowMatrixProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

// m · (p, 1) divided by w; (0, 0, 0) when |w| <= 1e-7.
inline Vector3f ShadowProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (w <= 1e-7f && w >= -1e-7f)
        return Vector3f(0, 0, 0);
    return Vector3f(x / w, y / w, z / w);
}

// Maps clip space -1..1 to texture space 0..1 on x, y and z.
inline Matrix4x4f ShadowTextureBiasMatrix()
{
    Matrix4x4f b;
    b.Get(0, 0) = b.Get(1, 1) = b.Get(2, 2) = 0.5f;
    b.Get(0, 3) = b.Get(1, 3) = b.Get(2, 3) = 0.5f;
    return b;
}

// Flips z: the light looks down its +z axis while views look down -z.
inline Matrix4x4f ShadowFlipZ()
{
    Matrix4x4f m;
    m.Get(2, 2) = -1.0f;
    return m;
}

// Where the light is and how it is turned, from its transform (or, without
// one, the values the light cached).
struct ShadowLightFrame
{
    Vector3f position;
    Vector3f axisX{1, 0, 0};
    Vector3f axisY{0, 1, 0};
    Vector3f axisZ{0, 0, 1};
    Matrix4x4f worldToLocalNoScale;
};
ShadowLightFrame ShadowLightFrameOf(const Light& light);
