// The joint components: frames and the common description, the kinds'
// values as the kit receives them, their motion against hand computation,
// breaking, and the stored forms against hand-written layouts.
#include "platform/physics/PhysicsKit.h"
#include "runtime/physics/Joint.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/transfer/TypeTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Joint components are driven through their setters, and the results are read from three places:
// the component's own getters, the description the kit joint saves back, and the transforms after
// fixed steps. Setters on a live joint reach the kit at once, so many checks need no step; the
// motion tests step 0.02 s at a time and compare with a period, sag or angle worked out by hand.
// Some tests write members directly, past the setters, to imitate loaded data, then call the
// consistency check or a store and load round trip. A joint exists in the kit while its object is
// active, so the description helpers need an active joint of the matching kind.
constexpr float kPi = 3.1415927f;

// Holds the helpers that build a jointed body and read the kit's view of it back. The description
// helpers return copies: a description read before a setter call does not show its effect, so
// tests read again after a change.
class JointTest : public PhysicsTest
{
protected:
    // A body is added when the object has none, because a joint acts on the rigid body of its own
    // game object. A body that is already there is kept, so a mass or gravity setting made before
    // the joint survives. The class ID must match T, as the cast is unchecked.
    template<class T> T* AddJoint(Qorta::GameObject* gameObject, ClassID classID)
    {
        if (gameObject->FindComponentDerivedFrom(kClassRigidbody) == nullptr)
            AddBody(gameObject);
        return static_cast<T*>(AddComponentByClassID(*gameObject, classID, nullptr, nullptr));
    }
    // A box with the default mass of 1 kg weighs 9.81 N, the figure the sag of the soft limit
    // rests on. Tests that break joints pass a heavier mass.
    Qorta::GameObject* BoxBody(const char* name, const Vector3f& position, float mass = 1.0f)
    {
        Qorta::GameObject* gameObject = NewObject(name, position);
        AddBox(gameObject);
        AddBody(gameObject, mass);
        return gameObject;
    }
    // The cast is unchecked and the pointer is not tested: call it on a live joint whose kit kind
    // is the six-axis one, which here means the character and configurable joints.
    static qphys::D6JointDesc D6Of(Joint* joint)
    {
        qphys::D6JointDesc desc;
        static_cast<qphys::D6Joint*>(joint->GetKitJoint())->saveToDesc(desc);
        return desc;
    }
    static qphys::RevoluteJointDesc HingeOf(Joint* joint)
    {
        qphys::RevoluteJointDesc desc;
        static_cast<qphys::RevoluteJoint*>(joint->GetKitJoint())->saveToDesc(desc);
        return desc;
    }
    static qphys::DistanceJointDesc SpringOf(Joint* joint)
    {
        qphys::DistanceJointDesc desc;
        static_cast<qphys::DistanceJoint*>(joint->GetKitJoint())->saveToDesc(desc);
        return desc;
    }
    static Vector3f V(const qphys::Vec3& v) { return Vector3f(v.x, v.y, v.z); }
    // Lists the name and type of the top-level fields in stored order. Nested records appear as
    // one entry by their type name, so a change inside such a record does not show here.
    static std::vector<std::pair<std::string, std::string>> Fields(Object& object)
    {
        TypeTree layout;
        BuildObjectLayout(object, layout, 0);
        std::vector<std::pair<std::string, std::string>> fields;
        for (const TypeTree& child : layout.m_Children)
            fields.emplace_back(child.m_Name.c_str(), child.m_Type.c_str());
        return fields;
    }
};

