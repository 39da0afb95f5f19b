// The legacy particles' simulation apart from the object model: emission
// counts and limits, script reads and writes, birth in ellipsoids and on
// meshes, the animator's keys, removal and motion, the collider's bounce
// against a floor raycast, and the renderer's sheet, quads and bounds.
#include "runtime/core/math/MathConstants.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/particles/legacy/LegacyParticles.h"
#include "runtime/particles/tests/LegacySceneFixture.h"
#include "runtime/scene/modules/ModuleInterfaces.h"

#include <cmath>
#include <limits>
#include <vector>
#include <gtest/gtest.h>

namespace
{
class LegacyTest : public ::testing::Test
{
protected:
    // The random generators are shared by all emitters. Resetting them here keeps a test's numbers
    // from depending on which tests ran before it.
    void SetUp() override { ResetLegacyParticleRandom(); }
    // A new fixture is made for each test, so a test that changes the pose, as the mesh test does
    // with its scale, does not affect the others.
    LegacyEmitterPose pose;
};

// A tolerance of 0 asks for equal values, and NaN fails at any tolerance. Tests on undefined
// directions rely on that.
void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The empty braces zero the remaining fields, so the particle is at rest and unrotated. Energy
// equal to start energy puts it at the beginning of its life.
LegacyParticle Alive(const Vector3f& position, float energy = 1.0f)
{
    LegacyParticle p{};
    p.position = position;
    p.energy = p.startEnergy = energy;
    p.size = 1.0f;
    return p;
}
} // namespace

TEST_F(LegacyTest, TimedEmissionCarriesItsFractionAndKeepsToTheTargetPopulation)
{
    LegacyEmitter e; // 50 per second, energy 3
    // One above 50 x 3 = 150.
    EXPECT_EQ(e.TargetPopulation(), 151);
    e.TimedEmit(0.016f, pose, 0.016f);
    EXPECT_EQ(e.particles.size(), 0u);
    // 0.016 s at 50 per second is 0.8 of a particle, so nothing is born and 0.8 is carried. The
    // next step reaches 1.6: one is born and 0.6 stays. Dropping the fraction would mean that
    // short frames never emit.
    EXPECT_NEAR(e.emissionRemainder, 0.8f, 1e-5f);
    e.TimedEmit(0.016f, pose, 0.016f);
    EXPECT_EQ(e.particles.size(), 1u);
    EXPECT_NEAR(e.emissionRemainder, 0.6f, 1e-5f);

    // 10 per second living 0.05 s aims at ceil(0.5) = 1: one per second.
    LegacyEmitter slow;
    slow.maxEmission = slow.minEmission = 10.0f;
    slow.maxEnergy = 0.05f;
    // The rate follows from this target and not from the emission of 10. Three steps of 0.25 s
    // gather 0.75 and emit nothing; the fourth reaches 1. A quarter is exact in binary, so the sum
    // has no rounding error.
    EXPECT_EQ(slow.TargetPopulation(), 1);
    for (int i = 0; i < 3; ++i)
        slow.TimedEmit(0.25f, pose, 0.25f);
    EXPECT_EQ(slow.particles.size(), 0u);
    slow.TimedEmit(0.25f, pose, 0.25f);
    EXPECT_EQ(slow.particles.size(), 1u);
}

TEST_F(LegacyTest, HostileEmissionSettingsEmitNothingAndKeepEmittingAfterwards)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float minEmission, maxEmission, maxEnergy;
        // Infinite emission gives 16251, one above the particle limit; the array must still stop
        // at kMaxLegacyParticles. The other rows give a target of 0 and no particles.
        int target;
    } cases[] = { { nan, nan, 3.0f, 0 }, { -50.0f, -50.0f, 3.0f, 0 }, { 50.0f, 50.0f, -3.0f, 0 },
                  { inf, inf, 3.0f, 16251 }, { 0.0f, 0.0f, 3.0f, 0 } };
    for (const Case& c : cases)
    {
        LegacyEmitter e;
        e.minEmission = c.minEmission, e.maxEmission = c.maxEmission, e.maxEnergy = c.maxEnergy;
        EXPECT_EQ(e.TargetPopulation(), c.target) << c.maxEmission;
        e.TimedEmit(0.02f, pose, 0.02f);
        EXPECT_LE(e.particles.size(), size_t(kMaxLegacyParticles));
        // The remainder stays in the emitter between steps. If NaN or infinity got into it once,
        // later steps would go on adding to it and never recover, even with the settings put
        // right.
        EXPECT_TRUE(std::isfinite(e.emissionRemainder));
        if (c.target == 0)
            EXPECT_EQ(e.particles.size(), 0u);
    }
}

