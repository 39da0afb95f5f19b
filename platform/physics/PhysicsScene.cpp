// A scene: a Bullet discrete dynamics world with the kit's filtering per
// shape pair, its material combination per contact point, one step of exactly
// the time given per fetch, and the contact and trigger reports after it.
#include "platform/physics/ClothKit.h"
#include "platform/physics/KitMath.h"
#include "platform/physics/PhysicsKit.h"
#include "platform/physics/SceneWorld.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

namespace qphys
{
btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
btTransform toBt(const Pose& pose) { return btTransform(toBt(pose.q), toBt(pose.p)); }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
Pose fromBt(const btTransform& t) { return {fromBt(t.getRotation()), fromBt(t.getOrigin())}; }
Pose multiply(const Pose& a, const Pose& b) { return fromBt(toBt(a) * toBt(b)); }
Pose inverse(const Pose& a) { return fromBt(toBt(a).inverse()); }

void* bulletAllocate(size_t size) { return btAlignedAlloc(size, 16); }
void bulletRelease(void* memory) { btAlignedFree(memory); }

// Each shape owns its geometry, which names it, and an actor's compound
// holds its shapes' geometries in list order: the shape comes from what the
// narrow phase has just read, not from the actor's list, which per contact
// point of a step would be one more line to fetch.
Shape* SceneWorld::shapeOf(const btCollisionObject* object, int childIndex)
{
    const btCollisionShape* geometry = object->getCollisionShape();
    if (!object->getUserPointer() || !geometry)
        return nullptr;
    if (geometry->isCompound())
    {
        const auto* compound = static_cast<const btCompoundShape*>(geometry);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
            return nullptr;
        geometry = compound->getChildShape(childIndex);
    }
    // A lone geometry is the shape whatever the index says: against a
    // triangle mesh Bullet gives the triangle's index there.
    return static_cast<Shape*>(geometry->getUserPointer());
}

namespace
{
struct KitDispatcher : btCollisionDispatcher
{
    KitDispatcher(btCollisionConfiguration* config, SceneWorld& w) : btCollisionDispatcher(config), world(w) {}
    SceneWorld& world;
    btManifoldArray scratch;
};

// Bullet stops simulating a body whose bounds, swept over one step, pass
// 1e6, and no wake-up, pose or velocity brings it back; a step of such a
// speed would also have carried it where a float keeps no usable place.
// Before the step moves anything, a body that fast (or whose velocities are
// not finite) is stopped where it is.
struct KitDynamicsWorld : btDiscreteDynamicsWorld
{
    KitDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                     btCollisionConfiguration* config, SceneWorld& w)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), world(w)
    {
    }
    void integrateTransforms(btScalar timeStep) override
    {
        const btScalar limit = kMaxStepTravel / timeStep;
        for (Actor* actor : world.actors)
        {
            const btRigidBody* body = SceneWorld::bodyOf(*actor);
            if (!body->isActive() || body->isStaticOrKinematicObject())
                continue;
            const btVector3& v = body->getLinearVelocity();
            const btVector3& spin = body->getAngularVelocity();
            if (!(v.length2() < limit * limit) || !std::isfinite(spin.length2()))
                world.restoreBody(*actor);
        }
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    }
    SceneWorld& world;
};

struct KitFilter : btOverlapFilterCallback
{
    explicit KitFilter(SceneWorld& w) : world(w) {}
    SceneWorld& world;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        const auto* a = static_cast<const Actor*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        const auto* b = static_cast<const Actor*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        return a && b && world.actorPairAllowed(*a, *b);
    }
};

float combine(float a, float b, int mode)
{
    switch (mode)
    {
    case kCombineMin:
        return std::min(a, b);
    case kCombineMultiply:
        return a * b;
    case kCombineMax:
        return std::max(a, b);
    default:
        return 0.5f * (a + b);
    }
}

// Inside a compound Bullet writes a triangle's part and index over the
// child's index; the triangle's wrapper still hangs under its child's, which
// gives the child back, so the contact finds its shape. A lone mesh's
// triangle hangs under the object's own wrapper and keeps its index.
bool KitContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int,
                     const btCollisionObjectWrapper* wrap1, int part1, int)
{
    auto child = [](const btCollisionObjectWrapper* wrap, int part, int& partOut, int& indexOut) {
        if (part >= 0 && wrap && wrap->m_parent && wrap->m_parent->m_parent)
        {
            partOut = -1;
            indexOut = wrap->m_parent->m_index;
        }
    };
    child(wrap0, part0, point.m_partId0, point.m_index0);
    child(wrap1, part1, point.m_partId1, point.m_index1);
    return false;
}

