// Joints over Bullet constraints: the D6 joint on btGeneric6DofSpring2Constraint,
// the revolute joint on btHingeConstraint and the distance joint on a small
// constraint of our own. Each keeps its whole description; Bullet's
// constraint is made from it and rebuilt from it, and goes when the joint
// breaks or one of its actors is released.
//
// Approximations: the slerp drive is the three angular drives with the slerp
// drive's values; the swing limits are per axis, not a cone; the revolute
// spring is a torque toward the target added before each step; a soft D6
// limit (spring above 0) is a spring-damper force of our own beyond the
// limit, since Bullet's stop mixing lets a weak spring go entirely, solved
// over the step against the load it foresees; the
// projection values are kept and read back only; Bullet breaks a joint on
// one row's impulse past the force limit times the step, and the torque
// limit is compared with the torque through the anchor after the step.
#include "platform/physics/KitMath.h"
#include "platform/physics/PhysicsKit.h"
#include "platform/physics/SceneWorld.h"

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qphys
{
namespace
{
bool finiteFrame(const Vec3& v) { return detail::finite(v) && (v.x * v.x + v.y * v.y + v.z * v.z) > 1e-12f; }

// The slot's frame in its actor (or the world): x the axis, y the normal
// made perpendicular to it, z their cross product, at the anchor.
btTransform jointFrame(const Vec3& anchor, const Vec3& axis, const Vec3& normal)
{
    btVector3 x = toBt(axis).normalized();
    btVector3 y = toBt(normal);
    y -= x * x.dot(y);
    if (y.length2() < 1e-10f)
    {
        btVector3 unused;
        btPlaneSpace1(x, y, unused);
    }
    y.normalize();
    const btVector3 z = x.cross(y);
    btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, toBt(anchor));
}

// Bullet's hinge turns about its frame's z: z the axis, x the normal.
btTransform hingeFrame(const btTransform& frame)
{
    const btMatrix3x3& b = frame.getBasis();
    const btVector3 axis = b.getColumn(0), normal = b.getColumn(1), third = b.getColumn(2);
    btMatrix3x3 basis(normal.x(), third.x(), axis.x(), normal.y(), third.y(), axis.y(), normal.z(), third.z(),
                      axis.z());
    return btTransform(basis, frame.getOrigin());
}

float capped(float v) { return std::clamp(v, -1e30f, 1e30f); }

// The Euler angles Bullet's XYZ order reads from a rotation.
btVector3 eulerXYZ(const Quat& q)
{
    const btMatrix3x3 m(toBt(q).normalized());
    const btScalar sy = std::clamp(m[0][2], btScalar(-1), btScalar(1));
    return btVector3(std::atan2(-m[1][2], m[2][2]), std::asin(sy), std::atan2(-m[0][1], m[0][0]));
}

// Keeps the anchors' distance within [min, max] with a one-sided row along
// their line; with the spring bit the range is held by the spring (added
// before the step) instead.
class DistanceConstraint : public btTypedConstraint
{
public:
    DistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b), m_pivotA(pivotA), m_pivotB(pivotB)
    {
    }
    void setPivots(const btVector3& a, const btVector3& b)
    {
        m_pivotA = a;
        m_pivotB = b;
    }
    void setRange(float minDistance, float maxDistance, uint32_t flags)
    {
        m_min = minDistance;
        m_max = maxDistance;
        m_flags = flags;
    }
    btVector3 worldA() const { return m_rbA.getCenterOfMassTransform() * m_pivotA; }
    btVector3 worldB() const { return m_rbB.getCenterOfMassTransform() * m_pivotB; }
    btScalar distance() const { return (worldB() - worldA()).length(); }

    void getInfo1(btConstraintInfo1* info) override
    {
        info->m_numConstraintRows = 0;
        info->nub = 6;
        m_row = 0;
        if (m_flags & kDistanceSpringEnabled)
            return;
        const btScalar d = distance();
        if ((m_flags & kDistanceMaxEnabled) && d > m_max)
            m_row = 1;
        else if ((m_flags & kDistanceMinEnabled) && d < m_min)
            m_row = -1;
        if (m_row != 0)
        {
            info->m_numConstraintRows = 1;
            info->nub = 5;
        }
    }

    void getInfo2(btConstraintInfo2* info) override
    {
        const btVector3 a = worldA(), b = worldB();
        btVector3 n = b - a;
        const btScalar d = n.length();
        n = d > SIMD_EPSILON ? n / d : btVector3(1, 0, 0);
        const btVector3 ra = a - m_rbA.getCenterOfMassPosition();
        const btVector3 rb = b - m_rbB.getCenterOfMassPosition();
        // J v is the rate of the anchors' distance.
        for (int i = 0; i < 3; ++i)
        {
            info->m_J1linearAxis[i] = -n[i];
            info->m_J1angularAxis[i] = -(ra.cross(n))[i];
            info->m_J2linearAxis[i] = n[i];
            info->m_J2angularAxis[i] = rb.cross(n)[i];
        }
        const btScalar k = info->fps * info->erp;
        if (m_row > 0)
        {
            info->m_constraintError[0] = -k * (d - m_max);
            info->m_lowerLimit[0] = -SIMD_INFINITY;
            info->m_upperLimit[0] = 0;
        }
        else
        {
            info->m_constraintError[0] = k * (m_min - d);
            info->m_lowerLimit[0] = 0;
            info->m_upperLimit[0] = SIMD_INFINITY;
        }
    }

    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    btVector3 m_pivotA, m_pivotB;
    float m_min = 0, m_max = 0;
    uint32_t m_flags = 0;
    int m_row = 0;
};

