// The legacy particles' emission, birth, animation, collision and quads.
#include "runtime/particles/legacy/LegacyParticles.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/MathConstants.h"
#include "runtime/core/math/Ray.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/scene/modules/ModuleInterfaces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kDegreesToRadians = kTwoPI / 360.0f;
constexpr float kEpsilon = 1e-5f;

Vector3f Rotate(const Quaternionf& q, const Vector3f& v) { return q.ToMatrix3x3f().MultiplyVector3(v); }
// Negating x, y and z gives the conjugate, which is the inverse rotation only for a quaternion of
// unit length.
Vector3f InverseRotate(const Quaternionf& q, const Vector3f& v)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w).ToMatrix3x3f().MultiplyVector3(v);
}

// A truncation that stays defined for NaN and values past the limit.
int TruncateWithin(float value, int limit)
{
    // Written as a negation so that NaN, which fails every ordered comparison, leaves here as 0
    // too.
    if (!(value > 0.0f))
        return 0;
    // The limit is tested before the cast, since casting a float that does not fit an int is
    // undefined. With a limit of 100, 7.9 gives 7 and 1e12 gives 100.
    return value >= float(limit) ? limit : int(value);
}

// A random point in the unit ball (before per-axis scaling), by volume.
Vector3f BallPoint(ParticleRandomGenerator& g, float minRange, const Vector3f& axes, bool rangeDraw)
{
    // An even z in -1..1 together with an even angle around the axis gives directions spread
    // evenly over the sphere, without crowding at the poles.
    const float z = 1.0f - 2.0f * g.NextFloat();
    const float angle = LegacyRandomRange(g, 0.0f, kTwoPI);
    // minRange is a share of the volume, not of the radius: 0.125 keeps points outside radius 0.5,
    // its cube root. Without rangeDraw it is ignored and the whole ball is used.
    const float r = rangeDraw ? LegacyRandomRange(g, minRange, 1.0f) : g.NextFloat();
    // Volume grows with the cube of the radius, so the cube root keeps the points from crowding at
    // the centre.
    const float radius = std::pow(r, 0.33333334f);
    // Rounding can push 1 - z * z just below 0 at the poles, and the square root would then be
    // NaN.
    const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3f(std::cos(angle) * ring * axes.x * radius, std::sin(angle) * ring * axes.y * radius,
                    z * axes.z * radius);
}

// A vector too short to have a direction gives zero instead of a division by nearly zero, so a
// term scaled by the result simply drops out.
Vector3f Unit(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > kEpsilon ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// Strips repeat an index to join separate runs, which yields triangles without area. Those must
// not be picked for a birth.
bool Degenerate(const uint32_t* t) { return t[0] == t[1] || t[1] == t[2] || t[0] == t[2]; }

// The point and normal on the mesh for one particle, or false when the
// topology has none (the particle stays all zero).
struct SurfacePoint
{
    Vector3f point = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
};

// True means that InitParticles may index the surface without further checks on emptiness. Its
// callers rely on this for the modulo by the vertex count and, with interpolation, for at least
// one pickable strip triangle.
bool MeshUsable(const LegacyMeshSurface* mesh, bool interpolate)
{
    if (mesh == nullptr || mesh->subMeshCount < 1 || mesh->indices.empty() || !mesh->hasVertexData ||
        mesh->positions.empty())
        return false;
    if (!interpolate)
        return true;
    // Interpolation needs a triangle: a list of fewer than three indices or a
    // strip in which no triangle has three different indices has none.
    if (mesh->indices.size() < 3)
        return false;
    if (mesh->topology == kPrimitiveTriangleStrip)
    {
        for (size_t i = 2; i < mesh->indices.size(); ++i)
            if (!Degenerate(&mesh->indices[i - 2]))
                return true;
        return false;
    }
    // Topologies without triangles pass here as well if they have three indices. InitParticles
    // tests for them and leaves their particles dead.
    return true;
}

SurfacePoint VertexPoint(const LegacyMeshSurface& mesh, uint32_t vertex)
{
    SurfacePoint s;
    // An index past the vertices gives a zero point and normal rather than a read out of range. A
    // mesh without normals gives a zero normal, so the particle gets no speed along it.
    if (vertex >= mesh.positions.size())
        return s;
    s.point = mesh.positions[vertex];
    if (vertex < mesh.normals.size())
        s.normal = mesh.normals[vertex];
    return s;
}

SurfacePoint TrianglePoint(const LegacyMeshSurface& mesh, const uint32_t* corners, ParticleRandomGenerator& g)
{
    float a = g.NextFloat(), b = g.NextFloat();
    // Two even draws cover a square, twice the triangle. The outer half is folded back, which
    // keeps the spread even: 0.7 and 0.6 become 0.3 and 0.4, leaving 0.3 for the third corner.
    if (a + b > 1.0f)
        a = 1.0f - a, b = 1.0f - b;
    const float c = 1.0f - a - b;
    const SurfacePoint p0 = VertexPoint(mesh, corners[0]), p1 = VertexPoint(mesh, corners[1]),
                       p2 = VertexPoint(mesh, corners[2]);
    SurfacePoint s;
    s.point = p0.point * a + p1.point * b + p2.point * c;
    // The blended normal is usually shorter than 1. InitParticles brings it to unit length after
    // transforming it.
    s.normal = p0.normal * a + p1.normal * b + p2.normal * c;
    return s;
}

// For each strip position i (from 2), the first position at or after it
// whose triangle has three different corners, or the index count when none.
std::vector<uint32_t> NextStripTriangles(const std::vector<uint32_t>& indices)
{
    const size_t n = indices.size();
    // The extra last entry holds n, so the backward pass can read next[i + 1] at the end. Entries
    // 0 and 1 also stay n, as no triangle ends there.
    std::vector<uint32_t> next(n + 1, uint32_t(n));
    // Works from the end down to position 2, so each entry can reuse the answer after it. For the
    // indices 0 1 1 2 3 only position 4 has three different corners, and next[2], next[3] and
    // next[4] are all 4.
    for (size_t i = n; i-- > 2;)
        next[i] = Degenerate(&indices[i - 2]) ? next[i + 1] : uint32_t(i);
    return next;
}

// A strip triangle with three different corners (the mesh is known to have
// one): a pick, a second pick walked forward, again while the walk runs off
// the end. A strip that is degenerate nearly everywhere would keep picking
// for as long as it is long, so after a few rounds the walk goes on from
// the strip's start instead.
const uint32_t* PickStripTriangle(const LegacyMeshSurface& mesh, const std::vector<uint32_t>& next,
                                  ParticleRandomGenerator& g)
{
    constexpr int kRounds = 16;
    const size_t n = mesh.indices.size();
    const uint32_t* indices = mesh.indices.data();
    for (int round = 0; round < kRounds; ++round)
    {
        // A strip of n indices has n - 2 triangles, ending at positions 2 to n - 1. MeshUsable has
        // made sure that n is at least 3, so the modulo is never by 0.
        size_t i = 2 + g.NextWord() % (n - 2);
        if (!Degenerate(&indices[i - 2]))
            return &indices[i - 2];
        // The second draw does not retry blindly: the table moves it to the nearest good triangle
        // at or after it. Only a draw behind the last good triangle gives n and starts another
        // round.
        i = next[2 + g.NextWord() % (n - 2)];
        if (i < n)
            return &indices[i - 2];
    }
    // next[2] is the first good triangle of the strip. It exists because MeshUsable turned away
    // strips without one.
    return &indices[next[2] - 2];
}
} // namespace

