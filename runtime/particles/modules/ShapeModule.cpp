// Start positions and directions on the emission shapes, and the shapes'
// reach in the closed-form bounds.
#include "runtime/particles/modules/ShapeModule.h"

#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/mesh/TriangleStrips.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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
    // Slices of equal height cut equal areas from a sphere, so an even z gives evenly spread
    // points. An evenly drawn polar angle would crowd them at the poles.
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
    // This takes two more draws from the generator, after the shape's own. Moving or adding a draw
    // changes all later particles for a given seed.
    if (randomDirection)
        d = SpherePoint(generator);
    d = ShapeDirection(d);
    // The emitter scale stretches the start point but not d, so a scaled shape keeps its
    // directions.
    p = Vector3f(p.x * scale.x, p.y * scale.y, p.z * scale.z);
    // MultiplyVector3 uses only the matrix's upper 3x3 part, without translation. The result is
    // therefore an offset added to the position the particle already has, which must be set before
    // this call.
    const Vector3f offset = M.MultiplyVector3(p);
    buffer.position[i] += offset;
    // The speed has to be read before the velocity is overwritten. Only its size survives: a
    // velocity of (0, 0, 5) with d = (1, 0, 0) becomes the matrix applied to (5, 0, 0). A zero d
    // leaves the particle at rest.
    const float speed = Magnitude(buffer.velocity[i]);
    buffer.velocity[i] = M.MultiplyVector3(d * speed);
    if (buffer.HasAxisOfRotation())
    {
        const Vector3f forward(0.0f, 0.0f, 1.0f);
        // The axis is perpendicular to forward and d. When d lies within about 6 degrees of the z
        // axis (squared sine 0.01 or less) the offset takes its place, and then the y axis, so the
        // division below never meets a length near zero. For d = (0, 0, 1) and offset (2, 0, 0)
        // the second cross product is (0, 2, 0), giving the axis (0, 1, 0).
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
    // Twice angle / 360 times pi is degrees to radians: 25 gives about 0.436, with a sine of 0.423
    // and a cosine of 0.906.
    const float A = (angle / 360.0f + angle / 360.0f) * kPi;
    const float sinA = std::sin(A), cosA = std::cos(A);
    const Vector3f& scale = state.emitterScale;
    // This must stay a reference: draws from a copy would not advance the module's generator, and
    // the next call would repeat them.
    ParticleRandomGenerator& g = random;
    // Only particles from first on are placed; those before it keep their positions and
    // velocities.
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
            // Volume grows with the cube of the radius, so the cube root of the draw fills the
            // ball evenly. A draw of 0.125 gives half the radius, and one eighth of the volume
            // lies within that.
            p = unit * (radius * std::pow(g.NextFloat(), 0.33333334f));
            // Folding the lower half onto the upper keeps the spread even, as the halves mirror
            // each other.
            if (type == kHemisphere)
                p.z = std::fabs(p.z);
            // The direction points out from the centre. Its length does not matter, since
            // ApplyShapeSample normalises it.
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
            // Area grows with the square of the radius, so the root fills the disc evenly: a draw
            // of 0.75 gives s = 0.5, and one quarter of the disc lies within that.
            const float s = std::sqrt(1.0f - g.NextFloat());
            p = Vector3f(s * std::cos(theta), s * std::sin(theta), 0.0f) * radius;
            // By default the direction reuses the point's own angle and distance, so particles fan
            // out: the centre leaves straight along z and the rim leans by the full angle. At 25
            // degrees, s = 0.5 leans by about 13 degrees. With randomDirection a second disc
            // sample picks the lean, unrelated to the start point but still inside the cone.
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
            // The draws are named one by one because the order in which function arguments are
            // evaluated is unspecified, and the axes could otherwise swap draws between builds.
            const float r1 = g.NextFloat(), r2 = g.NextFloat(), r3 = g.NextFloat();
            // Each term equals half the size times (1 - 2r): r = 0 gives the positive face, 0.25
            // half way to it and 0.5 the centre.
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
            // This d also sets the start point below, so the point stays in the cone's volume even
            // when randomDirection makes ApplyShapeSample replace the direction afterwards.
            d = Vector3f(sinA * s * std::cos(theta), sinA * s * std::sin(theta), cosA);
            // Points inside the disc have a shorter d than those on the rim. Normalising it makes
            // length a distance along the slanted line for both.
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
        case kMesh:
            // StartOnMesh calls ApplyShapeSample itself, so the loop continues past the shared
            // call; reaching it too would add a second offset.
            StartOnMesh(emitterMatrix, scale, buffer, i);
            continue;
        default:
            // Values outside the table leave the particle where the initial
            // module put it.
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
    // lo and hi become the box of start points, and dlo and dhi further down the range of each
    // direction component. The last loop combines the two. An unknown type keeps the incoming box.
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
        // The widest point is the far end of a rim line. With radius 1, length 5 and 25 degrees, R
        // is 1 + 5 * 0.423, about 3.11, and the top lies at about 4.53.
        const float R = r + length * sinA;
        lo = Vector3f(-R, -R, 0.0f), hi = Vector3f(R, R, length * cosA);
        break;
    }
    case kBox:
        hi = Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f);
        lo = -hi;
        break;
    case kMesh:
        // Without a mesh the start box shrinks to the origin.
        if (m_HeldMesh != nullptr && m_HeldMesh->GetSubMeshCount() > 0)
        {
            const AABB& box = m_HeldMesh->GetSubMesh(0).localAABB;
            lo = box.m_Center - box.m_Extent, hi = box.m_Center + box.m_Extent;
        }
        else
            lo = hi = Vector3f(0.0f, 0.0f, 0.0f);
        break;
    default:
        break;
    }
    lo = Vector3f(lo.x * emitterScale.x, lo.y * emitterScale.y, lo.z * emitterScale.z);
    hi = Vector3f(hi.x * emitterScale.x, hi.y * emitterScale.y, hi.z * emitterScale.z);

    // The volume cones are left out on purpose of the match with Start: there randomDirection
    // sends their particles over the whole sphere, while the two flat cones keep their spread
    // inside the cone.
    const bool cone = type == kCone || type == kConeShell;
    const Vector3f coneLo(-sinA, -sinA, 0.0f), coneHi(sinA, sinA, 1.0f);
    const Vector3f all(1.0f, 1.0f, 1.0f);
    Vector3f dlo, dhi;
    if (randomDirection)
    {
        dlo = cone ? coneLo : -all;
        dhi = cone ? coneHi : all;
        // Directions over the whole sphere reach equally far both ways, so only the size of a
        // distance counts.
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
        // lo and hi also stand alone in the lists, which covers a particle at birth. For a box of
        // depth 1 with distances 2 and 10, z runs from min(0, 2, -0.5, -0.5) = -0.5 to max(0, 2,
        // 0.5, 10.5) = 10.5.
        boundsMin[c] = std::min({ minDistance * dlo[c], minDistance * dhi[c], lo[c], lo[c] + maxDistance * dlo[c] });
        boundsMax[c] = std::max({ minDistance * dlo[c], minDistance * dhi[c], hi[c], hi[c] + maxDistance * dhi[c] });
    }
}

