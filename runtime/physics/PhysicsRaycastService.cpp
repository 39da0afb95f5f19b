// The raycast service: the single raycast as the manager's closest hit, and
// the batched segments against candidate shapes gathered once.
#include "runtime/physics/PhysicsRaycastService.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/AABB.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/PhysicsManager.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace
{
// Added on every side of a box, so that flat shapes and segments along an axis still have some
// thickness in the overlap tests.
const float kBoxMargin = 1e-5f;
// Segments no longer than this are dropped before the division by their length.
const float kShortestSegment = 1e-6f;
PhysXRaycast* gRaycastService = nullptr;

// Reads errno, so it has to be called straight after the semaphore call that failed, before
// anything else can change the value.
void ReportSemaphoreFailure(const char* what)
{
    LogStringFormat(kLogModeError, 0, "Failed to %s a semaphore (errno:%d)\n", what, errno);
}

// Reduces a hit to plain values and instance IDs, with no pointers in it. A collider without a
// rigidbody reports its own ID as the rigidbody ID too.
RaycastServiceHit ServiceHit(const Vector3f& point, const Vector3f& normal, const Collider& collider)
{
    RaycastServiceHit hit;
    hit.point = point;
    hit.normal = normal;
    hit.colliderInstanceID = collider.GetInstanceID();
    const Object* body = collider.GetAttachedRigidbody();
    hit.rigidbodyInstanceID = body != nullptr ? body->GetInstanceID() : collider.GetInstanceID();
    return hit;
}

struct MinMax
{
    Vector3f lo, hi;
};

// Two boxes overlap when their ranges meet on all three axes. Touching counts: x ranges 0 to 1 and
// 1 to 2 overlap.
bool Overlaps(const MinMax& a, const MinMax& b)
{
    return a.lo.x <= b.hi.x && a.hi.x >= b.lo.x && a.lo.y <= b.hi.y && a.hi.y >= b.lo.y && a.lo.z <= b.hi.z &&
           a.hi.z >= b.lo.z;
}

// Particles can carry positions that are not finite; such a segment must not
// widen the shared bounds (the kit refuses those, and every segment with them).
bool FiniteSegment(const RaycastSegment& segment)
{
    const Vector3f& a = segment.m_From;
    const Vector3f& b = segment.m_To;
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && std::isfinite(b.x) &&
           std::isfinite(b.y) && std::isfinite(b.z);
}

MinMax Widened(const Vector3f& lo, const Vector3f& hi)
{
    const Vector3f m(kBoxMargin, kBoxMargin, kBoxMargin);
    return {lo - m, hi + m};
}
} // namespace

PhysXRaycast::PhysXRaycast()
{
    m_SemaphoreOpen = sem_init(&m_Semaphore, 0, 0) == 0;
    if (!m_SemaphoreOpen)
        ReportSemaphoreFailure("open");
}

PhysXRaycast::~PhysXRaycast()
{
    if (m_SemaphoreOpen && sem_destroy(&m_Semaphore) != 0)
        ReportSemaphoreFailure("close");
}

// The first taker raises the counter from 0 and goes on without a semaphore call. A taker that
// finds 1 or more sleeps until an Unlock posts for it. The lock is not recursive: a thread that
// takes it twice waits for itself.
void PhysXRaycast::Lock()
{
    if (m_Waiters.fetch_add(1, std::memory_order_acquire) == 0)
        return;
    // A signal can end the wait early with EINTR. The lock has not been handed over then, so the
    // wait starts again.
    while (sem_wait(&m_Semaphore) != 0)
    {
        if (errno != EINTR)
        {
            ReportSemaphoreFailure("wait on");
            return;
        }
    }
}

// A previous count above 1 means that someone else is waiting or about to wait, and one post lets
// one of them through. With two takers the first Unlock sees 2 and posts; the second sees 1 and
// has nobody to wake.
void PhysXRaycast::Unlock()
{
    if (m_Waiters.fetch_sub(1, std::memory_order_release) > 1 && sem_post(&m_Semaphore) != 0)
        ReportSemaphoreFailure("post to");
}

bool PhysXRaycast::Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastServiceHit& out)
{
    PhysicsManager* manager = GetPhysicsManager();
    RaycastHit hit;
    if (manager == nullptr || !manager->Raycast(ray, distance, hit, layerMask) || hit.collider == nullptr)
        return false;
    out = ServiceHit(hit.point, hit.normal, *hit.collider);
    return true;
}