LegacyParticleGenerators& LegacyGenerators()
{
    // Seeded on first use with the same numbers as ResetLegacyParticleRandom, so a first run and a
    // run after a reset draw the same sequences. Change the seeds in both places together. With
    // one generator per purpose, the draws of one do not shift those of another.
    static LegacyParticleGenerators generators = [] {
        LegacyParticleGenerators g;
        g.emitter.Seed(5);
        g.ellipsoid.Seed(3);
        g.mesh.Seed(4);
        g.animator.Seed(2);
        return g;
    }();
    return generators;
}

void ResetLegacyParticleRandom()
{
    LegacyParticleGenerators& g = LegacyGenerators();
    g.emitter.Seed(5);
    g.ellipsoid.Seed(3);
    g.mesh.Seed(4);
    g.animator.Seed(2);
}

ColorRGBA32 LegacyColor32(const ColorRGBAf& c)
{
    return ColorRGBA32(PackColorChannel(c.r), PackColorChannel(c.g), PackColorChannel(c.b), PackColorChannel(c.a));
}

ColorRGBAf UnpackColor32(ColorRGBA32 c)
{
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

ScriptLegacyParticle ToScriptParticle(const LegacyParticle& p)
{
    ScriptLegacyParticle s;
    s.position = p.position;
    s.velocity = p.velocity;
    s.size = p.size;
    // Radians to degrees: a rotation of pi gives 0.5 turns, then 180.
    s.rotation = p.rotation * 0.5f / kPI * 360.0f;
    s.angularVelocity = p.angularVelocity * 0.5f / kPI * 360.0f;
    s.energy = p.energy;
    s.startEnergy = p.startEnergy;
    s.color = UnpackColor32(p.color);
    return s;
}

// --- emitter

void LegacyEmitter::FillInfo()
{
    info.maxEmitterParticleSize = maxSize;
    info.maxParticleSize = maxSize;
    // The same limits as for the energy of a birth in InitParticles, so the two agree. The
    // animator uses this value as an exponent for its size bound.
    info.maxEnergy = maxEnergy < 0.0f ? 0.0f : std::min(maxEnergy, 1e20f);
    info.useWorldSpace = useWorldSpace;
    // Set but never cleared here, so it still tells that the emitter once emitted after emit goes
    // off. isEmitting follows the flag both ways.
    if (emit)
        info.hadEverEmitted = true;
    info.isEmitting = emit;
}

void LegacyEmitter::ResetEmitterPosition(const LegacyEmitterPose& pose)
{
    // Making both positions equal removes any motion between them, so the next birth is neither
    // spread along a path nor given speed from the move. Local space keeps both at the origin.
    currentPosition = previousPosition = useWorldSpace ? pose.position : Vector3f(0.0f, 0.0f, 0.0f);
}

// The number of particles expected to be alive at once. TimedEmit uses it both for the reserve and
// as the upper bound of the emission rate.
int LegacyEmitter::TargetPopulation() const
{
    if (oneShot)
        return maxEmission > float(kMaxLegacyParticles) ? kMaxLegacyParticles : TruncateWithin(maxEmission + 0.5f, kMaxLegacyParticles);
    // Births per second times the longest life, with a fraction rounded up: 10 a second for 0.25
    // seconds is 2.5, which gives 3. Above the particle limit the answer is one more than the
    // limit.
    const float e = maxEmission * maxEnergy;
    if (e > float(kMaxLegacyParticles))
        return kMaxLegacyParticles + 1;
    return TruncateWithin(e + 0.99999994f, kMaxLegacyParticles + 1);
}

void LegacyEmitter::TimedEmit(float dt, const LegacyEmitterPose& pose, float birthDeltaTime)
{
    const int n = TargetPopulation();
    // This reserve is more than a speed-up: count is later held to the free capacity, so it
    // decides how many particles fit.
    particles.reserve(size_t(n));
    float rate = LegacyRandomRange(LegacyGenerators().emitter, minEmission, maxEmission);
    rate = std::min(rate, float(n));
    int count;
    // A one-shot emitter gives its next burst only after the last particle of the previous one is
    // gone.
    if (oneShot)
        count = particles.empty() ? TruncateWithin(rate + 0.5f, kMaxLegacyParticles) : 0;
    else
    {
        // The fraction left from earlier steps is added, so low rates still emit at short steps.
        // With a rate of 30, a step of 0.02 and 0.5 carried over, v is 1.1: one birth now, and 0.1
        // is kept.
        const float v = rate * dt + emissionRemainder;
        count = TruncateWithin(v, kMaxLegacyParticles + 1);
        // A NaN or endless carry would stop emission for good.
        emissionRemainder = std::isfinite(v) && v < float(kMaxLegacyParticles) ? v - float(count) : 0.0f;
        if (!(emissionRemainder >= 0.0f))
            emissionRemainder = 0.0f;
    }
    // Never more than fits without a reallocation. The births cut off here were already taken from
    // the carry, so they are dropped rather than made up later.
    count = std::min(count, int(particles.capacity() - particles.size()));
    if (useWorldSpace)
    {
        // Done on every step, even without a birth. Otherwise the next birth would see the motion
        // of several steps as one, and take too much speed from it.
        previousPosition = currentPosition;
        currentPosition = pose.position;
    }
    else
        previousPosition = currentPosition = Vector3f(0.0f, 0.0f, 0.0f);
    // The inverse step turns the emitter's motion into a speed. For a step of almost nothing 1 is
    // used instead of a huge quotient.
    if (count >= 1)
        Emit(count, dt > 1e-5f ? 1.0f / dt : 1.0f, pose, birthDeltaTime);
}

void LegacyEmitter::Emit(int count, float invDeltaTime, const LegacyEmitterPose& pose, float birthDeltaTime)
{
    if (count <= 0)
        return;
    // Before the first birth the previous position has no meaning. Without this, the first
    // particles would be smeared from there to the emitter and would take speed from the jump.
    if (firstEmission)
    {
        ResetEmitterPosition(pose);
        firstEmission = false;
    }
    const size_t oldCount = particles.size();
    // Held to the limit here too, because Emit can be called with any count. The births that do
    // not fit are dropped.
    const size_t newCount = std::min(oldCount + size_t(count), size_t(kMaxLegacyParticles));
    if (newCount == oldCount)
        return;
    particles.resize(newCount, LegacyParticle{});
    Matrix3x3f R;
    Vector3f v;
    if (useWorldSpace)
    {
        // Set again because a call may come without TimedEmit. The previous position is left
        // alone, so the difference is the motion since it was last stored.
        currentPosition = pose.position;
        R = pose.rotation.ToMatrix3x3f();
        // The local velocity turned into the world, plus the world velocity, plus a share of the
        // emitter's own speed. A move of 0.2 in a step of 0.02 comes in as 0.2 * 50 = 10 units a
        // second, times emitterVelocityScale.
        v = R.MultiplyVector3(localVelocity) + worldVelocity +
            (currentPosition - previousPosition) * invDeltaTime * emitterVelocityScale;
    }
    else
    {
        // Local particles live in the emitter's own space, so nothing needs turning except the
        // world velocity, which is brought back into that space. The emitter's motion carries such
        // particles along and adds no speed.
        R.SetIdentity();
        v = localVelocity + InverseRotate(pose.rotation, worldVelocity);
    }
    InitParticles(v, R, oldCount, birthDeltaTime, pose);
}

// Adds one particle exactly as described: no random draws, no emitter velocity and no spread along
// the path. When the list is full it does nothing.
void LegacyEmitter::EmitOne(const Vector3f& position, const Vector3f& velocity, float size, float energy,
                            ColorRGBA32 color, float rotationDegrees, float angularVelocityDegrees)
{
    if (particles.size() > size_t(kMaxLegacyParticles - 1))
        return;
    LegacyParticle p;
    p.position = position;
    p.velocity = velocity;
    p.size = size;
    p.rotation = rotationDegrees * kDegreesToRadians;
    p.angularVelocity = angularVelocityDegrees * kDegreesToRadians;
    p.energy = p.startEnergy = energy;
    p.color = color;
    particles.push_back(p);
    info.aabb.Encapsulate(position);
}

bool LegacyEmitter::GetParticles(ScriptLegacyParticle* out, int first, int count) const
{
    // The sum is taken in 64 bits, as first + count could overflow an int and slip past the test.
    // A bad range copies nothing, not even the part that exists.
    if (first < 0 || count < 0 || int64_t(first) + int64_t(count) > int64_t(particles.size()))
    {
        LogString(kLogModeError, "Reading out of bounds particles");
        return false;
    }
    for (int i = 0; i < count; ++i)
        out[i] = ToScriptParticle(particles[size_t(first + i)]);
    return true;
}

// Replaces the whole list. Entries without energy left, NaN included, are dropped, and the rest
// close up in their order, so the final size can be below count.
void LegacyEmitter::SetParticles(const ScriptLegacyParticle* in, int count)
{
    if (count > kMaxLegacyParticles)
    {
        LogStringFormat(kLogModeError, 0, "You are assigning more than %d particles", kMaxLegacyParticles);
        count = kMaxLegacyParticles;
    }
    count = std::max(count, 0);
    // Starts from an empty box, so the old particles no longer count towards it. It grows before
    // the energy test, so it also covers entries that are then dropped.
    info.aabb = MinMaxAABB();
    particles.resize(size_t(count));
    size_t kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const ScriptLegacyParticle& s = in[i];
        info.aabb.Encapsulate(s.position);
        if (!(s.energy > 0.0f))
            continue;
        LegacyParticle& p = particles[kept++];
        p.position = s.position;
        p.velocity = s.velocity;
        p.size = s.size;
        p.rotation = s.rotation / 360.0f * kTwoPI;
        p.angularVelocity = s.angularVelocity / 360.0f * kTwoPI;
        p.energy = s.energy;
        // The start energy is never below the energy. The colour keys and texture frames divide
        // one by the other and expect a share of at most 1.
        p.startEnergy = std::max(s.energy, s.startEnergy);
        p.color = LegacyColor32(s.color);
    }
    particles.resize(kept);
}