TEST_F(JointTest, TheBaseFramesAndCommonDescriptionFollowTheTransforms)
{
    // A zero axis is (1, 0, 0); an anchor at the origin still makes a joint.
    Qorta::GameObject* a = BoxBody("A", Vector3f(0.0f, 5.0f, 0.0f));
    HingeJoint* hinge = AddJoint<HingeJoint>(a, kClassHingeJoint);
    // With no direction to normalize, the joint falls back to the x axis; the normal must still
    // come out perpendicular to it, or the kit would have no usable frame.
    hinge->SetAxis(Vector3f(0.0f, 0.0f, 0.0f));
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    qphys::RevoluteJointDesc desc = HingeOf(hinge);
    EXPECT_VEC3_NEAR(V(desc.localAxis[0]), 1.0f, 0.0f, 0.0f, 1e-6f);
    EXPECT_NEAR(Dot(V(desc.localNormal[0]), V(desc.localAxis[0])), 0.0f, 1e-6f);
    // Unbreakable: the largest float to the kit, infinity read back.
    EXPECT_EQ(desc.maxForce, qphys::kLargestFloat);
    // Infinity is the component's way to say unbreakable, while the kit is given its largest
    // finite float. The getter must return infinity again, not the kit's number.
    hinge->SetBreakForce(std::numeric_limits<float>::infinity());
    float force = 0, torque = 0;
    hinge->GetKitJoint()->getBreakable(force, torque);
    EXPECT_EQ(force, qphys::kLargestFloat);
    EXPECT_TRUE(std::isinf(hinge->GetBreakForce()));
    hinge->SetEnableCollision(true);
    EXPECT_EQ(HingeOf(hinge).jointFlags, (uint32_t)(qphys::kJointCollisionEnabled | qphys::kJointVisualization));
    hinge->SetEnableCollision(false);
    EXPECT_EQ(HingeOf(hinge).jointFlags, (uint32_t)qphys::kJointVisualization);
    // The world slot: the connected anchor holds the anchor's world position.
    EXPECT_EQ(desc.actor[1], nullptr);
    // The back pointer lets code that holds a kit joint find its component. This description was
    // saved before the collision switches, which does not matter for the actor slots or the
    // pointer.
    EXPECT_EQ(desc.userData, hinge);
    // The box sits at (0, 5, 0) unrotated, so the local anchor (0.5, 0, 0) is (0.5, 5, 0) in the
    // world. With no connected body, that world point is itself the connected anchor.
    hinge->SetAnchor(Vector3f(0.5f, 0.0f, 0.0f));
    EXPECT_VEC3_NEAR(hinge->GetConnectedAnchor(), 0.5f, 5.0f, 0.0f, 1e-5f);
    EXPECT_VEC3_NEAR(V(HingeOf(hinge).localAnchor[1]), 0.5f, 5.0f, 0.0f, 1e-5f);

    // A connected body: both anchors at the same world point, the connected
    // anchor in that body's space; the same body again updates in place.
    Qorta::GameObject* b = BoxBody("B", Vector3f(3.0f, 5.0f, 0.0f));
    Rigidbody* bodyB = static_cast<Rigidbody*>(b->FindComponentDerivedFrom(kClassRigidbody));
    // The anchor's world point is (0.5, 5, 0) and B stands at (3, 5, 0), so in B's space it is 0.5
    // - 3 = -2.5 along x.
    hinge->SetConnectedBody(PPtr<Rigidbody>(bodyB));
    qphys::Joint* kit = hinge->GetKitJoint();
    ASSERT_NE(kit, nullptr);
    EXPECT_VEC3_NEAR(hinge->GetConnectedAnchor(), -2.5f, 0.0f, 0.0f, 1e-5f);
    EXPECT_EQ(HingeOf(hinge).actor[1], bodyB->GetActor());
    hinge->SetConnectedBody(PPtr<Rigidbody>(bodyB));
    EXPECT_EQ(hinge->GetKitJoint(), kit) << "an update in place";

    // A connected body on an inactive game object: the world slot.
    b->Deactivate(0);
    // The connected body is still set on the component, but with its object inactive the joint
    // cannot link to it. The other slot then goes back to the world, and its anchor is a world
    // position again.
    hinge->SetConnectedBody(PPtr<Rigidbody>(bodyB));
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    EXPECT_EQ(HingeOf(hinge).actor[1], nullptr);
    EXPECT_VEC3_NEAR(V(HingeOf(hinge).localAnchor[1]), 0.5f, 5.0f, 0.0f, 1e-5f);

    // Inactive: setters store only, the next creation uses the values.
    a->Deactivate(0);
    // Deactivation removes the kit joint, so the angle and velocity getters have nothing to ask
    // and return 0. The stored anchor is what carries the change over to the joint made on
    // activation.
    EXPECT_EQ(hinge->GetKitJoint(), nullptr);
    hinge->SetAnchor(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(hinge->GetAngle(), 0.0f);
    EXPECT_EQ(hinge->GetVelocity(), 0.0f);
    a->Activate();
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    EXPECT_VEC3_NEAR(V(HingeOf(hinge).localAnchor[0]), 0.0f, 1.0f, 0.0f, 1e-5f);

    // A joint connected to its own body is repaired by the check.
    Rigidbody* own = static_cast<Rigidbody*>(a->FindComponentDerivedFrom(kClassRigidbody));
    // The member is written directly, as loading would do, so that the check is what meets the
    // self connection. It clears the connection, which leaves the joint linked to the world.
    hinge->m_ConnectedBody = PPtr<Rigidbody>(own);
    hinge->CheckConsistency();
    EXPECT_EQ(hinge->GetConnectedBody(), nullptr);
}

TEST_F(JointTest, AFixedPairKeepsItsRelativePoseAndASpringBobSwingsAtItsPeriod)
{
    Qorta::GameObject* a = BoxBody("A", Vector3f(0.0f, 5.0f, 0.0f));
    Qorta::GameObject* b = BoxBody("B", Vector3f(1.5f, 5.5f, 0.0f));
    // The quaternion holds half angles: 0.2 means a turn of 0.4 radians about z. With this tilt
    // and the height difference, the pair starts in a pose that no default alignment would give.
    TransformOf(b)->SetWorldRotation(Quaternionf(0.0f, 0.0f, std::sin(0.2f), std::cos(0.2f)));
    FixedJoint* fixed = AddJoint<FixedJoint>(b, kClassFixedJoint);
    fixed->SetConnectedBody(PPtr<Rigidbody>(static_cast<Rigidbody*>(a->FindComponentDerivedFrom(kClassRigidbody))));
    // Spinning A at 2 radians per second makes B swing round it while both fall, so a joint that
    // held only the distance or the world offset would fail.
    static_cast<Rigidbody*>(a->FindComponentDerivedFrom(kClassRigidbody))->SetAngularVelocity(Vector3f(0, 0, 2));
    // B's centre is measured in A's space, where a rigid pair keeps it constant however A moves.
    // The worst drift over all 200 steps is kept, so a short slip that later recovers still
    // counts.
    const Vector3f offset = TransformOf(a)->InverseTransformPointRecursive(TransformOf(b)->WorldPosition());
    float worst = 0;
    for (int i = 0; i < 200; ++i)
    {
        Step();
        const Vector3f now = TransformOf(a)->InverseTransformPointRecursive(TransformOf(b)->WorldPosition());
        worst = std::max(worst, Magnitude(now - offset));
    }
    EXPECT_LE(worst, 1e-3f);
    EXPECT_LT(TransformOf(a)->WorldPosition().y, 4.0f) << "the pair falls together";

    // The spring: ordered distances, its bits, then a 1 kg bob on spring 100.
    Qorta::GameObject* bob = NewObject("Bob", Vector3f(0.0f, -1.0f, 0.0f));
    AddSphere(bob, 0.1f);
    Rigidbody* bobBody = AddBody(bob, 1.0f);
    // Without gravity the spring's rest point is where the two anchors meet, with the bob's centre
    // at y = -1. Gravity would shift that point by m g / k and spoil the zero crossings below.
    bobBody->SetUseGravity(false);
    SpringJoint* spring = AddJoint<SpringJoint>(bob, kClassSpringJoint);
    // The minimum is set above the maximum on purpose: the kit gets the pair in order, 1 and 3,
    // whichever setter was called last.
    spring->SetMinDistance(3.0f);
    spring->SetMaxDistance(1.0f);
    ASSERT_NE(spring->GetKitJoint(), nullptr);
    EXPECT_EQ(SpringOf(spring).minDistance, 1.0f);
    EXPECT_EQ(SpringOf(spring).maxDistance, 3.0f);
    EXPECT_EQ(SpringOf(spring).flags & 7u, 7u);
    spring->SetAnchor(Vector3f(0.0f, 1.0f, 0.0f)); // the world anchor sits at the origin
    // With both distances at 0 the spring pulls at any separation, so the motion is a plain
    // harmonic one. No damping is set, since it would lengthen the period and shrink the swing.
    spring->SetMinDistance(0.0f);
    spring->SetMaxDistance(0.0f);
    spring->SetDamper(0.0f);
    spring->SetSpring(100.0f);
    // The bob is pulled 0.2 below rest only after the anchor is set, as the world anchor is
    // derived from the pose at that time. The transform is moved along with the body because the
    // start height is read from it before any step.
    bobBody->SetPosition(Vector3f(0.0f, -1.2f, 0.0f));
    TransformOf(bob)->SetWorldPosition(Vector3f(0.0f, -1.2f, 0.0f));
    // Crossings of the rest point, going up: one period apart.
    std::vector<float> ups;
    float last = TransformOf(bob)->WorldPosition().y + 1.0f;
    for (int i = 0; i < 150; ++i)
    {
        Step();
        const float now = TransformOf(bob)->WorldPosition().y + 1.0f;
        if (last < 0 && now >= 0)
            ups.push_back((i + now / (now - last)) * 0.02f);
        last = now;
    }
    // The swing starts at its lowest point, so it first rises through rest after a quarter period
    // and then once each 0.628 s, which fits about five times in the 3 s run.
    ASSERT_GE(ups.size(), 3u);
    // Between n crossings lie n - 1 periods. The average must be within 2 percent of 2 pi sqrt(m /
    // k), which is 0.628 s for 1 kg on a spring of 100.
    const float period = (ups.back() - ups.front()) / (ups.size() - 1);
    EXPECT_NEAR(period, 2.0f * kPi * std::sqrt(1.0f / 100.0f), 0.02f * 0.628f);
}

TEST_F(JointTest, HingeValuesReachTheKitInRadiansOrderedAndClamped)
{
    Qorta::GameObject* door = BoxBody("Door", Vector3f(0.0f, 2.0f, 0.0f));
    HingeJoint* hinge = AddJoint<HingeJoint>(door, kClassHingeJoint);
    // Inputs are in degrees, then come the number of log messages expected and what the kit should
    // hold. In the first row the limits are reversed, so -30 becomes the low one and brings its
    // own bounce of 0.5 along. In the second row both ends lie beyond 360 degrees, giving one
    // message each.
    struct Case
    {
        float min, max, minBounce, maxBounce;
        int messages;
        float low, high, lowBounce;
    } cases[] = {
        {30, -30, 0.25f, 0.5f, 0, -30, 30, 0.5f},
        {-400, 500, 0, 0, 2, -360, 360, 0},
        {-10, 20, 0.1f, 0.2f, 0, -10, 20, 0.1f},
    };
    for (const Case& c : cases)
    {
        // A capture made anew in each round keeps messages of an earlier row out of the count.
        LogCapture log;
        JointLimits limits;
        limits.min = c.min;
        limits.max = c.max;
        limits.minBounce = c.minBounce;
        limits.maxBounce = c.maxBounce;
        hinge->SetLimits(limits);
        int messages = 0;
        for (const auto& line : log.Lines())
            messages += line.text.find(kHingeLimitsOutOfBounds) != std::string::npos;
        EXPECT_EQ(messages, c.messages) << c.min;
        const qphys::RevoluteJointDesc desc = HingeOf(hinge);
        // The kit works in radians: -30 degrees becomes -30 / 360 * 2 pi, about -0.5236. Only the
        // kit's copy is ordered and clamped; the getters must give back what the caller set.
        EXPECT_NEAR(desc.limit.low.value, c.low / 360.0f * 2 * kPi, 1e-6f) << c.min;
        EXPECT_NEAR(desc.limit.high.value, c.high / 360.0f * 2 * kPi, 1e-6f) << c.min;
        EXPECT_EQ(desc.limit.low.restitution, c.lowBounce) << c.min;
        EXPECT_EQ(hinge->GetLimits().min, c.min) << "stored unclamped";
        EXPECT_EQ(hinge->GetLimits().max, c.max);
    }
    // Switching the motor keeps the other bits; the limits re-send the motor.
    hinge->SetUseLimits(true);
    hinge->SetUseSpring(true);
    hinge->SetUseMotor(true);
    EXPECT_EQ(HingeOf(hinge).flags, 7u);
    hinge->SetUseMotor(false);
    EXPECT_EQ(HingeOf(hinge).flags, 5u);
    JointMotor motor;
    motor.targetVelocity = 360.0f;
    motor.force = 10.0f;
    hinge->SetMotor(motor);
    // Motor speeds are degrees per second on the component and radians per second in the kit: 360
    // becomes 2 pi, and the 180 stored next becomes pi once something sends it.
    EXPECT_NEAR(HingeOf(hinge).motor.velTarget, 2 * kPi, 1e-5f);
    hinge->m_Motor.targetVelocity = 180.0f; // stored without a send
    hinge->SetLimits(hinge->GetLimits());
    EXPECT_NEAR(HingeOf(hinge).motor.velTarget, kPi, 1e-5f);
}

// A door standing on its lower edge, hinged there about the world's z and
// tipped a little, falls over until its limit holds it level at 90 degrees.
TEST_F(JointTest, AHingedDoorUnderGravityStopsAtItsLimit)
{
    Qorta::GameObject* door = NewObject("Door", Vector3f(0.0f, 4.0f, 0.0f));
    // A half angle of -0.02 tips the door by 0.04 radians, about 2.3 degrees, towards positive x.
    // Exactly upright, it would balance on its edge and might not fall. The tilt comes before the
    // joint is made, so the hinge counts its angle from the tipped pose.
    TransformOf(door)->SetWorldRotation(Quaternionf(0.0f, 0.0f, std::sin(-0.02f), std::cos(-0.02f)));
    AddBox(door, Vector3f(0.2f, 2.0f, 1.0f));
    AddBody(door, 5.0f);
    HingeJoint* hinge = AddJoint<HingeJoint>(door, kClassHingeJoint);
    // The door is 2 high, so its lower edge lies 1 below the centre in local space. The depth of
    // the box runs along z, as the hinge axis does.
    hinge->SetAnchor(Vector3f(0.0f, -1.0f, 0.0f));
    hinge->SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
    JointLimits limits;
    limits.min = -90.0f;
    limits.max = 90.0f;
    hinge->SetLimits(limits);
    hinge->SetUseLimits(true);
    // The pivot and the up direction are taken before the first step. The hinge holds that point
    // still, so both remain valid references for the final pose.
    const Vector3f pivot = TransformOf(door)->TransformPoint(Vector3f(0.0f, -1.0f, 0.0f));
    const Vector3f startUp = TransformOf(door)->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f));
    for (int i = 0; i < 150; ++i)
        Step();
    // The absolute value accepts either sign, since the sign depends on how the hinge's frame is
    // oriented. The fall direction is checked by the x offset at the end instead.
    EXPECT_NEAR(std::fabs(hinge->GetAngle()), 90.0f, 1.0f);
    EXPECT_NEAR(hinge->GetVelocity(), 0.0f, 5.0f);
    // A quarter turn from where the joint was made, lying beside its pivot.
    const Vector3f up = TransformOf(door)->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f));
    // The angle between the two up directions is measured from the transforms alone, so it
    // confirms the hinge's own reading independently.
    EXPECT_NEAR(std::acos(Dot(up, startUp)) / kPi * 180.0f, 90.0f, 1.0f);
    // The centre is 1 from the pivot. The door ends near 92.3 degrees from upright, and the sine
    // of that is still 0.999, so the offset along x is 1 within the tolerance.
    EXPECT_NEAR(TransformOf(door)->WorldPosition().x - pivot.x, 1.0f, 0.05f);
}

