// Scene queries: rays (closest, any, all), capsule and actor sweeps, sphere,
// capsule and box overlaps. Each shape is tested against the group mask on its
// own, so one actor's shapes may answer differently. Rays against the
// primitives are solved exactly here; sweeps and exact overlaps use Bullet's
// convex casts and contact tests.
#include "platform/physics/KitMath.h"
#include "platform/physics/PhysicsKit.h"
#include "platform/physics/SceneWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <mutex>
#include <new>

namespace qphys
{
namespace
{
// Candidates come from the broad phase over at most this length of a ray.
constexpr float kCandidateReach = 1e6f;
// Rays up to this long go to Bullet's mesh ray tests whole.
constexpr float kMeshRayFullReach = 1e4f;

// Gathers the actor behind each broad phase proxy that meets the query box. Proxies whose object
// has no user pointer are passed over. It appends without clearing, so the caller hands in an
// empty list.
struct AabbCandidates : btBroadphaseAabbCallback
{
    explicit AabbCandidates(std::vector<Actor*>& out) : actors(out) {}
    std::vector<Actor*>& actors;
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (auto* actor = static_cast<Actor*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer()))
            actors.push_back(actor);
        return true;
    }
};

struct RayCandidates : btBroadphaseRayCallback
{
    RayCandidates(const btVector3& from, const btVector3& to, std::vector<Actor*>& out) : actors(out)
    {
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i)
        {
            // Bullet's tree walk multiplies by these inverses. An axis the ray does not move along
            // takes a large finite number instead of infinity, since infinity times a zero
            // distance would be NaN and spoil the slab test.
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // With dir of unit length this is the length of the ray, which bounds how far along it the
        // tree is searched.
        m_lambda_max = dir.dot(to - from);
    }
    std::vector<Actor*>& actors;
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (auto* actor = static_cast<Actor*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer()))
            actors.push_back(actor);
        return true;
    }
};

// Sweeps pass their whole flags word here, so the two kind bits share it with kSweepAllHits. A
// mask with neither kind bit selects nothing.
bool typeSelected(const Actor& actor, uint32_t shapeTypes)
{
    return (shapeTypes & (actor.isDynamic() ? kDynamicShapes : kStaticShapes)) != 0;
}

// The group must be below 32, as a wider shift is undefined. Group 3 against the mask 0x8 gives 8
// >> 3 = 1 and passes.
bool inGroups(const Shape& shape, uint32_t groups) { return ((groups >> shape.getGroup()) & 1u) != 0; }