// After Bullet's narrow phase for one pair of objects: points between shapes
// that must not collide go, trigger points become trigger overlaps and go,
// and the rest take their materials.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    if (!pair.m_algorithm)
        return;
    auto& kit = static_cast<KitDispatcher&>(dispatcher);
    SceneWorld& w = kit.world;
    kit.scratch.resize(0);
    pair.m_algorithm->getAllContactManifolds(kit.scratch);
    for (int m = 0; m < kit.scratch.size(); ++m)
    {
        btPersistentManifold* manifold = kit.scratch[m];
        for (int i = manifold->getNumContacts() - 1; i >= 0; --i)
        {
            btManifoldPoint& point = manifold->getContactPoint(i);
            Shape* s0 = SceneWorld::shapeOf(manifold->getBody0(), point.m_index0);
            Shape* s1 = SceneWorld::shapeOf(manifold->getBody1(), point.m_index1);
            if (!s0 || !s1 || !w.shapePairAllowed(*s0, *s1))
            {
                manifold->removeContactPoint(i);
                continue;
            }
            if (s0->isTrigger() || s1->isTrigger())
            {
                if (point.getDistance() <= kTouchMargin)
                {
                    Shape* trigger = s0->isTrigger() ? s0 : s1;
                    Shape* other = trigger == s0 ? s1 : s0;
                    TriggerPairState& state = w.triggers[std::make_pair(trigger, other)];
                    state.trigger = trigger;
                    state.other = other;
                    state.insideNow = true;
                }
                manifold->removeContactPoint(i);
                continue;
            }
            w.combineMaterials(point, *s0, *s1);
            // Bullet makes points before the surfaces meet and lets the solver
            // close the gap first, which eats a bounce. A bouncy point the
            // bodies reach within this step counts as touching now.
            if (point.m_combinedRestitution > 0 && point.getDistance() > 0 && w.stepDt > 0)
            {
                const btRigidBody* b0 = btRigidBody::upcast(manifold->getBody0());
                const btRigidBody* b1 = btRigidBody::upcast(manifold->getBody1());
                const btVector3 v0 = b0->getVelocityInLocalPoint(point.getPositionWorldOnA() - b0->getCenterOfMassPosition());
                const btVector3 v1 = b1->getVelocityInLocalPoint(point.getPositionWorldOnB() - b1->getCenterOfMassPosition());
                const btScalar approach = -(v0 - v1).dot(point.m_normalWorldOnB);
                if (approach * w.stepDt >= point.getDistance())
                    point.m_distance1 = 0;
            }
        }
    }
}
} // namespace

bool SceneWorld::shapePairAllowed(const Shape& a, const Shape& b) const
{
    const Actor& A = a.m_actor;
    const Actor& B = b.m_actor;
    if (&A == &B || a.m_wheel || b.m_wheel || ((A.m_actorFlags | B.m_actorFlags) & kActorDisableCollision))
        return false;
    const bool ta = a.isTrigger(), tb = b.isTrigger();
    if (ta && tb)
        return false;
    if (ta || tb)
    {
        if (!A.m_dynamic && !B.m_dynamic)
            return false;
    }
    else if (!(A.m_dynamic && !A.isKinematic()) && !(B.m_dynamic && !B.isKinematic()))
        return false;
    if (!((groupCollision[a.m_group] >> b.m_group) & 1u))
        return false;
    if (!ignoredPairs.empty() && (ignoredPairs.count(key(&a, &b)) || ignoredPairs.count(key(&A, &B))))
        return false;
    return true;
}

bool SceneWorld::actorPairAllowed(const Actor& a, const Actor& b) const
{
    if (&a == &b || (!a.m_dynamic && !b.m_dynamic))
        return false;
    for (const Shape* sa : a.m_shapes)
        for (const Shape* sb : b.m_shapes)
            if (shapePairAllowed(*sa, *sb))
                return true;
    return false;
}

const Material& SceneWorld::materialOf(const Shape& shape) const
{
    const Material* m = shape.m_material < materials.size() ? materials[shape.m_material] : nullptr;
    return m ? *m : *materials[0];
}

namespace
{
bool anisotropic(const Material& m)
{
    const Vec3 d = m.getDirOfAnisotropy();
    return (m.getFlags() & kMaterialAnisotropic) && d.x * d.x + d.y * d.y + d.z * d.z > 1e-12f;
}

// The friction a material brings to a point: an anisotropic one brings the
// larger of its two, and its body's anisotropic factors scale it back along
// the other direction.
float pointFriction(const Material& m)
{
    return anisotropic(m) ? std::max(m.getDynamicFriction(), m.getDynamicFrictionV()) : m.getDynamicFriction();
}
} // namespace

