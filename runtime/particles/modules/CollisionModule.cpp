// The collision module's frame planes, detection and response.
#include "runtime/particles/modules/CollisionModule.h"

#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/RotationHelpers.h"

#include "runtime/scene/modules/ModuleInterfaces.h"

#include <algorithm>
#include <cstdint>
#include <utility>

// Turns particle contacts with planes or physics colliders into bounces, shortened lifetimes,
// kills and events. PrepareFrame fills the run state's planes, which must happen before a
// plane-type Update reads them. Update then runs two stages over the particles from a given index
// on: detection writes one hit per particle into a results array indexed like the buffer, and
// ResolveCollisions walks that array, moves the particles and compacts the buffer. World detection
// also carries a raycast window and a remaining budget in the run state, and shares surfaces
// between particles and updates through the module's cache.
void CollisionModule::PrepareFrame(const ParticleSystemMainSettings& settings, ParticleSystemRunState& state) const
{
    state.collisionPlanes.clear();
    // The run state's inverse is worked out on the update's job: this
    // frame's is not there yet.
    Matrix4x4f worldToLocal;
    // The matrix is filled, and later read, only when particles move with the emitter; otherwise
    // plane and particle positions are used as they stand.
    if (settings.moveWithTransform)
        Matrix4x4f::InvertAffinePart(state.localToWorld, worldToLocal);
    for (const PPtr<Transform>& reference : planes)
    {
        // An empty slot or a reference that does not resolve is left out, so an index into the
        // frame's planes need not match the slot number.
        Transform* transform = reference.Resolve();
        if (transform == nullptr)
            continue;
        Vector3f p = transform->WorldPosition();
        // The plane faces along the transform's Y axis. Only rotation goes into this matrix, so
        // the transform's own scale cannot stretch the normal.
        Vector3f n = Matrix4x4f::FromRotationTranslation(Vector3f(0.0f, 0.0f, 0.0f), transform->WorldRotation()).GetAxis(1);
        if (settings.moveWithTransform)
        {
            p = worldToLocal.MultiplyPoint3(p);
            n = worldToLocal.MultiplyVector3(n);
        }
        // The distance is taken with the normal before normalising and scaled by the same factor
        // afterwards. A normal (0, 2, 0) through a point at y = 3 gives -6, then times 0.5 gives
        // -3, which matches the unit normal.
        float d = -Dot(n, p);
        float inverseLength = 0.0f;
        n = NormalizeRobustWithInverseLength(n, inverseLength);
        // A normal too small to normalise gives the plane y = 0.
        d = inverseLength != 0.0f ? d * inverseLength : 0.0f;
        state.collisionPlanes.push_back(CollisionPlane{ n, d });
    }
}

void CollisionModule::ReleaseFrame(ParticleSystemRunState& state)
{
    // The capacity stays for the next frame's planes.
    state.collisionPlanes.clear();
}

namespace
{
// An update's hits in the module's kept storage, given back when it is done.
struct KeptHits
{
    // Swapping moves the reserved storage into the results without copying or allocating; the kept
    // vector holds the results' empty one in the meantime.
    KeptHits(CollisionResults& results, std::vector<CollisionHit>& kept) : m_Results(results), m_Kept(kept)
    {
        m_Results.hits.swap(m_Kept);
    }
    ~KeptHits()
    {
        // Clearing first hands the storage back empty but with its capacity, so the next update's
        // resize starts every hit from its defaults.
        m_Results.hits.clear();
        m_Results.hits.swap(m_Kept);
    }
    // A copy would swap a second time on destruction and take the storage away from the module
    // again.
    KeptHits(const KeptHits&) = delete;
    KeptHits& operator=(const KeptHits&) = delete;
    CollisionResults& m_Results;
    std::vector<CollisionHit>& m_Kept;
};
} // namespace