// Ray against a primitive in its own frame; t along a unit direction.
bool rayBox(const btVector3& o, const btVector3& d, const btVector3& h, float& t, btVector3& n)
{
    // Each axis gives the stretch of the ray between two opposite faces, and [tNear, tFar] is what
    // the axes seen so far have in common. From (-5, 0, 0) along +x at a box of half extents 1, x
    // gives 4 to 6, y and z leave that as it is, and the hit is at t = 4 with normal (-1, 0, 0).
    float tNear = -INFINITY, tFar = INFINITY;
    int axis = -1;
    for (int i = 0; i < 3; ++i)
    {
        // Dividing by a component this small would give useless or NaN values. The ray runs
        // parallel to these two faces, so it either stays between them for its whole length or
        // never enters.
        if (std::fabs(d[i]) < 1e-12f)
        {
            if (o[i] < -h[i] || o[i] > h[i])
                return false;
            continue;
        }
        float t0 = (-h[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
        if (t0 > t1)
            std::swap(t0, t1);
        // The axis entered last is the face the ray comes in through. On an exact tie, at an edge
        // or a corner, the lower axis keeps the normal.
        if (t0 > tNear)
            (tNear = t0, axis = i);
        tFar = std::min(tFar, t1);
        if (tNear > tFar)
            return false;
    }
    // The box lies wholly behind the start.
    if (tFar < 0)
        return false;
    // The start is inside the box: the hit is at distance 0 and, as no face was crossed, the
    // normal simply points back along the ray. A start exactly on the entry face has tNear = 0 and
    // still gets that face's normal.
    if (tNear < 0 || axis < 0)
    {
        t = 0;
        n = -d;
        return true;
    }
    t = tNear;
    n = btVector3(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    return true;
}

bool raySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float& t, btVector3& n)
{
    // Since d is a unit vector, the hit solves t² + 2bt + cc = 0. From (-5, 0, 0) along +x at a
    // unit sphere in the origin: b = -5, cc = 24, disc = 1, so t = 5 - 1 = 4 and the normal is
    // (-1, 0, 0).
    const btVector3 m = o - c;
    const float b = m.dot(d), cc = m.dot(m) - r * r;
    if (cc <= 0)
    {
        t = 0;
        n = -d;
        return true;
    }
    // The start is outside here, so a ray moving away from the centre cannot hit; without this
    // test the sphere behind it would come out at a negative t.
    if (b > 0)
        return false;
    const float disc = b * b - cc;
    if (disc < 0)
        return false;
    t = -b - std::sqrt(disc);
    n = (m + d * t) / r;
    return true;
}

// The capsule stands along y: h is the distance between the centres of its two caps, not the full
// height, which is h + 2r.
bool rayCapsule(const btVector3& o, const btVector3& d, float r, float h, float& t, btVector3& n)
{
    // A start inside (within r of the axis segment) hits at once, as the box
    // and the sphere do: the side test below only sees the cylinder from out.
    const float axisY = std::min(std::max(o.y(), -0.5f * h), 0.5f * h);
    if ((o - btVector3(0, axisY, 0)).length2() <= r * r)
    {
        t = 0;
        n = -d;
        return true;
    }
    bool hit = false;
    float best = INFINITY;
    // The side: the infinite cylinder around y, then clipped to the segment.
    const float a = d.x() * d.x() + d.z() * d.z();
    const float b = o.x() * d.x() + o.z() * d.z();
    const float c = o.x() * o.x() + o.z() * o.z() - r * r;
    // Only x and z count for the side, so a is not 1 in general. For a ray almost parallel to the
    // axis a goes to 0 and the division would fail; such a ray can enter from outside only through
    // a cap.
    if (a > 1e-12f)
    {
        const float disc = b * b - a * c;
        if (disc >= 0)
        {
            const float tc = (-b - std::sqrt(disc)) / a;
            const float y = o.y() + d.y() * tc;
            // A crossing beyond the ends of the segment belongs to the infinite cylinder only and
            // is left to the caps. A negative tc, for instance from a start above the capsule but
            // within its radius, is dropped the same way.
            if (tc >= 0 && std::fabs(y) <= 0.5f * h)
            {
                best = tc;
                n = btVector3(o.x() + d.x() * tc, 0, o.z() + d.z() * tc) / r;
                hit = true;
            }
        }
    }
    // The caps are tested as whole spheres, and the nearest hit wins, so the half buried in the
    // cylinder does no harm. With r = 1, h = 2 and a ray from (-5, 0, 0) along +x, the side gives
    // 4 and both spheres give 5, so 4 stays.
    for (float cy : {0.5f * h, -0.5f * h})
    {
        float ts;
        btVector3 ns;
        if (raySphere(o, d, btVector3(0, cy, 0), r, ts, ns) && ts < best)
        {
            best = ts;
            n = ns;
            hit = true;
        }
    }
    // On a miss this is infinity, so the returned bool must be looked at before t.
    t = best;
    return hit;
}

// Keeps Bullet's closest hit with the triangle it lies on.
struct ClosestMeshHit : btCollisionWorld::ClosestRayResultCallback
{
    ClosestMeshHit(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    int triangle = 0;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // Bullet reports a hit only if it is nearer than the last one, so the index stored last
        // belongs to the closest hit. Convex hulls come without shape info and leave 0.
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : 0;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

// Rays against the mesh kinds go through Bullet's own ray tests, cut to the
// reach of the shape's bounds; a triangle hit also gives its index and the
// barycentric (u, v) of the point: point = (1 - u - v) a + u b + v c.
bool rayMeshShape(const Shape& shape, const btVector3& from, const btVector3& dir, float maxDist, RaycastHit& hit)
{
    btCollisionShape* geometry = SceneWorld::geometry(shape);
    // A static actor's lone shape is its body's own geometry, at the body's pose.
    const Actor& actor = shape.getActor();
    const btTransform tf = !actor.isDynamic() && actor.getNbShapes() == 1
                               ? SceneWorld::bodyOf(actor)->getWorldTransform()
                               : toBt(actor.getGlobalPose()) * toBt(shape.getLocalPose());
    // A long ray is cut to the shape's reach, where a float keeps its precision.
    float reach = maxDist;
    if (maxDist > kMeshRayFullReach)
    {
        btVector3 lo, hi;
        geometry->getAabb(tf, lo, hi);
        // The distance to the centre of the bounds plus half their diagonal reaches past the
        // farthest corner, and 1 is to spare. Bounds centred 500 away with a half diagonal of 20
        // cut a ray of 1e6 to 521.
        reach = std::min(maxDist, (from - 0.5f * (lo + hi)).length() + 0.5f * (hi - lo).length() + 1.0f);
    }
    // Written this way round so that a NaN reach is refused too. A length of 0 never hits a mesh,
    // whereas a primitive holding the start still answers at distance 0.
    if (!(reach > 0))
        return false;
    const btVector3 to = from + dir * reach;
    // Bullet reads the geometry and pose given here; the actor's body only
    // names the object hit.
    auto* object = const_cast<btRigidBody*>(SceneWorld::bodyOf(shape.getActor()));
    ClosestMeshHit result(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), object, geometry, tf, result);
    if (!result.hasHit())
        return false;
    // The fraction is of the cut ray, so it is scaled by reach and not by maxDist.
    const float t = result.m_closestHitFraction * reach;
    if (t > maxDist)
        return false;
    hit.shape = const_cast<Shape*>(&shape);
    hit.distance = t;
    hit.worldImpact = fromBt(from + dir * t);
    // Bullet gives unit normals for triangles and hulls alike.
    hit.worldNormal = fromBt(result.m_hitNormalWorld);
    hit.faceID = hit.internalFaceID = 0;
    hit.u = hit.v = 0;
    if (const TriangleMesh* mesh = shape.getTriangleMesh())
    {
        const uint32_t tri = (uint32_t)result.triangle;
        if (tri < mesh->getCount(true))
        {
            hit.faceID = hit.internalFaceID = tri;
            // The mesh's points are in its own frame, so the hit point is brought there before it
            // is compared with the triangle.
            const btVector3 p = tf.invXform(from + dir * t);
            const btVector3 a = toBt(mesh->points()[mesh->indices()[tri * 3]]);
            const btVector3 b = toBt(mesh->points()[mesh->indices()[tri * 3 + 1]]);
            const btVector3 c = toBt(mesh->points()[mesh->indices()[tri * 3 + 2]]);
            const btVector3 e1 = b - a, e2 = c - a, w = p - a;
            // Solves w = u e1 + v e2 by dot products. With a = (0, 0, 0), b = (2, 0, 0), c = (0,
            // 2, 0) and p = (0.5, 1, 0): d11 = d22 = 4, d12 = 0, w1 = 1, w2 = 2, den = 16, so u =
            // 0.25 and v = 0.5. A triangle without area has den = 0 and keeps u = v = 0.
            const float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), w1 = w.dot(e1), w2 = w.dot(e2);
            const float den = d11 * d22 - d12 * d12;
            if (den != 0)
            {
                hit.u = (d22 * w1 - d12 * w2) / den;
                hit.v = (d11 * w2 - d12 * w1) / den;
            }
        }
    }
    return true;
}

bool rayShape(const Shape& shape, const btVector3& from, const btVector3& dir, float maxDist, RaycastHit& hit)
{
    if (shape.getType() == ShapeType::TriangleMesh || shape.getType() == ShapeType::ConvexMesh ||
        shape.getType() == ShapeType::HeightField)
        return rayMeshShape(shape, from, dir, maxDist, hit);
    const btTransform tf = toBt(shape.getGlobalPose());
    // The primitive tests work in the shape's own frame. The pose only turns and moves, so d keeps
    // its length and the t found there is also the distance in the world. The direction is turned
    // but not moved; the transpose of a rotation is its inverse.
    const btVector3 o = tf.invXform(from);
    const btVector3 d = tf.getBasis().transpose() * dir;
    float t = 0;
    btVector3 n;
    bool found = false;
    switch (shape.getType())
    {
    case ShapeType::Box:
        found = rayBox(o, d, toBt(shape.getDimensions()), t, n);
        break;
    case ShapeType::Sphere:
        found = raySphere(o, d, btVector3(0, 0, 0), shape.getRadius(), t, n);
        break;
    case ShapeType::Capsule:
        found = rayCapsule(o, d, shape.getRadius(), shape.getHeight(), t, n);
        break;
    case ShapeType::ConvexMesh:
    case ShapeType::TriangleMesh:
    case ShapeType::HeightField:
    case ShapeType::Wheel: // a wheel is a ray itself: rays pass it
        break;
    }
    // A hit exactly at maxDist still counts. The caller's hit is written only after this test, so
    // a miss leaves it as it was.
    if (!found || t > maxDist)
        return false;
    hit.shape = const_cast<Shape*>(&shape);
    hit.distance = t;
    hit.worldImpact = fromBt(from + dir * t);
    hit.worldNormal = fromBt(tf.getBasis() * n);
    hit.faceID = hit.internalFaceID = 0;
    hit.u = hit.v = 0;
    return true;
}

struct OverlapResult : btCollisionWorld::ContactResultCallback
{
    bool overlap = false;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        // Bullet can also report points where a gap is still left between the surfaces; those are
        // no overlap, while a distance of exactly 0 is.
        if (point.getDistance() <= 0)
            overlap = true;
        return 0;
    }
};

// A capsule from its two end points, as a Bullet shape and pose. The shape
// lives in the object itself: sweeps run every frame for each controller.
struct CastCapsule
{
    explicit CastCapsule(const Capsule& c)
    {
        const btVector3 p0 = toBt(c.p0), p1 = toBt(c.p1);
        const btVector3 axis = p1 - p0;
        const float len = axis.length();
        if (len > 1e-6f)
        {
            // Bullet's capsule stands along y and takes the distance between the cap centres,
            // which is just the distance between the end points.
            capsule = new (storage) btCapsuleShape(c.radius, len);
            const btVector3 y(0, 1, 0), dir = axis / len;
            const btVector3 cross = y.cross(dir);
            const float dot = y.dot(dir);
            btQuaternion q;
            // For an axis pointing straight down, cross and 1 + dot both vanish and nothing is
            // left to normalize, so half a turn about x is used. Otherwise (cross, 1 + dot) is the
            // shortest turn from y to dir: for dir = (1, 0, 0) it is (0, 0, -1, 1) before
            // normalizing, a turn of -90 degrees about z.
            if (dot < -0.999999f)
                q = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
            else
                q = btQuaternion(cross.x(), cross.y(), cross.z(), 1 + dot).normalized();
            pose = btTransform(q, (p0 + p1) * 0.5f);
        }
        else
        {
            // End points this close give no usable axis direction, so the capsule is taken as a
            // sphere at p0.
            capsule = new (storage) btSphereShape(c.radius);
            pose = btTransform(btQuaternion::getIdentity(), p0);
        }
    }
    // The shape was built in place, so its destructor must be called by hand and there is no
    // memory to free. Copying is deleted because capsule points into this very object's storage.
    ~CastCapsule() { capsule->~btConvexShape(); }
    CastCapsule(const CastCapsule&) = delete;
    CastCapsule& operator=(const CastCapsule&) = delete;
    alignas(16) unsigned char storage[sizeof(btCapsuleShape) > sizeof(btSphereShape) ? sizeof(btCapsuleShape)
                                                                                      : sizeof(btSphereShape)];
    btConvexShape* capsule;
    btTransform pose;
};

bool exactOverlap(btCollisionWorld& world, btCollisionShape* query, const btTransform& queryPose, const Shape& shape,
                  btCollisionShape* geometry)
{
    // Both objects are temporary and never join the world, which only lends its dispatcher. Giving
    // b the single geometry at the shape's own pose tests that one shape, even when its actor's
    // body holds a compound.
    btCollisionObject a, b;
    a.setCollisionShape(query);
    a.setWorldTransform(queryPose);
    b.setCollisionShape(geometry);
    b.setWorldTransform(toBt(shape.getGlobalPose()));
    OverlapResult result;
    // The pair test takes its collision algorithm from the dispatcher's pool,
    // which is not safe to share between threads.
    static std::mutex pairTestLock;
    std::lock_guard<std::mutex> guard(pairTestLock);
    world.contactPairTest(&a, &b, result);
    return result.overlap;
}

bool identityPose(const Pose& pose)
{
    // The comparison is exact on purpose: a pose that is merely close, or the same rotation
    // written with w = -1, only misses the shortcut in shapeTransform and takes the general way.
    return pose.p.x == 0 && pose.p.y == 0 && pose.p.z == 0 && pose.q.x == 0 && pose.q.y == 0 && pose.q.z == 0 &&
           pose.q.w == 1;
}
} // namespace