void SceneWorld::combineMaterials(btManifoldPoint& point, const Shape& a, const Shape& b) const
{
    const Material& ma = materialOf(a);
    const Material& mb = materialOf(b);
    point.m_combinedFriction = combine(pointFriction(ma), pointFriction(mb),
                                       std::max(ma.getFrictionCombineMode(), mb.getFrictionCombineMode()));
    point.m_combinedRestitution = combine(ma.getRestitution(), mb.getRestitution(),
                                          std::max(ma.getRestitutionCombineMode(), mb.getRestitutionCombineMode()));
}

void SceneWorld::applyAnisotropy()
{
    for (Actor* actor : actors)
    {
        btRigidBody* body = actor->m_body;
        const Shape* source = nullptr;
        for (const Shape* shape : actor->m_shapes)
            if (!shape->isTrigger() && anisotropic(materialOf(*shape)))
            {
                source = shape;
                break;
            }
        if (!source)
        {
            if (body->hasAnisotropicFriction())
                body->setAnisotropicFriction(btVector3(1, 1, 1), btCollisionObject::CF_ANISOTROPIC_FRICTION_DISABLED);
            continue;
        }
        // Bullet scales the friction direction per axis of the body (its mass
        // frame): the second friction along the direction, the first across,
        // blended by the direction's square components on each axis.
        const Material& m = materialOf(*source);
        const float top = pointFriction(m);
        const float across = top > 0 ? m.getDynamicFriction() / top : 1.0f;
        const float along = top > 0 ? m.getDynamicFrictionV() / top : 1.0f;
        const btVector3 inShape = toBt(m.getDirOfAnisotropy()).normalized();
        const btVector3 inBody =
            btMatrix3x3(toBt(actor->bodyFrame().q)).transpose() * (btMatrix3x3(toBt(source->m_localPose.q)) * inShape);
        btVector3 factors;
        for (int i = 0; i < 3; ++i)
            factors[i] = across + (along - across) * inBody[i] * inBody[i];
        body->setAnisotropicFriction(factors, btCollisionObject::CF_ANISOTROPIC_FRICTION);
    }
}

void SceneWorld::refreshFilter()
{
    filterDirty = false;
    for (Actor* actor : actors)
        if (actor->m_body && actor->m_body->getBroadphaseHandle())
            world->refreshBroadphaseProxy(actor->m_body);
}