void LegacyEmitter::InitParticles(const Vector3f& v, const Matrix3x3f& R, size_t first, float dt,
                                  const LegacyEmitterPose& pose)
{
    LegacyParticleGenerators& generators = LegacyGenerators();
    // The random draws below come from one sequence, so adding, removing or reordering one changes
    // every particle born after it.
    ParticleRandomGenerator& g = shape == kLegacyMesh ? generators.mesh : generators.ellipsoid;

    // The mesh's set-up for the call.
    // Systematic emission takes the vertices in order and needs no triangle.
    const bool usable = shape == kLegacyMesh && MeshUsable(mesh, interpolateTriangles && !systematic);
    const std::vector<uint32_t> nextStripTriangle =
        usable && interpolateTriangles && !systematic && mesh->topology == kPrimitiveTriangleStrip
            ? NextStripTriangles(mesh->indices)
            : std::vector<uint32_t>();
    Matrix3x3f N;
    if (shape == kLegacyMesh)
    {
        // The inverse transpose keeps normals at right angles to a surface that is scaled
        // unevenly. With a scale of 2 along x, a normal of (1, 1, 0) becomes (0.5, 1, 0) before it
        // is made unit length.
        N = R;
        N *= Matrix3x3f::FromMatrix4x4f(pose.scale);
        N.InvertTranspose();
    }
    const size_t vertexCount = usable ? mesh->positions.size() : 0;
    // The cursor outlives the call, and the mesh may since have been replaced by one with fewer
    // vertices.
    if (usable && systematic && size_t(systematicCursor) >= vertexCount)
        systematicCursor = 0;

    for (size_t i = first; i < particles.size(); ++i)
    {
        LegacyParticle& p = particles[i];
        SurfacePoint surface;
        if (shape == kLegacyMesh && usable)
        {
            if (systematic)
            {
                surface = VertexPoint(*mesh, uint32_t(systematicCursor));
                // Walks the vertices in order and wraps: with three of them the births take 0, 1,
                // 2, 0. The place is kept for the next call.
                systematicCursor = size_t(systematicCursor) + 1 >= vertexCount ? 0 : systematicCursor + 1;
            }
            else if (interpolateTriangles && mesh->topology != kPrimitiveTriangles &&
                     mesh->topology != kPrimitiveTriangleStrip)
                continue; // no triangles: the particle stays dead
            else if (!interpolateTriangles)
                surface = VertexPoint(*mesh, g.NextWord() % uint32_t(vertexCount));
        }

        const float e0 = LegacyRandomRange(g, minEnergy, maxEnergy);
        const float e = e0 < 0.0f ? 0.0f : std::min(e0, 1e20f);
        p.startEnergy = e;
        // The particle is born with a little more than its start energy, so an animator step of
        // the same length does not use up its life. With a start of 1 and dt 0.02 it gets 1.021
        // and has 1.001 after that step.
        p.energy = e + dt + 0.001f;

        // The triangle is drawn after the energy, whereas a random vertex is drawn before it.
        // Joining the two cases would change the draw order of one of them.
        if (shape == kLegacyMesh && usable && !systematic && interpolateTriangles)
        {
            const uint32_t* corners;
            if (mesh->topology == kPrimitiveTriangles)
                corners = &mesh->indices[3 * (g.NextWord() % uint32_t(mesh->indices.size() / 3))];
            else
                corners = PickStripTriangle(*mesh, nextStripTriangle, g);
            surface = TrianglePoint(*mesh, corners, g);
        }

        p.position = previousPosition;
        // Spreads the births in time and space, so a fast emitter leaves a trail rather than one
        // clump per step. The first term lets a particle have travelled for part of the step; the
        // second puts it somewhere between the emitter's last two positions.
        p.position += v * LegacyRandomRange(g, 0.0f, dt);
        p.position += (currentPosition - previousPosition) * g.NextFloat();

        if (shape == kLegacyEllipsoid)
        {
            // The offset is kept unrotated, since the tangent directions below are built from it
            // in the emitter's space and turned by R afterwards.
            const Vector3f o = BallPoint(g, minEmitterRange, ellipsoid, true);
            p.position += R.MultiplyVector3(o);
            p.velocity = v;
            // Here the ball's axes are speeds: rndVelocity sets the largest random speed along
            // each axis.
            const Vector3f u = BallPoint(g, 0.0f, rndVelocity, false);
            p.velocity += R.MultiplyVector3(u);
            // (o.z, 0, -o.x) is at right angles to the offset and lies flat, so this part drives
            // the particle around the emitter's y axis.
            const Vector3f t1 = Unit(Vector3f(o.z, 0.0f, -o.x)) * tangentVelocity.x;
            const float xy = std::sqrt(o.x * o.x + o.y * o.y);
            const Vector3f t2 = (xy > kEpsilon ? Vector3f(o.x, 0.0f, -o.y) / xy : Vector3f(0.0f, 0.0f, 0.0f)) * tangentVelocity.y;
            // The third part pushes straight out from the centre, along the offset.
            const Vector3f t3 = Unit(o) * tangentVelocity.z;
            p.velocity += R.MultiplyVector3(t1) + R.MultiplyVector3(t2) + R.MultiplyVector3(t3);
        }
        else
        {
            // The scale is applied first, in the mesh's own space, and the rotation after it.
            // Swapping them would shear a turned mesh with an uneven scale.
            p.position += R.MultiplyVector3(pose.scale.MultiplyPoint3(surface.point));
            const Vector3f n = Unit(N.MultiplyVector3(surface.normal));
            const float speed = LegacyRandomRange(g, minNormalVelocity, maxNormalVelocity);
            p.velocity = v + n * speed;
            const Vector3f u = BallPoint(g, 0.0f, rndVelocity, false);
            p.velocity += R.MultiplyVector3(u);
        }

        // Without rndRotation no number is drawn, so toggling it also changes the values that
        // later draws get.
        p.rotation = rndRotation ? LegacyRandomRange(g, 0.0f, kTwoPI) : 0.0f;
        // The factor runs from about -1 to 1, so rndAngularVelocity is a spread to both sides: 90
        // with a spread of 30 gives 60 to 120 degrees a second, stored as radians.
        p.angularVelocity = (angularVelocity + rndAngularVelocity * (1.0f - 2.0f * g.NextFloat())) / 360.0f * kTwoPI;
        p.color = ColorRGBA32(255, 255, 255, 255);
        p.size = LegacyRandomRange(g, minSize, maxSize);
        info.aabb.Encapsulate(p.position);
    }
}