btTransform SceneWorld::shapeTransform(const Shape& shape)
{
    const Actor& actor = shape.m_actor;
    // Bullet's body pose is that of the mass frame. When neither the mass frame nor the shape is
    // offset from the actor, it is the shape's pose as well, and the products of transforms can be
    // skipped.
    if (actor.m_dynamic && identityPose(shape.m_localPose) && identityPose(actor.m_massLocal))
        return actor.m_body->getWorldTransform();
    return toBt(shape.getGlobalPose());
}

namespace
{
// A sweep up to this long runs whole against each target.
constexpr float kSweepCutLength = 100.0f;

// Sweeps the convex shape along motion against one shape; t is the fraction
// of motion. The cast is cut to the reach of the target, so that a sweep of
// 1e6 keeps its precision near the start.
bool sweepShape(const btConvexShape* cast, const btTransform& from, const btVector3& motion, const Shape& target,
                btCollisionShape* geometry, SweepHit& hit)
{
    // In doubles: the squares of a motion past 1.8e19 overflow a float and
    // left no direction, so that such a sweep met nothing.
    const double exact = std::sqrt((double)motion.x() * motion.x() + (double)motion.y() * motion.y() +
                                   (double)motion.z() * motion.z());
    // Refuses a zero motion, NaN, and a length that does not fit a float. A zero motion therefore
    // meets nothing, even where the cast already overlaps the target.
    if (!(exact > 0) || exact > FLT_MAX)
        return false;
    const float length = (float)exact;
    const btTransform tf = SceneWorld::shapeTransform(target);
    float cut = length;
    // Only a long sweep needs the cut (short ones, a controller's every
    // frame, skip the two bounds).
    if (length > kSweepCutLength)
    {
        btVector3 lo, hi, clo, chi;
        geometry->getAabb(tf, lo, hi);
        cast->getAabb(from, clo, chi);
        // Start to target centre, plus half the diagonal of each of the two bounds, plus 1. For a
        // target 300 away with half diagonals of 5 and 2 the cast runs 308, however long the
        // motion is.
        const float reach = (0.5f * (lo + hi) - from.getOrigin()).length() + 0.5f * (hi - lo).length() +
                            0.5f * (chi - clo).length() + 1.0f;
        cut = std::min(length, reach);
    }
    const btVector3 dir = motion / length;
    btTransform to = from;
    to.setOrigin(from.getOrigin() + dir * cut);
    btCollisionObject object;
    object.setCollisionShape(geometry);
    object.setWorldTransform(tf);
    btCollisionWorld::ClosestConvexResultCallback result(from.getOrigin(), to.getOrigin());
    btCollisionWorld::objectQuerySingle(cast, from, to, &object, geometry, tf, result, 0);
    if (!result.hasHit())
        return false;
    // Turns the fraction of the cut cast into one of the full motion: half of a cut of 308 in a
    // motion of 1e6 is t = 0.000154. Hits on different targets have different cuts and can be
    // compared only after this.
    hit.t = result.m_closestHitFraction * cut / length;
    hit.hitShape = const_cast<Shape*>(&target);
    hit.point = fromBt(result.m_hitPointWorld);
    hit.normal = fromBt(result.m_hitNormalWorld);
    hit.faceID = 0;
    return true;
}
} // namespace