struct Breakage
{
    btJointFeedback feedback;
};
} // namespace

bool JointDesc::valid() const
{
    for (int i = 0; i < 2; ++i)
        if (!detail::finite(localAnchor[i]) || !finiteFrame(localAxis[i]) || !finiteFrame(localNormal[i]))
            return false;
    if (std::isnan(maxForce) || std::isnan(maxTorque) || maxForce < 0 || maxTorque < 0)
        return false;
    if (actor[0] == actor[1])
        return false;
    return (actor[0] != nullptr && actor[0]->isDynamic()) || (actor[1] != nullptr && actor[1]->isDynamic());
}

namespace
{
bool validSoft(const JointLimitSoftDesc& l)
{
    return detail::finite(l.value) && detail::finite(l.restitution) && detail::finite(l.spring) &&
           detail::finite(l.damping) && l.spring >= 0 && l.damping >= 0;
}
bool validDrive(const JointDriveDesc& d)
{
    return detail::finite(d.spring) && detail::finite(d.damping) && !std::isnan(d.forceLimit) && d.spring >= 0 &&
           d.damping >= 0 && d.forceLimit >= 0;
}
bool validMotion(int m) { return m >= kMotionLocked && m <= kMotionFree; }

bool validKind(const JointDesc& desc)
{
    switch (desc.type)
    {
    case JointType::D6:
    {
        const auto& d = static_cast<const D6JointDesc&>(desc);
        for (int m : {d.xMotion, d.yMotion, d.zMotion, d.swing1Motion, d.swing2Motion, d.twistMotion})
            if (!validMotion(m))
                return false;
        for (const JointLimitSoftDesc* l : {&d.linearLimit, &d.swing1Limit, &d.swing2Limit, &d.twistLimit.low,
                                            &d.twistLimit.high})
            if (!validSoft(*l))
                return false;
        for (const JointDriveDesc* v : {&d.xDrive, &d.yDrive, &d.zDrive, &d.swingDrive, &d.twistDrive, &d.slerpDrive})
            if (!validDrive(*v))
                return false;
        return detail::finite(d.drivePosition) && detail::finite(d.driveOrientation) &&
               detail::finite(d.driveLinearVelocity) && detail::finite(d.driveAngularVelocity) &&
               detail::finite(d.projectionDistance) && detail::finite(d.projectionAngle);
    }
    case JointType::Revolute:
    {
        const auto& r = static_cast<const RevoluteJointDesc&>(desc);
        const JointLimitDesc* limits[2] = {&r.limit.low, &r.limit.high};
        for (const JointLimitDesc* l : limits)
            if (!detail::finite(l->value) || !detail::finite(l->restitution) || !detail::finite(l->hardness))
                return false;
        // An infinite motor force is a motor without a limit.
        return !std::isnan(r.motor.velTarget) && !std::isnan(r.motor.maxForce) && r.motor.maxForce >= 0 &&
               detail::finite(r.spring.spring) && detail::finite(r.spring.damper) &&
               detail::finite(r.spring.targetValue);
    }
    case JointType::Distance:
    {
        const auto& s = static_cast<const DistanceJointDesc&>(desc);
        return detail::finite(s.minDistance) && detail::finite(s.maxDistance) && s.minDistance >= 0 &&
               s.maxDistance >= 0 && detail::finite(s.spring.spring) && detail::finite(s.spring.damper) &&
               detail::finite(s.spring.targetValue);
    }
    }
    return false;
}
} // namespace

Joint::~Joint() { removeConstraint(); }

btRigidBody& Joint::bodyIn(int slot) const
{
    Actor* actor = common().actor[slot];
    return actor != nullptr ? *actor->m_body : btTypedConstraint::getFixedBody();
}

// The slot's frame in its Bullet body, which sits at the actor's mass frame.
btTransform Joint::frameIn(int slot) const
{
    const JointDesc& d = common();
    btTransform frame = jointFrame(d.localAnchor[slot], d.localAxis[slot], d.localNormal[slot]);
    if (d.actor[slot] != nullptr)
        frame = toBt(d.actor[slot]->bodyFrame()).inverse() * frame;
    return frame;
}