// Expects from to be no larger than the buffer's count. With nothing to process it returns before
// touching the event switch, the budget or the window.
void CollisionModule::Update(const ParticleSystemMainSettings& settings, ParticleSystemRunState& state,
                             ParticleBuffer& buffer, size_t from, float dt, const ParticleKiller& killer) const
{
    if (from == buffer.Count())
        return;
    buffer.SetCollisionEventsEnabled(collisionMessages);
    // The budget is copied here, before the run state's own is reduced below, so detection and the
    // window's advance use the same number. The kill speed is squared so that the later test needs
    // no square root.
    const CollisionParameters parameters{ 1.0f - bounce,        energyLossOnCollision, minKillSpeed * minKillSpeed,
                                          particleRadius,       1.0f - dampen,         state.raycastBudget,
                                          state.nextRaycastIndex, voxelSize };
    // As many hits as the buffer holds particles: the storage grows with the
    // buffer, not with each new largest count.
    if (m_KeptHits.capacity() < buffer.position.capacity())
        m_KeptHits.reserve(buffer.position.capacity());
    // The results must be declared before the guard: destruction runs in reverse, so the guard
    // returns the storage while the results still exist, on the early return too.
    CollisionResults results;
    const KeptHits kept(results, m_KeptHits);
    if (type == kPlanes)
        DetectPlaneCollisions(results, state, buffer, parameters, from);
    else
    {
        const size_t start =
            DetectWorldCollisions(results, settings, state, buffer, parameters, from, collidesWith.m_Bits, dt);
        // The next update's window goes on where this one ended; a budget
        // past the count leaves it past the count (so it starts over).
        state.nextRaycastIndex = int32_t(std::min<int64_t>(int64_t(start) + parameters.raycastBudget, INT32_MAX));
        // Only rays really cast are paid for. With 100 particles, a budget of 30 and a window
        // starting at 90, 10 rays are cast, 20 remain and the next index is 120, which restarts
        // the window.
        state.raycastBudget = std::max(0, state.raycastBudget - results.raycastCount);
    }
    // The cached count is the number of lookups, not of surfaces found, so a world update with no
    // budget left still goes on to resolve its cached hits.
    if (results.raycastCount == 0 && results.cachedCount == 0 && results.planeHitCount == 0)
        return;
    ResolveCollisions(type != kPlanes, settings, state, buffer, parameters, results, from, dt, killer);
    if (buffer.GetCollisionEventsEnabled())
        buffer.collisionEvents.SortCurrent();
}

void CollisionModule::DetectPlaneCollisions(CollisionResults& results, const ParticleSystemRunState& state,
                                            const ParticleBuffer& buffer, const CollisionParameters& parameters,
                                            size_t from)
{
    const size_t count = buffer.Count();
    // Sized for the whole buffer rather than the processed range, so that a hit and its particle
    // share one index.
    results.hits.resize(count);
    for (size_t i = from; i < count; ++i)
    {
        CollisionHit& hit = results.hits[i];
        hit = CollisionHit();
        // Only the first plane the particle touches counts.
        for (const CollisionPlane& plane : state.collisionPlanes)
            if (Dot(plane.normal, buffer.position[i]) + plane.distance <= parameters.radius)
            {
                hit.normal = plane.normal;
                hit.distance = plane.distance;
                ++results.planeHitCount;
                break;
            }
    }
}

// Walks the hits with an index that advances only past survivors, because a kill puts the last
// particle into the current slot. The local count is the live range until the buffer is resized at
// the end.
void CollisionModule::ResolveCollisions(bool isWorld, const ParticleSystemMainSettings& settings,
                                        const ParticleSystemRunState& state, ParticleBuffer& buffer,
                                        const CollisionParameters& parameters, CollisionResults& results, size_t from,
                                        float dt, const ParticleKiller& killer) const
{
    // World contacts are lifted by this small offset along the normal, so the particle does not
    // end exactly on the surface; plane contacts keep the particle radius instead.
    const float e = isWorld ? 1e-5f : parameters.radius;
    size_t count = buffer.Count();
    for (size_t i = from; i < count;)
    {
        const CollisionHit hit = results.hits[i];
        if (hit.distance == CollisionHit::kNoHit)
        {
            ++i;
            continue;
        }
        const Vector3f v = buffer.velocity[i] + std::as_const(buffer.animatedVelocity)[i];
        const Vector3f s = v * dt;
        const Vector3f x = buffer.position[i];
        const Vector3f& n = hit.normal;
        const float d = hit.distance;
        Vector3f contact;
        if (isWorld)
        {
            // f is the fraction of the step at which the surface is met. Starting 1 above a floor
            // and moving 4 down gives h = -4 and f = 0.25.
            const float h = Dot(n, s);
            const Vector3f p0 = x - s;
            const float f = -(d + Dot(n, p0)) / h;
            // A cached surface the particle moves away from, or one its step
            // does not cross, is not touched.
            if (!hit.exact && (h >= 0.0f || f < 0.0f || f > 1.0f))
            {
                ++i;
                continue;
            }
            contact = p0 + s * f + n * e;
        }
        else
        {
            // g is the signed distance to the plane and k the speed along its normal. With radius
            // 0.5, g = 0.2 and k = -3, the factor is -0.1, so the particle goes back 0.1 seconds
            // to a distance of 0.5.
            const float g = Dot(n, x) + d;
            const float k = Dot(n, v);
            // Farther than the radius, or resting on the plane.
            if (g > e || k == 0.0f)
            {
                ++i;
                continue;
            }
            contact = x + v * (-(g - e) / k);
        }
        ApplyCollisionResponse(settings, state, buffer, i, parameters, x, v, contact, hit);
        // The sub-emitters read the new position and velocity, not the
        // lifetime the response shortened.
        if (killer.collided != nullptr)
            killer.collided(killer.context, buffer, i);
        // Read again after the response, so the kill speed is compared with the speed after dampen
        // and bounce, not the speed of impact.
        const Vector3f after = buffer.velocity[i] + std::as_const(buffer.animatedVelocity)[i];
        if (buffer.lifetime[i] < 0.0f || parameters.minKillSpeedSquared > SqrMagnitude(after))
        {
            // The last hit has to follow the last particle into slot i. The index stays put so
            // that the moved particle gets its own collision resolved.
            results.hits[i] = results.hits[count - 1];
            count = killer.kill(killer.context, buffer, i, count);
            continue;
        }
        ++i;
    }
    buffer.Resize(count);
}