// --- animator

ColorRGBA32 LegacyKeyColor(const ColorRGBA32 keys[5], float energy, float startEnergy)
{
    // t counts down with the life left, from 4 at birth to 0 at death, so keys[0] is the colour at
    // birth and keys[4] the one at death.
    float t = 4.0f * energy / startEnergy;
    // Keeps j at 3 or less, so that keys[3 - j] stays in the array. A newborn's energy is slightly
    // above its start energy and would otherwise go past it.
    t = std::min(t, 4.0f - 0.00001f);
    if (!(t > 0.0f))
        t = 0.0f; // a hostile start energy must not index before the keys
    const int j = int(t);
    // With energy 2.5 of 4, t is 2.5, j is 2 and w is 128: halfway from keys[2] to keys[1].
    const int w = int((t - float(j)) * 255.0f + 0.5f);
    const ColorRGBA32 A = keys[4 - j], B = keys[3 - j];
    // Divides by 256 with a shift although w ends at 255, so a blend stops just short of the
    // second colour: from 0 to 255 with w at 255 it gives 254.
    auto blend = [w](int a, int b) { return uint8_t(a + (((b - a) * w) >> 8)); };
    return ColorRGBA32(blend(A.r, B.r), blend(A.g, B.g), blend(A.b, B.b), blend(A.a, B.a));
}