TEST_F(LegacyTest, OneShotBurstsOnlyWhenEmpty)
{
    LegacyEmitter e;
    e.oneShot = true;
    // The range lies on both sides of 9.5, so a burst may round to 9 or to 10 and either is
    // accepted.
    e.minEmission = 9.4f, e.maxEmission = 9.6f;
    for (int round = 0; round < 20; ++round)
    {
        e.particles.clear();
        e.TimedEmit(0.02f, pose, 0.02f);
        EXPECT_TRUE(e.particles.size() == 9u || e.particles.size() == 10u) << e.particles.size();
        const size_t burst = e.particles.size();
        // The particles of the first burst are still there, so the second step must add none.
        // Clearing the array at the top of the loop allows the next burst.
        e.TimedEmit(0.02f, pose, 0.02f);
        EXPECT_EQ(e.particles.size(), burst);
    }
}

TEST_F(LegacyTest, ScriptWritesAndReadsKeepToTheLimitsAndTheArray)
{
    LegacyEmitter e;
    std::vector<ScriptLegacyParticle> in(20000);
    for (size_t i = 0; i < in.size(); ++i)
    {
        in[i] = ScriptLegacyParticle{};
        in[i].position = Vector3f(float(i), 0.0f, 0.0f);
        // Index 3 is dead on arrival. It is dropped after the cut to the limit, so one fewer than
        // the limit remains.
        in[i].energy = i == 3 ? 0.0f : 1.0f;
        in[i].rotation = 90.0f;
        // Channels out of range are clamped: NaN and -1 give 0, 2 gives 255, and 0.5 x 255 = 127.5
        // rounds to 128.
        in[i].color = ColorRGBAf(std::numeric_limits<float>::quiet_NaN(), 2.0f, -1.0f, 0.5f);
    }
    {
        LogCapture log;
        e.SetParticles(in.data(), int(in.size()));
        // One message for the whole call, not one for each particle over the limit.
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_NE(log.Messages()[0].find("You are assigning more than 16250 particles"), std::string::npos);
    }
    // The dead one is gone, its position still in the box.
    ASSERT_EQ(e.particles.size(), size_t(kMaxLegacyParticles - 1));
    // The particle from index 4 has moved up by one, so dropping the dead one keeps the order
    // here, unlike removal in the animator.
    EXPECT_EQ(e.particles[3].position.x, 4.0f);
    EXPECT_EQ(e.info.aabb.m_Min.x, 0.0f);
    // Positions equal the indices, so the largest is that of the last particle accepted, 16249.
    // Those past the limit do not widen the box.
    EXPECT_EQ(e.info.aabb.m_Max.x, float(kMaxLegacyParticles - 1));
    // Scripts give degrees and particles hold radians: 90 becomes half of pi, and GetParticles
    // turns it back into 90 below.
    EXPECT_NEAR(e.particles[0].rotation, kHalfPI, 1e-6f);
    EXPECT_EQ(e.particles[0].color, ColorRGBA32(0, 255, 0, 128));

    ScriptLegacyParticle out[2];
    const ScriptLegacyParticle untouched{};
    out[0] = out[1] = untouched;
    struct Case
    {
        // The second row begins on the last particle and asks for one too many. In the last row
        // first + count exceeds the range of int, so a plain sum could wrap and pass the bounds
        // check.
        int first, count;
    } refused[] = { { -1, 1 }, { int(e.particles.size()) - 1, 2 }, { 0, -1 }, { 2147483647, 2 } };
    for (const Case& c : refused)
    {
        LogCapture log;
        EXPECT_FALSE(e.GetParticles(out, c.first, c.count));
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_NE(log.Messages()[0].find("Reading out of bounds particles"), std::string::npos);
        // A refused read leaves the caller's array as it was, here at its initial zero.
        EXPECT_EQ(out[0].energy, 0.0f);
    }
    {
        LogCapture log;
        // Reading nothing is a valid request: it succeeds and logs no message.
        EXPECT_TRUE(e.GetParticles(out, 0, 0));
        EXPECT_TRUE(log.Messages().empty());
    }
    ASSERT_TRUE(e.GetParticles(out, 1, 1));
    EXPECT_EQ(out[0].position.x, 1.0f);
    EXPECT_NEAR(out[0].rotation, 90.0f, 1e-4f);

    // Emit3 at the limit is ignored.
    e.particles.resize(kMaxLegacyParticles);
    e.EmitOne(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0f, 1.0f, ColorRGBA32(), 0.0f, 0.0f);
    EXPECT_EQ(e.particles.size(), size_t(kMaxLegacyParticles));
}