// An unbounded motor force (infinity) is a motor without a force limit: the
// hinge is made, drives at its target and is made again after reactivation.
TEST_F(JointTest, AnUnboundedMotorForceDrivesTheHinge)
{
    Qorta::GameObject* wheel = BoxBody("Wheel", Vector3f(0.0f, 5.0f, 0.0f));
    // The anchor is at the wheel's centre and gravity is off, so nothing but the motor turns it.
    static_cast<Rigidbody*>(wheel->FindComponentDerivedFrom(kClassRigidbody))->SetUseGravity(false);
    HingeJoint* hinge = AddJoint<HingeJoint>(wheel, kClassHingeJoint);
    hinge->SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
    hinge->SetMotor(JointMotor{90.0f, std::numeric_limits<float>::infinity(), 0});
    hinge->SetUseMotor(true);
    Step(5);
    EXPECT_NEAR(hinge->GetVelocity(), 90.0f, 0.5f);
    // Deactivating drops the kit joint, so the second drive proves that the infinite force also
    // passes through creation from stored values, not just through the setter.
    wheel->Deactivate(0);
    wheel->Activate();
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    Step(5);
    EXPECT_NEAR(hinge->GetVelocity(), 90.0f, 0.5f);
}

// A soft limit carries a hanging body on its spring, however weak: it rests
// m g / k past the limit. Made hard again (spring 0) before any step it holds
// at its distance: the earlier limit's softness does not stay with the joint.
TEST_F(JointTest, ASoftLimitCarriesItsBodyAndMadeHardAgainHolds)
{
    for (const bool hardAgain : {false, true})
    {
        Qorta::GameObject* box = BoxBody("Box", Vector3f(0.0f, 10.0f, 0.0f));
        ConfigurableJoint* joint = AddJoint<ConfigurableJoint>(box, kClassConfigurableJoint);
        // Five of the six motions are locked, which leaves a fall along y as the only freedom. The
        // setter takes a reference to the joint's own member, which is why pointers to the members
        // can be looped over.
        for (int* motion : {&joint->m_XMotion, &joint->m_ZMotion, &joint->m_AngularXMotion, &joint->m_AngularYMotion,
                            &joint->m_AngularZMotion})
            joint->SetValue(*motion, 0);
        joint->SetValue(joint->m_YMotion, 1);
        // The values are limit, bounce, spring and damper. At rest the spring of 10 carries 9.81 N
        // by stretching 0.981, so the body ends about 1.481 below its start.
        joint->SetValue(joint->m_LinearLimit, SoftJointLimit{0.5f, 0, 10, 10});
        if (hardAgain)
            joint->SetValue(joint->m_LinearLimit, SoftJointLimit{0.5f, 0, 0, 0});
        // The damper of 10 is above critical for this mass and spring, so the body creeps to rest
        // and needs the 10 s. Reaching a hard limit of 0.5 takes about a third of a second, and 2
        // s are plenty.
        Step(hardAgain ? 100 : 500);
        const float fall = 10.0f - TransformOf(box)->WorldPosition().y;
        if (hardAgain)
            EXPECT_LE(fall, 0.52f);
        else
            EXPECT_NEAR(fall, 0.5f + 9.81f / 10.0f, 0.02f);
        // Both rounds place their box at the same spot, so the first must be gone before the
        // second is made, or the two would overlap and push each other.
        DestroyObjectWithChecks(box, 0);
    }
}

