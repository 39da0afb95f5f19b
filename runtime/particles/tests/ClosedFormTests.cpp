// The closed form: emission records rebuilt into particles, the modules'
// closed steps and the estimated bounds.
#include "runtime/core/math/Quaternionf.h"
#include "runtime/particles/ParticleSimulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// One particle of start lifetime 2 at age 0.5 (normalised), at rest at the origin.
ParticleSimulation HalfwayParticle()
{
    ParticleSimulation sim;
    sim.buffer.Resize(1);
    sim.buffer.lifetime[0] = 1.0f;
    sim.buffer.startLifetime[0] = 2.0f;
    sim.buffer.randomSeed[0] = 5;
    return sim;
}

void SetAxes(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z, const Vector3f& v)
{
    x.SetScalar(v.x);
    y.SetScalar(v.y);
    z.SetScalar(v.z);
}

// A stream along +z at speed 1: rate 10, life 1, no shape, no gravity.
ParticleSimulation RisingStream()
{
    ParticleSimulation sim;
    sim.settings.randomSeed = 3;
    sim.shape.SetEnabled(false);
    sim.initial.startLifetime.SetScalar(1.0f);
    sim.initial.startSpeed.SetScalar(1.0f);
    sim.initial.ResetSeed(sim.settings);
    sim.emission.rate.SetScalar(10.0f);
    sim.Play(true);
    return sim;
}

std::vector<float> SortedHeights(const ParticleBuffer& buffer)
{
    std::vector<float> z;
    for (const Vector3f& p : buffer.position)
        z.push_back(p.z);
    std::sort(z.begin(), z.end());
    return z;
}
} // namespace

TEST(ClosedFormTests, ModulesStepFromBirthToThePresent)
{
    // Start lifetime 2 at half its age: velocity (0, 3, 0) moves it by 3 and
    // leaves 3 of animated velocity; a force (0, 3, 0) adds 3 of velocity
    // and 1.5 of position; a rotation of 10 per second turns it by 10.
    ParticleSimulation moving = HalfwayParticle();
    SetAxes(moving.velocity.x, moving.velocity.y, moving.velocity.z, Vector3f(0, 3, 0));
    moving.velocity.StepProcedural(moving.settings, moving.state, moving.buffer);
    EXPECT_NEAR(moving.buffer.position[0].y, 3.0f, 1e-5f);
    EXPECT_NEAR(std::as_const(moving.buffer.animatedVelocity)[0].y, 3.0f, 1e-5f);

    ParticleSimulation pushed = HalfwayParticle();
    SetAxes(pushed.force.x, pushed.force.y, pushed.force.z, Vector3f(0, 3, 0));
    pushed.force.StepProcedural(pushed.settings, pushed.state, pushed.buffer);
    EXPECT_NEAR(pushed.buffer.velocity[0].y, 3.0f, 1e-5f);
    EXPECT_NEAR(pushed.buffer.position[0].y, 1.5f, 1e-5f);

    ParticleSimulation turning = HalfwayParticle();
    turning.rotation.curve.SetScalar(10.0f);
    turning.rotation.StepProcedural(turning.buffer);
    EXPECT_NEAR(turning.buffer.rotation[0], 10.0f, 1e-5f);
}