void AnimateLegacyParticles(const LegacyAnimatorSettings& s, const Vector3f& axis, LegacyParticleArray& particles,
                            LegacyParticleInfo& info, float dt, ParticleRandomGenerator& g)
{
    // The box is rebuilt from the survivors, so it can shrink again when far particles die.
    info.aabb = MinMaxAABB();
    const Vector3f a = axis * dt;
    // Powers of dt make damping and growth independent of the frame rate: two steps of half a
    // second multiply to the same factor as one step of a second.
    const float dampingFactor = std::pow(s.damping, dt);
    const float growth = std::pow(1.0f + s.sizeGrow, dt);
    const Vector3f force = s.force * dt, rnd = s.rndForce * dt;
    size_t i = 0;
    while (i < particles.size())
    {
        LegacyParticle& p = particles[i];
        p.energy -= dt;
        if (!(p.energy > 0.0f))
        {
            // The last particle takes the place of the dead one, which is cheap but does not keep
            // the order. i stays put so that the moved particle is stepped too.
            p = particles.back();
            particles.pop_back();
            continue;
        }
        if (s.doesAnimateColor)
            p.color = LegacyKeyColor(s.colorAnimation, p.energy, p.startEnergy);
        // Drawn in separate declarators because C++ leaves the order of constructor arguments
        // open, and that would let the axes swap numbers. They are drawn even when rndForce is
        // zero.
        const float ux = g.NextFloat(), uy = g.NextFloat(), uz = g.NextFloat();
        Vector3f v = p.velocity * dampingFactor + force +
                     Vector3f(rnd.x * (1.0f - 2.0f * ux), rnd.y * (1.0f - 2.0f * uy), rnd.z * (1.0f - 2.0f * uz));
        // Turns the velocity about the axis by a small-angle step: the cross product is the
        // sideways change for a turn of axis * dt.
        v = v + Cross(a, v);
        p.velocity = v;
        // Uses the velocity just updated, so forces act on the position within the same step. The
        // collider also counts on this when it takes velocity * dt back off the position.
        p.position += v * dt;
        p.size *= growth;
        info.aabb.Encapsulate(p.position);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
    // A bound for the largest size a particle can reach over the longest life: with sizeGrow 0.5
    // and 2 seconds it is 2.25 times the birth size. When particles shrink, the birth size is
    // already the largest.
    info.maxParticleSize = s.sizeGrow >= 0.0f ? info.maxEmitterParticleSize * std::pow(1.0f + s.sizeGrow, info.maxEnergy)
                                              : info.maxEmitterParticleSize;
}

// --- world collider

void CollideLegacyParticles(const LegacyColliderSettings& s, LegacyParticleArray& particles, LegacyParticleInfo& info,
                            float dt, const Matrix4x4f* localToWorld, IRaycast* raycast,
                            const std::function<void(int)>& onHit)
{
    if (raycast == nullptr)
        return;
    Matrix3x3f R, Rt;
    Vector3f T(0.0f, 0.0f, 0.0f);
    // Without a matrix the particles are taken to be in world space already. With one they are
    // converted for the ray, and back only if they hit something.
    if (localToWorld != nullptr)
    {
        R = Matrix3x3f::FromMatrix4x4f(*localToWorld);
        Rt = R;
        // The transpose undoes a matrix only if it is a pure rotation, so localToWorld must not
        // contain a scale.
        Rt.Transpose();
        T = localToWorld->GetPosition();
    }
    size_t i = 0;
    while (i < particles.size())
    {
        LegacyParticle& p = particles[i];
        Vector3f position = p.position, velocity = p.velocity;
        if (localToWorld != nullptr)
        {
            position = localToWorld->MultiplyPoint3(position);
            velocity = R.MultiplyVector3(velocity);
        }
        const Vector3f step = velocity * dt;
        const float length = Magnitude(step);
        // A particle that hardly moves is skipped, since the ray's direction is step / length.
        if (!(length >= 1e-5f)) // also NaN
        {
            ++i;
            continue;
        }
        // The particle has already moved this step, so the ray runs from where it came from to
        // where it is now. That catches surfaces it would have jumped through.
        const Vector3f from = position - step;
        // Half the size is added so that the particle's edge meets the surface, not its centre.
        const float reach = length + 0.5f * p.size;
        // A particle with a coordinate or size that is not finite casts no ray.
        if (!std::isfinite(reach) || !std::isfinite(from.x + from.y + from.z))
        {
            ++i;
            continue;
        }
        RaycastServiceHit hit{};
        if (!raycast->Raycast(Ray(from, step / length), reach, s.collidesWith, hit))
        {
            ++i;
            continue;
        }
        const Vector3f w = velocity * s.bounceFactor;
        // Mirrors the scaled velocity about the surface: falling at (0, -10, 0) onto flat ground
        // with a bounce factor of 0.5, w is (0, -5, 0) and the result (0, 5, 0).
        velocity = w - hit.normal * (2.0f * Dot(w, hit.normal));
        // Slightly more than half the size off the surface, so the particle does not still touch
        // it when the next ray is cast.
        position = hit.point + hit.normal * (0.51f * p.size);
        // Sent before the kill test, so a hit that ends the particle is reported too. p is still
        // used afterwards, so the callback must not add or remove particles of this array.
        if (s.sendCollisionMessage && onHit)
            onHit(hit.colliderInstanceID);
        p.energy -= s.collisionEnergyLoss;
        if (localToWorld != nullptr)
        {
            // The way in was a rotation followed by a move, so the way back takes off the
            // translation first. The velocity has no position and is only turned.
            position = Rt.MultiplyVector3(position - T);
            velocity = Rt.MultiplyVector3(velocity);
        }
        p.position = position;
        p.velocity = velocity;
        // The speed test is made on the bounced velocity and only after a hit, so slow particles
        // in free flight live on. A minKillVelocity of 0 kills none by speed.
        if (!(p.energy > 0.0f) || SqrMagnitude(velocity) < s.minKillVelocity * s.minKillVelocity)
        {
            p = particles.back();
            particles.pop_back();
            continue;
        }
        // The box is extended, not rebuilt: particles without a hit rely on the box that came in
        // to cover them already.
        info.aabb.Encapsulate(position);
        ++i;
    }
}

// --- renderer

std::vector<Rectf> BuildLegacyUVTiles(int& xTile, int& yTile)
{
    // The counts are references, so the caller sees the corrected values too.
    xTile = std::max(xTile, 1);
    yTile = std::max(yTile, 1);
    std::vector<Rectf> tiles;
    const int64_t count = int64_t(xTile) * int64_t(yTile);
    // A 1 x 1 sheet uses the whole texture; a stored sheet of more than
    // 65,536 tiles (no texture holds that many readable frames) is refused
    // rather than allocated.
    if (count <= 1 || count > (int64_t(1) << 16))
        return tiles;
    tiles.resize(size_t(count));
    for (int64_t i = 0; i < count; ++i)
    {
        const int c = int(i % xTile), r = int(i / xTile);
        // Frames run left to right from the top row, while v grows upwards. On a 4 x 2 sheet tile
        // 5 is column 1 of row 1, so it starts at x 0.25 and y 1 - 0.5 - 0.5 = 0.
        tiles[size_t(i)] = Rectf(float(c) / float(xTile), 1.0f - 1.0f / float(yTile) - float(r) / float(yTile),
                                 1.0f / float(xTile), 1.0f / float(yTile));
    }
    return tiles;
}

void SortLegacyParticles(LegacyParticleArray& particles, const Matrix4x4f& M, std::vector<float>& keys)
{
    const size_t n = particles.size();
    // A scratch buffer that only ever grows, so a caller that keeps it avoids an allocation on
    // each sort.
    if (keys.size() < n)
        keys.resize(n);
    const float* m = M.GetPtr();
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f& p = particles[i].position;
        // The depth under M without its translation, which would add the same amount to every key
        // and cannot change the order.
        keys[i] = m[2] * p.x + m[6] * p.y + m[10] * p.z;
    }
    size_t i = 0;
    // Steps forward while a pair is in order, and swaps and steps back when it is not: 3 1 2
    // becomes 1 3 2, then 1 2 3. A list that is still nearly sorted from the last frame costs
    // little more than one pass. The n > 1 test comes first because n - 1 would wrap for an empty
    // list.
    while (n > 1 && i < n - 1)
    {
        if (keys[i] > keys[i + 1])
        {
            // Keys and particles must move together, as the keys are not computed again.
            std::swap(keys[i], keys[i + 1]);
            std::swap(particles[i], particles[i + 1]);
            i = i == 0 ? 1 : i - 1;
        }
        else
            ++i;
    }
}