TEST_F(JointTest, CharacterLimitsDrivesAndTargetRotation)
{
    Qorta::GameObject* arm = BoxBody("Arm", Vector3f(0.0f, 2.0f, 0.0f));
    CharacterJoint* joint = AddJoint<CharacterJoint>(arm, kClassCharacterJoint);
    // These are the values of a newly added component. They matter to stored scenes and scripts
    // that leave them alone, so changing a default shows up here first.
    EXPECT_EQ(joint->GetLowTwistLimit().limit, -20.0f);
    EXPECT_EQ(joint->GetHighTwistLimit().limit, 70.0f);
    EXPECT_EQ(joint->GetSwing1Limit().limit, 40.0f);
    EXPECT_EQ(joint->GetSwing2Limit().limit, 0.0f);
    EXPECT_EQ(joint->GetRotationDrive().positionSpring, 50.0f);
    EXPECT_EQ(joint->GetRotationDrive().positionDamper, 5.0f);
    EXPECT_EQ(joint->GetRotationDrive().maximumForce, 20.0f);
    ASSERT_NE(joint->GetKitJoint(), nullptr);
    qphys::D6JointDesc desc = D6Of(joint);
    EXPECT_EQ(desc.xMotion, qphys::kMotionLocked);
    EXPECT_EQ(desc.twistMotion, qphys::kMotionLimited);
    EXPECT_EQ(desc.flags, (uint32_t)qphys::kD6SlerpDrive);

    // Low is given as 30 and high as -30. The whole records trade places, not just the angles: the
    // kit's low limit has -30 with the bounce 0.25 and damper 4 that were set with it.
    joint->SetLowTwistLimit(SoftJointLimit{30, 0.5f, 1, 2});
    joint->SetHighTwistLimit(SoftJointLimit{-30, 0.25f, 3, 4});
    desc = D6Of(joint);
    EXPECT_NEAR(desc.twistLimit.low.value, -30 / 360.0f * 2 * kPi, 1e-6f);
    EXPECT_EQ(desc.twistLimit.low.restitution, 0.25f);
    EXPECT_EQ(desc.twistLimit.low.damping, 4.0f);
    EXPECT_NEAR(desc.twistLimit.high.value, 30 / 360.0f * 2 * kPi, 1e-6f);

    // The drive's mode is the drive type the kit gets.
    JointDrive drive = joint->GetRotationDrive();
    // The mode must change the drive type without losing the spring: the default of 50 is still
    // there, and it reaches the twist drive as well as the slerp drive.
    drive.mode = qphys::kDrivePosition;
    joint->SetRotationDrive(drive);
    EXPECT_EQ(D6Of(joint).slerpDrive.driveType, (uint32_t)qphys::kDrivePosition);
    EXPECT_EQ(D6Of(joint).twistDrive.spring, 50.0f);

    // A target of length 0 or not finite is the identity.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const Quaternionf& q : {Quaternionf(0, 0, 0, 0), Quaternionf(nan, 0, 0, 1), Quaternionf(inf, 0, 0, 1)})
    {
        // A valid half turn is set first, so the identity read afterwards comes from the bad value
        // being replaced and not from an earlier state.
        joint->SetTargetRotation(Quaternionf(0, 1, 0, 0));
        joint->SetTargetRotation(q);
        EXPECT_EQ(joint->GetTargetRotation(), Quaternionf::Identity());
    }
    arm->Deactivate(0);
    joint->SetTargetRotation(Quaternionf(0, 1, 0, 0));
    EXPECT_EQ(joint->GetTargetRotation(), Quaternionf::Identity()) << "no kit joint: nothing changes";

    // Loaded limits out of range are clamped by the check.
    joint->m_LowTwistLimit.limit = -200;
    joint->m_Swing1Limit.limit = -10;
    joint->m_Swing2Limit.limit = 200;
    joint->CheckConsistency();
    EXPECT_EQ(joint->GetLowTwistLimit().limit, -180.0f);
    EXPECT_EQ(joint->GetSwing1Limit().limit, 0.0f);
    EXPECT_EQ(joint->GetSwing2Limit().limit, 180.0f);
}