void SceneWorld::refreshBounds()
{
    if (!anyStaleBounds.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> guard(staleBoundsLock);
    refreshBoundsLocked();
}

void SceneWorld::refreshBoundsLocked()
{
    if (!anyStaleBounds.load(std::memory_order_acquire))
        return;
    for (Actor* actor : staleBounds)
    {
        actor->m_boundsStale = false;
        world->updateSingleAabb(actor->m_body);
    }
    staleBounds.clear();
    anyStaleBounds.store(false, std::memory_order_release);
}

void SceneWorld::forgetStaleBounds()
{
    std::lock_guard<std::mutex> guard(staleBoundsLock);
    for (Actor* actor : staleBounds)
        actor->m_boundsStale = false;
    staleBounds.clear();
    anyStaleBounds.store(false, std::memory_order_release);
}

// While the reports run a callback may release shapes and actors: their
// pairs are marked gone (the walks skip them) and erased after the walks.
void SceneWorld::forgetShape(const Shape* shape)
{
    for (auto it = triggers.begin(); it != triggers.end();)
    {
        const bool ends = it->second.trigger == shape || it->second.other == shape;
        if (ends && reporting)
            it->second.gone = true;
        it = ends && !reporting ? triggers.erase(it) : std::next(it);
    }
    for (auto& [k, state] : contacts)
        if (state.actors[0] == &shape->m_actor || state.actors[1] == &shape->m_actor)
        {
            state.quiet = true;
            if (reporting)
                std::erase_if(state.points,
                              [&](const ContactPoint& p) { return p.shapes[0] == shape || p.shapes[1] == shape; });
        }
}

void SceneWorld::forgetActor(const Actor* actor)
{
    for (const Shape* shape : actor->m_shapes)
        forgetShape(shape);
    for (auto it = contacts.begin(); it != contacts.end();)
    {
        const bool ends = it->second.actors[0] == actor || it->second.actors[1] == actor;
        if (ends && reporting)
            it->second.gone = true;
        it = ends && !reporting ? contacts.erase(it) : std::next(it);
    }
}

float SceneWorld::sdkParameter(int parameter) const { return scene.getSdk().getParameter(parameter); }

namespace
{
// NaN for any coordinate that is not finite, 0 otherwise: one test per body.
btScalar nonFiniteMark(const btVector3& v) { return v.x() * 0 + v.y() * 0 + v.z() * 0; }

bool finiteState(const btRigidBody& body)
{
    const btTransform& t = body.getWorldTransform();
    const btMatrix3x3& r = t.getBasis();
    return std::isfinite(nonFiniteMark(t.getOrigin()) + nonFiniteMark(r[0]) + nonFiniteMark(r[1]) +
                         nonFiniteMark(r[2]) + nonFiniteMark(body.getLinearVelocity()) +
                         nonFiniteMark(body.getAngularVelocity()));
}
} // namespace

void SceneWorld::settleBodies(bool clampSpin)
{
    // A negative limit would turn every spin around: none is below 0.
    const float sdkMax = std::max(0.0f, sdkParameter(kParamMaxAngularVelocity));
    for (Actor* actor : actors)
    {
        settleBody(*actor, clampSpin, sdkMax);
        // A fetch that did not stop the body ends its run of stops.
        if (!actor->m_stoppedThisFetch)
            actor->m_stopReported = false;
        actor->m_stoppedThisFetch = false;
    }
}

void SceneWorld::settleBody(Actor& actor, bool clampSpin, float sdkMax)
{
    if (!actor.m_dynamic || actor.isKinematic())
        return;
    btRigidBody* body = actor.m_body;
    if (body->getActivationState() == DISABLE_SIMULATION || !finiteState(*body))
    {
        restoreBody(actor);
        return;
    }
    if (!clampSpin)
        return;
    const float limit = actor.m_maxAngularVelocity < 0 ? sdkMax : actor.m_maxAngularVelocity;
    const btVector3 w = body->getAngularVelocity();
    const btScalar len = w.length();
    if (len > limit && len > 0)
        body->setAngularVelocity(w * (limit / len));
}

// A body Bullet stopped simulating was not moved by that step, and one
// caught before the step moves it has not moved either: it stays where it
// was, at rest and awake. A pose that is not finite has nothing to go back
// to: the body goes to the origin.
void SceneWorld::restoreBody(Actor& actor)
{
    // Once per body for a run of fetches that stop it: a body held too fast
    // would otherwise report every step.
    if (!actor.m_stopReported)
        ++stoppedBodies;
    actor.m_stopReported = actor.m_stoppedThisFetch = true;
    btRigidBody* body = actor.m_body;
    btTransform t = body->getWorldTransform();
    const btMatrix3x3& r = t.getBasis();
    if (!std::isfinite(nonFiniteMark(t.getOrigin()) + nonFiniteMark(r[0]) + nonFiniteMark(r[1]) + nonFiniteMark(r[2])))
        t = actor.bodyFromPose(Pose{});
    body->forceActivationState(ACTIVE_TAG);
    body->setDeactivationTime(0);
    body->setWorldTransform(t);
    body->setInterpolationWorldTransform(t);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body->clearForces();
    actor.m_smoothForce = {};
    actor.m_smoothTorque = {};
    actor.markBoundsStale();
}

void SceneWorld::sendReports()
{
    for (auto& [k, state] : contacts)
    {
        state.touchingNow = false;
        state.points.clear();
        state.normalImpulse = {};
        state.frictionImpulse = {};
    }
    // Without a group pair that asks for events no pair is followed.
    bool wanted = false;
    for (const auto& [groups, flags] : actorGroupPairFlags)
        wanted = wanted || flags != 0;
    const int manifolds = wanted || !contacts.empty() ? dispatcher->getNumManifolds() : 0;
    // Most manifolds of a scene join groups that ask for nothing (bodies
    // resting on the floor), nearly all the same two: the last answer is kept.
    uint32_t lastGroups = 0;
    bool lastAsked = false, lastKnown = false;
    const auto groupsAsk = [&](const Actor& a0, const Actor& a1) {
        const uint32_t groups = a0.m_group < a1.m_group ? (uint32_t(a0.m_group) << 16 | a1.m_group)
                                                        : (uint32_t(a1.m_group) << 16 | a0.m_group);
        if (!lastKnown || groups != lastGroups)
        {
            auto flags = actorGroupPairFlags.find(groups);
            lastGroups = groups;
            lastAsked = flags != actorGroupPairFlags.end() && flags->second != 0;
            lastKnown = true;
        }
        return lastAsked;
    };
    for (int m = 0; m < manifolds; ++m)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        auto* a0 = static_cast<Actor*>(manifold->getBody0()->getUserPointer());
        auto* a1 = static_cast<Actor*>(manifold->getBody1()->getUserPointer());
        if (!a0 || !a1)
            continue;
        // Pairs whose groups ask for nothing are not followed: unless
        // followed already, such a manifold is passed over whole.
        auto followed = contacts.empty() ? contacts.end() : contacts.find(key(a0, a1));
        if (followed == contacts.end() && !groupsAsk(*a0, *a1))
            continue;
        ContactPairState* state = nullptr;
        for (int i = 0; i < manifold->getNumContacts(); ++i)
        {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            if (point.getDistance() > kTouchMargin)
                continue;
            if (!state)
            {
                auto it = followed;
                if (it == contacts.end())
                {
                    it = contacts.emplace(key(a0, a1), ContactPairState{}).first;
                    it->second.actors[0] = a0;
                    it->second.actors[1] = a1;
                }
                state = &it->second;
                state->touchingNow = true;
            }
            const float sign = state->actors[0] == a0 ? 1.0f : -1.0f;
            ContactPoint cp;
            cp.shapes[0] = SceneWorld::shapeOf(manifold->getBody0(), point.m_index0);
            cp.shapes[1] = SceneWorld::shapeOf(manifold->getBody1(), point.m_index1);
            if (sign < 0)
                std::swap(cp.shapes[0], cp.shapes[1]);
            cp.point = fromBt(point.getPositionWorldOnB());
            cp.normal = fromBt(point.m_normalWorldOnB * sign);
            cp.separation = point.getDistance();
            cp.normalForce = stepDt > 0 ? point.getAppliedImpulse() / stepDt : 0;
            state->points.push_back(cp);
            const btVector3 normal = point.m_normalWorldOnB * (sign * point.getAppliedImpulse());
            const btVector3 friction = point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                       point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
            state->normalImpulse = fromBt(toBt(state->normalImpulse) + normal);
            state->frictionImpulse = fromBt(toBt(state->frictionImpulse) + friction * sign);
        }
    }
    reporting = true;
    for (auto it = contacts.begin(); it != contacts.end();)
    {
        ContactPairState& state = it->second;
        if (state.gone)
        {
            ++it;
            continue;
        }
        const Actor* a0 = state.actors[0];
        const Actor* a1 = state.actors[1];
        const uint16_t g0 = std::min(a0->m_group, a1->m_group), g1 = std::max(a0->m_group, a1->m_group);
        auto flags = actorGroupPairFlags.find(uint32_t(g0) << 16 | g1);
        uint32_t events = 0;
        if (state.touchingNow && !state.touching)
            events |= kContactStartTouch;
        if (state.touchingNow)
            events |= kContactTouch;
        if (!state.touchingNow && state.touching && !state.quiet)
            events |= kContactEndTouch;
        events &= flags == actorGroupPairFlags.end() ? 0u : flags->second;
        if (events && contactReport)
        {
            ContactPair pair;
            pair.actors[0] = state.actors[0];
            pair.actors[1] = state.actors[1];
            const float inv = stepDt > 0 ? 1.0f / stepDt : 0.0f;
            pair.sumNormalForce = {state.normalImpulse.x * inv, state.normalImpulse.y * inv,
                                   state.normalImpulse.z * inv};
            pair.sumFrictionForce = {state.frictionImpulse.x * inv, state.frictionImpulse.y * inv,
                                     state.frictionImpulse.z * inv};
            pair.points = state.points.data();
            pair.pointCount = static_cast<uint32_t>(state.points.size());
            contactReport->onContactNotify(pair, events);
        }
        state.touching = state.touchingNow;
        state.quiet = false;
        it = state.touching || state.gone ? std::next(it) : contacts.erase(it);
    }

    // A pair whose bodies all sleep is not looked at by Bullet: it stays.
    auto resting = [](const Actor& a) { return !a.m_dynamic || (!a.isKinematic() && a.isSleeping()); };
    for (auto it = triggers.begin(); it != triggers.end();)
    {
        TriggerPairState& state = it->second;
        if (state.gone)
        {
            ++it;
            continue;
        }
        const bool now = state.insideNow ||
                         (state.inside && resting(state.trigger->m_actor) && resting(state.other->m_actor));
        uint32_t status = 0;
        if (now && !state.inside)
            status = kTriggerEnter;
        else if (now)
            status = kTriggerStay;
        else if (state.inside)
            status = kTriggerLeave;
        status &= state.trigger->m_flags;
        if (status && triggerReport)
            triggerReport->onTrigger(*state.trigger, *state.other, status);
        state.inside = now;
        state.insideNow = false;
        it = now || state.gone ? std::next(it) : triggers.erase(it);
    }
    for (; stoppedBodies > 0; --stoppedBodies)
        scene.getSdk().report(kErrorInvalidOperation,
                              "fetchResults: a body went too fast for one step; it was stopped where it was", __FILE__,
                              __LINE__);
    reporting = false;
    std::erase_if(contacts, [](const auto& entry) { return entry.second.gone; });
    std::erase_if(triggers, [](const auto& entry) { return entry.second.gone; });
}