bool Joint::build()
{
    const JointDesc& d = common();
    for (int i = 0; i < 2; ++i)
        m_bodyFrames[i] = d.actor[i] != nullptr ? d.actor[i]->bodyFrame() : Pose{};
    m_constraint = makeConstraint(bodyIn(0), bodyIn(1), frameIn(0), frameIn(1));
    if (m_constraint == nullptr)
        return false;
    m_thresholdDt = 0;
    apply();
    // The world slot is Bullet's shared fixed body, which keeps no list of
    // ours: collisions are only filtered between two actors.
    const bool filter = (d.jointFlags & kJointCollisionEnabled) == 0 && d.actor[0] && d.actor[1];
    m_scene.m_world->world->addConstraint(m_constraint, filter);
    for (int i = 0; i < 2; ++i)
        if (d.actor[i] != nullptr)
            d.actor[i]->m_body->activate(true);
    m_state = kJointSimulating;
    return true;
}

void Joint::removeConstraint()
{
    if (m_constraint == nullptr)
        return;
    m_scene.m_world->world->removeConstraint(m_constraint);
    if (btJointFeedback* feedback = m_constraint->getJointFeedback())
        bulletDelete(feedback);
    bulletDelete(m_constraint);
    m_constraint = nullptr;
}

void Joint::detach()
{
    removeConstraint();
    m_state = kJointBroken;
}

void Joint::refreshFrames()
{
    const JointDesc& d = common();
    bool changed = false;
    for (int i = 0; i < 2; ++i)
    {
        const Pose now = d.actor[i] != nullptr ? d.actor[i]->bodyFrame() : Pose{};
        const Pose& was = m_bodyFrames[i];
        changed = changed || now.p.x != was.p.x || now.p.y != was.p.y || now.p.z != was.p.z || now.q.x != was.q.x ||
                  now.q.y != was.q.y || now.q.z != was.q.z || now.q.w != was.q.w;
        m_bodyFrames[i] = now;
    }
    if (!changed)
        return;
    // A body's mass frame moved (a shape came or went): the constraint is
    // made anew with frames in its new body frame.
    removeConstraint();
    build();
}

void Joint::sendBreakThreshold()
{
    if (m_constraint == nullptr)
        return;
    const JointDesc& d = common();
    const float dt = m_scene.m_world->stepDt > 0 ? m_scene.m_world->stepDt : m_scene.m_dt;
    if ((d.maxForce >= kLargestFloat && d.maxTorque >= kLargestFloat) || !(dt > 0))
    {
        m_constraint->setBreakingImpulseThreshold(SIMD_INFINITY);
        return;
    }
    // Bullet's threshold is the force limit; the torque limit is checked
    // after the step (torqueAtAnchor), so that a joint that breaks only
    // under torque still carries its bodies' weight.
    m_constraint->setBreakingImpulseThreshold(d.maxForce >= kLargestFloat ? SIMD_INFINITY : d.maxForce * dt);
    if (m_constraint->getJointFeedback() == nullptr)
    {
        m_constraint->setJointFeedback(bulletNew<btJointFeedback>());
        m_constraint->enableFeedback(true);
    }
    m_thresholdDt = dt;
}

// The torque the step's constraint rows passed through the anchor: body A's
// torque less the moment of its force about A's centre.
float Joint::torqueAtAnchor() const
{
    const btJointFeedback* feedback = m_constraint != nullptr ? m_constraint->getJointFeedback() : nullptr;
    if (feedback == nullptr)
        return 0;
    const btRigidBody& a = m_constraint->getRigidBodyA();
    const btVector3 pivot = a.getCenterOfMassTransform() * frameIn(0).getOrigin();
    const btVector3 arm = pivot - a.getCenterOfMassPosition();
    return (feedback->m_appliedTorqueBodyA - arm.cross(feedback->m_appliedForceBodyA)).length();
}

void Joint::setBreakable(float maxForce, float maxTorque)
{
    if (std::isnan(maxForce) || std::isnan(maxTorque) || maxForce < 0 || maxTorque < 0)
    {
        m_scene.getSdk().report(kErrorInvalidParameter, "setBreakable: the limits must be non-negative", __FILE__,
                                __LINE__);
        return;
    }
    common().maxForce = maxForce;
    common().maxTorque = maxTorque;
    m_thresholdDt = 0;
}

void Joint::getBreakable(float& maxForce, float& maxTorque) const
{
    maxForce = common().maxForce;
    maxTorque = common().maxTorque;
}

// The common part of a loaded description: the same actors, valid values;
// a changed collision flag re-adds the constraint, as Bullet takes it there.
bool Joint::loadCommon(const JointDesc& desc)
{
    const JointDesc& d = common();
    if (desc.type != m_type || !desc.valid() || !validKind(desc))
    {
        m_scene.getSdk().report(kErrorInvalidParameter, "loadFromDesc: invalid descriptor", __FILE__, __LINE__);
        return false;
    }
    if (desc.actor[0] != d.actor[0] || desc.actor[1] != d.actor[1])
    {
        m_scene.getSdk().report(kErrorInvalidParameter, "loadFromDesc: a joint keeps its actors", __FILE__,
                                __LINE__);
        return false;
    }
    return true;
}

