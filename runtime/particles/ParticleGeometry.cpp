// Quad corners, normals and sheet-frame texcoords of the quad render modes,
// and the mesh-particle matrices.
#include "runtime/particles/ParticleGeometry.h"

#include "runtime/core/math/Quaternionf.h"

#include <cmath>
#include <cstring>

namespace
{
Vector3f Direction(const Matrix4x4f& m, const Vector3f& v) { return m.MultiplyVector3(v); }

// A length of 1e-5 or less, or a NaN length, gives the zero vector, so callers never divide by a
// vanishing length.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// Texture edges of the current sheet frame (uL to vT) and of the next one (u2L to v2T), with the
// weight of the next frame in blend.
struct QuadTexcoords
{
    float uL, uR, vB, vT, u2L, u2R, v2B, v2T, blend;
};

// Without frames both sets of edges span the whole texture and blend is 0. On a 4 by 2 sheet,
// frame 0.6875 gives g = 5.5: tile 5 is column 1, row 1, with u from 0.25 to 0.5 and v from 0 to
// 0.5; the next tile is 6 and blend is 0.5.
QuadTexcoords SheetTexcoords(const ParticleQuadContext& c, const ParticleRenderData& data, size_t i)
{
    if (!c.frames || data.frames == nullptr)
        return QuadTexcoords{ 0, 1, 0, 1, 0, 1, 0, 1, 0 };
    const float g = data.frames[i] * c.tileCount;
    // The conversion truncates and is only defined for values that fit, so frames must not be
    // negative.
    const uint32_t tile = uint32_t(g);
    auto place = [&c](uint32_t t, float& uL, float& uR, float& vB, float& vT) {
        const uint32_t col = t % uint32_t(c.tilesX), row = t / uint32_t(c.tilesX);
        uL = float(col) * c.invTilesX;
        uR = c.invTilesX + uL;
        // Rows count down from v = 1: with two rows, row 0 covers v 0.5 to 1 and row 1 covers 0 to
        // 0.5.
        vB = (1.0f - c.invTilesY) - float(row) * c.invTilesY;
        vT = c.invTilesY + vB;
    };
    QuadTexcoords t;
    place(tile, t.uL, t.uR, t.vB, t.vT);
    place(tile + 1, t.u2L, t.u2R, t.v2B, t.v2T);
    t.blend = g - float(tile);
    return t;
}

void WriteQuad(ParticleQuadVertex* quad, const Vector3f corners[4], const Vector3f normals[4], ColorRGBA32 color,
               const QuadTexcoords& t)
{
    // Entry k belongs to corners[k], so both tables must keep the order in which GenerateQuads
    // fills the corners. An unrotated billboard goes top left, top right, bottom right, bottom
    // left.
    const Vector2f uv[4] = { { t.uL, t.vT }, { t.uR, t.vT }, { t.uR, t.vB }, { t.uL, t.vB } };
    const Vector4f next[4] = { { t.u2L, t.v2T, t.blend, 0 }, { t.u2R, t.v2T, t.blend, 0 },
                               { t.u2R, t.v2B, t.blend, 0 }, { t.u2L, t.v2B, t.blend, 0 } };
    for (int k = 0; k < 4; ++k)
        quad[k] = ParticleQuadVertex{ corners[k], normals[k], color, uv[k], next[k] };
}
} // namespace

void PrepareQuadContext(ParticleQuadContext& c, const ParticleQuadCamera& camera, const ParticleQuadSettings& settings,
                        int tilesX, int tilesY, bool frames)
{
    const Matrix4x4f& V = camera.view;
    c.view = V;
    c.settings = settings;
    c.cameraVelocity = Direction(V, camera.velocity);
    // GenerateQuads limits a particle's size to C + K * z, with z negative in front of the camera.
    // In perspective the limit grows with distance: widthAtFar 2000, farClip 1000 and
    // maxParticleSize 0.5 give K = -1, so at z = -10 the limit is 10, half of the 20 units in view
    // there.
    if (camera.orthographic)
        c.K = 0.0f, c.C = camera.widthAtFar * settings.maxParticleSize;
    else
        c.K = -(camera.widthAtFar * settings.maxParticleSize) / camera.farClip, c.C = 0.0f;
    // At least one tile each way keeps the inverses finite and the integer division in
    // SheetTexcoords defined.
    c.tilesX = tilesX < 1 ? 1 : tilesX;
    c.tilesY = tilesY < 1 ? 1 : tilesY;
    c.tileCount = float(c.tilesX) * float(c.tilesY); // int product could overflow
    c.invTilesX = 1.0f / float(c.tilesX);
    c.invTilesY = 1.0f / float(c.tilesY);
    c.frames = frames;

    Vector3f rightWorld(-1.0f, 0.0f, 0.0f), upWorld(0.0f, 0.0f, 1.0f);
    if (settings.renderMode == kParticleVertical)
    {
        // Right stays in the world's xz plane. If both matrix elements are about zero it becomes
        // the zero vector, and the quads lose their area instead of getting NaN corners.
        rightWorld = NormalizedOrZero(Vector3f(V.Get(2, 2), 0.0f, -V.Get(0, 2)));
        upWorld = Vector3f(0.0f, 1.0f, 0.0f);
    }
    c.right = Direction(V, rightWorld);
    c.up = Direction(V, upWorld);

    // The setting becomes an angle in radians: 1 is 90 degrees, where normals all point along
    // facing, and 0 leaves only the part pointing out towards each corner.
    const float a = settings.normalDirection * 90.0f * 0.017453292f;
    // Billboard corner directions have length 1.414 and are scaled back to 1 here; the other modes
    // already use unit directions.
    const float cornerFactor = settings.renderMode == kParticleBillboard ? 0.70710677f : 1.0f;
    c.cornerNormalScale = cornerFactor * std::cos(a);
    Vector3f facing(0.0f, 0.0f, 1.0f);
    if (settings.renderMode == kParticleHorizontal || settings.renderMode == kParticleVertical)
        facing = Direction(V, NormalizedOrZero(Cross(rightWorld, upWorld)));
    Matrix4x4f CW;
    Matrix4x4f::InvertAffinePart(V, CW);
    // Normals end up in world space although corners are in view space, so the CW given to
    // GenerateQuads must be the inverse of this same view.
    c.baseNormal = Direction(CW, facing * std::sin(a));
}

