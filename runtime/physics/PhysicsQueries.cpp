// The manager's queries of the main scene: closest, any and all hits of a
// ray, capsule sweeps, and sphere and capsule overlaps, filtered by layer
// mask (a shape's kit group is its game object's layer).
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/PhysicsManager.h"

#include <cmath>

namespace
{
// The finite length that stands in for an infinite sweep distance.
const float kUnboundedSweep = 1e6f;
// The hit buffer of CapsuleCastAll, so one call returns at most this many hits. RaycastAll
// collects through a report instead and has no such bound.
const uint32_t kSweepRoom = 128;

// A sweep is given to the kit as a motion vector, direction times length, and that has to stay
// finite: (0, 0, 1) times infinity would give NaN in x and y, since zero times infinity is not a
// number. Only positive infinity is replaced; a distance of 5 comes back as 5.
float KitSweepDistance(float distance) { return std::isinf(distance) && distance > 0 ? kUnboundedSweep : distance; }

// Converts each kit hit as it is reported and appends it to the caller's list. It holds the list
// by reference, so the list has to outlive the raycast; here it is a member of the manager.
class RaycastCollector : public qphys::RaycastReport
{
public:
    explicit RaycastCollector(PhysicsManager::HitList& hits) : m_Hits(hits) {}
    bool onHit(const qphys::RaycastHit& hit) override
    {
        m_Hits.push_back(RaycastHitFromKitHit(hit));
        return true;
    }

private:
    PhysicsManager::HitList& m_Hits;
};

// Takes the shapes of a sphere overlap in batches and tests each one against the sphere itself
// before its collider is listed. A collider is listed once for each reported shape that points at
// it.
class CollideShapesReport : public qphys::ShapeEntityReport
{
public:
    CollideShapesReport(const qphys::Sphere& sphere, PhysicsManager::ColliderList& colliders)
        : m_Sphere(sphere), m_Colliders(colliders)
    {
    }
    bool onEvent(uint32_t count, qphys::Shape** shapes) override
    {
        m_Colliders.reserve(m_Colliders.size() + count);
        for (uint32_t i = 0; i < count; ++i)
        {
            // A shape without a collider in userData is left out, so callers never meet a null
            // entry. The cast relies on userData having been stored as a Collider pointer.
            if (shapes[i]->checkOverlapSphere(m_Sphere) && shapes[i]->userData != nullptr)
                m_Colliders.push_back(static_cast<Collider*>(shapes[i]->userData));
        }
        return true;
    }

private:
    qphys::Sphere m_Sphere;
    PhysicsManager::ColliderList& m_Colliders;
};
} // namespace

// The hit is written only when true is returned; after a miss, or without a scene, the caller's
// value is left as it was.
bool PhysicsManager::Raycast(const Ray& ray, float distance, RaycastHit& hit, uint32_t layerMask)
{
    const qphys::Scene* scene = PhysicsSceneInstance();
    if (scene == nullptr)
        return false;
    qphys::RaycastHit kitHit;
    if (scene->raycastClosestShape(ToKit(ray), qphys::kAllShapes, kitHit, layerMask, KitRayDistance(distance)) ==
        nullptr)
        return false;
    hit = RaycastHitFromKitHit(kitHit);
    return true;
}

bool PhysicsManager::RaycastTest(const Ray& ray, float distance, uint32_t layerMask)
{
    const qphys::Scene* scene = PhysicsSceneInstance();
    return scene != nullptr &&
           scene->raycastAnyShape(ToKit(ray), qphys::kAllShapes, layerMask, KitRayDistance(distance));
}

// The list returned is a member that the next RaycastAll overwrites, so a caller that needs the
// hits for longer has to copy them. It is cleared before the scene is looked up, which makes a
// missing scene give an empty list, not the hits of the call before.
const PhysicsManager::HitList& PhysicsManager::RaycastAll(const Ray& ray, float distance, uint32_t layerMask)
{
    m_RaycastAllHits.clear();
    if (const qphys::Scene* scene = PhysicsSceneInstance())
    {
        RaycastCollector collector(m_RaycastAllHits);
        scene->raycastAllShapes(ToKit(ray), collector, qphys::kAllShapes, layerMask, KitRayDistance(distance));
    }
    return m_RaycastAllHits;
}