#define QORTA_JOINT_LOAD(Kind, DescType)                                                                    \
    bool Kind::loadFromDesc(const DescType& desc)                                                           \
    {                                                                                                       \
        if (!loadCommon(desc))                                                                              \
            return false;                                                                                   \
        const bool rebuild = m_constraint != nullptr && (std::memcmp(desc.localAnchor, m_desc.localAnchor,  \
                                                                     sizeof(desc.localAnchor)) != 0 ||      \
                                                         std::memcmp(desc.localAxis, m_desc.localAxis,      \
                                                                     sizeof(desc.localAxis)) != 0 ||        \
                                                         std::memcmp(desc.localNormal, m_desc.localNormal,  \
                                                                     sizeof(desc.localNormal)) != 0 ||      \
                                                         desc.jointFlags != m_desc.jointFlags);             \
        m_desc = desc;                                                                                      \
        m_thresholdDt = 0;                                                                                  \
        if (rebuild)                                                                                        \
        {                                                                                                   \
            removeConstraint();                                                                             \
            build();                                                                                        \
        }                                                                                                   \
        else if (m_constraint != nullptr)                                                                   \
            apply();                                                                                        \
        return true;                                                                                        \
    }

QORTA_JOINT_LOAD(D6Joint, D6JointDesc)
QORTA_JOINT_LOAD(RevoluteJoint, RevoluteJointDesc)
QORTA_JOINT_LOAD(DistanceJoint, DistanceJointDesc)
#undef QORTA_JOINT_LOAD

// D6 ---------------------------------------------------------------------

btTypedConstraint* D6Joint::makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                           const btTransform& frameB)
{
    return bulletNew<btGeneric6DofSpring2Constraint>(a, b, frameA, frameB, RO_XYZ);
}

namespace
{
// Axis i's range (linear 0-2, twist 3, swings 4 and 5) and the soft limit
// that holds each of its ends.
struct D6AxisRange
{
    float low = 0, high = 0;
    const JointLimitSoftDesc* lowSide = nullptr;
    const JointLimitSoftDesc* highSide = nullptr;
};

D6AxisRange d6Range(const D6JointDesc& d, int i)
{
    D6AxisRange r;
    if (i == 3)
    {
        r.low = d.twistLimit.low.value, r.high = d.twistLimit.high.value;
        r.lowSide = &d.twistLimit.low, r.highSide = &d.twistLimit.high;
        return r;
    }
    const JointLimitSoftDesc* limit = i < 3 ? &d.linearLimit : (i == 4 ? &d.swing1Limit : &d.swing2Limit);
    r.low = -std::fabs(limit->value), r.high = std::fabs(limit->value);
    r.lowSide = r.highSide = limit;
    return r;
}

int d6Motion(const D6JointDesc& d, int i)
{
    const int motions[6] = {d.xMotion, d.yMotion, d.zMotion, d.twistMotion, d.swing1Motion, d.swing2Motion};
    return motions[i];
}

bool softSide(const JointLimitSoftDesc* side) { return side->spring > 0; }

// A body held at a point (a joint whose offsets are all locked) turns about
// that point: its inverse inertia there, from the inverse inertia J about its
// centre and its inverse mass, J - J S' (m^-1 + S J S')^-1 S J with S the cross
// product with the offset r from the centre, and the turn that its forces and
// gravity give it about the point. A body that cannot move gives none.
struct PinnedTurn
{
    btMatrix3x3 inverseInertia;
    btVector3 acceleration;
};

PinnedTurn pinnedTurn(const btRigidBody& body, const btVector3& r)
{
    PinnedTurn turn;
    turn.inverseInertia.setZero();
    turn.acceleration.setZero();
    const btScalar inverseMass = body.getInvMass();
    if (!(inverseMass > 0))
        return turn;
    const btMatrix3x3& j = body.getInvInertiaTensorWorld();
    const btMatrix3x3 s(0, -r.z(), r.y(), r.z(), 0, -r.x(), -r.y(), r.x(), 0);
    btMatrix3x3 point = s * j * s.transpose();
    for (int k = 0; k < 3; ++k)
        point[k][k] += inverseMass;
    turn.inverseInertia = j - j * s.transpose() * point.inverse() * s * j;
    // Bullet's gravity is an acceleration.
    const btVector3 force = body.getTotalForce() + body.getGravity() / inverseMass;
    turn.acceleration = turn.inverseInertia * (body.getTotalTorque() - r.cross(force));
    return turn;
}
} // namespace