// Position and velocity get the same treatment: mirror about the surface, scale by dampen, then
// take away the share of the normal part that bounce does not return. With bounce 0.5, no dampen
// and a contact at height 0.5, a particle at 0.2 falling at 3 ends at 0.65, rising at 1.5.
void CollisionModule::ApplyCollisionResponse(const ParticleSystemMainSettings& settings,
                                             const ParticleSystemRunState& state, ParticleBuffer& buffer, size_t i,
                                             const CollisionParameters& parameters, const Vector3f& x,
                                             const Vector3f& v, const Vector3f& c, const CollisionHit& hit)
{
    const Vector3f& n = hit.normal;
    const float b = parameters.oneMinusBounce, q = parameters.oneMinusDampen;
    Vector3f r = x - c;
    r = r - n * (2.0f * Dot(r, n));
    r = r * q;
    r = r - n * (b * Dot(r, n));
    buffer.position[i] = c + r;
    Vector3f w = v - n * (2.0f * Dot(v, n));
    w = w * q;
    w = w - n * (b * Dot(w, n));
    // The animated part is added back wherever the total velocity is needed, so it is subtracted
    // here to make that total equal w.
    buffer.velocity[i] = w - std::as_const(buffer.animatedVelocity)[i];
    // The loss is a share of the starting lifetime, not of what remains: 0.25 of a lifetime of 8
    // costs 2 at each collision.
    buffer.lifetime[i] -= parameters.energyLoss * buffer.startLifetime[i];
    // Plane contacts carry no collider and make no event.
    if (buffer.GetCollisionEventsEnabled() && hit.colliderID != 0)
    {
        // Events carry the velocity before the bounce, and are put into world space when the
        // simulation is local.
        Vector3f point = c, normal = n, velocity = v;
        if (settings.moveWithTransform)
        {
            point = state.localToWorld.MultiplyPoint3(point);
            normal = state.localToWorld.MultiplyVector3(normal);
            velocity = state.localToWorld.MultiplyVector3(velocity);
        }
        buffer.collisionEvents.Add(
            CollisionEventStore::MakeEvent(point, normal, velocity, hit.colliderID, hit.bodyID));
    }
}