TEST_F(JointTest, ConfigurableMotionsHoldLimitOrFreeEachAxis)
{
    // Motion 0 locks, 1 limits and 2 frees the axis. Each row bounds the fall from both sides, so
    // a limited axis that never lets go fails as surely as one that never stops. Free fall over
    // the 1 s run is about 4.9, well past the least of 1.
    struct Case
    {
        int motion;
        float limit;
        float farthest; // how far the body may fall from its anchor along y
        float least;
    } cases[] = {{0, 0, 0.01f, 0.0f}, {1, 0.5f, 0.52f, 0.45f}, {2, 0, 100, 1.0f}};
    for (const Case& c : cases)
    {
        Qorta::GameObject* box = BoxBody("Box", Vector3f(0.0f, 10.0f, 0.0f));
        ConfigurableJoint* joint = AddJoint<ConfigurableJoint>(box, kClassConfigurableJoint);
        joint->SetValue(joint->m_XMotion, 0);
        joint->SetValue(joint->m_ZMotion, 0);
        joint->SetValue(joint->m_YMotion, c.motion);
        // A spring of 0 makes the limit hard; the 0.02 above the limit allows for solver error.
        joint->SetValue(joint->m_LinearLimit, SoftJointLimit{c.limit, 0, 0, 0});
        joint->SetValue(joint->m_AngularXMotion, 0);
        joint->SetValue(joint->m_AngularYMotion, 0);
        joint->SetValue(joint->m_AngularZMotion, 0);
        for (int i = 0; i < 50; ++i)
            Step();
        const float fall = 10.0f - TransformOf(box)->WorldPosition().y;
        EXPECT_LE(fall, c.farthest) << c.motion;
        EXPECT_GE(fall, c.least) << c.motion;
        DestroyObjectWithChecks(box, 0);
    }

    Qorta::GameObject* box = BoxBody("Box", Vector3f(0.0f, 10.0f, 0.0f));
    ConfigurableJoint* joint = AddJoint<ConfigurableJoint>(box, kClassConfigurableJoint);
    qphys::Joint* kit = joint->GetKitJoint();
    joint->SetValue(joint->m_XMotion, 0);
    EXPECT_EQ(joint->GetKitJoint(), kit) << "a live joint changes in place";
    EXPECT_EQ(D6Of(joint).xMotion, qphys::kMotionLocked);
    // The component keeps the projection angle in degrees and the kit gets radians: 0.0872665 is 5
    // degrees. The projection distance is a length and passes unchanged.
    EXPECT_NEAR(D6Of(joint).projectionAngle, 0.0872665f, 1e-6f);
    joint->SetValue(joint->m_ProjectionDistance, 0.3f);
    EXPECT_EQ(D6Of(joint).projectionDistance, 0.3f);
    joint->SetValue(joint->m_LowAngularXLimit, SoftJointLimit{50, 0, 0, 0});
    joint->SetValue(joint->m_HighAngularXLimit, SoftJointLimit{-50, 0, 0, 0});
    EXPECT_NEAR(D6Of(joint).twistLimit.low.value, -50 / 360.0f * 2 * kPi, 1e-6f);
    // Mode 0 leaves the kit's flags empty, and the two other modes set the same single flag.
    for (int mode : {0, 1, 5})
    {
        joint->SetValue(joint->m_RotationDriveMode, mode);
        EXPECT_EQ(D6Of(joint).flags, mode != 0 ? 1u : 0u) << mode;
    }
    // World-space configuration: the body's rotation leaves the axes alone.
    TransformOf(box)->SetWorldRotation(Quaternionf(0.0f, std::sin(0.5f), 0.0f, std::cos(0.5f)));
    joint->SetConfiguredInWorldSpace(true);
    EXPECT_VEC3_NEAR(V(D6Of(joint).localAxis[1]), 1.0f, 0.0f, 0.0f, 1e-5f);
    joint->SetConfiguredInWorldSpace(false);
    EXPECT_VEC3_NEAR(V(D6Of(joint).localAxis[1]), std::cos(1.0f), 0.0f, -std::sin(1.0f), 1e-5f);
}