void D6Joint::apply()
{
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(m_constraint);
    const D6JointDesc& d = m_desc;
    const btContactSolverInfo& solver = m_scene.m_world->world->getSolverInfo();
    for (int i = 0; i < 6; ++i)
    {
        float low = 0, high = 0;
        const int motion = d6Motion(d, i);
        const D6AxisRange range = d6Range(d, i);
        if (motion == kMotionFree)
            low = 1, high = -1; // Bullet's free axis
        else if (motion == kMotionLimited)
        {
            // A soft end is ours (beforeStep): Bullet's stop leaves it open.
            const float open = i < 3 ? 1e30f : SIMD_PI;
            low = softSide(range.lowSide) ? -open : range.low;
            high = softSide(range.highSide) ? open : range.high;
            if (softSide(range.lowSide) && softSide(range.highSide))
                low = 1, high = -1;
        }
        c->setLimit(i, low, high);
        // Hard ends bounce with their restitution and take the world's error
        // reduction and mixing.
        c->setBounce(i, std::clamp(range.lowSide->restitution, 0.0f, 1.0f));
        c->setParam(BT_CONSTRAINT_STOP_ERP, solver.m_erp, i);
        c->setParam(BT_CONSTRAINT_STOP_CFM, solver.m_globalCfm, i);
        const bool slerp = i >= 3 && (d.flags & kD6SlerpDrive);
        const JointDriveDesc* drives[6] = {&d.xDrive, &d.yDrive, &d.zDrive, &d.twistDrive, &d.swingDrive, &d.swingDrive};
        const JointDriveDesc& drive = slerp ? d.slerpDrive : *drives[i];
        const btVector3 angles = eulerXYZ(d.driveOrientation);
        const float target = i < 3 ? (&d.drivePosition.x)[i] : angles[i - 3];
        const float velocity = i < 3 ? (&d.driveLinearVelocity.x)[i] : (&d.driveAngularVelocity.x)[i - 3];
        const bool position = (drive.driveType & kDrivePosition) != 0;
        c->enableSpring(i, position);
        if (position)
        {
            c->setStiffness(i, drive.spring);
            c->setDamping(i, drive.damping);
            c->setEquilibriumPoint(i, target);
        }
        const bool speed = (drive.driveType & kDriveVelocity) != 0;
        c->enableMotor(i, speed);
        if (speed)
        {
            c->setTargetVelocity(i, velocity);
            c->setMaxMotorForce(i, capped(drive.forceLimit));
        }
    }
}

