// The adapter's joints: the engine's five kinds made from what Debian's
// Box2D 2.4.1 offers (see Box2DAdapter.h). A record per live joint keeps its
// kind and, for springs and wheels, the frequency and ratio to retune from.
#include "runtime/physics2d/Box2DAdapter.h"

#include <box2d/box2d.h>

#include <cmath>
#include <unordered_map>

namespace Box2DAdapter
{
namespace
{
// The library's own bound of lengths (its b2_huge, not exported).
constexpr float kLongestJointLength = 100000.0f * b2_lengthUnitsPerMeter;

// Held by value in the map below and rewritten by SetJointSpring. It keeps the frequency and ratio
// as asked for, since the stiffness and damping made from them depend on the bodies' masses and
// cannot be turned back once a mass has changed.
struct JointRecord
{
    JointKind kind = kJointRod;
    float frequency = 0.0f;
    float dampingRatio = 0.0f;
};

// One map serves the joints of every world, keyed by address and built on first use. Nothing here
// locks it, so joint calls from several threads need ordering by the caller.
std::unordered_map<const b2Joint*, JointRecord>& JointRecords()
{
    static std::unordered_map<const b2Joint*, JointRecord> records;
    return records;
}

// Each component is checked on its own: (NaN, 2) becomes (0, 2), keeping the good half.
b2Vec2 JointVec(const Vector2f& v)
{
    return b2Vec2(std::isfinite(v.x) ? v.x : 0.0f, std::isfinite(v.y) ? v.y : 0.0f);
}
float JointFloat(float v) { return std::isfinite(v) ? v : 0.0f; }

// Both limits at the length. The library clamps each limit by the other, so
// the lower goes down first.
void MakeRigid(b2DistanceJoint* distance, float length)
{
    // With limits 3 and 3 and a new length of 5, setting the minimum first would clamp it to 3 and
    // leave a range of 3 to 5. Going from 5 to 3, setting the maximum first would hold it at 5.
    // Dropping the minimum, which the library stops at its linear slop, lets the maximum move
    // either way. The solver treats equal limits as a rigid constraint.
    distance->SetMinLength(0.0f);
    distance->SetMaxLength(length);
    distance->SetMinLength(length);
}

// Hands the record's frequency and ratio to the library as stiffness and damping for the bodies'
// present masses. The joint must really be a wheel or distance joint, as the record's kind alone
// picks the cast. It can be run again at will, because it starts from the record and not from the
// last result.
void TuneSoftJoint(b2Joint* joint, const JointRecord& record)
{
    float stiffness = 0.0f, damping = 0.0f;
    // The library uses the reduced mass, or the one non-zero mass when the other body is static.
    // Two bodies of mass 2 give 1; at 1 Hz the angular frequency is about 6.28, so stiffness is
    // about 39.5, and a ratio of 0.5 gives damping of about 6.28. Frequencies of zero or below
    // skip this and keep both at 0.
    if (record.frequency > 0.0f)
        b2LinearStiffness(stiffness, damping, record.frequency, record.dampingRatio, joint->GetBodyA(),
                          joint->GetBodyB());
    // The frequency is squared on the way, so a huge but finite one can still overflow. Both
    // values are dropped together, so no half-valid pair reaches the solver.
    if (!std::isfinite(stiffness) || !std::isfinite(damping))
        stiffness = damping = 0.0f;
    if (record.kind == kJointWheel)
    {
        b2WheelJoint* wheel = static_cast<b2WheelJoint*>(joint);
        wheel->SetStiffness(stiffness);
        wheel->SetDamping(damping);
        return;
    }
    b2DistanceJoint* distance = static_cast<b2DistanceJoint*>(joint);
    distance->SetStiffness(stiffness);
    distance->SetDamping(damping);
    // Frequency 0 is rigid: both limits at the length. A spring is free of
    // limits between the slop and the library's largest length.
    const float length = distance->GetLength();
    // The library applies stiffness only while the minimum is below the maximum, so a working
    // spring needs its limits opened. This also undoes an earlier MakeRigid when the frequency
    // rises from 0.
    if (record.frequency > 0.0f)
    {
        distance->SetMinLength(0.0f);
        distance->SetMaxLength(kLongestJointLength);
    }
    else
        MakeRigid(distance, length);
}

// A joint without a record reads as a rod. Callers cast by this answer, so every joint passed in
// must come from CreateJoint and still have its record.
JointKind KindOf(const b2Joint* joint)
{
    auto found = JointRecords().find(joint);
    return found != JointRecords().end() ? found->second.kind : kJointRod;
}

// Guards the casts to b2DistanceJoint: these three kinds share that one library type.
bool IsDistanceKind(JointKind kind) { return kind == kJointRod || kind == kJointRope || kind == kJointSpring; }
} // namespace

// Builds the library's definition for the kind, creates the joint, then stores its record and
// tunes it if it is soft. Returns null, with nothing recorded, for a null or locked world, a
// missing body, a body joined to itself or an unknown kind.
b2Joint* CreateJoint(b2World* world, const JointSettings& s)
{
    if (world == nullptr || world->IsLocked() || s.bodyA == nullptr || s.bodyB == nullptr || s.bodyA == s.bodyB)
        return nullptr;
    // Non-finite limits become 0 before the ordering, so 3 and NaN give 0 to 3, and 2 and -1 give
    // -1 to 2.
    const float lower = std::fmin(JointFloat(s.lower), JointFloat(s.upper));
    const float upper = std::fmax(JointFloat(s.lower), JointFloat(s.upper));
    b2Joint* joint = nullptr;
    JointRecord record;
    record.kind = s.kind;
    switch (s.kind)
    {
    case kJointRod:
    case kJointRope:
    case kJointSpring:
    {
        b2DistanceJointDef def;
        def.length = JointFloat(s.length);
        // A spring starts out rigid like a rod here; TuneSoftJoint opens its limits after creation
        // if its frequency is above 0. The library raises a minimum of 0 to its linear slop.
        def.minLength = s.kind == kJointRope ? 0.0f : def.length;
        def.maxLength = def.length;
        def.stiffness = 0.0f;
        def.damping = 0.0f;
        if (s.kind == kJointSpring)
        {
            record.frequency = JointFloat(s.frequency);
            record.dampingRatio = JointFloat(s.dampingRatio);
        }
        def.bodyA = s.bodyA;
        def.bodyB = s.bodyB;
        def.localAnchorA = JointVec(s.localAnchorA);
        def.localAnchorB = JointVec(s.localAnchorB);
        def.collideConnected = s.collideConnected;
        def.userData.pointer = reinterpret_cast<uintptr_t>(s.userData);
        joint = world->CreateJoint(&def);
        break;
    }
    case kJointHinge:
    {
        b2RevoluteJointDef def;
        def.referenceAngle = JointFloat(s.referenceAngle);
        def.enableLimit = s.enableLimit;
        def.lowerAngle = lower;
        def.upperAngle = upper;
        def.enableMotor = s.enableMotor;
        def.motorSpeed = JointFloat(s.motorSpeed);
        def.maxMotorTorque = JointFloat(s.maxMotorForce);
        def.bodyA = s.bodyA;
        def.bodyB = s.bodyB;
        def.localAnchorA = JointVec(s.localAnchorA);
        def.localAnchorB = JointVec(s.localAnchorB);
        def.collideConnected = s.collideConnected;
        def.userData.pointer = reinterpret_cast<uintptr_t>(s.userData);
        joint = world->CreateJoint(&def);
        break;
    }
    case kJointSlider:
    case kJointWheel:
    {
        b2Vec2 axis = JointVec(s.localAxisA);
        // Normalize returns the old length: (3, 4) gives 5 and becomes (0.6, 0.8). A zero axis, or
        // one whose components were both non-finite, has no direction and falls back to x.
        if (axis.Normalize() < b2_epsilon)
            axis.Set(1.0f, 0.0f);
        if (s.kind == kJointSlider)
        {
            b2PrismaticJointDef def;
            def.localAxisA = axis;
            def.referenceAngle = JointFloat(s.referenceAngle);
            def.enableLimit = s.enableLimit;
            def.lowerTranslation = lower;
            def.upperTranslation = upper;
            def.enableMotor = s.enableMotor;
            def.motorSpeed = JointFloat(s.motorSpeed);
            def.maxMotorForce = JointFloat(s.maxMotorForce);
            def.bodyA = s.bodyA;
            def.bodyB = s.bodyB;
            def.localAnchorA = JointVec(s.localAnchorA);
            def.localAnchorB = JointVec(s.localAnchorB);
            def.collideConnected = s.collideConnected;
            def.userData.pointer = reinterpret_cast<uintptr_t>(s.userData);
            joint = world->CreateJoint(&def);
        }
        else
        {
            b2WheelJointDef def;
            def.localAxisA = axis;
            def.enableMotor = s.enableMotor;
            def.motorSpeed = JointFloat(s.motorSpeed);
            def.maxMotorTorque = JointFloat(s.maxMotorForce);
            // Stiffness needs the bodies' masses, so the wheel is created without a spring and
            // tuned below from the record.
            def.stiffness = 0.0f;
            def.damping = 0.0f;
            record.frequency = JointFloat(s.frequency);
            record.dampingRatio = JointFloat(s.dampingRatio);
            def.bodyA = s.bodyA;
            def.bodyB = s.bodyB;
            def.localAnchorA = JointVec(s.localAnchorA);
            def.localAnchorB = JointVec(s.localAnchorB);
            def.collideConnected = s.collideConnected;
            def.userData.pointer = reinterpret_cast<uintptr_t>(s.userData);
            joint = world->CreateJoint(&def);
        }
        break;
    }
    }
    if (joint == nullptr)
        return nullptr;
    // Assignment, not insertion: the library may reuse the address of a destroyed joint, and an
    // old record under it must be replaced.
    JointRecords()[joint] = record;
    if (s.kind == kJointSpring || s.kind == kJointWheel)
        TuneSoftJoint(joint, record);
    return joint;
}

// Does nothing while the world is locked, so a call made inside a contact callback leaves both
// joint and record in place.
void DestroyJoint(b2World* world, b2Joint* joint)
{
    if (world == nullptr || joint == nullptr || world->IsLocked())
        return;
    JointRecords().erase(joint);
    world->DestroyJoint(joint);
}

void* JointUserData(const b2Joint* joint)
{
    return reinterpret_cast<void*>(const_cast<b2Joint*>(joint)->GetUserData().pointer);
}

b2Body* JointBodyA(b2Joint* joint) { return joint->GetBodyA(); }
b2Body* JointBodyB(b2Joint* joint) { return joint->GetBodyB(); }

// The library destroys a body's joints along with it, without passing through DestroyJoint. Call
// this before the body goes, while its joint list can still be read; afterwards these joints would
// read as rods.
void ForgetJointsOfBody(b2Body* body)
{
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
        JointRecords().erase(edge->joint);
}

// Keeps the frequency steady when masses change: with a static partner, going from mass 1 to 2
// doubles the stiffness. Joints without a record are passed over.
void RetuneSoftJoints(b2World* world)
{
    for (b2Joint* joint = world->GetJointList(); joint != nullptr; joint = joint->GetNext())
    {
        auto found = JointRecords().find(joint);
        if (found != JointRecords().end() && (found->second.kind == kJointSpring || found->second.kind == kJointWheel))
            TuneSoftJoint(joint, found->second);
    }
}

JointKind GetJointKind(const b2Joint* joint) { return KindOf(joint); }
// Takes the world anchor back into body space, which works for every kind without a cast. The
// round trip can differ from the anchor given at creation by rounding.
Vector2f JointLocalAnchorA(const b2Joint* joint)
{
    b2Joint* live = const_cast<b2Joint*>(joint);
    const b2Vec2 local = live->GetBodyA()->GetLocalPoint(live->GetAnchorA());
    return Vector2f(local.x, local.y);
}
Vector2f JointLocalAnchorB(const b2Joint* joint)
{
    b2Joint* live = const_cast<b2Joint*>(joint);
    const b2Vec2 local = live->GetBodyB()->GetLocalPoint(live->GetAnchorB());
    return Vector2f(local.x, local.y);
}

// All three are 0 for hinges, sliders and wheels, so the outputs are set on every path.
void JointLengths(const b2Joint* joint, float& length, float& minLength, float& maxLength)
{
    length = minLength = maxLength = 0.0f;
    if (!IsDistanceKind(KindOf(joint)))
        return;
    const b2DistanceJoint* distance = static_cast<const b2DistanceJoint*>(joint);
    length = distance->GetLength();
    minLength = distance->GetMinLength();
    maxLength = distance->GetMaxLength();
}

void SetJointDistance(b2Joint* joint, float length)
{
    const JointKind kind = KindOf(joint);
    if (!IsDistanceKind(kind) || !std::isfinite(length))
        return;
    b2DistanceJoint* distance = static_cast<b2DistanceJoint*>(joint);
    if (kind == kJointRope)
    {
        // Only the maximum moves; the library keeps it from falling below the minimum. The rest
        // length stays as created, so a rope made at 3 and set to 5 reports a length of 3 and a
        // maximum of 5 from JointLengths.
        distance->SetMaxLength(length);
        return;
    }
    distance->SetLength(length);
    // SetLength raises short lengths to the linear slop, so the limits are set from the length
    // read back. A spring is tuned again because at frequency 0 its limits must follow the new
    // length too.
    if (kind == kJointRod)
        MakeRigid(distance, distance->GetLength());
    else
        TuneSoftJoint(joint, JointRecords()[joint]);
}

// One bad value refuses both, leaving the record as it was. A spring given frequency 0 turns rigid
// at its present length, and a later positive frequency frees it again.
void SetJointSpring(b2Joint* joint, float frequency, float dampingRatio)
{
    auto found = JointRecords().find(joint);
    if (found == JointRecords().end() || (found->second.kind != kJointSpring && found->second.kind != kJointWheel))
        return;
    if (!std::isfinite(frequency) || !std::isfinite(dampingRatio))
        return;
    found->second.frequency = frequency;
    found->second.dampingRatio = dampingRatio;
    TuneSoftJoint(joint, found->second);
}

float JointReferenceAngle(const b2Joint* joint)
{
    switch (KindOf(joint))
    {
    case kJointHinge: return static_cast<const b2RevoluteJoint*>(joint)->GetReferenceAngle();
    case kJointSlider: return static_cast<const b2PrismaticJoint*>(joint)->GetReferenceAngle();
    default: return 0.0f;
    }
}

// The hinge angle is body B's angle minus body A's minus the reference angle. It is not wrapped,
// so two full turns read as about 12.57.
float JointAngleOrTranslation(const b2Joint* joint)
{
    switch (KindOf(joint))
    {
    case kJointHinge: return static_cast<const b2RevoluteJoint*>(joint)->GetJointAngle();
    case kJointSlider: return static_cast<const b2PrismaticJoint*>(joint)->GetJointTranslation();
    case kJointWheel: return static_cast<const b2WheelJoint*>(joint)->GetJointTranslation();
    default: return 0.0f;
    }
}

float JointLinearSpeed(const b2Joint* joint)
{
    return KindOf(joint) == kJointSlider ? static_cast<const b2PrismaticJoint*>(joint)->GetJointSpeed() : 0.0f;
}

void EnableJointMotor(b2Joint* joint, bool enable)
{
    switch (KindOf(joint))
    {
    case kJointHinge: static_cast<b2RevoluteJoint*>(joint)->EnableMotor(enable); break;
    case kJointSlider: static_cast<b2PrismaticJoint*>(joint)->EnableMotor(enable); break;
    case kJointWheel: static_cast<b2WheelJoint*>(joint)->EnableMotor(enable); break;
    default: break;
    }
}

bool IsJointMotorEnabled(const b2Joint* joint)
{
    switch (KindOf(joint))
    {
    case kJointHinge: return static_cast<const b2RevoluteJoint*>(joint)->IsMotorEnabled();
    case kJointSlider: return static_cast<const b2PrismaticJoint*>(joint)->IsMotorEnabled();
    case kJointWheel: return static_cast<const b2WheelJoint*>(joint)->IsMotorEnabled();
    default: return false;
    }
}

// Both values are checked before either is set, so a refused call never leaves a new speed with an
// old maximum.
void SetJointMotor(b2Joint* joint, float speed, float maxForce)
{
    if (!std::isfinite(speed) || !std::isfinite(maxForce))
        return;
    switch (KindOf(joint))
    {
    case kJointHinge:
        static_cast<b2RevoluteJoint*>(joint)->SetMotorSpeed(speed);
        static_cast<b2RevoluteJoint*>(joint)->SetMaxMotorTorque(maxForce);
        break;
    case kJointSlider:
        static_cast<b2PrismaticJoint*>(joint)->SetMotorSpeed(speed);
        static_cast<b2PrismaticJoint*>(joint)->SetMaxMotorForce(maxForce);
        break;
    case kJointWheel:
        static_cast<b2WheelJoint*>(joint)->SetMotorSpeed(speed);
        static_cast<b2WheelJoint*>(joint)->SetMaxMotorTorque(maxForce);
        break;
    default: break;
    }
}

// Wheels are left out here and in the limit functions below, so they count as having no limit.
void EnableJointLimit(b2Joint* joint, bool enable)
{
    switch (KindOf(joint))
    {
    case kJointHinge: static_cast<b2RevoluteJoint*>(joint)->EnableLimit(enable); break;
    case kJointSlider: static_cast<b2PrismaticJoint*>(joint)->EnableLimit(enable); break;
    default: break;
    }
}

bool IsJointLimitEnabled(const b2Joint* joint)
{
    switch (KindOf(joint))
    {
    case kJointHinge: return static_cast<const b2RevoluteJoint*>(joint)->IsLimitEnabled();
    case kJointSlider: return static_cast<const b2PrismaticJoint*>(joint)->IsLimitEnabled();
    default: return false;
    }
}

void SetJointLimits(b2Joint* joint, float lower, float upper)
{
    // The library asserts on an unordered pair, which a NaN always is.
    if (!std::isfinite(lower) || !std::isfinite(upper))
        return;
    const float lo = std::fmin(lower, upper), hi = std::fmax(lower, upper);
    switch (KindOf(joint))
    {
    case kJointHinge: static_cast<b2RevoluteJoint*>(joint)->SetLimits(lo, hi); break;
    case kJointSlider: static_cast<b2PrismaticJoint*>(joint)->SetLimits(lo, hi); break;
    default: break;
    }
}

// Gives the stored limits even while the limit is switched off; ask IsJointLimitEnabled whether
// they act.
void JointLimits(const b2Joint* joint, float& lower, float& upper)
{
    lower = upper = 0.0f;
    switch (KindOf(joint))
    {
    case kJointHinge:
        lower = static_cast<const b2RevoluteJoint*>(joint)->GetLowerLimit();
        upper = static_cast<const b2RevoluteJoint*>(joint)->GetUpperLimit();
        break;
    case kJointSlider:
        lower = static_cast<const b2PrismaticJoint*>(joint)->GetLowerLimit();
        upper = static_cast<const b2PrismaticJoint*>(joint)->GetUpperLimit();
        break;
    default: break;
    }
}

int JointLimitState(const b2Joint* joint)
{
    const JointKind kind = KindOf(joint);
    if ((kind != kJointHinge && kind != kJointSlider) || !IsJointLimitEnabled(joint))
        return 0;
    float lower, upper;
    JointLimits(joint, lower, upper);
    const float slop = kind == kJointHinge ? b2_angularSlop : b2_linearSlop;
    // Tested before the sides, since a joint held between near-equal limits is at both. The
    // angular slop is 2 degrees, so hinge limits of 10 and 13 degrees give 3, while 10 and 15 go
    // on to the comparisons below.
    if (std::fabs(upper - lower) < 2.0f * slop)
        return 3;
    const float value = JointAngleOrTranslation(joint);
    // No tolerance is used: with limits 0 and 2, a slider at 0 or -0.001 gives 1, at 2 gives 2 and
    // at 1.999 gives 0.
    if (value <= lower)
        return 1;
    if (value >= upper)
        return 2;
    return 0;
}

// The library keeps the impulse of the last step and multiplies it by inverseStep, one over the
// step's length: an impulse of 0.2 at 50 steps a second is a force of 10. Pass the rate of the
// step that was run; 0 gives no force.
Vector2f JointReactionForce(const b2Joint* joint, float inverseStep)
{
    const b2Vec2 force = joint->GetReactionForce(inverseStep);
    return Vector2f(force.x, force.y);
}

float JointReactionTorque(const b2Joint* joint, float inverseStep) { return joint->GetReactionTorque(inverseStep); }

float JointMotorForce(const b2Joint* joint, float inverseStep)
{
    switch (KindOf(joint))
    {
    case kJointHinge: return static_cast<const b2RevoluteJoint*>(joint)->GetMotorTorque(inverseStep);
    case kJointSlider: return static_cast<const b2PrismaticJoint*>(joint)->GetMotorForce(inverseStep);
    case kJointWheel: return static_cast<const b2WheelJoint*>(joint)->GetMotorTorque(inverseStep);
    default: return 0.0f;
    }
}

// A unit vector in body A's space for sliders and wheels, as CreateJoint normalized it; (0, 0)
// marks a kind without an axis.
Vector2f JointLocalAxisA(const b2Joint* joint)
{
    b2Vec2 axis(0.0f, 0.0f);
    switch (KindOf(joint))
    {
    case kJointSlider: axis = static_cast<const b2PrismaticJoint*>(joint)->GetLocalAxisA(); break;
    case kJointWheel: axis = static_cast<const b2WheelJoint*>(joint)->GetLocalAxisA(); break;
    default: break;
    }
    return Vector2f(axis.x, axis.y);
}
} // namespace Box2DAdapter