float ComputeMeshTriangleAreas(ShapeMeshTriangle* triangles, const Vector3f* positions, const uint16_t* indices,
                               size_t count)
{
    float total = 0.0f;
    for (size_t t = 0; t < count; ++t)
    {
        const uint16_t a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
        // Half the cross product's length is the triangle's area: legs of 3 and 4 at a right angle
        // give 6. The indices are used unchecked, so the caller must have compared them with the
        // vertex count.
        const float area = 0.5f * Magnitude(Cross(positions[b] - positions[a], positions[c] - positions[a]));
        triangles[t] = ShapeMeshTriangle{ area, a, b, c };
        total += area;
    }
    return total;
}

void SampleMeshTriangle(Vector3f& outPosition, Vector3f& outNormal, ColorRGBA32& outColor,
                        const ShapeMeshVertex* vertices, const ShapeMeshTriangle* triangles, size_t triangleCount,
                        float totalArea, ParticleRandomGenerator& g, bool onEdge)
{
    // From the largest triangle down: the first whose running sum reaches
    // the target (rounding may leave none: then the largest).
    const float target = (1.0f - g.NextFloat()) * totalArea;
    size_t chosen = 0;
    float sum = 0.0f;
    for (size_t t = 0; t < triangleCount; ++t)
    {
        // With areas 6, 3 and 1 and a target of 8, the sums run 6, 9 and the second triangle is
        // chosen. Each triangle is thus picked in proportion to its area.
        sum += triangles[t].area;
        if (sum >= target)
        {
            chosen = t;
            break;
        }
    }
    const ShapeMeshTriangle& tri = triangles[chosen];
    const ShapeMeshVertex* V[3] = { &vertices[tri.i0], &vertices[tri.i1], &vertices[tri.i2] };
    float v = g.NextFloat(), u = g.NextFloat();
    // A pair past the diagonal is folded back into the triangle. For v = 0.7 and u = 0.6 the third
    // weight would be -0.3; folded to 0.3 and 0.4, it is 0.3, and the spread stays even.
    if (u + v > 1.0f)
        u = 1.0f - u, v = 1.0f - v;
    float w[3] = { v, u, 1.0f - u - v };
    if (onEdge)
    {
        // One vertex's weight goes to the other two in halves.
        const float c = (1.0f - v) - u;
        // The word is drawn only for edges. The weights still sum to 1: v = 0.2, u = 0.3 and c =
        // 0.5 become 0, 0.4 and 0.6 in the first case.
        switch (g.NextWord() % 3u)
        {
        case 0:
            w[0] = 0.0f, w[1] = u + v / 2.0f, w[2] = c + v / 2.0f;
            break;
        case 1:
            w[0] = v + u / 2.0f, w[1] = 0.0f, w[2] = c + u / 2.0f;
            break;
        default:
            w[0] = v + c / 2.0f, w[1] = u + c / 2.0f, w[2] = 0.0f;
            break;
        }
    }
    outPosition = V[0]->position * w[0] + V[1]->position * w[1] + V[2]->position * w[2];
    // The blended normal can be shorter than 1; it is normalised later, in ApplyShapeSample.
    outNormal = V[0]->normal * w[0] + V[1]->normal * w[1] + V[2]->normal * w[2];
    auto channel = [&](uint8_t ColorRGBA32::*member) {
        float f = (float(V[0]->color.*member) * w[0] + float(V[1]->color.*member) * w[1] +
                   float(V[2]->color.*member) * w[2]) /
                  255.0f;
        f = std::max(0.0f, f);
        // Adding 0.5 rounds to the nearest byte where the cast alone would cut down: 0.5 becomes
        // 128.
        return uint8_t(f > 1.0f ? 255.0f : f * 255.0f + 0.5f);
    };
    outColor = ColorRGBA32(channel(&ColorRGBA32::r), channel(&ColorRGBA32::g), channel(&ColorRGBA32::b),
                           channel(&ColorRGBA32::a));
}

