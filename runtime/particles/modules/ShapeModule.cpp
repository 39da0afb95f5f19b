// Start positions and directions on the emission shapes, and the shapes'
// reach in the closed-form bounds.
#include "runtime/particles/modules/ShapeModule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// d normalised, or zero when no longer than 1e-5.
Vector3f ShapeDirection(const Vector3f& d)
{
    const float length = Magnitude(d);
    return length > 1e-5f ? d / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// A point of the unit sphere from two draws.
Vector3f SpherePoint(ParticleRandomGenerator& g)
{
    const float z = 1.0f - 2.0f * g.NextFloat();
    const float phi = (1.0f - g.NextFloat()) * kTwoPi;
    const float ring = std::sqrt(1.0f - z * z);
    return Vector3f(ring * std::cos(phi), ring * std::sin(phi), z);
}

// A direction of the base disc's rim.
void RimPoint(ParticleRandomGenerator& g, float& cx, float& cy)
{
    const float theta = (1.0f - g.NextFloat()) * kTwoPi;
    cx = std::cos(theta);
    cy = std::sin(theta);
    const float length = std::sqrt(cx * cx + cy * cy);
    if (length > 1e-5f)
        cx /= length, cy /= length;
    else
        cx = cy = 0.0f;
}
} // namespace

void ApplyShapeSample(const Matrix4x4f& M, const Vector3f& scale, ParticleBuffer& buffer, size_t i, Vector3f p,
                      Vector3f d, ParticleRandomGenerator& generator, bool randomDirection)
{
    if (randomDirection)
        d = SpherePoint(generator);
    d = ShapeDirection(d);
    p = Vector3f(p.x * scale.x, p.y * scale.y, p.z * scale.z);
    const Vector3f offset = M.MultiplyVector3(p);
    buffer.position[i] += offset;
    const float speed = Magnitude(buffer.velocity[i]);
    buffer.velocity[i] = M.MultiplyVector3(d * speed);
    if (buffer.HasAxisOfRotation())
    {
        const Vector3f forward(0.0f, 0.0f, 1.0f);
        Vector3f a = Cross(forward, d);
        if (SqrMagnitude(a) <= 0.01f)
            a = Cross(forward, offset);
        if (SqrMagnitude(a) <= 0.01f)
            a = Vector3f(0.0f, 1.0f, 0.0f);
        buffer.axisOfRotation[i] = a / Magnitude(a);
    }
}

void ShapeModule::Start(const ParticleSystemMainSettings&, const ParticleSystemRunState& state, ParticleBuffer& buffer,
                        const Matrix4x4f& emitterMatrix, size_t first, float)
{
    const float A = (angle / 360.0f + angle / 360.0f) * kPi;
    const float sinA = std::sin(A), cosA = std::cos(A);
    const Vector3f& scale = state.emitterScale;
    ParticleRandomGenerator& g = random;
    for (size_t i = first; i < buffer.Count(); ++i)
    {
        Vector3f p, d;
        bool spread = randomDirection;
        switch (type)
        {
        case kSphere:
        case kHemisphere:
        {
            const Vector3f unit = SpherePoint(g);
            p = unit * (radius * std::pow(g.NextFloat(), 0.33333334f));
            if (type == kHemisphere)
                p.z = std::fabs(p.z);
            d = p;
            break;
        }
        case kSphereShell:
        case kHemisphereShell:
            p = SpherePoint(g) * radius;
            if (type == kHemisphereShell)
                p.z = std::fabs(p.z);
            d = p;
            break;
        case kCone:
        {
            const float theta = (1.0f - g.NextFloat()) * kTwoPi;
            const float s = std::sqrt(1.0f - g.NextFloat());
            p = Vector3f(s * std::cos(theta), s * std::sin(theta), 0.0f) * radius;
            float dTheta = theta, dS = s;
            if (randomDirection)
            {
                dTheta = (1.0f - g.NextFloat()) * kTwoPi;
                dS = std::sqrt(1.0f - g.NextFloat());
            }
            d = Vector3f(sinA * dS * std::cos(dTheta), sinA * dS * std::sin(dTheta), cosA);
            spread = false; // the cone's own spread stays inside it
            break;
        }
        case kBox:
        {
            const float hx = boxX * 0.5f, hy = boxY * 0.5f, hz = boxZ * 0.5f;
            const float r1 = g.NextFloat(), r2 = g.NextFloat(), r3 = g.NextFloat();
            p = Vector3f((1.0f - r1) * hx - r1 * hx, (1.0f - r2) * hy - r2 * hy, (1.0f - r3) * hz - r3 * hz);
            d = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        }
        case kConeShell:
        {
            float cx, cy;
            RimPoint(g, cx, cy);
            p = Vector3f(cx, cy, 0.0f) * radius;
            if (randomDirection)
            {
                const float theta = (1.0f - g.NextFloat()) * kTwoPi;
                const float s = std::sqrt(1.0f - g.NextFloat());
                d = Vector3f(sinA * s * std::cos(theta), sinA * s * std::sin(theta), cosA);
            }
            else
                d = Vector3f(sinA * cx, sinA * cy, cosA);
            spread = false;
            break;
        }
        case kConeVolume:
        {
            const float theta = (1.0f - g.NextFloat()) * kTwoPi;
            const float s = std::sqrt(1.0f - g.NextFloat());
            const Vector3f base = Vector3f(s * std::cos(theta), s * std::sin(theta), 0.0f) * radius;
            d = Vector3f(sinA * s * std::cos(theta), sinA * s * std::sin(theta), cosA);
            p = base + ShapeDirection(d) * (length * g.NextFloat());
            break;
        }
        case kConeVolumeShell:
        {
            float cx, cy;
            RimPoint(g, cx, cy);
            const Vector3f base = Vector3f(cx, cy, 0.0f) * radius;
            d = Vector3f(sinA * cx, sinA * cy, cosA);
            p = base + ShapeDirection(d) * (length * g.NextFloat());
            break;
        }
        default:
            // The mesh shape and values outside the table leave the particle
            // where the initial module put it.
            continue;
        }
        ApplyShapeSample(emitterMatrix, scale, buffer, i, p, d, g, spread);
    }
}

