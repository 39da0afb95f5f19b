// World collision: the raycast windows of the qualities, the budget, the
// static-only flag, the voxel cache's keys and the bounce off a raycast hit,
// against a raycast service that sees one floor at y = 0.
#include "runtime/particles/ParticleSimulation.h"
#include "runtime/scene/modules/ModuleInterfaces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// The floor y = 0, hit from above by segments that cross it; every batch is
// recorded.
class FloorRaycast : public IRaycast
{
public:
    struct Batch
    {
        std::vector<RaycastSegment> segments;
        bool staticOnly;
    };
    int BatchRaycast(const RaycastSegment* segments, int count, RaycastSegmentHit* hits, uint32_t,
                     bool staticOnly) override
    {
        batches.push_back(Batch{ std::vector<RaycastSegment>(segments, segments + count), staticOnly });
        int found = 0;
        for (int i = 0; i < count; ++i)
        {
            const Vector3f a = segments[i].m_From, b = segments[i].m_To;
            if (!(a.y > 0.0f && b.y <= 0.0f))
                continue;
            const float t = a.y / (a.y - b.y);
            hits[found++] = RaycastSegmentHit{ i, RaycastServiceHit{ a + (b - a) * t, Vector3f(0, 1, 0), 7, 8 } };
        }
        return found;
    }
    bool Raycast(const Ray&, float, uint32_t, RaycastServiceHit&) override { return false; }

    std::vector<Batch> batches;
};

class WorldCollisionTest : public ::testing::Test
{
protected:
    void SetUp() override { SetIRaycastInstance(&floor); }
    void TearDown() override { SetIRaycastInstance(nullptr); }
    // n particles falling at 10 m/s from just above the floor, 1 m apart.
    static void Falling(ParticleSimulation& sim, size_t n, int quality)
    {
        sim.shape.SetEnabled(false);
        sim.collision.SetEnabled(true);
        sim.collision.type = CollisionModule::kWorld;
        sim.collision.quality = quality;
        sim.collision.voxelSize = 0.5f;
        sim.buffer.Resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            sim.buffer.position[i] = Vector3f(float(i), 0.05f, 0.0f);
            sim.buffer.velocity[i] = Vector3f(0.0f, -10.0f, 0.0f);
            sim.buffer.lifetime[i] = sim.buffer.startLifetime[i] = 100.0f;
        }
    }
    FloorRaycast floor;
};
} // namespace

TEST_F(WorldCollisionTest, QualityZeroRaysEveryParticleExactlyAndBounces)
{
    ParticleSimulation sim;
    Falling(sim, 100, 0);
    sim.state.raycastBudget = 5; // not consulted
    sim.UpdateParticles(0, 0.01f);
    ASSERT_EQ(floor.batches.size(), 1u);
    EXPECT_EQ(floor.batches[0].segments.size(), 100u);
    EXPECT_FALSE(floor.batches[0].staticOnly);
    EXPECT_EQ(sim.collision.GetCache().Size(), 0u);
    // Each segment is the particle's step: from 0.05 down to -0.05.
    EXPECT_NEAR(floor.batches[0].segments[3].m_From.y, 0.05f, 1e-6f);
    EXPECT_NEAR(floor.batches[0].segments[3].m_To.y, -0.05f, 1e-6f);
    ASSERT_EQ(sim.buffer.Count(), 100u);
    for (size_t i = 0; i < 100; ++i)
    {
        EXPECT_NEAR(sim.buffer.velocity[i].y, 10.0f, 1e-4f);
        EXPECT_GE(sim.buffer.position[i].y, 0.0f);
    }
}

TEST_F(WorldCollisionTest, CachedQualitiesRollAWindowOfTheBudgetOverStaticColliders)
{
    ParticleSimulation sim;
    Falling(sim, 100, 1);
    struct Window
    {
        uint32_t first;
        size_t length;
    };
    const Window expected[] = { { 0, 30 }, { 30, 30 }, { 60, 30 }, { 90, 10 }, { 0, 30 } };
    for (const Window& window : expected)
    {
        floor.batches.clear();
        sim.state.raycastBudget = 30;
        // Every update starts the particles from the same height again.
        for (size_t i = 0; i < 100; ++i)
            sim.buffer.position[i].y = 0.05f, sim.buffer.velocity[i] = Vector3f(0.0f, -10.0f, 0.0f);
        sim.UpdateParticles(0, 0.01f);
        ASSERT_EQ(floor.batches.size(), 1u);
        ASSERT_EQ(floor.batches[0].segments.size(), window.length);
        EXPECT_EQ(floor.batches[0].segments[0].m_Tag, window.first);
        EXPECT_TRUE(floor.batches[0].staticOnly);
        EXPECT_EQ(sim.state.raycastBudget, 30 - int(window.length));
    }
    // The four windows found a surface for every particle; the cache
    // answers them all now that no ray is cast.
    floor.batches.clear();
    sim.state.raycastBudget = 0;
    for (size_t i = 0; i < 100; ++i)
        sim.buffer.position[i].y = 0.05f, sim.buffer.velocity[i] = Vector3f(0.0f, -10.0f, 0.0f);
    sim.UpdateParticles(0, 0.01f);
    EXPECT_TRUE(floor.batches.empty());
    for (size_t i = 0; i < 100; ++i)
        EXPECT_NEAR(sim.buffer.velocity[i].y, 10.0f, 1e-4f) << i;
}