Scene::Scene(Sdk& sdk, const SceneDesc& desc) : m_sdk(sdk), m_world(std::make_unique<SceneWorld>(*this))
{
    SceneWorld& w = *m_world;
    std::fill(std::begin(w.groupCollision), std::end(w.groupCollision), 0xFFFFFFFFu);
    w.config = bulletNew<btDefaultCollisionConfiguration>();
    auto* dispatcher = bulletNew<KitDispatcher>(w.config, w);
    dispatcher->setNearCallback(NearCallback);
    // Bodies ask for it by their flag (see Actor's constructor).
    gContactAddedCallback = KitContactAdded;
    w.dispatcher = dispatcher;
    w.broadphase = bulletNew<btDbvtBroadphase>();
    w.solver = bulletNew<btSequentialImpulseConstraintSolver>();
    w.world = bulletNew<KitDynamicsWorld>(w.dispatcher, w.broadphase, w.solver, w.config, w);
    w.filter = bulletNew<KitFilter>(w);
    w.broadphase->getOverlappingPairCache()->setOverlapFilterCallback(w.filter);
    w.world->setGravity(toBt(desc.gravity));
    // Every proxy is brought up to date at the start of each step's collision
    // detection, moved or not, awake or asleep: moved actors leave theirs to it.
    w.world->setForceUpdateAllAabbs(true);
    w.contactReport = desc.contactReport;
    w.triggerReport = desc.triggerReport;
    w.notify = desc.notify;
    MaterialDesc defaults;
    defaults.dynamicFriction = defaults.staticFriction = 0.5f;
    auto* material0 = new Material(*this, 0);
    material0->loadFromDesc(defaults);
    w.materials.push_back(material0);
}