TEST_F(LegacyTest, EllipsoidShellsFlatAndPointEllipsoids)
{
    LegacyEmitter shell;
    // An inner range of 1 leaves no depth to the shell, so each birth lies on the unit sphere's
    // surface.
    shell.minEmitterRange = 1.0f;
    shell.Emit(500, 1.0f, pose, 0.0f);
    for (const LegacyParticle& p : shell.particles)
        EXPECT_NEAR(Magnitude(p.position), 1.0f, 1e-4f);

    // Filled evenly by volume: the share within radius r is r^3.
    LegacyEmitter ball;
    // 16000 stays below the particle limit, so none are cut off and the share can be divided by
    // the same number.
    ball.Emit(16000, 1.0f, pose, 0.0f);
    int inner = 0;
    for (const LegacyParticle& p : ball.particles)
    {
        EXPECT_LE(Magnitude(p.position), 1.0001f);
        // The comparison adds 1 or 0.
        inner += Magnitude(p.position) < 0.5f;
    }
    // 0.5 cubed is 0.125. With 16000 samples the standard deviation of the share is about 0.0026,
    // so the tolerance of 0.01 leaves almost four of them.
    EXPECT_NEAR(double(inner) / 16000.0, 0.125, 0.01);

    LegacyEmitter flat;
    flat.ellipsoid = Vector3f(1.0f, 0.0f, 1.0f);
    flat.tangentVelocity = Vector3f(0.0f, 1.0f, 0.0f);
    flat.Emit(50, 1.0f, pose, 0.0f);
    for (const LegacyParticle& p : flat.particles)
    {
        EXPECT_EQ(p.position.y, 0.0f);
        // (x, 0, -y) / |(x, y)| with y = 0: the sign of x along x.
        EXPECT_NEAR(p.velocity.x, p.position.x > 0.0f ? 1.0f : -1.0f, 1e-5f);
    }

    LegacyEmitter point;
    // With all radii zero a birth position has no direction, and normalising it would divide zero
    // by zero. The tangent velocity must come out as zero, not NaN.
    point.ellipsoid = Vector3f(0.0f, 0.0f, 0.0f);
    point.tangentVelocity = Vector3f(3.0f, 3.0f, 3.0f);
    point.Emit(20, 1.0f, pose, 0.0f);
    for (const LegacyParticle& p : point.particles)
    {
        ExpectNear(p.position, Vector3f(0, 0, 0), 0.0f);
        ExpectNear(p.velocity, Vector3f(0, 0, 0), 0.0f);
        EXPECT_EQ(p.color, ColorRGBA32(255, 255, 255, 255));
        // A particle is born with 0.001 more energy than its start energy, which is why the two
        // checks differ.
        EXPECT_NEAR(p.energy, 3.001f, 1e-6f);
        EXPECT_NEAR(p.startEnergy, 3.0f, 1e-6f);
    }
}

TEST_F(LegacyTest, MeshEmissionOrdersScalesAndSurvivesDegenerateStrips)
{
    LegacyMeshSurface quad;
    quad.positions = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0) };
    quad.normals.assign(4, Vector3f(0, 0, 1));
    quad.indices = { 0, 1, 2, 0, 2, 3 };
    quad.subMeshCount = 1;
    quad.hasVertexData = true;

    LegacyEmitter e;
    e.shape = kLegacyMesh;
    e.systematic = true;
    e.useWorldSpace = false;
    e.minNormalVelocity = e.maxNormalVelocity = 2.0f;
    e.mesh = &quad;
    // The scale differs on each axis, so a swapped or uniform scale would show. The normal
    // velocity stays 2 although z is scaled by 4: the scale applies to positions and not to the
    // speed along the normal.
    pose.scale = Matrix4x4f::FromRotationTranslationScale(Vector3f(0, 0, 0), Quaternionf::Identity(), Vector3f(2, 3, 4));
    e.Emit(6, 1.0f, pose, 0.0f);
    // A second call goes on where the first stopped. Six particles took vertices 0, 1, 2, 3, 0, 1,
    // so this one is born on vertex 2.
    e.Emit(1, 1.0f, pose, 0.0f);
    const int order[] = { 0, 1, 2, 3, 0, 1, 2 };
    ASSERT_EQ(e.particles.size(), 7u);
    for (int i = 0; i < 7; ++i)
    {
        const Vector3f v = quad.positions[size_t(order[i])];
        ExpectNear(e.particles[size_t(i)].position, Vector3f(2 * v.x, 3 * v.y, 4 * v.z), 0.0f);
        ExpectNear(e.particles[size_t(i)].velocity, Vector3f(0, 0, 2));
    }

    // A strip whose first triangle repeats an index: points only on (1, 2, 3).
    LegacyMeshSurface strip = quad;
    strip.topology = kPrimitiveTriangleStrip;
    // The strip's triangles are (0, 1, 1), (1, 1, 2) and (1, 2, 3). The first two repeat an index
    // and have no area, which leaves the third.
    strip.indices = { 0, 1, 1, 2, 3 };
    LegacyEmitter s;
    s.shape = kLegacyMesh;
    s.interpolateTriangles = true;
    s.useWorldSpace = false;
    s.mesh = &strip;
    // A new pose, because the fixture's one still carries the scale set above.
    s.Emit(200, 1.0f, LegacyEmitterPose(), 0.0f);
    for (const LegacyParticle& p : s.particles)
        EXPECT_GE(p.position.x + p.position.y, 1.0f - 1e-5f); // beyond the diagonal from (1, 0) to (0, 1)

    // No triangle with three different indices, or fewer than three indices:
    // the mesh is unusable and particles start at the emitter.
    struct Bad
    {
        std::vector<uint32_t> indices;
        int topology;
    } bads[] = { { { 0, 0, 1, 1, 2, 2 }, kPrimitiveTriangleStrip }, { { 0, 1 }, kPrimitiveTriangleStrip },
                 { { 0, 1 }, kPrimitiveTriangles } };
    for (const Bad& bad_ : bads)
        {
            const std::vector<uint32_t>& indices = bad_.indices;
            const int topology = bad_.topology;
            LegacyMeshSurface bad = quad;
            bad.topology = topology;
            bad.indices = indices;
            LegacyEmitter b;
            b.shape = kLegacyMesh;
            b.interpolateTriangles = true;
            b.useWorldSpace = false;
            // Set so that a velocity of zero means something: an unusable mesh must not lend its
            // normals either.
            b.minNormalVelocity = b.maxNormalVelocity = 5.0f;
            b.mesh = &bad;
            b.Emit(5, 1.0f, LegacyEmitterPose(), 0.0f);
            for (const LegacyParticle& p : b.particles)
            {
                ExpectNear(p.position, Vector3f(0, 0, 0), 0.0f);
                ExpectNear(p.velocity, Vector3f(0, 0, 0), 0.0f);
                // The particles are still born alive; a bad mesh changes where they start, not
                // whether they exist.
                EXPECT_GT(p.energy, 0.0f);
            }
        }
}

