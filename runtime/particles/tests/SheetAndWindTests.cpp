// The texture sheet frames and the wind zones' push.
#include "runtime/core/math/Quaternionf.h"
#include "runtime/particles/ParticleSimulation.h"
#include "runtime/render/WindZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// n particles at rest at the origin, halfway through a life of 2 s.
ParticleSimulation SheetParticles(size_t n)
{
    ParticleSimulation sim;
    sim.buffer.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        sim.buffer.lifetime[i] = 1.0f;
        sim.buffer.startLifetime[i] = 2.0f;
        sim.buffer.size[i] = 1.0f;
        sim.buffer.randomSeed[i] = uint32_t(i + 11);
    }
    return sim;
}

std::vector<float> SheetFrames(ParticleSimulation& sim)
{
    const size_t n = sim.buffer.Count();
    std::vector<ColorRGBA32> colors(n);
    std::vector<float> sizes(n), frames(n, -1.0f);
    sim.UpdateRenderData(sim.buffer, colors.data(), sizes.data(), frames.data(), 0, n);
    return frames;
}

WindZoneRecord Zone(int mode, const Vector3f& position, const Vector3f& direction, float radius, float strength)
{
    return WindZoneRecord{ position, direction, mode, radius, strength, 0.0f };
}
} // namespace

TEST(SheetAndWindTests, SheetFrames)
{
    struct Case
    {
        int tilesX, tilesY, type, row;
        float value, cycles, expected;
    };
    const Case cases[] = {
        { 1, 1, 0, 0, 0.3f, 1.0f, 0.3f },  // one tile: the curve's fraction
        { 4, 4, 0, 0, 0.5f, 1.0f, 0.5f },  // tile 8
        { 4, 2, 1, 1, 0.5f, 1.0f, 0.75f }, // row 1, tile 6
        { 4, 4, 0, 0, 1.0f, 1.0f, 0.0f },  // the end wraps to the first tile
        { 4, 4, 0, 0, 0.3f, 2.0f, 0.6f },
        { 4, 4, 0, 0, std::nanf(""), 1.0f, 0.0f }, // stored NaN: the first tile
        { 4, 2, 1, 1, 0.5f, INFINITY, 0.5f },      // row 1's start
        { 4, 4, 0, 0, -1e-9f, 1.0f, 0.0f },        // rounds to 1: wraps
    };
    for (const Case& test : cases)
    {
        ParticleSimulation sim = SheetParticles(3);
        UVModule& uv = sim.uv;
        uv.SetEnabled(true);
        uv.tilesX = test.tilesX;
        uv.tilesY = test.tilesY;
        uv.animationType = test.type;
        uv.rowIndex = test.row;
        uv.randomRow = false;
        uv.cycles = test.cycles;
        uv.frameOverTime.SetScalar(test.value);
        for (float frame : SheetFrames(sim))
            EXPECT_NEAR(frame, test.expected, 1e-6f) << test.tilesX << "x" << test.tilesY << " " << test.value;
    }

    // A random row: each particle runs along the columns of its own row.
    ParticleSimulation rows = SheetParticles(16);
    rows.uv.SetEnabled(true);
    rows.uv.tilesX = 4;
    rows.uv.tilesY = 4;
    rows.uv.animationType = 1;
    rows.uv.frameOverTime.SetScalar(0.5f);
    for (size_t i = 0; i < 16; ++i)
    {
        const float row = std::floor(4.0f * ParticleRandom(rows.buffer.randomSeed[i], 0xAF502044u));
        EXPECT_FLOAT_EQ(SheetFrames(rows)[i], 0.25f * row + 0.125f) << i;
    }

    // Stored tile counts whose product leaves the int range: the row size
    // comes out in floats.
    ParticleSimulation huge = SheetParticles(1);
    huge.uv.SetEnabled(true);
    huge.uv.tilesX = 65536;
    huge.uv.tilesY = 65536;
    huge.uv.animationType = 1;
    huge.uv.randomRow = false;
    huge.uv.rowIndex = 1;
    huge.uv.frameOverTime.SetScalar(0.0f);
    EXPECT_NEAR(SheetFrames(huge)[0], 1.0f / 65536.0f, 1e-9f);

    // Off: the frames are zero.
    ParticleSimulation off = SheetParticles(2);
    EXPECT_EQ(SheetFrames(off), std::vector<float>(2, 0.0f));
}

TEST(SheetAndWindTests, StoredSheetSettingsAreKeptInRange)
{
    UVModule uv;
    uv.cycles = 2.7f;
    uv.tilesY = 3;
    uv.rowIndex = 5;
    uv.CheckConsistency();
    EXPECT_EQ(uv.cycles, 2.0f);
    EXPECT_EQ(uv.rowIndex, 2);
    uv.cycles = 0.5f;
    uv.CheckConsistency();
    EXPECT_EQ(uv.cycles, 1.0f);
}