static void rayCandidates(SceneWorld& w, const Ray& ray, float maxDist, std::vector<Actor*>& out)
{
    const btVector3 from = toBt(ray.origin);
    const btVector3 to = from + toBt(ray.dir) * std::min(maxDist, kCandidateReach);
    RayCandidates candidates(from, to, out);
    // The lock covers both the refresh and the tree walk, so no other query refreshes the tree
    // meanwhile. The Locked variant is needed, as refreshBounds would take the same mutex again.
    // It is let go on return, before a shape is tested or a report runs, so a report may cast
    // again.
    std::lock_guard<std::mutex> guard(w.staleBoundsLock);
    w.refreshBoundsLocked();
    w.broadphase->rayTest(from, to, candidates);
}

namespace
{
bool validRay(const Sdk& sdk, const Ray& ray, float maxDist)
{
    // The tests above take t as a distance, which holds only for a unit direction. The check is on
    // the squared length: 1.0004 gives 1.0008 and passes, 1.001 gives 1.002 and fails. An infinite
    // maxDist is allowed, since the steps that need a finite length cut it themselves.
    if (detail::finite(ray.origin) && detail::finite(ray.dir) && !std::isnan(maxDist) && maxDist >= 0 &&
        std::fabs(ray.dir.x * ray.dir.x + ray.dir.y * ray.dir.y + ray.dir.z * ray.dir.z - 1) < 1e-3f)
        return true;
    sdk.report(kErrorInvalidParameter, "raycast: not a finite ray of unit direction", __FILE__, __LINE__);
    return false;
}

// Walks the candidate shapes a ray may hit; visit answers false to stop.
// Candidate lists are kept per thread and per depth of nested walks (a
// report may cast again), so that a ray allocates nothing once warm.
class CandidateList
{
public:
    CandidateList()
    {
        if (pool().size() <= depth())
            pool().emplace_back();
        // Outer walks still hold pointers to their own lists while a nested one adds to the pool.
        // A deque leaves its elements in place when it grows at the end; a vector would move them.
        list = &pool()[depth()++];
        list->clear();
    }
    // Gives the level back, also when a walk returns early. The lists must therefore end in the
    // reverse order of their making, on the thread that made them.
    ~CandidateList() { --depth(); }
    CandidateList(const CandidateList&) = delete;
    CandidateList& operator=(const CandidateList&) = delete;
    std::vector<Actor*>* list;

private:
    static std::deque<std::vector<Actor*>>& pool()
    {
        thread_local std::deque<std::vector<Actor*>> lists;
        return lists;
    }
    static size_t& depth()
    {
        thread_local size_t level = 0;
        return level;
    }
};

template <class Visit>
void walkRay(SceneWorld& w, const Ray& ray, uint32_t shapeTypes, uint32_t groups, float maxDist, Visit visit)
{
    CandidateList candidates;
    std::vector<Actor*>& actors = *candidates.list;
    rayCandidates(w, ray, maxDist, actors);
    const btVector3 from = toBt(ray.origin), dir = toBt(ray.dir);
    // Candidates come in the order of the broad phase, not by distance, so visit must not take the
    // first hit for the nearest. The list holds plain pointers: visit must not release an actor
    // while the walk goes on.
    for (Actor* actor : actors)
    {
        if (!typeSelected(*actor, shapeTypes))
            continue;
        for (uint32_t i = 0; i < actor->getNbShapes(); ++i)
        {
            const Shape& shape = *actor->getShapes()[i];
            if (!inGroups(shape, groups) || shape.getFlag(kShapeDisableRaycasting))
                continue;
            RaycastHit hit;
            // A false from visit ends the whole walk, not just this actor's shapes.
            if (rayShape(shape, from, dir, maxDist, hit) && !visit(hit))
                return;
        }
    }
}
} // namespace