TEST_F(LegacyTest, OddStripsNeitherStallSystematicEmissionNorPickForever)
{
    LegacyMeshSurface strip;
    // No index below refers to the fourth vertex. Systematic emission reaches it all the same,
    // which shows that it walks the vertex array and not the indices.
    strip.positions = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(5, 5, 5) };
    strip.subMeshCount = 1;
    strip.hasVertexData = true;
    strip.topology = kPrimitiveTriangleStrip;

    // Systematic emission walks the vertices even when no strip triangle has
    // three different corners.
    strip.indices = { 0, 0, 1, 1, 2, 2 };
    LegacyEmitter s;
    s.shape = kLegacyMesh;
    // Both flags are set, and the systematic order has to win over picking points on triangles.
    s.systematic = s.interpolateTriangles = true;
    s.useWorldSpace = false;
    s.mesh = &strip;
    s.Emit(5, 1.0f, pose, 0.0f);
    ASSERT_EQ(s.particles.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        ExpectNear(s.particles[i].position, strip.positions[i % 4], 0.0f);

    // One usable triangle at the start of a long degenerate strip: every
    // particle lands on it after a bounded number of draws.
    strip.indices.assign(4000, 2);
    // The strip has 3998 triangles and just (0, 1, 2) has three different corners. Drawing at
    // random until a usable one turns up would take thousands of tries.
    strip.indices[0] = 0, strip.indices[1] = 1, strip.indices[2] = 2;
    LegacyEmitter e;
    e.shape = kLegacyMesh;
    e.interpolateTriangles = true;
    e.useWorldSpace = false;
    e.mesh = &strip;
    for (int k = 0; k < 20; ++k)
    {
        // A copy of the generator from before the birth. Stepping it until its state equals that
        // of the live one counts the words Emit drew. The loop gives up at 200, so it ends even
        // when the states never meet.
        ParticleRandomGenerator before = LegacyGenerators().mesh;
        e.Emit(1, 1.0f, pose, 0.0f);
        const ParticleRandomGenerator& after = LegacyGenerators().mesh;
        int draws = 0;
        while (draws < 200 && (before.x != after.x || before.y != after.y || before.z != after.z || before.w != after.w))
            before.NextWord(), ++draws;
        EXPECT_LT(draws, 200);
        const Vector3f p = e.particles.back().position;
        // Inside the triangle (0, 0), (1, 0), (0, 1) both coordinates are at least 0 and their sum
        // is at most 1.
        EXPECT_LE(p.x + p.y, 1.0f + 1e-5f);
        EXPECT_GE(std::min(p.x, p.y), -1e-5f);
    }
}