// Swapped bodies: the connected body is the kit's first actor, and every
// path that writes frames keeps each frame with its body.
TEST_F(JointTest, SwappedBodiesKeepEachFrameWithItsBody)
{
    Qorta::GameObject* own = BoxBody("Own", Vector3f(0.0f, 5.0f, 0.0f));
    Qorta::GameObject* other = BoxBody("Other", Vector3f(0.0f, 5.0f, 4.0f));
    // Distance and a turn of 0.8 radians make the two frames clearly different: the anchor (0, 0,
    // 1) on the own body is about (2.15, 0, -2.09) in the other's space. A frame written to the
    // wrong slot cannot pass by chance.
    TransformOf(other)->SetWorldRotation(Quaternionf(0.0f, std::sin(0.4f), 0.0f, std::cos(0.4f)));
    Rigidbody* otherBody = static_cast<Rigidbody*>(other->FindComponentDerivedFrom(kClassRigidbody));
    Rigidbody* ownBody = static_cast<Rigidbody*>(own->FindComponentDerivedFrom(kClassRigidbody));
    ConfigurableJoint* joint = AddJoint<ConfigurableJoint>(own, kClassConfigurableJoint);
    joint->SetAnchor(Vector3f(0.0f, 0.0f, 1.0f));
    joint->SetConnectedBody(PPtr<Rigidbody>(otherBody));
    // Saved before the swap, this is the reference. Afterwards slot 0 must equal its slot 1 and
    // the reverse.
    const qphys::D6JointDesc plain = D6Of(joint);
    joint->SetSwapBodies(true);
    for (int path = 0; path < 3; ++path)
    {
        // Setting the secondary axis to its present value changes nothing but still rewrites the
        // frames, and the third round asks for that directly. Either would undo the swap if it
        // wrote to fixed slots.
        if (path == 1)
            joint->SetSecondaryAxis(joint->GetSecondaryAxis());
        if (path == 2)
            joint->UpdateFrames(Joint::kFrameBoth);
        const qphys::D6JointDesc swapped = D6Of(joint);
        EXPECT_EQ(swapped.actor[0], otherBody->GetActor()) << path;
        EXPECT_EQ(swapped.actor[1], ownBody->GetActor()) << path;
        for (int slot = 0; slot < 2; ++slot)
        {
            EXPECT_VEC3_NEAR(V(swapped.localAnchor[slot]), plain.localAnchor[1 - slot].x,
                             plain.localAnchor[1 - slot].y, plain.localAnchor[1 - slot].z, 1e-5f);
            EXPECT_VEC3_NEAR(V(swapped.localAxis[slot]), plain.localAxis[1 - slot].x, plain.localAxis[1 - slot].y,
                             plain.localAxis[1 - slot].z, 1e-5f);
        }
    }
}