// Past a soft end the axis is pushed back by spring times the excess plus
// damping times the rate, never pulled outwards. The push is solved over the
// step against the rate at its end (implicit), with what the bodies' own
// forces and gravity do along the axis: any spring and damping stay stable
// on any step, a strong damping stops what hits the end instead of throwing
// it back (an explicit push gives back the speed it met), and a weight rests
// exactly m g / k past the end (a turn of a body pinned to the world or to
// an immovable body is taken about the anchor, so an arm's weight is
// foreseen too). A load that reaches the axis through the joint's other rows
// otherwise (between two free bodies) is not: it rests farther past the end,
// by the factor in the solve's denominator.
void D6Joint::beforeStep(float dt)
{
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(m_constraint);
    const D6JointDesc& d = m_desc;
    bool calculated = false;
    btRigidBody& a = c->getRigidBodyA();
    btRigidBody& b = c->getRigidBodyB();
    // What the bodies' own forces do over the step, before any push.
    btVector3 linearA, linearB, angularA, angularB;
    // Turns about the anchor when the offsets are locked to something that
    // cannot move; two free bodies turn more freely than either would about a
    // fixed anchor, and a solve that took them for heavier would overshoot.
    const bool pinned = d.xMotion == kMotionLocked && d.yMotion == kMotionLocked && d.zMotion == kMotionLocked &&
                        (!(a.getInvMass() > 0) || !(b.getInvMass() > 0));
    for (int i = 0; i < 6; ++i)
    {
        if (d6Motion(d, i) != kMotionLimited)
            continue;
        const D6AxisRange range = d6Range(d, i);
        if (!softSide(range.lowSide) && !softSide(range.highSide))
            continue;
        if (!calculated)
        {
            c->calculateTransforms();
            // Bullet's gravity is an acceleration, applied to movable bodies only.
            linearA = a.getTotalForce() * a.getInvMass() + (a.getInvMass() > 0 ? a.getGravity() : btVector3(0, 0, 0));
            linearB = b.getTotalForce() * b.getInvMass() + (b.getInvMass() > 0 ? b.getGravity() : btVector3(0, 0, 0));
            angularA = a.getInvInertiaTensorWorld() * a.getTotalTorque();
            angularB = b.getInvInertiaTensorWorld() * b.getTotalTorque();
        }
        calculated = true;
        const btVector3 pivotA = c->getCalculatedTransformA().getOrigin(), pivotB = c->getCalculatedTransformB().getOrigin();
        const btVector3 ra = pivotA - a.getCenterOfMassPosition(), rb = pivotB - b.getCenterOfMassPosition();
        const bool linear = i < 3;
        const btVector3 axis = linear ? c->getCalculatedTransformA().getBasis().getColumn(i) : c->getAxis(i - 3);
        const float at = linear ? c->getRelativePivotPosition(i) : c->getAngle(i - 3);
        const JointLimitSoftDesc* side = nullptr;
        float excess = 0;
        if (at > range.high && softSide(range.highSide))
            side = range.highSide, excess = at - range.high;
        else if (at < range.low && softSide(range.lowSide))
            side = range.lowSide, excess = at - range.low;
        if (side == nullptr)
            continue;
        // Bullet measures the offset from slot 0's frame to slot 1's, but
        // the turn of slot 0's frame against slot 1's: the turn's push acts
        // on slot 0 forwards.
        const float toB = linear ? 1.0f : -1.0f;
        const float rate = linear ? axis.dot(b.getVelocityInLocalPoint(rb) - a.getVelocityInLocalPoint(ra))
                                  : axis.dot(a.getAngularVelocity() - b.getAngularVelocity());
        float load = 0, inverseMass = 0;
        if (linear)
        {
            load = axis.dot(linearB + angularB.cross(rb) - linearA - angularA.cross(ra));
            inverseMass = a.computeImpulseDenominator(pivotA, axis) + b.computeImpulseDenominator(pivotB, axis);
        }
        else if (pinned)
        {
            // The locked offsets carry the weight: the bodies turn about the
            // anchor, and what pulls them round there (a hanging arm's weight)
            // is part of the load.
            const PinnedTurn turnA = pinnedTurn(a, ra), turnB = pinnedTurn(b, rb);
            load = axis.dot(turnA.acceleration - turnB.acceleration);
            inverseMass = axis.dot((turnA.inverseInertia + turnB.inverseInertia) * axis);
        }
        else
        {
            load = axis.dot(angularA - angularB);
            inverseMass = a.computeAngularImpulseDenominator(axis) + b.computeAngularImpulseDenominator(axis);
        }
        if (!(inverseMass > 0) || !(dt > 0))
            continue;
        // The rate at the step's end, r' = r + h (load + w F), under the push
        // F = -(k (x + h r') + c r'); in doubles, so that the largest springs
        // and dampings stay finite.
        const double h = dt, w = inverseMass, k = side->spring, damping = side->damping;
        const double end = (rate + h * load - h * w * k * excess) / (1.0 + h * w * (damping + h * k));
        double wanted = -(k * (excess + h * end) + damping * end);
        wanted = excess > 0 ? std::min(wanted, 0.0) : std::max(wanted, 0.0);
        const float push = float(std::clamp<double>(wanted, -kLargestFloat, kLargestFloat));
        if (push == 0 || std::isnan(push))
            continue;
        // The world slot is Bullet's shared fixed body: it takes nothing.
        for (int slot = 0; slot < 2; ++slot)
        {
            if (d.actor[slot] == nullptr)
                continue;
            btRigidBody& body = slot == 0 ? a : b;
            const btVector3 onBody = axis * (slot == 0 ? -push * toB : push * toB);
            if (linear)
                body.applyForce(onBody, slot == 0 ? ra : rb);
            else
                body.applyTorque(onBody);
            d.actor[slot]->m_body->activate(true);
        }
    }
}

void D6Joint::setDrivePosition(const Vec3& position)
{
    D6JointDesc d = m_desc;
    d.drivePosition = position;
    loadFromDesc(d);
}

void D6Joint::setDriveOrientation(const Quat& orientation)
{
    D6JointDesc d = m_desc;
    d.driveOrientation = orientation;
    loadFromDesc(d);
}

void D6Joint::setDriveLinearVelocity(const Vec3& velocity)
{
    D6JointDesc d = m_desc;
    d.driveLinearVelocity = velocity;
    loadFromDesc(d);
}

void D6Joint::setDriveAngularVelocity(const Vec3& velocity)
{
    D6JointDesc d = m_desc;
    d.driveAngularVelocity = velocity;
    loadFromDesc(d);
}

// Revolute ---------------------------------------------------------------

btTypedConstraint* RevoluteJoint::makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                 const btTransform& frameB)
{
    return bulletNew<btHingeConstraint>(a, b, hingeFrame(frameA), hingeFrame(frameB), false);
}

void RevoluteJoint::apply()
{
    auto* hinge = static_cast<btHingeConstraint*>(m_constraint);
    if (m_desc.flags & kRevoluteLimitEnabled)
        hinge->setLimit(m_desc.limit.low.value, m_desc.limit.high.value, 1.0f, 0.3f, 1.0f);
    else
        hinge->setLimit(1, -1);
    const float dt = m_scene.m_world->stepDt > 0 ? m_scene.m_world->stepDt : 0.02f;
    hinge->enableAngularMotor((m_desc.flags & kRevoluteMotorEnabled) != 0, capped(m_desc.motor.velTarget),
                              capped(m_desc.motor.maxForce) * dt);
}