Shape* Scene::raycastClosestShape(const Ray& ray, uint32_t shapeTypes, RaycastHit& hit, uint32_t groups,
                                  float maxDist) const
{
    if (!validRay(m_sdk, ray, maxDist))
        return nullptr;
    bool found = false;
    walkRay(*m_world, ray, shapeTypes, groups, maxDist, [&](const RaycastHit& h) {
        // On equal distances the hit found first stays. If nothing is found, the caller's hit is
        // not touched.
        if (!found || h.distance < hit.distance)
            hit = h;
        found = true;
        return true;
    });
    return found ? hit.shape : nullptr;
}

bool Scene::raycastAnyShape(const Ray& ray, uint32_t shapeTypes, uint32_t groups, float maxDist) const
{
    if (!validRay(m_sdk, ray, maxDist))
        return false;
    bool found = false;
    walkRay(*m_world, ray, shapeTypes, groups, maxDist, [&](const RaycastHit&) {
        found = true;
        return false;
    });
    return found;
}

uint32_t Scene::raycastAllShapes(const Ray& ray, RaycastReport& report, uint32_t shapeTypes, uint32_t groups,
                                 float maxDist) const
{
    if (!validRay(m_sdk, ray, maxDist))
        return 0;
    uint32_t count = 0;
    walkRay(*m_world, ray, shapeTypes, groups, maxDist, [&](const RaycastHit& hit) {
        // Counted before the report is asked, so the hit at which it says stop is included.
        ++count;
        return report.onHit(hit);
    });
    return count;
}