TEST(SheetAndWindTests, WindZonesPushVelocities)
{
    // Directional, strength 2 at multiplier 0.5: 1 per second along the axis.
    ParticleSimulation sim = SheetParticles(2);
    sim.settings.moveWithTransform = false;
    sim.externalForces.SetEnabled(true);
    sim.externalForces.multiplier = 0.5f;
    sim.state.windZones = { Zone(0, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 0.0f, 2.0f) };
    sim.UpdateModulesPreSimulation(0, 2, 0.25f);
    EXPECT_FLOAT_EQ(sim.buffer.velocity[1].z, 0.25f);

    // Spherical, radius 10: the centre is not pushed, half the radius gets
    // 0.75 of the strength, the rim none.
    ParticleSimulation sphere = SheetParticles(3);
    sphere.settings.moveWithTransform = false;
    sphere.externalForces.SetEnabled(true);
    sphere.buffer.position[1] = Vector3f(5, 0, 0);
    sphere.buffer.position[2] = Vector3f(10, 0, 0);
    sphere.state.boundsMin = Vector3f(0, 0, 0);
    sphere.state.boundsMax = Vector3f(10, 0, 0);
    sphere.state.windZones = { Zone(1, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 10.0f, 4.0f) };
    sphere.UpdateModulesPreSimulation(0, 3, 1.0f);
    EXPECT_EQ(sphere.buffer.velocity[0].x, 0.0f);
    EXPECT_FLOAT_EQ(sphere.buffer.velocity[1].x, -3.0f);
    EXPECT_EQ(sphere.buffer.velocity[2].x, 0.0f);

    // A sphere 12 from the system's box reaches nothing.
    sphere.state.windZones = { Zone(1, Vector3f(-12, 0, 0), Vector3f(0, 0, 1), 10.0f, 4.0f) };
    sphere.buffer.position[1] = Vector3f(-11, 0, 0); // inside it, but the box is far
    sphere.UpdateModulesPreSimulation(0, 3, 1.0f);
    EXPECT_FLOAT_EQ(sphere.buffer.velocity[1].x, -3.0f);

    // A local system turned 90 degrees about y feels a world push along x
    // on its local z.
    ParticleSimulation local = SheetParticles(1);
    local.externalForces.SetEnabled(true);
    const float h = std::sqrt(0.5f);
    local.state.localToWorld = Matrix4x4f::FromRotationTranslation(Vector3f(7, 0, 0), Quaternionf(0, h, 0, h));
    local.state.windZones = { Zone(0, Vector3f(0, 0, 0), Vector3f(1, 0, 0), 0.0f, 1.0f) };
    local.UpdateModulesPreSimulation(0, 1, 1.0f);
    EXPECT_NEAR(local.buffer.velocity[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(local.buffer.velocity[0].z, 1.0f, 1e-6f);

    // No zones: nothing moves.
    ParticleSimulation calm = SheetParticles(1);
    calm.externalForces.SetEnabled(true);
    calm.UpdateModulesPreSimulation(0, 1, 1.0f);
    EXPECT_EQ(calm.buffer.velocity[0].x, 0.0f);
}

TEST(SheetAndWindTests, WindZoneRecordsTakeThePulsingStrength)
{
    WindZone zone(kMemDefault, 0);
    zone.m_WindMain = 2.0f;
    zone.m_WindPulseMagnitude = 1.0f;
    zone.m_Mode = 1;
    zone.m_Radius = 6.0f;
    ActiveWindZoneList zones;
    zones.Add(zone);
    ParticleSystemRunState state;
    ExternalForcesModule::PrepareWindZones(state, zones, 0.0f);
    ASSERT_EQ(state.windZones.size(), 1u);
    EXPECT_FLOAT_EQ(state.windZones[0].strength, 2.0f * 1.999f);
    EXPECT_EQ(state.windZones[0].mode, 1);
    EXPECT_EQ(state.windZones[0].radius, 6.0f);
    ExternalForcesModule::PrepareWindZones(state, zones, 100.0f);
    const float t = 100.0f * 3.1415927f * zone.m_WindPulseFrequency;
    EXPECT_FLOAT_EQ(state.windZones[0].strength,
                    2.0f * ((std::cos(t) + std::cos(0.375f * t) + std::cos(0.05f * t)) * 0.333f + 1.0f));
    zones.Remove(zone);
    ExternalForcesModule::ReleaseWindZones(state);
    EXPECT_TRUE(state.windZones.empty());
}
