// The manager's scene queries and the raycast service: distances, masks,
// all-hit lists, sweeps, overlaps, triggers, and the batched segments.
#include "runtime/physics/PhysicsRaycastService.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/scene/modules/ModuleInterfaces.h"

#include <cmath>
#include <thread>

namespace
{
// Places unit boxes at known positions and asks the manager or the raycast service what a ray,
// sweep, sphere or segment meets, so the expected distances follow from simple sums. The manager
// answers with collider pointers and, for its list queries, a list that it owns and reuses. The
// service answers with instance IDs, and its batched form fills an array supplied by the caller.
// That form is also called from several threads at once.
const uint32_t kAll = 0xFFFFFFFFu;
const Ray kAlongX(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));

class PhysicsQueryTest : public PhysicsTest
{
protected:
    // The box has sides of 1 and no body: placed at x = 5 it reaches from 4.5 to 5.5.
    BoxCollider* BoxAt(const char* name, const Vector3f& position, uint32_t layer = 0)
    {
        Qorta::GameObject* object = NewObject(name, position);
        object->SetLayer(layer);
        return AddBox(object);
    }
};

TEST_F(PhysicsQueryTest, ClosestHitOfARay)
{
    BoxCollider* box = BoxAt("box", Vector3f(5.0f, 0.0f, 0.0f));
    BoxAt("behind", Vector3f(8.0f, 0.0f, 0.0f));
    RaycastHit hit;
    ASSERT_TRUE(m_Manager->Raycast(kAlongX, INFINITY, hit, kAll));
    // The near face of the first box is at 5 - 0.5; the box at 8 must not be the answer.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_VEC3_NEAR(hit.normal, -1.0f, 0.0f, 0.0f, 1e-5f);
    EXPECT_VEC3_NEAR(hit.point, 4.5f, 0.0f, 0.0f, 1e-4f);
    EXPECT_EQ(hit.collider, box);
    // A limit of 4 ends before the face at 4.5.
    EXPECT_FALSE(m_Manager->Raycast(kAlongX, 4.0f, hit, kAll));
    EXPECT_TRUE(m_Manager->RaycastTest(kAlongX, INFINITY, kAll));
    EXPECT_FALSE(m_Manager->RaycastTest(kAlongX, 4.0f, kAll));
}

TEST_F(PhysicsQueryTest, LayerMasksSelectShapesByTheirObjectsLayer)
{
    BoxAt("two", Vector3f(5.0f, 0.0f, 0.0f), 2);
    RaycastHit hit;
    struct Case
    {
        // Bit n selects layer n. As bits, -5 is 0xFFFFFFFB, where bit 2 is clear, so it misses the
        // box on layer 2.
        uint32_t mask;
        bool hits;
    } cases[] = {{0, false}, {1u << 2, true}, {1u << 3, false}, {(uint32_t)-5, false}, {kAll, true}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_Manager->Raycast(kAlongX, INFINITY, hit, c.mask), c.hits) << c.mask;
        EXPECT_EQ(m_Manager->RaycastAll(kAlongX, INFINITY, c.mask).size(), c.hits ? 1u : 0u) << c.mask;
        EXPECT_EQ(m_Manager->CheckSphere(Vector3f(5.0f, 0.0f, 0.0f), 0.1f, c.mask), c.hits) << c.mask;
    }
}

TEST_F(PhysicsQueryTest, AllHitsAlongARayAreReportedAndTheListIsReused)
{
    BoxCollider* near = BoxAt("near", Vector3f(3.0f, 0.0f, 0.0f));
    BoxCollider* far = BoxAt("far", Vector3f(9.0f, 0.0f, 0.0f));
    const PhysicsManager::HitList& hits = m_Manager->RaycastAll(kAlongX, INFINITY, kAll);
    ASSERT_EQ(hits.size(), 2u);
    // Looked up without regard to position, because the order of the hits is not promised.
    std::vector<Collider*> colliders = {hits[0].collider, hits[1].collider};
    EXPECT_NE(std::find(colliders.begin(), colliders.end(), near), colliders.end());
    EXPECT_NE(std::find(colliders.begin(), colliders.end(), far), colliders.end());
    // The next query overwrites the list behind the same reference, so a caller has to copy hits
    // it wants to keep. Here the shorter ray finds nothing and empties it.
    EXPECT_EQ(&m_Manager->RaycastAll(kAlongX, 1.0f, kAll), &hits);
    EXPECT_TRUE(hits.empty());
}