namespace
{
uint32_t sweepAgainstScene(SceneWorld& w, const btConvexShape* cast, const btTransform& from, const btVector3& motion,
                           uint32_t flags, uint32_t maxHits, SweepHit* hits, uint32_t groups, const Actor* skip,
                           Shape* castingShape)
{
    btVector3 lo, hi;
    cast->getAabb(from, lo, hi);
    // The bounds at the start and at the end are joined into one box for the broad phase. A unit
    // box at the origin moved by (5, 0, -3) asks for (0, 0, -3) to (6, 1, 1); the corners the
    // sweep never passes are sorted out by sweepShape.
    btVector3 endLo = lo + motion, endHi = hi + motion;
    lo.setMin(endLo);
    hi.setMax(endHi);
    // Sweeps call nothing back, so one candidate list per thread serves them all.
    thread_local std::vector<Actor*> actors;
    actors.clear();
    AabbCandidates candidates(actors);
    {
        std::lock_guard<std::mutex> guard(w.staleBoundsLock);
        w.refreshBoundsLocked();
        w.broadphase->aabbTest(lo, hi, candidates);
    }
    uint32_t count = 0;
    const bool all = (flags & kSweepAllHits) != 0;
    for (Actor* actor : actors)
    {
        if (actor == skip || !typeSelected(*actor, flags))
            continue;
        for (uint32_t shapeIndex = 0; shapeIndex < actor->getNbShapes(); ++shapeIndex)
        {
            Shape* shape = actor->getShapes()[shapeIndex];
            if (!inGroups(*shape, groups) || shape->getFlag(kShapeDisableRaycasting))
                continue;
            SweepHit hit;
            if (!sweepShape(cast, from, motion, *shape, SceneWorld::geometry(*shape), hit))
                continue;
            hit.sweepShape = castingShape;
            if (all)
            {
                // Hits are stored in the order they are found, and those beyond maxHits are
                // dropped, whether nearer or not.
                if (count < maxHits)
                    hits[count++] = hit;
            }
            else if (count == 0 || hit.t < hits[0].t)
            {
                // Writes the first entry without looking at maxHits, so callers must give room for
                // at least one hit.
                hits[0] = hit;
                count = 1;
            }
        }
    }
    return count;
}
} // namespace