Scene::~Scene()
{
    SceneWorld& w = *m_world;
    while (!w.joints.empty())
        releaseJoint(*w.joints.back());
    while (!w.actors.empty())
        releaseActor(*w.actors.back());
    for (Material* material : w.materials)
        delete material;
    bulletDelete(w.world);
    bulletDelete(static_cast<KitFilter*>(w.filter));
    bulletDelete(w.solver);
    bulletDelete(w.broadphase);
    bulletDelete(static_cast<KitDispatcher*>(w.dispatcher));
    bulletDelete(w.config);
}

bool Scene::ownsActor(const Actor* actor) const
{
    return std::find(m_world->actors.begin(), m_world->actors.end(), actor) != m_world->actors.end();
}

bool Scene::ownsShape(const Shape* shape) const { return m_world->shapes.count(shape) != 0; }

uint32_t Scene::getNbActors() const { return static_cast<uint32_t>(m_world->actors.size()); }

Actor* Scene::createActor(const ActorDesc& desc)
{
    if (m_pending)
    {
        m_sdk.report(kErrorInvalidOperation, "createActor: the scene is simulating", __FILE__, __LINE__);
        return nullptr;
    }
    if (!desc.valid())
    {
        m_sdk.report(kErrorInvalidParameter, "createActor: invalid descriptor", __FILE__, __LINE__);
        return nullptr;
    }
    for (const ShapeDesc* shape : desc.shapes)
    {
        if ((shape->ccdSkeleton && !m_sdk.ownsCCDSkeleton(shape->ccdSkeleton)) || !m_sdk.ownsMeshOf(*shape))
        {
            m_sdk.report(kErrorInvalidParameter, "createActor: unknown CCD skeleton or kit mesh", __FILE__, __LINE__);
            return nullptr;
        }
        if (shape->type == ShapeType::HeightField && desc.body != nullptr)
        {
            m_sdk.report(kErrorInvalidOperation, "createActor: height fields go on static actors", __FILE__, __LINE__);
            return nullptr;
        }
        if (shape->type == ShapeType::TriangleMesh && desc.body != nullptr && (desc.body->flags & kBodyKinematic) == 0)
        {
            m_sdk.report(kErrorInvalidOperation, "createActor: triangle meshes go on static or kinematic actors",
                         __FILE__, __LINE__);
            return nullptr;
        }
    }
    auto* actor = new Actor(*this, desc);
    m_world->actors.push_back(actor);
    m_world->world->addRigidBody(actor->m_body);
    actor->applyBodyFlags();
    m_world->markFilterDirty();
    return actor;
}

void Scene::releaseActor(Actor& actor)
{
    auto it = std::find(m_world->actors.begin(), m_world->actors.end(), &actor);
    if (it == m_world->actors.end())
    {
        m_sdk.report(kErrorInvalidOperation, "releaseActor: not an actor of this scene", __FILE__, __LINE__);
        return;
    }
    m_world->forgetActor(&actor);
    m_world->detachJoints(actor);
    if (actor.m_boundsStale)
    {
        std::lock_guard<std::mutex> guard(m_world->staleBoundsLock);
        std::erase(m_world->staleBounds, &actor);
        m_world->anyStaleBounds.store(!m_world->staleBounds.empty(), std::memory_order_release);
    }
    m_world->actors.erase(it);
    m_world->world->removeRigidBody(actor.m_body);
    for (Shape* shape : actor.m_shapes)
    {
        m_world->shapes.erase(shape);
        detachShapeFromCloths(*this, shape);
    }
    delete &actor;
}