TEST_F(PhysicsQueryTest, CapsuleSweepsMeasureTheFractionOfTheirLength)
{
    BoxCollider* box = BoxAt("box", Vector3f(5.0f, 0.0f, 0.0f));
    RaycastHit hit;
    const Vector3f p(0.0f, 0.0f, 0.0f);
    // With both ends at one point the capsule is a sphere of radius 0.5. It touches the face at
    // 4.5 when its centre is at 4.
    ASSERT_TRUE(m_Manager->CapsuleCast(p, p, 0.5f, Vector3f(1.0f, 0.0f, 0.0f), INFINITY, hit, kAll));
    // The distance is a fraction times the sweep's length, here about 0.000004 of 1e6, hence a
    // wider tolerance than for rays.
    EXPECT_NEAR(hit.distance, 4.0f, 2e-2f) << "the fraction of a 1e6 sweep";
    EXPECT_EQ(hit.collider, box);
    EXPECT_EQ(hit.barycentric, Vector2f(0.0f, 0.0f));
    EXPECT_FALSE(m_Manager->CapsuleCast(p, p, 0.5f, Vector3f(1.0f, 0.0f, 0.0f), 3.0f, hit, kAll));
    BoxAt("second", Vector3f(8.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Manager->CapsuleCastAll(p, p, 0.5f, Vector3f(1.0f, 0.0f, 0.0f), INFINITY, kAll).size(), 2u);
    // The axis runs at x = 4, half a unit from the face: a radius of 0.6 reaches it and 0.4 does
    // not.
    EXPECT_TRUE(m_Manager->CheckCapsule(Vector3f(4.0f, -3.0f, 0.0f), Vector3f(4.0f, 3.0f, 0.0f), 0.6f, kAll));
    EXPECT_FALSE(m_Manager->CheckCapsule(Vector3f(4.0f, -3.0f, 0.0f), Vector3f(4.0f, 3.0f, 0.0f), 0.4f, kAll));
}

// The sphere meets the box's bounds at the corner region but not the box.
TEST_F(PhysicsQueryTest, OverlapSphereTestsTheShapesThemselves)
{
    BoxCollider* box = BoxAt("box", Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(m_Manager->OverlapSphere(Vector3f(0.9f, 0.0f, 0.0f), 0.5f, kAll).size() == 1);
    EXPECT_EQ(m_Manager->OverlapSphere(Vector3f(0.9f, 0.0f, 0.0f), 0.5f, kAll)[0], box);
    // On each axis the sphere reaches down to 0.35, inside the box's bounds. The corner at 0.5 is
    // 0.35 times the root of 3 away, about 0.61, which is more than the radius.
    EXPECT_TRUE(m_Manager->OverlapSphere(Vector3f(0.85f, 0.85f, 0.85f), 0.5f, kAll).empty());
}

TEST_F(PhysicsQueryTest, TheServiceRaycastReportsInstanceIDs)
{
    BoxCollider* box = BoxAt("box", Vector3f(5.0f, 0.0f, 0.0f));
    RaycastServiceHit hit;
    ASSERT_TRUE(IRaycastInstance()->Raycast(kAlongX, INFINITY, kAll, hit));
    EXPECT_EQ(hit.colliderInstanceID, box->GetInstanceID());
    EXPECT_EQ(hit.rigidbodyInstanceID, box->GetInstanceID()) << "a static collider stands for itself";
    EXPECT_NEAR(hit.point.x, 4.5f, 1e-4f);
}

class BatchedRaycastTest : public PhysicsQueryTest
{
protected:
    // The first member is the same for every segment; the tests tell segments apart by
    // segmentIndex.
    static RaycastSegment Segment(const Vector3f& start, const Vector3f& end) { return {0xABCD, start, end}; }
};

TEST_F(BatchedRaycastTest, SegmentsFindTheirNearestSolidShape)
{
    BoxCollider* wall = BoxAt("wall", Vector3f(5.0f, 0.0f, 0.0f));
    BoxCollider* trigger = BoxAt("trigger", Vector3f(3.0f, 0.0f, 0.0f));
    trigger->SetIsTrigger(true);
    BoxAt("other layer", Vector3f(0.0f, 5.0f, 0.0f), 4);
    const RaycastSegment segments[] = {
        Segment(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(10.0f, 0.0f, 0.0f)),   // through the trigger to the wall
        Segment(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1e-7f)),   // too short
        Segment(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(1.0f, 0.0f, 10.0f)),  // far from every shape
        Segment(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 10.0f, 0.0f)),   // only the masked-out layer
        Segment(Vector3f(10.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)),   // from the other side
    };
    // One place per segment, the most that can be filled.
    RaycastSegmentHit hits[5];
    const int count = IRaycastInstance()->BatchRaycast(segments, 5, hits, ~(1u << 4), false);
    // Hits are packed at the front without gaps. Segments 1 to 3 find nothing, so the second hit
    // belongs to segment 4.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(hits[0].segmentIndex, 0);
    EXPECT_EQ(hits[0].hit.colliderInstanceID, wall->GetInstanceID());
    EXPECT_NEAR(hits[0].hit.point.x, 4.5f, 1e-4f);
    EXPECT_EQ(hits[1].segmentIndex, 4);
    EXPECT_NEAR(hits[1].hit.point.x, 5.5f, 1e-4f);
}