TEST_F(LegacyTest, AnimatorColourKeysRemovalDampingAndGrowth)
{
    LegacyAnimatorSettings s;
    s.colorAnimation[0] = ColorRGBA32(200, 0, 100, 255);
    s.colorAnimation[1] = ColorRGBA32(100, 50, 100, 0);
    s.colorAnimation[2] = ColorRGBA32(10, 20, 30, 40);
    // At birth: key 1 + floor((key 0 - key 1) x 255 / 256).
    EXPECT_EQ(LegacyKeyColor(s.colorAnimation, 3.017f, 3.0f), ColorRGBA32(199, 0, 100, 254));
    // Five keys make four spans, so half of the life falls exactly on key 2 and no blending takes
    // place.
    EXPECT_EQ(LegacyKeyColor(s.colorAnimation, 1.5f, 3.0f), s.colorAnimation[2]);
    // A hostile start energy stays within the keys.
    EXPECT_EQ(LegacyKeyColor(s.colorAnimation, 1.0f, -1.0f), s.colorAnimation[4]);
    // A start energy of zero gives the colour at birth, not a division by zero: alpha is 0 +
    // floor(255 x 255 / 256) = 254.
    EXPECT_EQ(LegacyKeyColor(s.colorAnimation, 1.0f, 0.0f).a, 254);

    ParticleRandomGenerator g;
    g.Seed(2);
    LegacyParticleInfo info;
    LegacyParticleArray four = { Alive(Vector3f(0, 0, 0), 0.5f), Alive(Vector3f(1, 0, 0), 0.5f),
                                 Alive(Vector3f(2, 0, 0), 5.0f), Alive(Vector3f(3, 0, 0), 5.0f) };
    AnimateLegacyParticles(LegacyAnimatorSettings(), Vector3f(0, 0, 0), four, info, 1.0f, g);
    ASSERT_EQ(four.size(), 2u);
    // The last particle fills the place of a dead one, so the order is not kept. From 0, 1, 2, 3
    // the first removal leaves 3, 1, 2 and the second leaves 3, 2.
    EXPECT_EQ(four[0].position.x, 3.0f);
    EXPECT_EQ(four[1].position.x, 2.0f);

    LegacyAnimatorSettings damped;
    damped.damping = 0.5f;
    damped.sizeGrow = -0.5f;
    info.maxEmitterParticleSize = 0.1f;
    info.maxEnergy = 3.0f;
    LegacyParticleArray one = { Alive(Vector3f(0, 0, 0), 5.0f) };
    one[0].velocity = Vector3f(4, 0, 0);
    AnimateLegacyParticles(damped, Vector3f(0, 0, 0), one, info, 1.0f, g);
    // Damping 0.5 over one second halves the velocity from 4 to 2 before the particle moves, so it
    // arrives at 2 and not at 4.
    EXPECT_EQ(one[0].velocity.x, 2.0f);
    EXPECT_EQ(one[0].position.x, 2.0f);
    EXPECT_EQ(one[0].size, 0.5f);
    // With shrinking particles the largest size is the one at birth, so the bound stays at the
    // emitter's 0.1.
    EXPECT_EQ(info.maxParticleSize, 0.1f);
    damped.sizeGrow = 1.0f;
    AnimateLegacyParticles(damped, Vector3f(0, 0, 0), one, info, 1.0f, g);
    // The bound looks ahead over the longest life: 0.1 x (1 + 1)^3 = 0.8 for an energy of 3.
    EXPECT_NEAR(info.maxParticleSize, 0.8f, 1e-6f);
}


TEST_F(LegacyTest, ColliderBouncesKillsAndReportsEachHit)
{
    LegacyFloorRaycast floor;
    struct Case
    {
        // The kill speed is compared after the bounce, which halves the speed: 3.9 leaves 1.95,
        // below 2, and the particle dies, while 4.0 leaves exactly 2 and it lives. In the second
        // row the loss of 1 uses up the energy of 0.5.
        float energy, loss, minKill, speed;
        bool survives;
    } cases[] = { { 5.0f, 0.0f, 0.0f, 10.0f, true }, { 0.5f, 1.0f, 0.0f, 10.0f, false },
                  { 5.0f, 0.0f, 2.0f, 3.9f, false }, { 5.0f, 0.0f, 2.0f, 4.0f, true } };
    for (const Case& c : cases)
    {
        LegacyColliderSettings s;
        s.collisionEnergyLoss = c.loss;
        s.minKillVelocity = c.minKill;
        // The collider gets positions from after the move and traces each step backwards: at speed
        // 10 and 0.01 s this particle came from y = 0.09 and crossed the floor at 0.
        LegacyParticleArray particles = { Alive(Vector3f(0, -0.01f, 0), c.energy) };
        particles[0].velocity = Vector3f(0, -c.speed, 0);
        particles[0].size = 0.2f;
        LegacyParticleInfo info;
        CollideLegacyParticles(s, particles, info, 0.01f, nullptr, &floor, nullptr);
        ASSERT_EQ(particles.size(), c.survives ? 1u : 0u) << c.speed;
        if (c.survives)
        {
            ExpectNear(particles[0].velocity, Vector3f(0, c.speed * 0.5f, 0), 1e-5f);
            // The particle is set on the floor at slightly more than half its size, 0.102 for size
            // 0.2, so that the next step does not start in the floor.
            ExpectNear(particles[0].position, Vector3f(0, 0.51f * 0.2f, 0), 1e-6f);
        }
    }

    // Three hits, one call each; a step below 1e-5 casts nothing.
    LegacyColliderSettings s;
    s.sendCollisionMessage = true;
    LegacyParticleArray particles(3, Alive(Vector3f(0, -0.05f, 0), 5.0f));
    for (LegacyParticle& p : particles)
        p.velocity = Vector3f(0, -10, 0);
    particles.push_back(Alive(Vector3f(0, -0.05f, 0), 5.0f));
    // It moves 1e-4 x 0.01 = 1e-6 in the step, below the limit of 1e-5. No ray is cast for it and
    // it stays below the floor, as the last check shows.
    particles.back().velocity = Vector3f(0, -1e-4f, 0);
    int hits = 0;
    LegacyParticleInfo info;
    CollideLegacyParticles(s, particles, info, 0.01f, nullptr, &floor, [&](int id) {
        EXPECT_EQ(id, 42);
        ++hits;
    });
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(floor.casts, 3 + 4); // the four above and these three
    EXPECT_EQ(particles.back().position.y, -0.05f);

    // A rotated local emitter collides as the same motion in world space.
    const Quaternionf turn = Quaternionf(0.0f, 0.0f, std::sin(0.4f), std::cos(0.4f));
    const Matrix4x4f localToWorld = Matrix4x4f::FromRotationTranslation(Vector3f(1, 2, 0), turn);
    const Matrix4x4f worldToLocal = Matrix4x4f::FromInverseRotationTranslation(Vector3f(1, 2, 0), turn);
    LegacyParticleArray world = { Alive(Vector3f(0.3f, -0.05f, 0.2f), 5.0f) };
    world[0].velocity = Vector3f(1, -10, 0.5f);
    // The same particle expressed in the emitter's space: the position takes the full inverse
    // matrix, the velocity just its rotation.
    LegacyParticleArray local = world;
    local[0].position = worldToLocal.MultiplyPoint3(world[0].position);
    local[0].velocity = worldToLocal.MultiplyVector3(world[0].velocity);
    LegacyParticleInfo a, b;
    CollideLegacyParticles(LegacyColliderSettings(), world, a, 0.01f, nullptr, &floor, nullptr);
    // A matrix says that the particles are in local space, null that they are in world space. The
    // results must agree once the local ones are mapped back.
    CollideLegacyParticles(LegacyColliderSettings(), local, b, 0.01f, &localToWorld, &floor, nullptr);
    ExpectNear(localToWorld.MultiplyPoint3(local[0].position), world[0].position);
    ExpectNear(localToWorld.MultiplyVector3(local[0].velocity), world[0].velocity);

    // Without physics nothing changes.
    LegacyParticleArray untouched = world;
    CollideLegacyParticles(LegacyColliderSettings(), untouched, a, 0.01f, nullptr, nullptr, nullptr);
    ExpectNear(untouched[0].position, world[0].position, 0.0f);
}