namespace
{
float SizeLimit(const LegacyQuadSettings& s, const LegacyQuadCamera& c, float z)
{
    const float K = c.widthAtFar * s.maxParticleSize;
    // The view's width shrinks in proportion to the distance, and z is negative in front of the
    // camera. With a width of 100 at a far clip of 1000 and a maxParticleSize of 0.5, the limit at
    // z = -10 is 0.5. An orthographic view is equally wide at any depth.
    return c.orthographic ? K : -K * z / c.farClip;
}

// The stretch of modes 1 and 3: the quad's far end along or against the velocity.
Vector3f StretchEnd(const LegacyParticle& p, const Vector3f& cameraVelocity, const LegacyQuadSettings& s)
{
    const Vector3f w = p.velocity - cameraVelocity * s.cameraVelocityScale;
    const float speed2 = SqrMagnitude(w);
    // k is measured in lengths of w, so the stretch is velocityScale times the velocity plus
    // lengthScale sizes along it. With speed 4, scales 0.5 and 2 and size 1, k is 0.5 + 0.5 = 1
    // and the stretch is 4 long. A particle at rest has no direction and is not stretched.
    const float k = speed2 > 1e-5f ? s.velocityScale + s.lengthScale * p.size / std::sqrt(speed2) : 0.0f;
    return s.renderMode == 1 ? p.position + w * k : p.position - w * k;
}
} // namespace