void RevoluteJoint::beforeStep(float dt)
{
    auto* hinge = static_cast<btHingeConstraint*>(m_constraint);
    if (m_desc.flags & kRevoluteMotorEnabled)
    {
        // Free spin: a motor that only drives, never brakes, a faster turn.
        const float target = capped(m_desc.motor.velTarget);
        const float v = getVelocity();
        const bool coast = m_desc.motor.freeSpin != 0 && ((target >= 0 && v > target) || (target < 0 && v < target));
        hinge->enableAngularMotor(!coast, target, capped(m_desc.motor.maxForce) * dt);
    }
    else if (m_desc.flags & kRevoluteSpringEnabled)
    {
        const float torque =
            m_desc.spring.spring * (m_desc.spring.targetValue - getAngle()) - m_desc.spring.damper * getVelocity();
        const btVector3 axis = hinge->getRigidBodyA().getCenterOfMassTransform().getBasis() *
                               hinge->getAFrame().getBasis().getColumn(2);
        if (common().actor[0] != nullptr)
            hinge->getRigidBodyA().applyTorque(axis * torque);
        if (common().actor[1] != nullptr)
            hinge->getRigidBodyB().applyTorque(-axis * torque);
        for (int i = 0; i < 2; ++i)
            if (common().actor[i] != nullptr && torque != 0)
                common().actor[i]->m_body->activate(true);
    }
}

void RevoluteJoint::setLimits(const JointLimitPairDesc& limits)
{
    RevoluteJointDesc d = m_desc;
    d.limit = limits;
    loadFromDesc(d);
}

void RevoluteJoint::setMotor(const MotorDesc& motor)
{
    RevoluteJointDesc d = m_desc;
    d.motor = motor;
    loadFromDesc(d);
}

void RevoluteJoint::setSpring(const SpringDesc& spring)
{
    RevoluteJointDesc d = m_desc;
    d.spring = spring;
    loadFromDesc(d);
}

void RevoluteJoint::setFlags(uint32_t flags)
{
    RevoluteJointDesc d = m_desc;
    d.flags = flags;
    loadFromDesc(d);
}

float RevoluteJoint::getAngle() const
{
    if (m_constraint == nullptr)
        return 0;
    auto* hinge = static_cast<btHingeConstraint*>(m_constraint);
    return hinge->getHingeAngle(hinge->getRigidBodyA().getCenterOfMassTransform(),
                                hinge->getRigidBodyB().getCenterOfMassTransform());
}

float RevoluteJoint::getVelocity() const
{
    if (m_constraint == nullptr)
        return 0;
    auto* hinge = static_cast<btHingeConstraint*>(m_constraint);
    const btVector3 axis =
        hinge->getRigidBodyA().getCenterOfMassTransform().getBasis() * hinge->getAFrame().getBasis().getColumn(2);
    return (hinge->getRigidBodyA().getAngularVelocity() - hinge->getRigidBodyB().getAngularVelocity()).dot(axis);
}

// Distance ---------------------------------------------------------------

btTypedConstraint* DistanceJoint::makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                 const btTransform& frameB)
{
    return bulletNew<DistanceConstraint>(a, b, frameA.getOrigin(), frameB.getOrigin());
}

void DistanceJoint::apply()
{
    static_cast<DistanceConstraint*>(m_constraint)->setRange(m_desc.minDistance, m_desc.maxDistance, m_desc.flags);
}

float DistanceJoint::getDistance() const
{
    return m_constraint != nullptr ? static_cast<DistanceConstraint*>(m_constraint)->distance() : 0.0f;
}

// The spring holds the range: outside it, spring times the excess plus the
// damper times the anchors' separating speed, along their line.
void DistanceJoint::beforeStep(float dt)
{
    if (!(m_desc.flags & kDistanceSpringEnabled))
        return;
    auto* c = static_cast<DistanceConstraint*>(m_constraint);
    const btVector3 a = c->worldA(), b = c->worldB();
    btVector3 n = b - a;
    const btScalar d = n.length();
    if (d <= SIMD_EPSILON)
        return;
    n /= d;
    float excess = 0;
    if ((m_desc.flags & kDistanceMaxEnabled) && d > m_desc.maxDistance)
        excess = d - m_desc.maxDistance;
    else if ((m_desc.flags & kDistanceMinEnabled) && d < m_desc.minDistance)
        excess = d - m_desc.minDistance;
    if (excess == 0)
        return;
    btRigidBody& ba = c->getRigidBodyA();
    btRigidBody& bb = c->getRigidBodyB();
    const btVector3 ra = a - ba.getCenterOfMassPosition(), rb = b - bb.getCenterOfMassPosition();
    const btScalar rate = n.dot(bb.getVelocityInLocalPoint(rb) - ba.getVelocityInLocalPoint(ra));
    const btScalar force = m_desc.spring.spring * excess + m_desc.spring.damper * rate;
    if (std::fabs(force) > m_desc.maxForce)
    {
        // The spring itself breaks: as Bullet breaks a row.
        c->setEnabled(false);
        c->internalSetAppliedImpulse(force * dt);
        return;
    }
    if (m_desc.actor[0] != nullptr)
    {
        ba.applyForce(n * force, ra);
        ba.activate(true);
    }
    if (m_desc.actor[1] != nullptr)
    {
        bb.applyForce(-n * force, rb);
        bb.activate(true);
    }
}