uint32_t Scene::linearCapsuleSweep(const Capsule& capsule, const Vec3& motion, uint32_t flags, uint32_t maxHits,
                                   SweepHit* hits, uint32_t activeGroups, const Actor* skip) const
{
    if (!detail::finite(capsule.p0) || !detail::finite(capsule.p1) || !detail::finite(capsule.radius) ||
        capsule.radius <= 0 || !detail::finite(motion) || (maxHits > 0 && !hits))
    {
        m_sdk.report(kErrorInvalidParameter, "linearCapsuleSweep: bad capsule, motion or hit buffer", __FILE__,
                     __LINE__);
        return 0;
    }
    if (maxHits == 0)
        return 0;
    CastCapsule cast(capsule);
    return sweepAgainstScene(*m_world, cast.capsule, cast.pose, toBt(motion), flags, maxHits, hits, activeGroups,
                             skip, nullptr);
}

uint32_t Actor::linearSweep(const Vec3& motion, uint32_t flags, uint32_t maxHits, SweepHit* hits) const
{
    if (!detail::finite(motion) || (maxHits > 0 && !hits))
    {
        m_scene.getSdk().report(kErrorInvalidParameter, "linearSweep: bad motion or hit buffer", __FILE__, __LINE__);
        return 0;
    }
    uint32_t count = 0;
    const bool all = (flags & kSweepAllHits) != 0;
    for (Shape* shape : m_shapes)
    {
        if (shape->isTrigger() || count >= maxHits)
            continue;
        SweepHit local[128];
        const uint32_t room = std::min<uint32_t>(128, all ? maxHits - count : 1);
        // Passing this as the actor to skip keeps the cast from hitting the actor's own shapes.
        // The full mask lets it meet shapes of any group.
        const uint32_t n = sweepAgainstScene(*m_scene.m_world, static_cast<btConvexShape*>(SceneWorld::geometry(*shape)),
                                             toBt(shape->getGlobalPose()), toBt(motion), flags, room, local,
                                             0xFFFFFFFF, this, shape);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (all)
                hits[count++] = local[i];
            else if (count == 0 || local[i].t < hits[0].t)
                (hits[0] = local[i], count = 1);
        }
    }
    return count;
}

namespace
{
template <class Visit>
void walkBox(SceneWorld& w, const btVector3& lo, const btVector3& hi, uint32_t shapeTypes, uint32_t groups, Visit visit)
{
    std::vector<Actor*> actors;
    AabbCandidates candidates(actors);
    {
        std::lock_guard<std::mutex> guard(w.staleBoundsLock);
        w.refreshBoundsLocked();
        w.broadphase->aabbTest(lo, hi, candidates);
    }
    for (Actor* actor : actors)
    {
        if (!typeSelected(*actor, shapeTypes))
            continue;
        for (uint32_t i = 0; i < actor->getNbShapes(); ++i)
        {
            Shape* shape = actor->getShapes()[i];
            if (!inGroups(*shape, groups))
                continue;
            const Bounds b = shape->getWorldBounds();
            // The broad phase keeps one box per body, possibly looser than its contents, so each
            // shape is checked again by its own bounds. Bounds that only touch still pass. Unlike
            // the rays and sweeps, this walk does not ask for kShapeDisableRaycasting.
            if (b.min.x > hi.x() || b.max.x < lo.x() || b.min.y > hi.y() || b.max.y < lo.y() || b.min.z > hi.z() ||
                b.max.z < lo.z())
                continue;
            if (!visit(shape, b))
                return;
        }
    }
}

bool validSphere(const Sdk& sdk, const Sphere& sphere)
{
    if (detail::finite(sphere.center) && detail::finite(sphere.radius) && sphere.radius >= 0)
        return true;
    sdk.report(kErrorInvalidParameter, "overlap: bad sphere", __FILE__, __LINE__);
    return false;
}
} // namespace