TEST(ClosedFormTests, DisplacementBoxes)
{
    VelocityModule velocity;
    SetAxes(velocity.x, velocity.y, velocity.z, Vector3f(1, -2, 0));
    Vector3f lo, hi;
    const float h = std::sqrt(0.5f);
    const Matrix4x4f turned = Matrix4x4f::FromRotationTranslation(Vector3f(100, 0, 0), Quaternionf(0, h, 0, h));
    velocity.EstimateDisplacementBounds(lo, hi, turned, 5.0f);
    EXPECT_NEAR(lo.y, -10.0f, 1e-4f);
    EXPECT_NEAR(hi.x, 5.0f, 1e-4f);
    EXPECT_NEAR(lo.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hi.y, 0.0f, 1e-4f);
    // World values: turned into the emitter's axes, never shifted by its position.
    velocity.inWorldSpace = true;
    velocity.EstimateDisplacementBounds(lo, hi, turned, 5.0f);
    EXPECT_NEAR(lo.z, 0.0f, 1e-4f);
    EXPECT_NEAR(hi.z, 5.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(lo.x) + std::fabs(hi.x), 0.0f, 1e-4f);

    ForceModule force;
    SetAxes(force.x, force.y, force.z, Vector3f(0, 3, 0));
    force.EstimateDisplacementBounds(lo, hi, Matrix4x4f::Identity(), 2.0f);
    EXPECT_NEAR(hi.y, 0.5f * 3.0f * 4.0f, 1e-4f);
}

TEST(ClosedFormTests, BoundsFromTheStartValues)
{
    // Speed 0, no shape: the emitter's point padded by 0.71 of the largest
    // size, times the size module's largest factor.
    ParticleSimulation still;
    still.shape.SetEnabled(false);
    still.initial.startSpeed.SetScalar(0.0f);
    still.buffer.Resize(1);
    still.buffer.position[0] = Vector3f(50, 50, 50); // not walked
    still.UpdateBounds();
    EXPECT_FLOAT_EQ(still.state.boundsMin.x, -0.71f);
    EXPECT_FLOAT_EQ(still.state.boundsMax.z, 0.71f);
    still.size.SetEnabled(true);
    still.size.curve.SetScalar(2.0f);
    still.UpdateBounds();
    EXPECT_FLOAT_EQ(still.state.boundsMax.y, 1.42f);
    // A size curve read as NaN pads by nothing rather than making the box NaN.
    still.size.curve.SetScalar(std::nanf(""));
    still.UpdateBounds();
    EXPECT_FLOAT_EQ(still.state.boundsMax.y, 0.0f);
    EXPECT_FLOAT_EQ(still.state.boundsMin.y, 0.0f);

    // A stream at speed 1 over a life of 5 reaches 5 along z.
    ParticleSimulation stream = RisingStream();
    stream.initial.startLifetime.SetScalar(5.0f);
    stream.buffer.Resize(1);
    stream.UpdateBounds();
    EXPECT_FLOAT_EQ(stream.state.boundsMax.z, 5.0f + 0.71f);
    EXPECT_FLOAT_EQ(stream.state.boundsMin.z, -0.71f);

    // Stretched particles cannot use it, nor particles in world space (a
    // system made in code has not worked out its support yet).
    stream.UpdateBounds(1, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(stream.state.boundsMax.z, 0.71f);
    stream.settings.moveWithTransform = false;
    stream.buffer.position[0] = Vector3f(0, 0, 9);
    stream.UpdateBounds();
    EXPECT_FLOAT_EQ(stream.state.boundsMax.z, 9.71f);
}

TEST(ClosedFormTests, FastForwardMatchesTheSteps)
{
    ParticleSimulation stepped = RisingStream(), closed = RisingStream();
    stepped.Update(2.0f, true, 0.02f);
    closed.Update(2.0f, true, 0.02f, true);
    ASSERT_GT(stepped.buffer.Count(), 5u);
    EXPECT_EQ(closed.buffer.Count(), stepped.buffer.Count());
    const std::vector<float> a = SortedHeights(stepped.buffer), b = SortedHeights(closed.buffer);
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        EXPECT_NEAR(a[i], b[i], 1e-3f) << i;

    // The records never hold more than the particle limit.
    ParticleSimulation crowded = RisingStream();
    crowded.initial.maxNumParticles = 4;
    crowded.emission.rate.SetScalar(1000.0f);
    crowded.Update(0.5f, true, 0.02f, true);
    int held = 0;
    for (const ProceduralEmission& record : crowded.state.proceduralEmissions)
        held += record.count;
    EXPECT_LE(held, 4);
    EXPECT_LE(crowded.buffer.Count(), 4u);
}