Material* Scene::createMaterial(const MaterialDesc& desc)
{
    if (!desc.valid())
    {
        m_sdk.report(kErrorInvalidParameter, "createMaterial: invalid descriptor", __FILE__, __LINE__);
        return nullptr;
    }
    auto& materials = m_world->materials;
    size_t index = 1;
    while (index < materials.size() && materials[index])
        ++index;
    if (index >= 0xFFFF)
    {
        m_sdk.report(kErrorOutOfMemory, "createMaterial: no free index", __FILE__, __LINE__);
        return nullptr;
    }
    auto* material = new Material(*this, static_cast<uint16_t>(index));
    material->loadFromDesc(desc);
    if (index == materials.size())
        materials.push_back(material);
    else
        materials[index] = material;
    return material;
}

void Scene::releaseMaterial(Material& material)
{
    // Found by address, not through the material: one released before is
    // gone, and asking it its index would read freed memory.
    auto& materials = m_world->materials;
    auto found = materials.empty() ? materials.end() : std::find(materials.begin() + 1, materials.end(), &material);
    if (found == materials.end())
    {
        m_sdk.report(kErrorInvalidOperation, "releaseMaterial: not a releasable material of this scene", __FILE__,
                     __LINE__);
        return;
    }
    // Shapes still naming the index fall back to the default material.
    *found = nullptr;
    delete &material;
}

Material* Scene::getMaterialFromIndex(uint16_t index) const
{
    return index < m_world->materials.size() ? m_world->materials[index] : nullptr;
}

uint16_t Scene::getHighestMaterialIndex() const { return static_cast<uint16_t>(m_world->materials.size() - 1); }

void Scene::setGravity(const Vec3& gravity)
{
    if (!detail::finite(gravity))
    {
        m_sdk.report(kErrorInvalidParameter, "setGravity: not finite", __FILE__, __LINE__);
        return;
    }
    m_world->world->setGravity(toBt(gravity));
    // Bullet gives the new gravity to awake bodies only.
    for (Actor* actor : m_world->actors)
        if (actor->m_dynamic && !(actor->m_bodyFlags & kBodyDisableGravity))
            actor->m_body->setGravity(toBt(gravity));
}

Vec3 Scene::getGravity() const { return fromBt(m_world->world->getGravity()); }

void Scene::setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable)
{
    if (group1 >= 32 || group2 >= 32)
    {
        m_sdk.report(kErrorInvalidParameter, "setGroupCollisionFlag: group out of range", __FILE__, __LINE__);
        return;
    }
    uint32_t* rows = m_world->groupCollision;
    if (enable)
    {
        rows[group1] |= 1u << group2;
        rows[group2] |= 1u << group1;
    }
    else
    {
        rows[group1] &= ~(1u << group2);
        rows[group2] &= ~(1u << group1);
    }
    m_world->markFilterDirty();
}

bool Scene::getGroupCollisionFlag(uint16_t group1, uint16_t group2) const
{
    return group1 < 32 && group2 < 32 && ((m_world->groupCollision[group1] >> group2) & 1u);
}

void Scene::setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags)
{
    m_world->actorGroupPairFlags[uint32_t(std::min(group1, group2)) << 16 | std::max(group1, group2)] = flags;
}

uint32_t Scene::getActorGroupPairFlags(uint16_t group1, uint16_t group2) const
{
    auto it = m_world->actorGroupPairFlags.find(uint32_t(std::min(group1, group2)) << 16 | std::max(group1, group2));
    return it == m_world->actorGroupPairFlags.end() ? 0 : it->second;
}

void Scene::setShapePairFlags(Shape& a, Shape& b, uint32_t flags)
{
    if (!ownsShape(&a) || !ownsShape(&b))
    {
        m_sdk.report(kErrorInvalidOperation, "setShapePairFlags: not shapes of this scene", __FILE__, __LINE__);
        return;
    }
    if (flags & kPairIgnore)
        m_world->ignoredPairs.insert(SceneWorld::key(&a, &b));
    else
        m_world->ignoredPairs.erase(SceneWorld::key(&a, &b));
    m_world->markFilterDirty();
}

uint32_t Scene::getShapePairFlags(Shape& a, Shape& b) const
{
    return m_world->ignoredPairs.count(SceneWorld::key(&a, &b)) ? uint32_t(kPairIgnore) : 0u;
}