TEST_F(JointTest, ABrokenJointIsHeardThenDestroyedAndAFreedBodyIsClean)
{
    Qorta::GameObject* box = BoxBody("Box", Vector3f(0.0f, 5.0f, 0.0f), 10.0f);
    AddRecorder(box);
    FixedJoint* joint = AddJoint<FixedJoint>(box, kClassFixedJoint);
    // The component is destroyed when the joint breaks, so the pointer must not be used after the
    // step. The ID can still be resolved, and gives null.
    const int jointID = joint->GetInstanceID();
    // The box weighs 98.1 N, nearly twice the limit, so the first step breaks the joint. The
    // message carries 50, the limit that was set, and not the load.
    joint->SetBreakForce(50.0f);
    Step();
    EXPECT_EQ(std::count(ContactRecorder3D::Log().begin(), ContactRecorder3D::Log().end(), "Box OnJointBreak 50.000000"),
              1);
    EXPECT_EQ(PPtrResolve(jointID), nullptr);
    EXPECT_EQ(PhysicsSceneInstance()->getNbJoints(), 0u);
    Step(3);
    EXPECT_EQ(ContactRecorder3D::Log().size(), 1u) << "heard once";

    // A connected body destroyed under a live joint: the kit joint is
    // detached, and the next creation links to the world.
    Qorta::GameObject* a = BoxBody("A", Vector3f(0.0f, 5.0f, 0.0f));
    Qorta::GameObject* b = BoxBody("B", Vector3f(2.0f, 5.0f, 0.0f));
    HingeJoint* hinge = AddJoint<HingeJoint>(a, kClassHingeJoint);
    hinge->SetConnectedBody(PPtr<Rigidbody>(static_cast<Rigidbody*>(b->FindComponentDerivedFrom(kClassRigidbody))));
    qphys::Joint* kit = hinge->GetKitJoint();
    ASSERT_NE(kit, nullptr);
    DestroyObjectWithChecks(b, 0);
    // The kit joint outlives the destroyed body in a broken state, so the pointer may still be
    // read here. The hinge component stays too, as it belongs to A.
    EXPECT_EQ(kit->getState(), qphys::kJointBroken);
    Step(2);
    hinge->Create();
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    EXPECT_EQ(hinge->GetKitJoint()->getState(), qphys::kJointSimulating);
    EXPECT_EQ(HingeOf(hinge).actor[1], nullptr);
    // A count of one shows that creating the joint again released the broken one instead of adding
    // to it.
    EXPECT_EQ(PhysicsSceneInstance()->getNbJoints(), 1u);
    DestroyObjectWithChecks(a, 0);
    EXPECT_EQ(PhysicsSceneInstance()->getNbJoints(), 0u);
}

// A hinge that breaks only under torque carries a heavy body hung at its
// anchor (no torque through it), and breaks when the body hangs beside the
// anchor off the hinge's axis (the weight's moment, 490 N m, passes 10).
TEST_F(JointTest, ATorqueLimitBreaksUnderTorqueNotUnderWeight)
{
    // In the second row the weight acts 1 to the side along x, so its moment is about z. The hinge
    // turns freely about x alone and has to resist that moment, which 50 kg * 9.81 * 1 puts at
    // 490.
    struct Case
    {
        Vector3f anchor, axis;
        bool breaks;
    } cases[] = {{Vector3f(0, 0, 0), Vector3f(0, 0, 1), false}, {Vector3f(1, 0, 0), Vector3f(1, 0, 0), true}};
    for (const Case& c : cases)
    {
        Qorta::GameObject* box = BoxBody("Box", Vector3f(0.0f, 5.0f, 0.0f), 50.0f);
        HingeJoint* hinge = AddJoint<HingeJoint>(box, kClassHingeJoint);
        hinge->SetAnchor(c.anchor);
        hinge->SetAxis(c.axis);
        hinge->SetBreakTorque(10.0f);
        // Kept because a broken joint is destroyed with its component. The force limit stays at
        // its unbreakable default, so the weight of 490 N cannot be what breaks either hinge.
        const int id = hinge->GetInstanceID();
        Step(20);
        EXPECT_EQ(PPtrResolve(id) == nullptr, c.breaks) << c.anchor.x;
        DestroyObjectWithChecks(box, 0);
    }
}