// The target points at the quad of particle first, while the particle and render arrays are
// indexed from particle 0 and must reach end. The context is only read, so it must have been
// prepared beforehand.
void GenerateQuads(const ParticleQuadContext& c, const Matrix4x4f& MV, const Matrix4x4f& CW,
                   const ParticleBuffer& particles, const ParticleRenderData& data, ParticleQuadVertex* target,
                   size_t first, size_t end)
{
    const int mode = c.settings.renderMode;
    if (mode < kParticleBillboard || mode > kParticleVertical)
    {
        // Any stored or scripted mode reaches here: its place in a locked
        // chunk becomes collapsed transparent quads instead of stale bytes.
        if (end > first)
            std::memset(static_cast<void*>(target), 0, (end - first) * 4 * sizeof(ParticleQuadVertex));
        return;
    }
    for (size_t i = first; i < end; ++i, target += 4)
    {
        const Vector3f P = MV.MultiplyPoint3(particles.position[i]);
        const float s = data.sizes[i];
        // Only the width is limited; the stretched length below still uses the full size s.
        const float drawn = std::min(s, c.C + c.K * P.z);
        const float h = drawn * 0.5f;
        const QuadTexcoords t = SheetTexcoords(c, data, i);
        Vector3f corners[4], normals[4];
        auto normalFor = [&c, &CW](const Vector3f& d) { return c.baseNormal + Direction(CW, d * c.cornerNormalScale); };
        if (mode == kParticleStretched)
        {
            const Vector3f v = Direction(MV, particles.velocity[i] + particles.animatedVelocity[i]);
            const Vector3f w = v - c.cameraVelocity * c.settings.cameraVelocityScale;
            Vector3f tail = P, axis(1.0f, 0.0f, 0.0f);
            const float wSquared = SqrMagnitude(w);
            // Near rest the tail stays on P, so the corners coincide in pairs and the quad has no
            // area.
            if (wSquared > 1e-5f)
            {
                // The tail trails by velocityScale times w plus lengthScale * s along w. With
                // speed 4, s = 1, lengthScale 2 and velocityScale 0, k is 0.5 and the tail lies 2
                // units behind.
                const float k = c.settings.velocityScale + c.settings.lengthScale * s / std::sqrt(wSquared);
                tail = P - w * k;
                // The eye is the origin of view space, so this cross product is perpendicular to
                // the streak as seen from it. A streak pointing straight at the eye has no such
                // direction and gets zero width.
                const Vector3f cross = Cross(tail, P);
                const float length = std::sqrt(cross.x * cross.x + cross.y * cross.y);
                axis = length > 0.0f ? Vector3f(cross.x / length, cross.y / length, 0.0f) : Vector3f(0.0f, 0.0f, 0.0f);
            }
            corners[0] = P + axis * h, corners[1] = tail + axis * h;
            corners[2] = tail - axis * h, corners[3] = P - axis * h;
            normals[0] = normals[1] = normalFor(axis);
            normals[2] = normals[3] = c.baseNormal - Direction(CW, axis * c.cornerNormalScale);
        }
        else
        {
            Vector3f d[4];
            if (mode == kParticleBillboard)
            {
                // At rotation 0, d[0] is (-1, 1) and d[1] is (1, 1); a positive rotation turns the
                // quad clockwise in view space.
                const float sr = std::sin(particles.rotation[i]), cr = std::cos(particles.rotation[i]);
                d[0] = Vector3f(sr - cr, sr + cr, 0.0f);
                d[1] = Vector3f(sr + cr, cr - sr, 0.0f);
            }
            else
            {
                // The added eighth of a turn puts the corners on the diagonals between right and
                // up. These directions have unit length: at size 2 a corner is 1 from the centre,
                // where a billboard's is 1.41 away.
                const float r = particles.rotation[i] + 0.78539819f;
                d[0] = c.right * std::cos(r) + c.up * std::sin(r);
                d[1] = c.up * std::cos(r) - c.right * std::sin(r);
            }
            d[2] = d[0] * -1.0f;
            d[3] = d[1] * -1.0f;
            for (int k = 0; k < 4; ++k)
            {
                corners[k] = P + d[k] * h;
                normals[k] = normalFor(d[k]);
            }
        }
        WriteQuad(target, corners, normals, data.colors[i], t);
    }
}

void MeshParticleMatrices(const Vector3f& axis, float rotation, const Vector3f& position, float size, Matrix4x4f& M,
                          Matrix4x4f& Ms)
{
    const float length = Magnitude(axis);
    // An axis too short to normalize falls back to y, which keeps the quaternion at unit length
    // and M a pure rotation with translation.
    const Vector3f a = length > 1e-5f ? axis / length : Vector3f(0.0f, 1.0f, 0.0f);
    const float half = rotation * 0.5f;
    const Quaternionf q(a.x * std::sin(half), a.y * std::sin(half), a.z * std::sin(half), std::cos(half));
    M = Matrix4x4f::FromRotationTranslation(position, q);
    Ms = M;
    // Only the upper 3 by 3 part is scaled, so the size never shifts the particle's position.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            Ms.Get(r, col) *= size;
}