TEST_F(BatchedRaycastTest, OnlyTheFirst256CandidatesAreConsidered)
{
    // A grid of 20 by 15 boxes, two units apart, so that no two boxes touch and a vertical segment
    // meets a single box.
    for (int i = 0; i < 300; ++i)
        BoxAt("box", Vector3f((float)(i % 20) * 2.0f, 0.0f, (float)(i / 20) * 2.0f));
    // One vertical segment through each box: only boxes among the candidates
    // can be hit.
    std::vector<RaycastSegment> segments;
    for (int i = 0; i < 300; ++i)
    {
        const float x = (float)(i % 20) * 2.0f, z = (float)(i / 20) * 2.0f;
        segments.push_back(Segment(Vector3f(x, 3.0f, z), Vector3f(x, -3.0f, z)));
    }
    std::vector<RaycastSegmentHit> hits(segments.size());
    const int count = IRaycastInstance()->BatchRaycast(segments.data(), (int)segments.size(), hits.data(), kAll, true);
    // The limit counts shapes, not segments: the segments of the 44 boxes left over find nothing.
    EXPECT_EQ(count, 256);
}

TEST_F(BatchedRaycastTest, SegmentsThatAreNotFiniteAreSkippedWithoutCostingTheOthers)
{
    BoxCollider* wall = BoxAt("wall", Vector3f(5.0f, 0.0f, 0.0f));
    const RaycastSegment segments[] = {
        Segment(Vector3f(INFINITY, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)),
        Segment(Vector3f(0.0f, NAN, 0.0f), Vector3f(10.0f, 0.0f, 0.0f)),
        Segment(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(10.0f, 0.0f, 0.0f)),
    };
    RaycastSegmentHit hits[3];
    // The two bad segments give no hit, and the good one keeps its own index, 2.
    ASSERT_EQ(IRaycastInstance()->BatchRaycast(segments, 3, hits, kAll, false), 1);
    EXPECT_EQ(hits[0].segmentIndex, 2);
    EXPECT_EQ(hits[0].hit.colliderInstanceID, wall->GetInstanceID());
}

// Worker threads (particle collision) call the batched raycast at once.
class BatchedRaycastConcurrency : public BatchedRaycastTest
{
};

TEST_F(BatchedRaycastConcurrency, FourCallersGetEveryHit)
{
    for (int i = 0; i < 20; ++i)
        BoxAt("box", Vector3f((float)i * 2.0f, 0.0f, 0.0f));
    std::vector<RaycastSegment> segments;
    for (int i = 0; i < 250; ++i)
        segments.push_back(Segment(Vector3f((float)(i % 20) * 2.0f, 5.0f, 0.0f), Vector3f((float)(i % 20) * 2.0f, -5.0f, 0.0f)));
    // -1 stands for a thread that left no result. Each thread writes to its own element and the
    // main thread reads after the joins, so no lock is needed.
    std::vector<int> counts(4, -1);
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it while the threads run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<RaycastSegmentHit> hits(segments.size());
            counts[t] = IRaycastInstance()->BatchRaycast(segments.data(), (int)segments.size(), hits.data(), kAll, false);
            // The segments come from above, so a right hit lies on the top face at y = 0.5. A
            // wrong one sets the count to -2, which also ends the loop.
            for (int i = 0; i < counts[t]; ++i)
                if (std::fabs(hits[i].hit.point.y - 0.5f) > 1e-3f)
                    counts[t] = -2;
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int count : counts)
        EXPECT_EQ(count, 250);
}
} // namespace