// Splits the range into a raycast window and the rest, which is looked up in the cache. At quality
// 0 the window is the whole range and the cache is neither read nor filled.
size_t CollisionModule::DetectWorldCollisions(CollisionResults& results, const ParticleSystemMainSettings& settings,
                                              const ParticleSystemRunState& state, const ParticleBuffer& buffer,
                                              const CollisionParameters& parameters, size_t from,
                                              uint32_t layerMask, float dt) const
{
    const size_t count = buffer.Count();
    const bool cached = quality > 0;
    size_t start = from, end = count;
    if (cached)
    {
        const int32_t next = state.nextRaycastIndex;
        // An index that is negative, before from or past the last particle restarts the window at
        // from, since the buffer may have shrunk or grown since the last update.
        start = next >= 0 && size_t(next) < count && size_t(next) >= from ? size_t(next) : from;
        end = std::min(count, start + size_t(std::max(0, parameters.raycastBudget)));
    }
    results.hits.resize(count);
    results.raycastCount = int(end - start);
    results.cachedCount = int((start - from) + (count - end));
    const bool local = settings.moveWithTransform;
    if (end > start)
    {
        // Cached rays run past the step, up to four voxels from its start, so the surface found
        // can serve later steps too; a voxel size of 0.5 gives a reach of 2. ResolveCollisions
        // therefore checks that the step really crosses it.
        const float reach = parameters.voxelSize > 0.0f ? 4.0f * parameters.voxelSize : parameters.voxelSize;
        std::vector<RaycastSegment> rays(end - start);
        std::vector<RaycastSegmentHit> hits(end - start);
        for (size_t j = start; j < end; ++j)
        {
            const Vector3f position = buffer.position[j];
            const Vector3f prev = position - (buffer.velocity[j] + buffer.animatedVelocity[j]) * dt;
            Vector3f stop = position;
            if (cached)
            {
                // A particle that did not move gets a zero direction instead of a division by
                // zero, and its ray ends where it starts.
                const Vector3f step = position - prev;
                const float length = Magnitude(step);
                stop = prev + (length > 0.0f ? step / length : Vector3f(0.0f, 0.0f, 0.0f)) * reach;
            }
            RaycastSegment& ray = rays[j - start];
            // Rays are numbered from the window's start, so the tag keeps the particle index: in a
            // window starting at 30, ray 5 belongs to particle 35.
            ray.m_Tag = std::int32_t(j);
            ray.m_From = local ? state.localToWorld.MultiplyPoint3(prev) : prev;
            ray.m_To = local ? state.localToWorld.MultiplyPoint3(stop) : stop;
            CollisionHit& record = results.hits[j];
            record = CollisionHit();
            record.exact = !cached;
            record.colliderID = record.bodyID = -1;
        }
        // Without a raycast interface nothing is found, and the records reset above remain as no
        // hit.
        IRaycast* raycast = IRaycastInstance();
        const int found = raycast != nullptr ? raycast->BatchRaycast(rays.data(), int(rays.size()), hits.data(),
                                                                     layerMask, cached)
                                             : 0;
        for (int h = 0; h < found; ++h)
        {
            const RaycastSegmentHit& hit = hits[size_t(h)];
            if (hit.segmentIndex < 0 || size_t(hit.segmentIndex) >= rays.size())
                continue;
            Vector3f point = hit.hit.point, normal = hit.hit.normal;
            if (local)
            {
                point = state.worldToLocal.MultiplyPoint3(point);
                normal = state.worldToLocal.MultiplyVector3(normal);
            }
            const RaycastSegment& ray = rays[size_t(hit.segmentIndex)];
            CollisionHit& record = results.hits[size_t(ray.m_Tag)];
            record.normal = normal;
            // Stores the plane through the hit point, so that the normal's dot product with a
            // point plus this distance is zero on the surface. An upward normal at height 3 gives
            // -3.
            record.distance = -Dot(normal, point);
            record.colliderID = hit.hit.colliderInstanceID;
            record.bodyID = hit.hit.rigidbodyInstanceID;
            if (cached)
                m_Cache.Insert(ray.m_From, ray.m_To - ray.m_From,
                               ParticleCollisionCache::Entry{ normal, record.distance, record.colliderID, record.bodyID },
                               parameters.voxelSize);
        }
    }
    // The lookups come after the raycasts, so surfaces inserted in this update can already answer
    // for the particles outside the window.
    if (start != from)
        LookupCachedHits(settings, state, buffer, parameters, results, from, start, dt);
    if (end < count)
        LookupCachedHits(settings, state, buffer, parameters, results, end, count, dt);
    return start;
}

// Keys are made from the world-space step, while the stored normal and distance are in the
// simulation's space, matching what the raycast part inserts. A miss leaves the record at no hit,
// which ResolveCollisions passes over.
int CollisionModule::LookupCachedHits(const ParticleSystemMainSettings& settings, const ParticleSystemRunState& state,
                                      const ParticleBuffer& buffer, const CollisionParameters& parameters,
                                      CollisionResults& results, size_t first, size_t end, float dt) const
{
    int found = 0;
    for (size_t i = first; i < end; ++i)
    {
        CollisionHit& record = results.hits[i];
        record = CollisionHit();
        record.colliderID = record.bodyID = -1;
        Vector3f position = buffer.position[i];
        Vector3f prev = position - (buffer.velocity[i] + buffer.animatedVelocity[i]) * dt;
        if (settings.moveWithTransform)
        {
            prev = state.localToWorld.MultiplyPoint3(prev);
            position = state.localToWorld.MultiplyPoint3(position);
        }
        ParticleCollisionCache::Entry entry;
        if (!m_Cache.Lookup(prev, position - prev, entry, parameters.voxelSize))
            continue;
        record.normal = entry.normal;
        record.distance = entry.distance;
        record.colliderID = entry.colliderID;
        record.bodyID = entry.bodyID;
        ++found;
    }
    return found;
}