TEST_F(JointTest, StoredFormsFollowTheirLayouts)
{
    using Layout = std::vector<std::pair<std::string, std::string>>;
    // Stored fields are compared by order, name and type. The shared fields come first and the
    // break settings last, with a kind's own fields between them.
    const Layout head = {{"m_GameObject", "PPtr<GameObject>"}, {"m_ConnectedBody", "PPtr<Rigidbody>"},
                         {"m_Anchor", "Vector3f"},         {"m_Axis", "Vector3f"},
                         {"m_AutoConfigureConnectedAnchor", "bool"}, {"m_ConnectedAnchor", "Vector3f"}};
    const Layout tail = {{"m_BreakForce", "float"}, {"m_BreakTorque", "float"}, {"m_EnableCollision", "bool"}};
    auto join = [](std::initializer_list<Layout> parts) {
        Layout all;
        for (const Layout& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    Layout springHead = head;
    // A spring has no direction of its own, so the axis at index 3 is left out of its stored form.
    // A fixed joint stores only the first two shared fields.
    springHead.erase(springHead.begin() + 3);
    struct Case
    {
        ClassID classID;
        Layout fields;
    } cases[] = {
        {kClassFixedJoint, join({{head[0], head[1]}, tail})},
        {kClassSpringJoint, join({springHead,
                                  {{"m_Spring", "float"}, {"m_Damper", "float"}, {"m_MinDistance", "float"},
                                   {"m_MaxDistance", "float"}},
                                  tail})},
        {kClassHingeJoint, join({head,
                                 {{"m_UseSpring", "bool"}, {"m_Spring", "JointSpring"}, {"m_UseMotor", "bool"},
                                  {"m_Motor", "JointMotor"}, {"m_UseLimits", "bool"}, {"m_Limits", "JointLimits"}},
                                 tail})},
        {kClassCharacterJoint, join({head,
                                     {{"m_SwingAxis", "Vector3f"}, {"m_LowTwistLimit", "SoftJointLimit"},
                                      {"m_HighTwistLimit", "SoftJointLimit"}, {"m_Swing1Limit", "SoftJointLimit"},
                                      {"m_Swing2Limit", "SoftJointLimit"}},
                                     tail})},
    };
    for (const Case& c : cases)
    {
        Qorta::GameObject* gameObject = NewObject("J");
        AddBody(gameObject);
        Object* joint = AddComponentByClassID(*gameObject, c.classID, nullptr, nullptr);
        EXPECT_EQ(Fields(*joint), c.fields) << c.classID;
    }
    Qorta::GameObject* gameObject = NewObject("C");
    ConfigurableJoint* joint = AddJoint<ConfigurableJoint>(gameObject, kClassConfigurableJoint);
    const Layout fields = Fields(*joint);
    // The 28 fields of the configurable joint follow the 6 shared ones, at indices 6 to 33. The
    // spot checks take the first, one in the middle and the last, so an insertion or removal among
    // them shifts at least one.
    ASSERT_EQ(fields.size(), head.size() + 28 + tail.size());
    EXPECT_EQ(fields[6], (std::pair<std::string, std::string>{"m_SecondaryAxis", "Vector3f"}));
    EXPECT_EQ(fields[20], (std::pair<std::string, std::string>{"m_XDrive", "JointDrive"}));
    EXPECT_EQ(fields[33], (std::pair<std::string, std::string>{"m_SwapBodies", "bool"}));

    // Bytes back: a spring keeps axis (1, 0, 0), a hinge its records.
    Qorta::GameObject* springObject = NewObject("S");
    SpringJoint* spring = AddJoint<SpringJoint>(springObject, kClassSpringJoint);
    // The axis has no place in the stored form, so this value is lost on the way and the copy
    // keeps its default. The spring value of 7 shows that the bytes were really read.
    spring->m_Axis = Vector3f(0.0f, 0.0f, 1.0f);
    spring->m_Spring = 7.0f;
    SpringJoint* springCopy = AddJoint<SpringJoint>(NewObject("S2"), kClassSpringJoint);
    LoadBytes(*springCopy, StoredBytes(*spring));
    EXPECT_EQ(springCopy->m_Spring, 7.0f);
    EXPECT_EQ(springCopy->GetAxis(), Vector3f(1.0f, 0.0f, 0.0f));
    // Stored distances that are not numbers are refused as the load checks
    // them: the component keeps what the kit joint gets.
    struct StoredDistances
    {
        float min, max;
        float keptMin, keptMax;
        const char* logged;
    } const stored[] = {
        {1.0f, NAN, 1.0f, 1.0f, "SpringJoint: a stored maxDistance that is not a number is refused"},
        {NAN, 2.0f, 2.0f, 2.0f, "SpringJoint: a stored minDistance that is not a number is refused"},
        {NAN, NAN, 0.0f, 0.5f, "SpringJoint: a stored minDistance and maxDistance that is not a number is refused"},
        {1.0f, 2.0f, 1.0f, 2.0f, nullptr},
    };
    for (const StoredDistances& c : stored)
    {
        SCOPED_TRACE(testing::Message() << c.min << " to " << c.max);
        Qorta::GameObject* loadedObject = NewObject("S3");
        AddBody(loadedObject);
        SpringJoint* loaded = AddJoint<SpringJoint>(loadedObject, kClassSpringJoint);
        loaded->m_MinDistance = c.min;
        loaded->m_MaxDistance = c.max;
        const std::string bytes = StoredBytes(*loaded);
        // The members are overwritten after storing, so the values checked below must come from
        // the bytes and not from what was set before.
        loaded->m_MinDistance = loaded->m_MaxDistance = 7.0f;
        LogCapture log;
        LoadBytes(*loaded, bytes);
        // Checking comes between reading and waking, so the repaired distances are in place when
        // waking brings the joint up to date. NaN must not get as far as the kit.
        loaded->CheckConsistency();
        loaded->AwakeAfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(loaded->GetMinDistance(), c.keptMin);
        EXPECT_EQ(loaded->GetMaxDistance(), c.keptMax);
        ASSERT_NE(loaded->GetKitJoint(), nullptr);
        EXPECT_EQ(SpringOf(loaded).minDistance, c.keptMin);
        EXPECT_EQ(SpringOf(loaded).maxDistance, c.keptMax);
        // A null text ends the test before the search, so such a row asks nothing of the log.
        EXPECT_EQ(c.logged != nullptr && HasText(log, c.logged), c.logged != nullptr);
    }
    HingeJoint* hinge = AddJoint<HingeJoint>(NewObject("H"), kClassHingeJoint);
    // Each end has its limit, bounce and hardness in that order. The 9s are the hardness values;
    // the copy reads 0 for them because the stored record has no field for it.
    hinge->m_Limits = JointLimits{-10, 0.5f, 9, 20, 0.25f, 9};
    hinge->m_Motor = JointMotor{30, 4, 1};
    HingeJoint* hingeCopy = AddJoint<HingeJoint>(NewObject("H2"), kClassHingeJoint);
    LoadBytes(*hingeCopy, StoredBytes(*hinge));
    EXPECT_EQ(hingeCopy->m_Limits.min, -10.0f);
    EXPECT_EQ(hingeCopy->m_Limits.maxBounce, 0.25f);
    EXPECT_EQ(hingeCopy->m_Limits.minHardness, 0.0f) << "the hardness is not stored";
    EXPECT_EQ(hingeCopy->m_Motor.freeSpin, 1);
}
} // namespace