uint32_t Scene::overlapSphereShapes(const Sphere& sphere, uint32_t shapeTypes, ShapeEntityReport& report,
                                    uint32_t groups) const
{
    if (!validSphere(m_sdk, sphere))
        return 0;
    const btVector3 c = toBt(sphere.center), r(sphere.radius, sphere.radius, sphere.radius);
    std::vector<Shape*> found;
    walkBox(*m_world, c - r, c + r, shapeTypes, groups, [&](Shape* shape, const Bounds& b) {
        // The sphere against the shape's bounds, not the shape.
        float d2 = 0;
        const float p[3] = {sphere.center.x, sphere.center.y, sphere.center.z};
        const float lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
        for (int k = 0; k < 3; ++k)
        {
            // Distance along one axis from the centre to the nearest point of the bounds, 0 when
            // it lies between them. A centre at x = 3 and bounds from -1 to 1 give q = -2 and d2 =
            // 4: a radius of 1.5 misses, a radius of 2 just touches and counts.
            const float q = std::clamp(p[k], lo[k], hi[k]) - p[k];
            d2 += q * q;
        }
        if (d2 <= sphere.radius * sphere.radius)
            found.push_back(shape);
        return true;
    });
    // One call carries the whole result, after the walk has ended. The array belongs to this
    // function, so the report must copy what it wants to keep. Nothing found means no call.
    if (!found.empty())
        report.onEvent(static_cast<uint32_t>(found.size()), found.data());
    return static_cast<uint32_t>(found.size());
}

uint32_t Scene::overlapAABBShapes(const Bounds& bounds, uint32_t shapeTypes, uint32_t maxShapes, Shape** shapes,
                                  uint32_t groups) const
{
    if (!detail::finite(bounds.min) || !detail::finite(bounds.max) || (maxShapes > 0 && !shapes))
    {
        m_sdk.report(kErrorInvalidParameter, "overlapAABBShapes: bad bounds or buffer", __FILE__, __LINE__);
        return 0;
    }
    uint32_t count = 0;
    walkBox(*m_world, toBt(bounds.min), toBt(bounds.max), shapeTypes, groups, [&](Shape* shape, const Bounds&) {
        // A full buffer ends the walk, so a count equal to maxShapes may mean that more shapes are
        // there. The bounds are what is compared here, not the exact geometry.
        if (count >= maxShapes)
            return false;
        shapes[count++] = shape;
        return true;
    });
    return count;
}

bool Scene::checkOverlapSphere(const Sphere& sphere, uint32_t shapeTypes, uint32_t groups) const
{
    if (!validSphere(m_sdk, sphere))
        return false;
    btSphereShape query(sphere.radius);
    const btTransform pose(btQuaternion::getIdentity(), toBt(sphere.center));
    const btVector3 c = toBt(sphere.center), r(sphere.radius, sphere.radius, sphere.radius);
    bool overlap = false;
    walkBox(*m_world, c - r, c + r, shapeTypes, groups, [&](Shape* shape, const Bounds&) {
        // The contact test is the dear part and runs under a lock, so it comes only after the
        // bounds have passed, and the first overlap ends the walk.
        overlap = exactOverlap(*m_world->world, &query, pose, *shape, SceneWorld::geometry(*shape));
        return !overlap;
    });
    return overlap;
}

bool Scene::checkOverlapCapsule(const Capsule& capsule, uint32_t shapeTypes, uint32_t groups) const
{
    if (!detail::finite(capsule.p0) || !detail::finite(capsule.p1) || !detail::finite(capsule.radius) ||
        capsule.radius < 0)
    {
        m_sdk.report(kErrorInvalidParameter, "checkOverlapCapsule: bad capsule", __FILE__, __LINE__);
        return false;
    }
    CastCapsule query(capsule);
    btVector3 lo, hi;
    // Asking the built shape for its bounds covers the tilted capsule and the sphere that stands
    // in for a very short one alike.
    query.capsule->getAabb(query.pose, lo, hi);
    bool overlap = false;
    walkBox(*m_world, lo, hi, shapeTypes, groups, [&](Shape* shape, const Bounds&) {
        overlap = exactOverlap(*m_world->world, query.capsule, query.pose, *shape, SceneWorld::geometry(*shape));
        return !overlap;
    });
    return overlap;
}

bool Shape::raycast(const Ray& ray, float maxDist, RaycastHit& hit) const
{
    if (!validRay(m_actor.getScene().getSdk(), ray, maxDist))
        return false;
    // Goes straight to the geometry: neither the broad phase nor the group mask nor
    // kShapeDisableRaycasting has a say here.
    return rayShape(*this, toBt(ray.origin), toBt(ray.dir), maxDist, hit);
}

bool Shape::checkOverlapSphere(const Sphere& sphere) const
{
    if (!validSphere(m_actor.getScene().getSdk(), sphere))
        return false;
    btSphereShape query(sphere.radius);
    return exactOverlap(*m_actor.getScene().m_world->world, &query,
                        btTransform(btQuaternion::getIdentity(), toBt(sphere.center)), *this, m_geometry);
}
} // namespace qphys