void ShapeModule::AwakeFromLoad(Object* owner, const ParticleSystemMainSettings& settings)
{
    // The node must leave its old list before it joins another, as this may run again with a
    // different mesh.
    m_MeshUser.Unlink();
    m_MeshUser.owner = owner;
    m_HeldMesh = m_Mesh.Resolve();
    if (m_HeldMesh != nullptr)
        m_HeldMesh->AddObjectUser(m_MeshUser);
    // The caches are read from m_HeldMesh, so it has to be resolved first.
    BuildMeshData();
    ResetSeed(settings);
}

void ShapeModule::BuildMeshData()
{
    // Clearing first means that each early return below leaves empty caches, which StartOnMesh
    // takes as nothing to emit from.
    m_MeshVertices.clear();
    m_MeshTriangles.clear();
    m_TotalArea = 0.0f;
    if (m_HeldMesh == nullptr || m_HeldMesh->GetSubMeshCount() == 0)
        return;
    std::vector<Vector3f> positions;
    m_HeldMesh->GetVertexPositions(positions);
    const SubMesh& sub = m_HeldMesh->GetSubMesh(0);
    const uint16_t* indices = m_HeldMesh->GetSubMeshIndexData(0);
    const int n = indices != nullptr ? int(sub.indexCount) : 0;
    std::vector<uint16_t> list;
    // Leftover indices that make no whole triangle are dropped: 8 indices keep 6.
    if (sub.topology == kPrimitiveTriangles)
        list.assign(indices, indices + (n / 3) * 3);
    else if (sub.topology == kPrimitiveTriangleStrip)
    {
        // The list gets its full size beforehand because the conversion writes straight into its
        // storage.
        list.assign(size_t(3) * size_t(CountStripTriangles(indices, n)), 0);
        ConvertStripToTriangleList(indices, n, list.data());
    }
    else
    {
        // Lines and points have no area to emit from.
        m_HeldMesh = nullptr;
        return;
    }
    // Stored indices past the vertices would read outside them: such a
    // mesh emits nothing.
    for (uint16_t index : list)
        if (index >= positions.size())
            return;
    m_MeshTriangles.resize(list.size() / 3);
    m_TotalArea = ComputeMeshTriangleAreas(m_MeshTriangles.data(), positions.data(), list.data(), m_MeshTriangles.size());
    // Each record carries its own vertex indices, so sorting does not break the link to the
    // vertices. Largest first lets the search in SampleMeshTriangle stop early.
    std::sort(m_MeshTriangles.begin(), m_MeshTriangles.end(),
              [](const ShapeMeshTriangle& a, const ShapeMeshTriangle& b) { return a.area > b.area; });
    std::vector<Vector3f> normals;
    std::vector<ColorBytes> colors;
    m_HeldMesh->GetNormals(normals);
    m_HeldMesh->GetColors32(colors);
    m_MeshVertices.resize(positions.size());
    for (size_t j = 0; j < positions.size(); ++j)
    {
        ShapeMeshVertex& vertex = m_MeshVertices[j];
        vertex.position = positions[j];
        // Missing normals or colours leave the defaults. A zero normal gives a particle no
        // velocity unless randomDirection is set, and white leaves its colour as it was.
        if (j < normals.size())
            vertex.normal = normals[j];
        if (j < colors.size())
            vertex.color = ColorRGBA32(colors[j].r, colors[j].g, colors[j].b, colors[j].a);
    }
}