TEST_F(WorldCollisionTest, CacheKeysByCellAndDominantDirection)
{
    const float v = 0.5f;
    // Cells are v wide and 4 v tall.
    const uint64_t a = ParticleCollisionCache::Key(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0, -1, 0), v);
    EXPECT_EQ(ParticleCollisionCache::Key(Vector3f(0.4f, 1.9f, 0.4f), Vector3f(0.2f, -3, 0.1f), v), a);
    EXPECT_NE(ParticleCollisionCache::Key(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0, 1, 0), v), a);
    EXPECT_NE(ParticleCollisionCache::Key(Vector3f(0.6f, 0.1f, 0.1f), Vector3f(0, -1, 0), v), a);
    EXPECT_NE(ParticleCollisionCache::Key(Vector3f(0.1f, 2.1f, 0.1f), Vector3f(0, -1, 0), v), a);
    // Ties go to x, then y.
    EXPECT_EQ(ParticleCollisionCache::Key(Vector3f(0, 0, 0), Vector3f(1, 1, 1), v),
              ParticleCollisionCache::Key(Vector3f(0, 0, 0), Vector3f(1, 0, 0), v));

    ParticleCollisionCache cache;
    const ParticleCollisionCache::Entry entry{ Vector3f(0, 1, 0), 0.0f, 7, 8 };
    cache.Insert(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0, -1, 0), entry, v);
    cache.Insert(Vector3f(0.2f, 0.3f, 0.2f), Vector3f(0, -2, 0), entry, v); // the same entry
    EXPECT_EQ(cache.Size(), 1u);
    cache.Insert(Vector3f(0.2f, 0.3f, 0.2f), Vector3f(0, 2, 0), entry, v);
    EXPECT_EQ(cache.Size(), 2u);
    ParticleCollisionCache::Entry found{};
    EXPECT_TRUE(cache.Lookup(Vector3f(0.3f, 0.0f, 0.3f), Vector3f(0, -1, 0), found, v));
    EXPECT_EQ(found.colliderID, 7);
    EXPECT_FALSE(cache.Lookup(Vector3f(0.3f, 0.0f, 0.3f), Vector3f(1, 0, 0), found, v));
}

// A particle at rest casts a zero-length ray that crosses nothing, and a
// cached surface it does not move towards is not touched.
TEST_F(WorldCollisionTest, AParticleAtRestNeverHits)
{
    ParticleSimulation sim;
    Falling(sim, 1, 0);
    sim.buffer.velocity[0] = Vector3f(0, 0, 0);
    sim.buffer.position[0] = Vector3f(0, 0.001f, 0);
    sim.UpdateParticles(0, 0.01f);
    ASSERT_EQ(floor.batches.size(), 1u);
    EXPECT_EQ(floor.batches[0].segments[0].m_From.y, floor.batches[0].segments[0].m_To.y);
    EXPECT_EQ(sim.buffer.velocity[0].y, 0.0f);
    EXPECT_EQ(sim.buffer.position[0].y, 0.001f);
}

// A budget as large as an int can hold: the window runs to the count and the
// next window starts again from the first particle, with no wrap below 0.
TEST_F(WorldCollisionTest, AHugeBudgetKeepsTheNextWindowInRange)
{
    ParticleSimulation sim;
    Falling(sim, 10, 1);
    sim.state.raycastBudget = INT32_MAX;
    sim.state.nextRaycastIndex = 5;
    sim.UpdateParticles(0, 0.01f);
    ASSERT_EQ(floor.batches.size(), 1u);
    EXPECT_EQ(floor.batches[0].segments.size(), 5u);
    EXPECT_GE(sim.state.nextRaycastIndex, 10);
}