bool PhysicsManager::CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius,
                                 const Vector3f& direction, float distance, RaycastHit& hit, uint32_t layerMask)
{
    const qphys::Scene* scene = PhysicsSceneInstance();
    if (scene == nullptr)
        return false;
    // This length is used for the motion and again for converting the hit, so both agree even when
    // the caller asked for an infinite distance. The direction is not normalised here: (0, 0, 2)
    // with a distance of 5 sweeps 10 units.
    const float length = KitSweepDistance(distance);
    const qphys::Capsule capsule{ToKit(point1), ToKit(point2), radius};
    qphys::SweepHit sweepHit;
    if (scene->linearCapsuleSweep(capsule, ToKit(direction * length), qphys::kAllShapes, 1, &sweepHit, layerMask) ==
        0)
        return false;
    hit = SweepHitToRaycastHit(sweepHit, length);
    return true;
}

// Works like CapsuleCast but asks for all hits, and returns a member list that is valid until the
// next call.
const PhysicsManager::HitList& PhysicsManager::CapsuleCastAll(const Vector3f& point1, const Vector3f& point2,
                                                              float radius, const Vector3f& direction,
                                                              float distance, uint32_t layerMask)
{
    m_CapsuleCastAllHits.clear();
    const qphys::Scene* scene = PhysicsSceneInstance();
    if (scene == nullptr)
        return m_CapsuleCastAllHits;
    const float length = KitSweepDistance(distance);
    const qphys::Capsule capsule{ToKit(point1), ToKit(point2), radius};
    qphys::SweepHit sweepHits[kSweepRoom];
    const uint32_t count = scene->linearCapsuleSweep(capsule, ToKit(direction * length),
                                                     qphys::kAllShapes | qphys::kSweepAllHits, kSweepRoom, sweepHits,
                                                     layerMask);
    for (uint32_t i = 0; i < count; ++i)
        m_CapsuleCastAllHits.push_back(SweepHitToRaycastHit(sweepHits[i], length));
    return m_CapsuleCastAllHits;
}

// Fills a member list through CollideShapesReport; the list is replaced by the next call. Without
// a scene it is empty.
const PhysicsManager::ColliderList& PhysicsManager::OverlapSphere(const Vector3f& center, float radius,
                                                                  uint32_t layerMask)
{
    m_OverlapResults.clear();
    if (const qphys::Scene* scene = PhysicsSceneInstance())
    {
        const qphys::Sphere sphere{ToKit(center), radius};
        CollideShapesReport report(sphere, m_OverlapResults);
        scene->overlapSphereShapes(sphere, qphys::kAllShapes, report, layerMask);
    }
    return m_OverlapResults;
}

// Answers yes or no without touching the list OverlapSphere returned, so a caller still reading
// that list may call it.
bool PhysicsManager::CheckSphere(const Vector3f& center, float radius, uint32_t layerMask)
{
    const qphys::Scene* scene = PhysicsSceneInstance();
    return scene != nullptr && scene->checkOverlapSphere({ToKit(center), radius}, qphys::kAllShapes, layerMask);
}

bool PhysicsManager::CheckCapsule(const Vector3f& point1, const Vector3f& point2, float radius, uint32_t layerMask)
{
    const qphys::Scene* scene = PhysicsSceneInstance();
    return scene != nullptr &&
           scene->checkOverlapCapsule({ToKit(point1), ToKit(point2), radius}, qphys::kAllShapes, layerMask);
}

RaycastTexCoordSeams& GetRaycastTexCoordSeams()
{
    static RaycastTexCoordSeams seams;
    return seams;
}

// Asks the mesh seam first and the terrain seam second; the first that answers true decides the
// result. A seam that is not filled in is passed over, and a null collider gives (0, 0).
Vector2f CalculateRaycastTexCoord(Collider* collider, const Vector2f& uv, const Vector3f& point, uint32_t face,
                                  int texcoord)
{
    Vector2f result(0.0f, 0.0f);
    if (collider == nullptr)
        return result;
    const RaycastTexCoordSeams& seams = GetRaycastTexCoordSeams();
    if (seams.meshCollider != nullptr && seams.meshCollider(*collider, uv, face, texcoord, result))
        return result;
    if (seams.terrainCollider != nullptr && seams.terrainCollider(*collider, point, result))
        return result;
    // A seam may have written to result before it answered false, so a fresh zero is returned
    // here, not result.
    return Vector2f(0.0f, 0.0f);
}