// Hits are written packed from the front, each with the index of its segment: if only segment 2 of
// 3 hits, hits[0].segmentIndex is 2 and the result is 1. The caller's array needs room for count
// entries, as each segment may hit.
int PhysXRaycast::BatchRaycast(const RaycastSegment* segments, int count, RaycastSegmentHit* hits,
                               uint32_t layerMask, bool staticOnly)
{
    qphys::Scene* scene = PhysicsSceneInstance();
    if (scene == nullptr || count <= 0)
        return 0;

    Vector3f lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
    for (int i = 0; i < count; ++i)
        if (FiniteSegment(segments[i]))
            for (const Vector3f& p : {segments[i].m_From, segments[i].m_To})
            {
                lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
    // With no finite segment the bounds keep their starting values, plus infinity below and minus
    // infinity above, and there is nothing to cast.
    if (!(lo.x <= hi.x))
        return 0;
    const MinMax all = Widened(lo, hi);

    qphys::Shape* candidates[kMaxCandidates];
    MinMax boxes[kMaxCandidates];
    // The scene query and the reading of the shapes' bounds share one lock. The boxes are copies,
    // so the overlap tests further down need no lock.
    Lock();
    const uint32_t found = scene->overlapAABBShapes({ToKit(all.lo), ToKit(all.hi)},
                                                    staticOnly ? qphys::kStaticShapes : qphys::kAllShapes,
                                                    kMaxCandidates, candidates, layerMask);
    for (uint32_t c = 0; c < found; ++c)
    {
        const qphys::Bounds b = candidates[c]->getWorldBounds();
        boxes[c] = Widened(FromKit(b.min), FromKit(b.max));
    }
    Unlock();

    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const RaycastSegment& segment = segments[i];
        if (!FiniteSegment(segment))
            continue;
        // The segment's own box gets no margin, as the candidates' boxes already carry one. It
        // throws out segments that are near no candidate before a square root is spent on their
        // length.
        const MinMax own{Vector3f(std::min(segment.m_From.x, segment.m_To.x), std::min(segment.m_From.y, segment.m_To.y),
                                  std::min(segment.m_From.z, segment.m_To.z)),
                         Vector3f(std::max(segment.m_From.x, segment.m_To.x), std::max(segment.m_From.y, segment.m_To.y),
                                  std::max(segment.m_From.z, segment.m_To.z))};
        bool any = false;
        for (uint32_t c = 0; c < found && !any; ++c)
            any = Overlaps(own, boxes[c]);
        const Vector3f delta = segment.m_To - segment.m_From;
        const float length = Magnitude(delta);
        // Written as a negated comparison so that a NaN length is dropped as well. Finite end
        // points can still be so far apart that the length overflows to infinity, hence the last
        // test.
        if (!any || !(length > kShortestSegment) || !std::isfinite(length))
            continue;
        const Vector3f direction = delta / length;
        const Vector3f half = direction * (length * 0.5f);
        const Vector3f center = segment.m_From + half;
        const Vector3f extents(std::fabs(half.x) + kBoxMargin, std::fabs(half.y) + kBoxMargin,
                               std::fabs(half.z) + kBoxMargin);
        // The box of the ray as it will be cast, widened on all sides. From (0, 0, 0) to (4, 0,
        // 0), half is (2, 0, 0) and the box runs from -0.00001 to 4.00001 in x, and 0.00001 to
        // either side in y and z.
        const MinMax rayBox{center - extents, center + extents};
        const qphys::Ray ray{ToKit(segment.m_From), ToKit(direction)};

        float best = INFINITY;
        RaycastServiceHit bestHit{};
        for (uint32_t c = 0; c < found; ++c)
        {
            if (!Overlaps(rayBox, boxes[c]))
                continue;
            // Taken for one shape at a time, so batches on other threads can get in between two
            // raycasts. The collider is read under the same lock, and the loop body has no way out
            // before Unlock.
            Lock();
            qphys::RaycastHit kitHit;
            const bool hit = candidates[c]->raycast(ray, length, kitHit);
            const Collider* collider = static_cast<const Collider*>(candidates[c]->userData);
            if (hit && collider != nullptr && !collider->GetIsTrigger())
            {
                const Vector3f point = FromKit(kitHit.worldImpact);
                const float squared = SqrMagnitude(point - segment.m_From);
                // Squared distances order hits the same way as distances do. Triggers and shapes
                // without a collider never get here, and on a tie the earlier candidate stays.
                if (squared < best)
                {
                    best = squared;
                    bestHit = ServiceHit(point, FromKit(kitHit.worldNormal), *collider);
                }
            }
            Unlock();
        }
        if (best < INFINITY)
        {
            hits[written].segmentIndex = i;
            hits[written].hit = bestHit;
            ++written;
        }
    }
    return written;
}

// A second call makes no second service; it registers the existing one again.
void PhysXRaycast::Create()
{
    if (gRaycastService == nullptr)
        gRaycastService = new PhysXRaycast();
    SetIRaycastInstance(gRaycastService);
}

void PhysXRaycast::Destroy()
{
    // Unregistered before it is deleted, so that the registered pointer does not outlive the
    // object. If another service has been registered since, that one stays.
    if (IRaycastInstance() == gRaycastService)
        SetIRaycastInstance(nullptr);
    delete gRaycastService;
    gRaycastService = nullptr;
}