TEST_F(LegacyTest, SheetTilesRunFromTheTopLeft)
{
    int x = 2, y = 2;
    const std::vector<Rectf> tiles = BuildLegacyUVTiles(x, y);
    // The first row has y = 0.5 because v grows upwards, so the upper half of the texture comes
    // first.
    const Rectf expected[] = { { 0, 0.5f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f, 0.5f }, { 0, 0, 0.5f, 0.5f },
                               { 0.5f, 0, 0.5f, 0.5f } };
    ASSERT_EQ(tiles.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(tiles[size_t(i)].x == expected[i].x && tiles[size_t(i)].y == expected[i].y &&
                    tiles[size_t(i)].width == expected[i].width && tiles[size_t(i)].height == expected[i].height)
            << i;
    // A single tile is the whole texture, so an empty list stands for it.
    x = 1, y = 1;
    EXPECT_TRUE(BuildLegacyUVTiles(x, y).empty());
    x = 0, y = -3;
    EXPECT_TRUE(BuildLegacyUVTiles(x, y).empty());
    // The counts are passed by reference and corrected in place, so the caller ends up with values
    // of at least 1.
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    x = 1000, y = 1000; // a hostile stored sheet allocates nothing
    EXPECT_TRUE(BuildLegacyUVTiles(x, y).empty());
}

namespace
{
// Builds the four corners of one particle. The defaults leave out the sheet and use a plain
// camera, so a test names just what it is about.
std::vector<LegacyQuadVertex> Quads(const LegacyParticle& p, const LegacyQuadSettings& s,
                                    const LegacyQuadCamera& camera = LegacyQuadCamera(),
                                    const std::vector<Rectf>& tiles = {})
{
    std::vector<LegacyQuadVertex> out(4);
    BuildLegacyQuads(&p, 1, s, camera, tiles, out.data());
    return out;
}
void ExpectCorners(const std::vector<LegacyQuadVertex>& v, std::initializer_list<Vector3f> corners)
{
    size_t i = 0;
    for (const Vector3f& c : corners)
    {
        // Adds the corner's index to a failure message, which would otherwise not tell which of
        // the four was wrong.
        SCOPED_TRACE(i);
        ExpectNear(v[i++].position, c);
    }
}
} // namespace

TEST_F(LegacyTest, QuadCornersOfEveryMode)
{
    LegacyQuadSettings s;
    // Lifts the size limit out of the way; the limit has its own check at the end of this test.
    s.maxParticleSize = 1e6f;
    LegacyParticle p = Alive(Vector3f(0, 0, -10));
    p.size = 2.0f;
    ExpectCorners(Quads(p, s), { { -1, 1, -10 }, { 1, 1, -10 }, { 1, -1, -10 }, { -1, -1, -10 } });
    p.rotation = 0.5f;
    // A positive rotation turns clockwise. Corner (-1, 1) goes to x = -cos 0.5 + sin 0.5 = -0.3982
    // and y = cos 0.5 + sin 0.5 = 1.3570.
    EXPECT_NEAR(Quads(p, s)[0].position.x, -0.3982f, 1e-4f);
    EXPECT_NEAR(Quads(p, s)[0].position.y, 1.3570f, 1e-4f);
    p.rotation = 0.0f;

    p.velocity = Vector3f(1, 0, 0);
    s.renderMode = 1;
    // The quad begins at the particle and is not centred on it. It reaches 4 units, twice the
    // size, ahead along the velocity.
    ExpectCorners(Quads(p, s), { { 0, 1, -10 }, { 4, 1, -10 }, { 4, -1, -10 }, { 0, -1, -10 } });
    s.renderMode = 3;
    // Mode 3 reaches the same 4 units but backwards, so the quad trails behind the particle.
    ExpectCorners(Quads(p, s), { { 0, -1, -10 }, { -4, -1, -10 }, { -4, 1, -10 }, { 0, 1, -10 } });
    // Along the line of sight: mode 1 widens along (0, 1), mode 3 has no width.
    p.velocity = Vector3f(0, 0, -1);
    s.renderMode = 1;
    ExpectCorners(Quads(p, s), { { 0, 1, -10 }, { 0, 1, -14 }, { 0, -1, -14 }, { 0, -1, -10 } });
    s.renderMode = 3;
    ExpectCorners(Quads(p, s), { { 0, 0, -10 }, { 0, 0, -6 }, { 0, 0, -6 }, { 0, 0, -10 } });
    p.velocity = Vector3f(0, 0, 0);
    // At rest there is no direction to stretch along, and the four corners fall on the particle.
    ExpectCorners(Quads(p, s), { { 0, 0, -10 }, { 0, 0, -10 }, { 0, 0, -10 }, { 0, 0, -10 } });

    LegacyParticle flat = Alive(Vector3f(0, 0, 0));
    flat.size = 2.0f;
    s.renderMode = 4;
    LegacyQuadCamera ortho;
    ortho.orthographic = true;
    ortho.widthAtFar = 1e6f;
    // Mode 4 lies flat in the y = 0 plane, with corner 0 at positive z, whatever the camera looks
    // at.
    ExpectCorners(Quads(flat, s, ortho), { { -1, 0, 1 }, { 1, 0, 1 }, { 1, 0, -1 }, { -1, 0, -1 } });
    // Vertical quads seen from straight above have no width.
    s.renderMode = 5;
    ortho.forward = Vector3f(0, -1, 0);
    for (const LegacyQuadVertex& v : Quads(flat, s, ortho))
        EXPECT_EQ(v.position.x, 0.0f);

    // A quarter of the viewport's width at the particle's depth at most.
    LegacyQuadSettings limited;
    LegacyQuadCamera perspective;
    perspective.farClip = 100.0f;
    perspective.widthAtFar = 200.0f;
    LegacyParticle big = Alive(Vector3f(0, 0, -2));
    big.size = 50.0f;
    const std::vector<LegacyQuadVertex> q = Quads(big, limited, perspective);
    // At depth 2 the view is 200 x 2 / 100 = 4 wide, and a quarter of that is 1, so the size of 50
    // is cut to 1.
    EXPECT_NEAR(q[1].position.x - q[0].position.x, 0.25f * 200.0f * 2.0f / 100.0f, 1e-4f);
}

TEST_F(LegacyTest, SheetFramesFollowTheLifeAndTheCycles)
{
    int x = 2, y = 2;
    const std::vector<Rectf> tiles = BuildLegacyUVTiles(x, y);
    LegacyQuadSettings s;
    // Endless or NaN cycles from a script still pick a tile of the sheet.
    for (float cycles : { 1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        s.cycles = cycles;
        LegacyParticle p = Alive(Vector3f(0, 0, -10), 2.0f);
        p.startEnergy = 8.0f;
        const LegacyQuadVertex v = Quads(p, s, LegacyQuadCamera(), tiles)[0];
        // Corner 0 is the left edge of a tile, and a sheet of two columns has left edges at 0 and
        // 0.5 only. Which tile is chosen does not matter here.
        EXPECT_TRUE(v.u == 0.0f || v.u == 0.5f) << cycles;
    }
    for (float cycles : { 0.0f, 2.0f })
    {
        s.cycles = cycles;
        std::vector<int> shown;
        for (int step = 0; step < 8; ++step)
        {
            // Half a step is taken off, so the energies run 7.5, 6.5 down to 0.5. Each sample
            // falls in the middle of a frame, away from the borders where rounding would decide.
            LegacyParticle p = Alive(Vector3f(0, 0, -10), 8.0f - float(step) - 0.5f);
            p.startEnergy = 8.0f;
            const LegacyQuadVertex v = Quads(p, s, LegacyQuadCamera(), tiles)[0];
            // Turns corner 0's texture coordinates back into a tile number, column + 2 x row. The
            // top row has v = 1, which gives row 0; the bottom row has v = 0.5, which gives row 1.
            shown.push_back(int(v.u * 2.0f) + 2 * (1 - int(v.v * 2.0f - 1.0f)));
        }
        // Two cycles of four tiles make eight frames, one for each step. With no cycles the first
        // tile is shown throughout.
        const std::vector<int> expected = cycles == 0.0f ? std::vector<int>(8, 0)
                                                         : std::vector<int>{ 0, 1, 2, 3, 0, 1, 2, 3 };
        EXPECT_EQ(shown, expected) << cycles;
    }
}

TEST_F(LegacyTest, SortingPutsTheFarthestFirstAndBoundsHoldStretchedQuads)
{
    LegacyParticleArray particles = { Alive(Vector3f(0, 0, -1)), Alive(Vector3f(0, 0, -5)), Alive(Vector3f(0, 0, -3)) };
    std::vector<float> scratch;
    // With the identity view the camera looks along -z, so the lowest z is the farthest. Blending
    // needs the far particles drawn first.
    SortLegacyParticles(particles, Matrix4x4f::Identity(), scratch);
    EXPECT_EQ(particles[0].position.z, -5.0f);
    EXPECT_EQ(particles[1].position.z, -3.0f);
    EXPECT_EQ(particles[2].position.z, -1.0f);

    // A particle stretched far ahead: its quad's far end is inside the box.
    LegacyParticleInfo info;
    LegacyParticle fast = Alive(Vector3f(0, 0, 0));
    fast.velocity = Vector3f(10, 0, 0);
    fast.size = 1.0f;
    info.aabb.Encapsulate(fast.position);
    info.maxParticleSize = 1.0f;
    LegacyQuadSettings s;
    s.renderMode = 1;
    s.velocityScale = 0.5f;
    // The box gets the particles as well as the bookkeeping, because the stretch depends on
    // velocity, which the info's position box does not show.
    const MinMaxAABB box = LegacyRendererBounds(info, { fast }, s);
    std::vector<LegacyQuadVertex> quad(4);
    LegacyQuadCamera camera;
    camera.widthAtFar = 1e6f;
    camera.orthographic = true;
    // The corners come from the same code that builds quads for drawing, so the box is held
    // against real corners and not against a second formula.
    BuildLegacyQuads(&fast, 1, s, camera, {}, quad.data());
    for (const LegacyQuadVertex& v : quad)
    {
        EXPECT_LE(v.position.x, box.m_Max.x);
        EXPECT_GE(v.position.x, box.m_Min.x);
    }
    // The far end lies at speed 10 x 0.5 plus twice the size of 1, which is 7.
    EXPECT_GE(box.m_Max.x, 7.0f);
}

TEST_F(LegacyTest, BoundsStayFiniteWhenSizesOrPositionsAreNot)
{
    const float inf = std::numeric_limits<float>::infinity();
    // A size growth that overflows over the longest life (11^40).
    LegacyAnimatorSettings grow;
    grow.sizeGrow = 10.0f;
    LegacyParticleArray grown = { Alive(Vector3f(1, 2, 3), 40.0f) };
    LegacyParticleInfo grownInfo;
    grownInfo.maxEmitterParticleSize = 1.0f;
    grownInfo.maxEnergy = 40.0f;
    ParticleRandomGenerator g;
    AnimateLegacyParticles(grow, Vector3f(0, 0, 0), grown, grownInfo, 0.01f, g);
    // Checks that the case is what it claims to be: 11^40 is about 4.5e41, beyond the largest
    // float of about 3.4e38. Without an infinite size here the loop below would prove less.
    ASSERT_EQ(grownInfo.maxParticleSize, inf);

    LegacyParticleInfo infinitePosition;
    infinitePosition.aabb.Encapsulate(Vector3f(inf, 0, -inf));
    infinitePosition.maxParticleSize = 1.0f;
    LegacyParticleInfo onlyNaN; // no position could be merged
    onlyNaN.maxParticleSize = 1.0f;
    const LegacyParticleInfo cases[] = { grownInfo, infinitePosition, onlyNaN };
    for (const LegacyParticleInfo& info : cases)
    {
        const MinMaxAABB box = LegacyRendererBounds(info, { Alive(Vector3f(0, 0, 0)) }, LegacyQuadSettings());
        for (int a = 0; a < 3; ++a)
        {
            // Centre and extent are tested and not just the corners, because two finite corners
            // near the largest float can still overflow when added or subtracted. The extent must
            // not be negative either, which an empty box turned inside out would give.
            const float centre = (box.m_Min[a] + box.m_Max[a]) * 0.5f, extent = (box.m_Max[a] - box.m_Min[a]) * 0.5f;
            EXPECT_TRUE(std::isfinite(centre) && std::isfinite(extent) && extent >= 0.0f)
                << a << ": " << box.m_Min[a] << " .. " << box.m_Max[a];
        }
    }
}