void Scene::setActorPairFlags(Actor& a, Actor& b, uint32_t flags)
{
    if (!ownsActor(&a) || !ownsActor(&b))
    {
        m_sdk.report(kErrorInvalidOperation, "setActorPairFlags: not actors of this scene", __FILE__, __LINE__);
        return;
    }
    if (flags & kPairIgnore)
        m_world->ignoredPairs.insert(SceneWorld::key(&a, &b));
    else
        m_world->ignoredPairs.erase(SceneWorld::key(&a, &b));
    m_world->markFilterDirty();
}

uint32_t Scene::getActorPairFlags(Actor& a, Actor& b) const
{
    return m_world->ignoredPairs.count(SceneWorld::key(&a, &b)) ? uint32_t(kPairIgnore) : 0u;
}

void Scene::setUserContactReport(ContactReport* report) { m_world->contactReport = report; }
void Scene::setUserTriggerReport(TriggerReport* report) { m_world->triggerReport = report; }
void Scene::setUserNotify(Notify* notify) { m_world->notify = notify; }

void Scene::simulate(float dt)
{
    if (!detail::finite(dt) || dt < 0)
    {
        m_sdk.report(kErrorInvalidParameter, "simulate: the time is not finite and positive", __FILE__, __LINE__);
        return;
    }
    // As the time manager caps a fixed step: a longer time would only send
    // every body where a float keeps no usable place.
    m_dt = std::min(dt, kMaxStepTime);
    m_pending = true;
}

bool Scene::fetchResults(bool)
{
    if (!m_pending)
        return false;
    if (m_world->reporting)
    {
        m_sdk.report(kErrorInvalidOperation, "fetchResults: called from a report of this scene", __FILE__, __LINE__);
        return false;
    }
    SceneWorld& w = *m_world;
    if (w.filterDirty)
        w.refreshFilter();
    const float dt = m_dt;
    const float sleepLinear = std::sqrt(std::max(0.0f, w.sdkParameter(kParamSleepLinVelSquared)));
    const float sleepAngular = std::sqrt(std::max(0.0f, w.sdkParameter(kParamSleepAngVelSquared)));
    uint32_t iterations = 1;
    bool sweeping = false;
    for (Actor* actor : w.actors)
    {
        if (!actor->m_dynamic)
            continue;
        btRigidBody* body = actor->m_body;
        if (actor->isKinematic())
        {
            // A target reached at once: no velocity from it.
            if (dt == 0 || !actor->m_hasTarget)
                body->setInterpolationWorldTransform(body->getWorldTransform());
            actor->m_hasTarget = false;
            continue;
        }
        iterations = std::max(iterations, actor->m_solverIterations);
        sweeping = sweeping || body->getCcdSquareMotionThreshold() > 0;
        body->setSleepingThresholds(actor->m_sleepLinear < 0 ? sleepLinear : actor->m_sleepLinear,
                                    actor->m_sleepAngular < 0 ? sleepAngular : actor->m_sleepAngular);
        if (dt > 0 && (actor->m_smoothForce.x != 0 || actor->m_smoothForce.y != 0 || actor->m_smoothForce.z != 0))
            body->applyCentralForce(toBt(actor->m_smoothForce) / dt);
        if (dt > 0 && (actor->m_smoothTorque.x != 0 || actor->m_smoothTorque.y != 0 || actor->m_smoothTorque.z != 0))
            body->applyTorque(toBt(actor->m_smoothTorque) / dt);
        actor->m_smoothForce = {};
        actor->m_smoothTorque = {};
    }
    if (w.anisotropy)
        w.applyAnisotropy();
    if (dt > 0)
        w.stepWheels(dt);
    w.world->getSolverInfo().m_numIterations = static_cast<int>(iterations);
    w.world->getSolverInfo().m_restitutionVelocityThreshold = -w.sdkParameter(kParamBounceThreshold);
    // The step's collision detection refreshes every proxy; only the CCD
    // sweeps of a moving step, which run before it, would see stale bounds.
    // A time Bullet takes for zero (below its epsilon) runs no collision
    // detection at all, so nothing would refresh them.
    if (dt > 0 && (sweeping || btFuzzyZero(dt)))
        w.refreshBounds();
    else
        w.forgetStaleBounds();
    w.stepDt = dt;
    if (dt > 0 && !w.joints.empty())
        w.jointsBeforeStep(dt);
    w.stepping = true;
    if (dt > 0)
        w.world->stepSimulation(dt, 0, dt);
    else
        w.world->performDiscreteCollisionDetection();
    w.stepping = false;
    if (!w.joints.empty())
        w.jointsAfterStep();
    w.settleBodies(dt > 0);
    m_pending = false;
    w.sendReports();
    if (!w.brokenJoints.empty())
        w.sendJointBreaks();
    return true;
}
} // namespace qphys
