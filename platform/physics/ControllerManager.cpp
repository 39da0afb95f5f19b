// The character-controller manager: controllers as kinematic capsule actors,
// all memory from the manager's allocator.
#include "platform/physics/ControllerManager.h"

#include "platform/physics/KitMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

namespace qphys
{
namespace
{
// The capsule's actor and the sweeps work in floats: a place a float cannot
// hold is no place for the controller.
bool ccFinite(const double p[3])
{
    return std::fabs(p[0]) <= FLT_MAX && std::fabs(p[1]) <= FLT_MAX && std::fabs(p[2]) <= FLT_MAX;
}
float ccDot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// In doubles: the squares of a motion past 1.8e19 overflow a float, which
// left no direction to sweep along and let the motion pass through walls.
float ccLength(const Vec3& v)
{
    const double length = std::sqrt((double)v.x * v.x + (double)v.y * v.y + (double)v.z * v.z);
    return length <= FLT_MAX ? (float)length : INFINITY;
}
Vec3 ccScaled(const Vec3& v, float s) { return Vec3{v.x * s, v.y * s, v.z * s}; }
Vec3 ccMinus(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 ccCross(const Vec3& a, const Vec3& b)
{
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
void ccAdvance(double p[3], const Vec3& d)
{
    p[0] += d.x;
    p[1] += d.y;
    p[2] += d.z;
}

enum ControllerPassKind
{
    kPassUp,
    kPassSide,
    kPassDown
};
constexpr int kControllerSlideIterations = 8;
constexpr uint32_t kControllerSweepHits = 64;
constexpr float kControllerContactGap = 1e-3f;
constexpr float kControllerSweepBack = 0.05f;
constexpr float kControllerGraze = 1e-3f;
constexpr float kControllerFaceProbe = 0.02f;
constexpr float kControllerFaceAgreement = 0.995f;
} // namespace

bool CapsuleControllerDesc::valid() const
{
    if (usePositionD && !ccFinite(positionD))
        return false;
    return detail::finite(position) && detail::finite(radius) && detail::finite(height) && radius > 0 &&
           height > 0 && detail::finite(skinWidth) && skinWidth >= 0 && detail::finite(stepOffset) &&
           stepOffset >= 0 && detail::finite(slopeLimit) && slopeLimit >= 0;
}

Vec3 CapsuleController::getPosition() const
{
    return Vec3{(float)m_position[0], (float)m_position[1], (float)m_position[2]};
}

void CapsuleController::getPositionD(double out[3]) const
{
    out[0] = m_position[0];
    out[1] = m_position[1];
    out[2] = m_position[2];
}


bool CapsuleController::setPosition(const double position[3])
{
    if (!ccFinite(position))
        return false;
    std::copy(position, position + 3, m_position);
    placeActor();
    return true;
}

void CapsuleController::placeActor()
{
    m_actor->setGlobalPosition(getPosition());
}

bool CapsuleController::setRadius(float radius)
{
    if (!detail::finite(radius) || !(radius > 0))
        return false;
    m_radius = radius;
    m_actor->getShapes()[0]->setRadius(radius);
    return true;
}

bool CapsuleController::setHeight(float height)
{
    if (!detail::finite(height) || !(height > 0))
        return false;
    m_height = height;
    m_actor->getShapes()[0]->setHeight(height);
    return true;
}

bool CapsuleController::setStepOffset(float offset)
{
    if (!detail::finite(offset) || offset < 0)
        return false;
    m_stepOffset = offset;
    return true;
}

void CapsuleController::setCollision(bool enabled)
{
    if (enabled)
        m_actor->clearActorFlag(kActorDisableCollision);
    else
        m_actor->raiseActorFlag(kActorDisableCollision);
}

bool CapsuleController::getCollision() const { return !m_actor->readActorFlag(kActorDisableCollision); }

bool CapsuleController::sweepClosest(const double position[3], const Vec3& motion, uint32_t activeGroups,
                                     SweepHit& closest)
{
    const float len = ccLength(motion);
    if (!(len > 0))
        return false;
    // Bullet's sweep misses a surface it starts a hair from: each sweep
    // starts a little behind the capsule and what it meets in that stretch
    // counts as touching at once.
    const Vec3 dir = ccScaled(motion, 1.0f / len);
    const float half = 0.5f * m_height;
    const Vec3 c{(float)position[0] - dir.x * kControllerSweepBack, (float)position[1] - dir.y * kControllerSweepBack,
                 (float)position[2] - dir.z * kControllerSweepBack};
    Capsule capsule;
    capsule.p0 = Vec3{c.x, c.y - half, c.z};
    capsule.p1 = Vec3{c.x, c.y + half, c.z};
    // The skin width is the contact offset: the sweep's capsule is that much
    // wider, so that the capsule rests the skin width away from what it meets.
    capsule.radius = m_radius + m_skinWidth;
    const float swept = len + kControllerSweepBack;
    if (m_hits.size() < kControllerSweepHits)
        m_hits.resize(kControllerSweepHits);
    SweepHit* hits = m_hits.data();
    const uint32_t n = m_actor->getScene().linearCapsuleSweep(capsule, ccScaled(dir, swept),
                                                              kAllShapes | kSweepAllHits, kControllerSweepHits, hits,
                                                              activeGroups, m_actor);
    bool found = false;
    for (uint32_t i = 0; i < n; ++i)
    {
        const Shape* shape = hits[i].hitShape;
        // Triggers and capsules whose collisions are switched off never stop
        // a controller; nor does its own capsule, which the sweep starts in.
        if (shape == nullptr || &shape->getActor() == m_actor || shape->isTrigger() ||
            shape->getActor().readActorFlag(kActorDisableCollision))
            continue;
        SweepHit hit = hits[i];
        const float normalLength = ccLength(hit.normal);
        if (!(normalLength > 1e-6f))
            continue;
        hit.normal = ccScaled(hit.normal, 1.0f / normalLength);
        if (ccDot(hit.normal, dir) > 0)
            hit.normal = ccScaled(hit.normal, -1.0f);
        // A surface the motion only grazes does not stop it.
        if (-ccDot(hit.normal, dir) < kControllerGraze)
            continue;
        hit.t = std::max(0.0f, hit.t * swept - kControllerSweepBack) / len;
        if (!found || hit.t < closest.t)
            closest = hit;
        found = true;
    }
    return found;
}

void CapsuleController::touched(const SweepHit& hit, const Vec3& dir, float moveLength)
{
    if (std::find(m_touched.begin(), m_touched.end(), hit.hitShape) != m_touched.end())
        return;
    m_touched.push_back(hit.hitShape);
    PendingHit pending;
    pending.shape = hit.hitShape;
    pending.point = hit.point;
    pending.normal = hit.normal;
    pending.dir = dir;
    pending.length = moveLength;
    m_pending.push_back(pending);
}

bool CapsuleController::touchesFace(const SweepHit& hit)
{
    // A contact on the inside of a face has that face's normal; at an edge the
    // ray back along the contact normal meets one of the faces beside it,
    // whose normal is another.
    Ray ray;
    ray.origin = Vec3{hit.point.x + hit.normal.x * kControllerFaceProbe, hit.point.y + hit.normal.y * kControllerFaceProbe,
                      hit.point.z + hit.normal.z * kControllerFaceProbe};
    ray.dir = ccScaled(hit.normal, -1.0f);
    RaycastHit face;
    if (hit.hitShape == nullptr || !hit.hitShape->raycast(ray, 2 * kControllerFaceProbe, face))
        return false;
    const float length = ccLength(face.worldNormal);
    return length > 1e-6f && ccDot(face.worldNormal, hit.normal) > kControllerFaceAgreement * length;
}

uint32_t CapsuleController::slide(double position[3], const Vec3& motion, uint32_t activeGroups, float minDistance,
                                  int kind, double footHeight, Vec3* groundNormal, float* groundHeight)
{
    Vec3 remaining = motion;
    Vec3 previous;
    bool hasPrevious = false;
    bool touchedAny = false;
    for (int iteration = 0; iteration < kControllerSlideIterations; ++iteration)
    {
        const float len = ccLength(remaining);
        if (!(len > 1e-7f) || len < minDistance)
            break;
        const Vec3 dir = ccScaled(remaining, 1.0f / len);
        SweepHit hit;
        if (!sweepClosest(position, remaining, activeGroups, hit))
        {
            ccAdvance(position, remaining);
            break;
        }
        touchedAny = true;
        touched(hit, dir, len);
        Vec3 normal = hit.normal;
        // Stop a hair short of the contact along the normal, so that the next
        // sweep starts clear of the surface.
        const float distance = hit.t * len;
        const float approach = -ccDot(dir, normal);
        const float backOff = kControllerContactGap / approach;
        const float moved = std::max(0.0f, distance - backOff);
        ccAdvance(position, ccScaled(dir, moved));
        if (kind == kPassDown && groundNormal != nullptr)
        {
            *groundNormal = normal;
            *groundHeight = hit.point.y;
        }
        // The lift and the drop stop at what they meet; the drop slides only
        // down a slope too steep to stand on.
        if (kind == kPassUp || (kind == kPassDown && normal.y >= m_slopeLimit))
            break;
        if (kind == kPassSide && normal.y > 0 &&
            (normal.y < m_slopeLimit || ((double)hit.point.y - footHeight > m_stepOffset && !touchesFace(hit))))
        {
            // Too steep, or an edge above the step offset: a wall. A walkable
            // face is walked up whatever the step offset and the stride.
            normal.y = 0;
            const float flat = ccLength(normal);
            if (!(flat > 1e-6f))
                break;
            normal = ccScaled(normal, 1.0f / flat);
        }
        Vec3 rest = ccScaled(dir, len - moved);
        rest = ccMinus(rest, ccScaled(normal, ccDot(rest, normal)));
        if (hasPrevious && ccDot(rest, previous) < 0)
        {
            // Between two faces: along the crease, or nowhere.
            const Vec3 crease = ccCross(previous, normal);
            const float creaseLength2 = ccDot(crease, crease);
            if (!(creaseLength2 > 1e-10f))
                break;
            rest = ccScaled(crease, ccDot(rest, crease) / creaseLength2);
        }
        previous = normal;
        hasPrevious = true;
        remaining = rest;
    }
    if (!touchedAny)
        return 0;
    return kind == kPassUp ? kControllerCollisionUp : kind == kPassSide ? kControllerCollisionSides
                                                                         : kControllerCollisionDown;
}

void CapsuleController::move(const Vec3& displacement, uint32_t activeGroups, float minDistance, uint32_t& flags)
{
    flags = 0;
    if (!detail::finite(displacement) || !std::isfinite(ccLength(displacement)))
        return;
    if (!detail::finite(minDistance) || minDistance < 0)
        minDistance = 0;
    const Vec3 side{displacement.x, 0, displacement.z};
    const float sideLength = ccLength(side);
    const float up = std::max(0.0f, displacement.y);
    const float down = std::max(0.0f, -displacement.y);
    const double footHeight = m_position[1] - 0.5 * m_height - m_radius - m_skinWidth - kControllerContactGap;

    double position[3];
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // A second attempt walks without the lift: the first one climbed
        // onto ground too steep to stand on.
        // A step is never taller than the capsule: a larger offset lifts it no
        // higher (a huge one would run the sweeps where floats lose the floor).
        const float lift = attempt == 0 && sideLength > 0 && sideLength >= minDistance
                               ? std::min(m_stepOffset, m_height + 2 * m_radius)
                               : 0.0f;
        std::copy(m_position, m_position + 3, position);
        m_touched.clear();
        m_pending.clear();
        flags = 0;
        if (up + lift > 0)
            flags |= slide(position, Vec3{0, up + lift, 0}, activeGroups, minDistance, kPassUp, footHeight, nullptr, nullptr);
        const float lifted = std::max(0.0f, std::min(lift, (float)(position[1] - m_position[1]) - up));
        if (sideLength > 0)
            flags |= slide(position, side, activeGroups, minDistance, kPassSide, footHeight, nullptr, nullptr);
        Vec3 ground{0, 1, 0};
        float groundHeight = 0;
        uint32_t dropFlags = 0;
        if (lifted + down > 0)
            dropFlags = slide(position, Vec3{0, -(lifted + down), 0}, activeGroups, minDistance, kPassDown,
                              footHeight, &ground, &groundHeight);
        flags |= dropFlags;
        // The lift carried the capsule onto ground too steep to stand on, or
        // onto an edge higher than the step offset.
        const bool climbedTooFar =
            lift > 0 && dropFlags != 0 &&
            ((ground.y < m_slopeLimit && position[1] > m_position[1] + 1e-5) ||
             (double)groundHeight - footHeight > (double)m_stepOffset + kControllerContactGap);
        if (!climbedTooFar)
            break;
    }
    if (!ccFinite(position))
    {
        // Refused whole: the capsule stays, nothing is reported.
        flags = 0;
        m_pending.clear();
        return;
    }
    std::copy(position, position + 3, m_position);
    placeActor();
    // Reports go out after the move, so that a handler sees the capsule where
    // it ended and a retried attempt reports nothing twice.
    std::vector<PendingHit> pending;
    pending.swap(m_pending);
    for (const PendingHit& p : pending)
    {
        if (m_callback == nullptr)
            break;
        CapsuleController* other = m_manager != nullptr ? m_manager->controllerOfActor(&p.shape->getActor()) : nullptr;
        if (other != nullptr)
        {
            ControllersHit hit;
            hit.controller = this;
            hit.other = other;
            m_callback->onControllerHit(hit);
            continue;
        }
        ControllerShapeHit hit;
        hit.controller = this;
        hit.shape = p.shape;
        hit.worldPos[0] = p.point.x;
        hit.worldPos[1] = p.point.y;
        hit.worldPos[2] = p.point.z;
        hit.worldNormal = p.normal;
        hit.dir = p.dir;
        hit.length = p.length;
        m_callback->onShapeHit(hit);
    }
}

CapsuleController* ControllerManager::createController(Scene& scene, const CapsuleControllerDesc& desc)
{
    if (!desc.valid())
        return nullptr;
    CapsuleShapeDesc shape;
    shape.radius = desc.radius;
    shape.height = desc.height;
    BodyDesc body;
    body.flags |= kBodyKinematic;
    ActorDesc actor;
    actor.globalPose.p = desc.position;
    actor.body = &body;
    actor.shapes.push_back(&shape);
    Actor* created = scene.createActor(actor);
    if (created == nullptr)
        return nullptr;
    void* memory = m_allocator.allocate(sizeof(CapsuleController), 16);
    if (memory == nullptr)
    {
        scene.releaseActor(*created);
        return nullptr;
    }
    CapsuleController* controller = new (memory) CapsuleController();
    controller->m_actor = created;
    controller->m_manager = this;
    controller->m_callback = desc.callback;
    controller->userData = desc.userData;
    controller->m_radius = desc.radius;
    controller->m_height = desc.height;
    controller->m_stepOffset = desc.stepOffset;
    controller->m_slopeLimit = desc.slopeLimit;
    controller->m_skinWidth = desc.skinWidth;
    if (desc.usePositionD)
        std::copy(desc.positionD, desc.positionD + 3, controller->m_position);
    else
        controller->m_position[0] = desc.position.x, controller->m_position[1] = desc.position.y,
        controller->m_position[2] = desc.position.z;
    controller->placeActor();
    m_controllers.push_back(controller);
    return controller;
}

void ControllerManager::releaseController(CapsuleController& controller)
{
    auto it = std::find(m_controllers.begin(), m_controllers.end(), &controller);
    if (it == m_controllers.end())
        return;
    m_controllers.erase(it);
    controller.m_actor->getScene().releaseActor(*controller.m_actor);
    controller.~CapsuleController();
    m_allocator.release(&controller);
}

CapsuleController* ControllerManager::controllerOfActor(const Actor* actor) const
{
    for (CapsuleController* controller : m_controllers)
        if (controller->m_actor == actor)
            return controller;
    return nullptr;
}

void ControllerManager::purgeControllers()
{
    while (!m_controllers.empty())
        releaseController(*m_controllers.back());
}

ControllerManager* createControllerManager(Allocator& allocator)
{
    void* memory = allocator.allocate(sizeof(ControllerManager), 16);
    return memory != nullptr ? new (memory) ControllerManager(allocator) : nullptr;
}

void releaseControllerManager(ControllerManager& manager)
{
    manager.purgeControllers();
    Allocator& allocator = manager.allocator();
    manager.~ControllerManager();
    allocator.release(&manager);
}
} // namespace qphys