void BuildLegacyQuads(const LegacyParticle* particles, size_t count, const LegacyQuadSettings& s,
                      const LegacyQuadCamera& camera, const std::vector<Rectf>& tiles, LegacyQuadVertex* out)
{
    const Matrix4x4f& M = camera.M;
    // The quad's two directions in the world for modes 4 and 5. As set here, the quad lies flat in
    // the xz plane; mode 5 stands it upright and turns its width across the camera's view.
    Vector3f A(1.0f, 0.0f, 0.0f), B(0.0f, 0.0f, 1.0f);
    if (s.renderMode == 5)
    {
        B = Vector3f(0.0f, 1.0f, 0.0f);
        const Vector3f across = Cross(Vector3f(0.0f, 1.0f, 0.0f), camera.forward);
        const float length = Magnitude(across);
        // Looking straight up or down leaves no sideways direction. The zero vector then flattens
        // the quad to no width instead of spreading NaN.
        A = length > 1e-5f ? across / length : Vector3f(0.0f, 0.0f, 0.0f);
    }
    // Truncated without an integer cast: a script may set any number of cycles.
    const float totalFrames = std::trunc(float(tiles.size()) * s.cycles);
    const Vector3f normal(0.0f, 0.0f, 1.0f);
    for (size_t i = 0; i < count; ++i)
    {
        const LegacyParticle& p = particles[i];
        Vector3f corner[4];
        const float r = p.rotation;
        if (s.renderMode == 1 || s.renderMode == 3)
        {
            const Vector3f e = StretchEnd(p, camera.velocity, s);
            const Vector3f q = M.MultiplyPoint3(p.position), qe = M.MultiplyPoint3(e);
            const float h = std::min(p.size, SizeLimit(s, camera, qe.z)) * 0.5f;
            Vector3f n(0.0f, 0.0f, 0.0f);
            if (s.renderMode == 1)
            {
                float dx = qe.x - q.x, dy = qe.y - q.y;
                // Seen end on, the streak has no direction on the screen. This picks one, so the
                // quad keeps its width.
                if (dx * dx + dy * dy < 1e-5f)
                    dx = 1.0f, dy = 0.0f;
                const float length = std::sqrt(dx * dx + dy * dy);
                n = Vector3f(-dy / length, dx / length, 0.0f);
            }
            else
            {
                // At right angles to both the streak and the line from the camera to the particle,
                // so the quad's broad side faces the viewer. If the two are parallel, n stays zero
                // and the quad has no area.
                const Vector3f X = Cross(qe - q, q);
                const float length = std::sqrt(X.x * X.x + X.y * X.y);
                if (length > 0.0f)
                    n = Vector3f(X.x / length, X.y / length, 0.0f);
            }
            // The corners go around the quad in the same order as the uv table below, so the
            // texture's left edge is at the particle and its right edge at the stretched end.
            corner[0] = q + n * h, corner[1] = qe + n * h, corner[2] = qe - n * h, corner[3] = q - n * h;
        }
        else if (s.renderMode == 4 || s.renderMode == 5)
        {
            const float z = M.MultiplyPoint3(p.position).z;
            const float h = std::min(p.size, SizeLimit(s, camera, r == 0.0f ? z - p.size * 0.70710677f : z)) * 0.5f;
            Vector3f a = A, b = B;
            if (r != 0.0f)
            {
                const float cr = std::cos(r), sr = std::sin(r);
                // Turns the pair within its own plane; both stay at right angles and keep their
                // length.
                a = A * cr + B * sr;
                b = B * cr - A * sr;
            }
            corner[0] = M.MultiplyPoint3(p.position - a * h + b * h);
            corner[1] = M.MultiplyPoint3(p.position + a * h + b * h);
            corner[2] = M.MultiplyPoint3(p.position + a * h - b * h);
            corner[3] = M.MultiplyPoint3(p.position - a * h - b * h);
        }
        else
        {
            const Vector3f q = M.MultiplyPoint3(p.position);
            const float h = std::min(p.size, SizeLimit(s, camera, q.z)) * 0.5f;
            const float offsets[4][2] = { { -h, h }, { h, h }, { h, -h }, { -h, -h } };
            // Turned in the camera's plane: at a quarter turn the offset (h, 0) becomes (0, -h),
            // so positive angles go clockwise with y up.
            const float cr = std::cos(r), sr = std::sin(r);
            for (int k = 0; k < 4; ++k)
            {
                const float dx = offsets[k][0], dy = offsets[k][1];
                corner[k] = r == 0.0f ? q + Vector3f(dx, dy, 0.0f)
                                      : q + Vector3f(dx * cr + dy * sr, -dx * sr + dy * cr, 0.0f);
            }
        }
        float left = 0.0f, bottom = 0.0f, right = 1.0f, top = 1.0f;
        if (!tiles.empty())
        {
            float a = p.energy / p.startEnergy;
            // The share of life left. It is above 1 right after birth, because energy starts above
            // startEnergy, and NaN when both are 0, which ends up as 0.
            a = a > 1.0f ? 1.0f : (a > 0.0f ? a : 0.0f);
            // Age picks the frame: with 4 tiles, 2 cycles and a quarter of the life left, 0.75 * 8
            // = 6, and the remainder by 4 is tile 2. The cast comes after the remainder, when the
            // value is sure to fit.
            const double frameValue = std::floor(double((1.0f - a) * totalFrames));
            const size_t frame =
                frameValue > 0.0 && std::isfinite(frameValue) ? size_t(std::fmod(frameValue, double(tiles.size()))) : 0;
            const Rectf& tile = tiles[frame];
            left = tile.x, bottom = tile.y, right = tile.x + tile.width, top = tile.y + tile.height;
        }
        const float uv[4][2] = { { left, top }, { right, top }, { right, bottom }, { left, bottom } };
        for (int k = 0; k < 4; ++k)
        {
            // Each particle fills four vertices in a row, so out needs room for 4 * count.
            LegacyQuadVertex& vertex = out[4 * i + size_t(k)];
            vertex.position = corner[k];
            vertex.normal = normal;
            vertex.color = p.color;
            vertex.u = uv[k][0];
            vertex.v = uv[k][1];
        }
    }
}