void ShapeModule::StartOnMesh(const Matrix4x4f& emitterMatrix, const Vector3f& scale, ParticleBuffer& buffer, size_t i)
{
    // The mesh pointer is tested as well as the caches, because DidDeleteMesh clears only the
    // pointer. The empty test also keeps the remainder below from dividing by zero.
    if (m_HeldMesh == nullptr || m_MeshVertices.empty() || m_MeshTriangles.empty())
        return;
    Vector3f p, d;
    ColorRGBA32 color;
    switch (placementMode)
    {
    case 0:
    {
        // Vertices are drawn by number and not by area, so finely divided parts of a mesh receive
        // more particles.
        const ShapeMeshVertex& vertex = m_MeshVertices[random.NextWord() % m_MeshVertices.size()];
        p = vertex.position, d = vertex.normal, color = vertex.color;
        break;
    }
    case 1:
    case 2:
        SampleMeshTriangle(p, d, color, m_MeshVertices.data(), m_MeshTriangles.data(), m_MeshTriangles.size(),
                           m_TotalArea, random, placementMode == 1);
        break;
    default:
        return;
    }
    ApplyShapeSample(emitterMatrix, scale, buffer, i, p, d, random, randomDirection);
    ColorRGBA32& c = buffer.color[i];
    // Adding 1 to the factor lets a shift stand in for a division by 255: 255 leaves the channel
    // unchanged, 0 gives 0, and 200 tinted by 128 gives 25800 >> 8 = 100. The tint multiplies the
    // colour already in the buffer, which must therefore be set before.
    auto tint = [](uint8_t channel, uint8_t m) { return uint8_t((uint32_t(channel) * (uint32_t(m) + 1u)) >> 8); };
    c = ColorRGBA32(tint(c.r, color.r), tint(c.g, color.g), tint(c.b, color.b), tint(c.a, color.a));
}