// Scene ------------------------------------------------------------------

Joint* Scene::createJoint(const JointDesc& desc)
{
    if (m_pending || m_world->stepping)
    {
        m_sdk.report(kErrorInvalidOperation, "createJoint: the scene is simulating", __FILE__, __LINE__);
        return nullptr;
    }
    for (Actor* actor : desc.actor)
        if (actor != nullptr && !ownsActor(actor))
        {
            m_sdk.report(kErrorInvalidOperation, "createJoint: an actor of another scene", __FILE__, __LINE__);
            return nullptr;
        }
    if (!desc.valid() || !validKind(desc))
    {
        m_sdk.report(kErrorInvalidParameter, "createJoint: invalid descriptor", __FILE__, __LINE__);
        return nullptr;
    }
    Joint* joint = nullptr;
    switch (desc.type)
    {
    case JointType::D6:
        joint = new D6Joint(*this, static_cast<const D6JointDesc&>(desc));
        break;
    case JointType::Revolute:
        joint = new RevoluteJoint(*this, static_cast<const RevoluteJointDesc&>(desc));
        break;
    case JointType::Distance:
        joint = new DistanceJoint(*this, static_cast<const DistanceJointDesc&>(desc));
        break;
    }
    if (joint == nullptr || !joint->build())
    {
        delete joint;
        m_sdk.report(kErrorInternal, "createJoint: no constraint was made", __FILE__, __LINE__);
        return nullptr;
    }
    m_world->joints.push_back(joint);
    return joint;
}

bool Scene::ownsJoint(const Joint* joint) const
{
    return std::find(m_world->joints.begin(), m_world->joints.end(), joint) != m_world->joints.end();
}

void Scene::releaseJoint(Joint& joint)
{
    auto it = std::find(m_world->joints.begin(), m_world->joints.end(), &joint);
    if (it == m_world->joints.end())
    {
        m_sdk.report(kErrorInvalidOperation, "releaseJoint: not a joint of this scene", __FILE__, __LINE__);
        return;
    }
    m_world->joints.erase(it);
    std::erase_if(m_world->brokenJoints, [&](const auto& entry) { return entry.first == &joint; });
    delete &joint;
}

uint32_t Scene::getNbJoints() const { return static_cast<uint32_t>(m_world->joints.size()); }

void SceneWorld::detachJoints(const Actor& actor)
{
    for (Joint* joint : joints)
    {
        JointDesc& d = joint->common();
        if (d.actor[0] != &actor && d.actor[1] != &actor)
            continue;
        joint->detach();
        for (Actor*& slot : d.actor)
            if (slot == &actor)
                slot = nullptr;
    }
}

void SceneWorld::jointsBeforeStep(float dt)
{
    for (Joint* joint : joints)
    {
        if (joint->m_constraint == nullptr)
            continue;
        joint->refreshFrames();
        if (joint->m_constraint == nullptr)
            continue;
        if (joint->m_thresholdDt != dt)
            joint->sendBreakThreshold();
        joint->beforeStep(dt);
    }
}

void SceneWorld::jointsAfterStep()
{
    for (Joint* joint : joints)
    {
        btTypedConstraint* c = joint->m_constraint;
        if (c == nullptr)
            continue;
        float force = 0;
        if (c->isEnabled())
        {
            const float maxTorque = joint->common().maxTorque;
            if (maxTorque >= kLargestFloat || c->getJointFeedback() == nullptr)
                continue;
            force = joint->torqueAtAnchor();
            if (!(force > maxTorque))
                continue;
        }
        else
        {
            force = std::fabs(c->getAppliedImpulse()) / (stepDt > 0 ? stepDt : 1.0f);
            if (const btJointFeedback* feedback = c->getJointFeedback())
            {
                const float linear = feedback->m_appliedForceBodyA.length();
                force = linear > 0 ? linear : std::max(force, feedback->m_appliedTorqueBodyA.length());
            }
        }
        joint->detach();
        brokenJoints.emplace_back(joint, force);
    }
}

// A break is told once; a true answer lets the kit free the joint (the
// engine drops its handle in that same call).
void SceneWorld::sendJointBreaks()
{
    std::vector<std::pair<Joint*, float>> broken;
    broken.swap(brokenJoints);
    for (const auto& [joint, force] : broken)
    {
        if (!scene.ownsJoint(joint))
            continue;
        const bool release = notify != nullptr && notify->onJointBreak(force, joint->userData());
        if (release && scene.ownsJoint(joint))
            scene.releaseJoint(*joint);
    }
}
} // namespace qphys