void ShapeModule::CalculateProceduralBounds(Vector3f& boundsMin, Vector3f& boundsMax, const Vector3f& emitterScale,
                                            float minDistance, float maxDistance) const
{
    const float A = (angle / 360.0f + angle / 360.0f) * kPi;
    const float sinA = std::sin(A), cosA = std::cos(A);
    const float r = radius;
    Vector3f lo = boundsMin, hi = boundsMax;
    switch (type)
    {
    case kSphere:
    case kSphereShell:
        lo = Vector3f(-r, -r, -r), hi = Vector3f(r, r, r);
        break;
    case kHemisphere:
    case kHemisphereShell:
        lo = Vector3f(-r, -r, 0.0f), hi = Vector3f(r, r, r);
        break;
    case kCone:
    case kConeShell:
        lo = Vector3f(-r, -r, 0.0f), hi = Vector3f(r, r, 0.0f);
        break;
    case kConeVolume:
    case kConeVolumeShell:
    {
        const float R = r + length * sinA;
        lo = Vector3f(-R, -R, 0.0f), hi = Vector3f(R, R, length * cosA);
        break;
    }
    case kBox:
        hi = Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f);
        lo = -hi;
        break;
    case kMesh:
        // Without mesh emission the mesh shape adds no extent of its own.
        lo = hi = Vector3f(0.0f, 0.0f, 0.0f);
        break;
    default:
        break;
    }
    lo = Vector3f(lo.x * emitterScale.x, lo.y * emitterScale.y, lo.z * emitterScale.z);
    hi = Vector3f(hi.x * emitterScale.x, hi.y * emitterScale.y, hi.z * emitterScale.z);

    const bool cone = type == kCone || type == kConeShell;
    const Vector3f coneLo(-sinA, -sinA, 0.0f), coneHi(sinA, sinA, 1.0f);
    const Vector3f all(1.0f, 1.0f, 1.0f);
    Vector3f dlo, dhi;
    if (randomDirection)
    {
        dlo = cone ? coneLo : -all;
        dhi = cone ? coneHi : all;
        if (!cone)
            minDistance = std::fabs(minDistance), maxDistance = std::fabs(maxDistance);
    }
    else
    {
        switch (type)
        {
        case kSphere:
        case kSphereShell:
        case kMesh:
            dlo = -all, dhi = all;
            break;
        case kHemisphere:
        case kHemisphereShell:
            dlo = Vector3f(-1.0f, -1.0f, 0.0f), dhi = all;
            break;
        case kCone:
        case kConeShell:
        case kConeVolume:
        case kConeVolumeShell:
            dlo = coneLo, dhi = coneHi;
            break;
        case kBox:
            dlo = Vector3f(0.0f, 0.0f, 0.0f), dhi = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        default:
        {
            const float inf = std::numeric_limits<float>::infinity();
            dlo = Vector3f(inf, inf, inf), dhi = -dlo;
            break;
        }
        }
    }
    for (int c = 0; c < 3; ++c)
    {
        boundsMin[c] = std::min({ minDistance * dlo[c], minDistance * dhi[c], lo[c], lo[c] + maxDistance * dlo[c] });
        boundsMax[c] = std::max({ minDistance * dlo[c], minDistance * dhi[c], hi[c], hi[c] + maxDistance * dhi[c] });
    }
}