MinMaxAABB LegacyRendererBounds(const LegacyParticleInfo& info, const LegacyParticleArray& particles,
                                const LegacyQuadSettings& s)
{
    MinMaxAABB box = info.aabb;
    if (s.renderMode == 1 || s.renderMode == 3)
    {
        // Both stretched modes reach past the particle by the stretch; the
        // camera's velocity is unknown here, so the particle's own stands in.
        for (const LegacyParticle& p : particles)
            if (SqrMagnitude(p.velocity) > 1e-5f)
                box.Encapsulate(StretchEnd(p, Vector3f(0.0f, 0.0f, 0.0f), s));
    }
    // Half the diagonal of a square quad, which covers it at any rotation: a size of 2 reaches
    // 1.41 from the centre.
    const float pad = info.maxParticleSize * 0.70710677f;
    box.m_Min -= Vector3f(pad, pad, pad);
    box.m_Max += Vector3f(pad, pad, pad);
    // Culling and the draw order take the box's centre and extent: an
    // infinite size (a growth that overflows over a long life) or position
    // would make them NaN, so the box is held within a huge finite range,
    // and an axis with nothing in it (only NaN positions) shrinks to 0.
    constexpr float kFar = 1e15f;
    for (int a = 0; a < 3; ++a)
    {
        float& lo = box.m_Min[a];
        float& hi = box.m_Max[a];
        // Also true for NaN and for an axis that is still inverted because nothing was added to
        // it.
        if (!(lo <= hi))
            lo = hi = 0.0f;
        lo = std::clamp(lo, -kFar, kFar);
        hi = std::clamp(hi, -kFar, kFar);
    }
    return box;
}
