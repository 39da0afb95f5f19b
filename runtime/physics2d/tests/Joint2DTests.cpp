// The 2D joints: when a library joint exists, anchors and scale, the
// reference angle, the clamps, the queries, and how each kind holds its
// bodies over a few hundred steps.
#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/physics2d/Joint2DKinds.h"
#include "runtime/physics2d/tests/ColliderSceneFixture.h"

#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cmath>
#include <limits>

namespace
{
// Each test places bodies, hangs joint components on them and then reads the result twice: through
// the component's getters, which show what was stored, and through Box2DAdapter, which shows what
// the library joint was given. The two can differ on purpose, as with hinge limits given in
// reverse order. A null GetJoint() means that no library joint exists at that moment.
class Joint2DTest : public ColliderSceneTest
{
protected:
    // A dynamic body with a small box (so that it has inertia).
    Rigidbody2D* NewBody(const char* name, const Vector3f& position, float degrees = 0.0f,
                         const Vector2f& box = Vector2f(0.2f, 0.2f))
    {
        Qorta::GameObject* gameObject = NewPlaced(name, position, degrees);
        Rigidbody2D* body = AddBody(gameObject);
        AddBox(gameObject, box);
        return body;
    }
    template<class T>
    T* AddJoint(Rigidbody2D* body, ClassID classID)
    {
        return Add<T>(&body->GetGameObject(), classID);
    }
    static float Distance(const Vector2f& a, const Vector2f& b) { return std::hypot(a.x - b.x, a.y - b.y); }
};
} // namespace

TEST_F(Joint2DTest, SelfConnectionWarnsAndMakesNoJoint)
{
    Rigidbody2D* body = NewBody("self", Vector3f(0, 0, 0));
    Rigidbody2D* other = NewBody("other", Vector3f(3, 0, 0));
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(body, kClassHingeJoint2D);
    // The new hinge already has a joint, to the ground, so the null below shows that connecting to
    // itself removes a live joint and doesn't merely refuse a new one.
    ASSERT_NE(hinge->GetJoint(), nullptr);
    const std::string output = Output([&] { hinge->SetConnectedBody(PPtr<Rigidbody2D>(body)); });
    EXPECT_NE(output.find("Cannot create 2D joint on 'self' as it connects to itself."), std::string::npos) << output;
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    // A refused connection leaves no lasting mark: the next valid body makes a joint again.
    hinge->SetConnectedBody(PPtr<Rigidbody2D>(other));
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(Box2DAdapter::JointBodyB(hinge->GetJoint()), other->GetBody());
    // The user data leads from the library joint back to its component.
    EXPECT_EQ(Box2DAdapter::JointUserData(hinge->GetJoint()), hinge);
}

TEST_F(Joint2DTest, AnchorsFollowScaleAndWaitForTheJointToBeEnabled)
{
    Rigidbody2D* body = NewBody("scaled", Vector3f(0, 0, 0));
    // The scale is in place before the joint exists, so it enters the anchor when the joint is
    // made: anchor (1, 1) times scale (2, 3) gives (2, 3) at the A end.
    TransformOf(&body->GetGameObject())->SetLocalScale(Vector3f(2, 3, 1));
    DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(body, kClassDistanceJoint2D);
    joint->ChangeEnabled(false);
    EXPECT_EQ(joint->GetJoint(), nullptr);
    // While the joint is disabled the setters must store their values without making a joint;
    // enabling it then builds from what was stored.
    joint->SetAnchor(Vector2f(1, 1));
    joint->SetConnectedAnchor(Vector2f(4, 5));
    EXPECT_EQ(joint->GetJoint(), nullptr);
    joint->ChangeEnabled(true);
    ASSERT_NE(joint->GetJoint(), nullptr);
    // The ground end is unscaled.
    EXPECT_VEC2_NEAR(Box2DAdapter::JointLocalAnchorA(joint->GetJoint()), 2, 3, 1e-5);
    EXPECT_VEC2_NEAR(Box2DAdapter::JointLocalAnchorB(joint->GetJoint()), 4, 5, 1e-5);

    // Stored anchors that are not finite load as zero.
    joint->SetAnchor(Vector2f(std::numeric_limits<float>::quiet_NaN(), 1));
    joint->SetConnectedAnchor(Vector2f(2, std::numeric_limits<float>::infinity()));
    // One bad component discards the whole anchor: (NaN, 1) and (2, infinity) both become (0, 0),
    // so the finite 1 and 2 are lost too.
    joint->CheckConsistency();
    EXPECT_VEC2_NEAR(joint->GetAnchor(), 0, 0, 0);
    EXPECT_VEC2_NEAR(joint->GetConnectedAnchor(), 0, 0, 0);
}

TEST_F(Joint2DTest, ReferenceAngleIsKeptOverRebuildsAndRenewedWithANewBody)
{
    Rigidbody2D* body = NewBody("hinged", Vector3f(0, 0, 0), 20.0f);
    Rigidbody2D* other = NewBody("other", Vector3f(3, 0, 0), 10.0f);
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(body, kClassHingeJoint2D);
    // The reference angle is the connected end's rotation minus the body's own: the ground at 0
    // minus 20 gives -20.
    EXPECT_NEAR(hinge->GetReferenceAngle(), -20.0f, 1e-3);
    // Turning the body between the builds tells a kept angle from a measured one: a rebuild that
    // measured again would give -50.
    body->SetRotation(50.0f);
    hinge->ChangeEnabled(false);
    // Without a joint the query reads 0, yet the -20 comes back on enabling, so the value is held
    // apart from the library joint.
    EXPECT_EQ(hinge->GetReferenceAngle(), 0.0f);
    hinge->ChangeEnabled(true);
    EXPECT_NEAR(hinge->GetReferenceAngle(), -20.0f, 1e-3);
    hinge->SetCollideConnected(true);
    EXPECT_NEAR(hinge->GetReferenceAngle(), -20.0f, 1e-3);
    hinge->SetConnectedBody(PPtr<Rigidbody2D>(other));
    // A new connected body makes the old angle meaningless, so it is measured afresh from the
    // rotations of now, 10 and 50, which gives -40.
    EXPECT_NEAR(hinge->GetReferenceAngle(), 10.0f - 50.0f, 1e-3);

    SliderJoint2D* slider = AddJoint<SliderJoint2D>(other, kClassSliderJoint2D);
    EXPECT_NEAR(slider->GetReferenceAngle(), -10.0f, 1e-3);
    // The turn from 10 to 0 degrees shows up in the reference angle only once something measures
    // it again, which SetAngle does below.
    other->SetRotation(0.0f);
    slider->SetUseMotor(true); // in place: no rebuild
    slider->SetAngle(45.0f);   // rebuilt with a fresh reference angle
    EXPECT_NEAR(slider->GetReferenceAngle(), 0.0f, 1e-3);
    // The axis is the unit vector at the slider's angle in the body's space: (cos 45°, sin 45°).
    EXPECT_VEC2_NEAR(Box2DAdapter::JointLocalAxisA(slider->GetJoint()), 0.7071068f, 0.7071068f, 1e-5);
}

TEST_F(Joint2DTest, SettersClampAsTheirTablesSay)
{
    Rigidbody2D* body = NewBody("clamps", Vector3f(0, 0, 0));
    DistanceJoint2D* distance = AddJoint<DistanceJoint2D>(body, kClassDistanceJoint2D);
    struct DistanceCase
    {
        float in, stored;
    } const distances[] = {{0, 0.005f}, {-3, 0.005f}, {2e6f, 1e6f}, {2.5f, 2.5f}};
    // The row order matters: the last one leaves the distance at 2.5, which the length checks
    // after the loop rely on.
    for (const DistanceCase& c : distances)
    {
        distance->SetDistance(c.in);
        EXPECT_EQ(distance->GetDistance(), c.stored) << c.in;
    }
    float length, lower, upper;
    Box2DAdapter::JointLengths(distance->GetJoint(), length, lower, upper);
    EXPECT_FLOAT_EQ(length, 2.5f);
    EXPECT_FLOAT_EQ(lower, 2.5f); // a rod: both limits at the length
    EXPECT_FLOAT_EQ(upper, 2.5f);
    distance->SetMaxDistanceOnly(true);
    Box2DAdapter::JointLengths(distance->GetJoint(), length, lower, upper);
    // With the maximum only, the joint becomes a rope: the lower limit drops to almost nothing and
    // the distance stays as the upper one. A later SetDistance must then move that upper limit, as
    // the 1.5 shows.
    EXPECT_EQ(Box2DAdapter::GetJointKind(distance->GetJoint()), Box2DAdapter::kJointRope);
    EXPECT_LT(lower, 0.01f);
    EXPECT_FLOAT_EQ(upper, 2.5f);
    distance->SetDistance(1.5f);
    Box2DAdapter::JointLengths(distance->GetJoint(), length, lower, upper);
    EXPECT_FLOAT_EQ(upper, 1.5f);

    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(body, kClassHingeJoint2D);
    // Setting a motor also switches it on. The speed 2e6 is cut to 1e6 and the negative force is
    // raised to 0.
    hinge->SetMotor(JointMotor2D{2e6f, -5.0f});
    EXPECT_TRUE(hinge->GetUseMotor());
    EXPECT_EQ(hinge->GetMotor().m_MotorSpeed, 1e6f);
    EXPECT_EQ(hinge->GetMotor().m_MaximumMotorForce, 0.0f);
    EXPECT_TRUE(Box2DAdapter::IsJointMotorEnabled(hinge->GetJoint()));
    // Reversed hinge limits are stored as given, but the library joint gets them in ascending
    // order and in radians: 30 and -30 become about -0.524 and 0.524.
    hinge->SetLimits(JointAngleLimit2D{30, -30});
    EXPECT_EQ(hinge->GetLimits().m_LowerAngle, 30.0f);
    EXPECT_EQ(hinge->GetLimits().m_UpperAngle, -30.0f);
    Box2DAdapter::JointLimits(hinge->GetJoint(), lower, upper);
    EXPECT_FLOAT_EQ(lower, -30.0f * kJointDegToRad);
    EXPECT_FLOAT_EQ(upper, 30.0f * kJointDegToRad);

    SliderJoint2D* slider = AddJoint<SliderJoint2D>(body, kClassSliderJoint2D);
    // The slider treats reversed limits unlike the hinge: the upper one is raised to the lower, so
    // {5, 2} is stored as 5 and 5, and setting them turns the limits on.
    slider->SetLimits(JointTranslationLimits2D{5, 2});
    EXPECT_EQ(slider->GetLimits().m_LowerTranslation, 5.0f);
    EXPECT_EQ(slider->GetLimits().m_UpperTranslation, 5.0f);
    EXPECT_TRUE(slider->GetUseLimits());
    EXPECT_EQ(slider->GetLimitState(), 3); // equal limits

    SpringJoint2D* spring = AddJoint<SpringJoint2D>(body, kClassSpringJoint2D);
    // Damping is held to at most 1 and frequency to at least 0, so 3 becomes 1 and -1 becomes 0.
    spring->SetDampingRatio(3.0f);
    spring->SetFrequency(-1.0f);
    EXPECT_EQ(spring->GetDampingRatio(), 1.0f);
    EXPECT_EQ(spring->GetFrequency(), 0.0f);

    // The wheel stores what it is given; a load clamps it.
    WheelJoint2D* wheel = AddJoint<WheelJoint2D>(body, kClassWheelJoint2D);
    EXPECT_EQ(wheel->GetJoint(), nullptr); // nothing connected
    EXPECT_EQ(wheel->GetJointSpeed(), 0.0f);
    wheel->SetMotor(JointMotor2D{3e6f, -1.0f});
    wheel->SetSuspension(JointSuspension2D{4.0f, -2.0f, 2e6f});
    EXPECT_EQ(wheel->GetMotor().m_MotorSpeed, 3e6f);
    EXPECT_EQ(wheel->GetSuspension().m_DampingRatio, 4.0f);
    // This is the load's clamp run by hand. It applies the bounds that the setters skipped: speed
    // 3e6 to 1e6, force -1 to 0, damping 4 to 1, frequency -2 to 0 and angle 2e6 to 1e6.
    wheel->CheckConsistency();
    EXPECT_EQ(wheel->GetMotor().m_MotorSpeed, 1e6f);
    EXPECT_EQ(wheel->GetMotor().m_MaximumMotorForce, 0.0f);
    EXPECT_EQ(wheel->GetSuspension().m_DampingRatio, 1.0f);
    EXPECT_EQ(wheel->GetSuspension().m_Frequency, 0.0f);
    EXPECT_EQ(wheel->GetSuspension().m_Angle, 1e6f);
}

TEST_F(Joint2DTest, ReactionForceNeedsAStepOfAtLeastATenThousandth)
{
    Rigidbody2D* body = NewBody("hanging", Vector3f(0, -1, 0));
    DistanceJoint2D* rod = AddJoint<DistanceJoint2D>(body, kClassDistanceJoint2D);
    Step(5);
    // A time step of 0.00005 is under the threshold, so the queries answer zero instead of
    // dividing by it.
    EXPECT_VEC2_NEAR(rod->GetReactionForce(0.00005f), 0, 0, 0);
    EXPECT_EQ(rod->GetReactionTorque(0.00005f), 0.0f);
    const Vector2f force = rod->GetReactionForce(0.02f);
    // The library wants the inverse of the time step, and 1 / 0.02 is 50; the component must pass
    // on the same number, hence the exact comparison.
    const Vector2f expected = Box2DAdapter::JointReactionForce(rod->GetJoint(), 50.0f);
    EXPECT_EQ(force.x, expected.x);
    EXPECT_EQ(force.y, expected.y);
    // Holding the unit mass against gravity.
    EXPECT_NEAR(std::fabs(force.y), 9.81f, 0.5f);
}

TEST_F(Joint2DTest, EachKindHoldsItsBodiesOverThreeHundredSteps)
{
    // A rod and a rope from the ground at (0, 1) and (10, 1).
    Rigidbody2D* rodBody = NewBody("rod", Vector3f(1, 1, 0));
    DistanceJoint2D* rod = AddJoint<DistanceJoint2D>(rodBody, kClassDistanceJoint2D);
    rod->SetConnectedAnchor(Vector2f(0, 1));
    // The body starts 0.5 from its anchor, so the rope is slack and the body falls freely until
    // the distance reaches 1. That is why the loop checks an upper bound, and the full length is
    // checked after it.
    Rigidbody2D* ropeBody = NewBody("rope", Vector3f(10.5f, 1, 0));
    DistanceJoint2D* rope = AddJoint<DistanceJoint2D>(ropeBody, kClassDistanceJoint2D);
    rope->SetMaxDistanceOnly(true);
    rope->SetConnectedAnchor(Vector2f(10, 1));
    // Two hinged arms limited to +-30 degrees, falling either way. (A thin
    // body far from its hinge meets its limit softly: the solver's mass ratio.)
    Rigidbody2D* armBodies[2] = {NewBody("right arm", Vector3f(21, 0, 0), 0, Vector2f(2, 1)),
                                 NewBody("left arm", Vector3f(29, 0, 0), 0, Vector2f(2, 1))};
    HingeJoint2D* arms[2];
    for (int i = 0; i < 2; ++i)
    {
        arms[i] = AddJoint<HingeJoint2D>(armBodies[i], kClassHingeJoint2D);
        // Each anchor is at the inner end of a box 2 wide, so the pivots coincide with the ground
        // anchors from the start: 21 - 1 = 20 and 29 + 1 = 30. Nothing has to be pulled together
        // in the first step.
        arms[i]->SetAnchor(Vector2f(i == 0 ? -1.0f : 1.0f, 0));
        arms[i]->SetConnectedAnchor(Vector2f(i == 0 ? 20.0f : 30.0f, 0));
        arms[i]->SetLimits(JointAngleLimit2D{-30, 30});
    }
    // A slider along 30 degrees.
    Rigidbody2D* sled = NewBody("sled", Vector3f(40, 0, 0));
    SliderJoint2D* slider = AddJoint<SliderJoint2D>(sled, kClassSliderJoint2D);
    slider->SetConnectedAnchor(Vector2f(40, 0));
    slider->SetAngle(30.0f);
    // A wheel under a kinematic frame, driven at 90 degrees per second.
    Qorta::GameObject* frame = NewPlaced("frame", Vector3f(50, 0, 0));
    Rigidbody2D* frameBody = AddBody(frame, true);
    Qorta::GameObject* wheelObject = NewPlaced("wheel", Vector3f(50, 0, 0));
    Rigidbody2D* wheelBody = AddBody(wheelObject);
    AddCircle(wheelObject, 0.5f);
    // The joint sits on the frame and the wheel is its connected body. The kinematic frame doesn't
    // fall or turn, so the joint's speed and the wheel body's own angular velocity both read 90.
    WheelJoint2D* wheel = Add<WheelJoint2D>(frame, kClassWheelJoint2D);
    wheel->SetConnectedBody(PPtr<Rigidbody2D>(wheelBody));
    ASSERT_NE(wheel->GetJoint(), nullptr);
    wheel->SetMotor(JointMotor2D{90.0f, 10000.0f});
    (void)frameBody;

    // Indexed by limit state, 0 to 3. The arms swing in opposite directions, so one ends at its
    // lower limit and the other at its upper, and both 1 and 2 must turn up.
    bool seen[4] = {false, false, false, false};
    float slid = 0.0f;
    for (int step = 0; step < 300; ++step)
    {
        Step();
        EXPECT_NEAR(Distance(rodBody->GetPosition(), Vector2f(0, 1)), 1.0f, 1e-3) << step;
        EXPECT_LE(Distance(ropeBody->GetPosition(), Vector2f(10, 1)), 1.0f + 0.01f) << step;
        for (HingeJoint2D* arm : arms)
        {
            // The library lets a resting limit sink by its angular slop (2 degrees).
            EXPECT_LE(std::fabs(arm->GetJointAngle()), 30.0f + 2.5f) << step;
            seen[arm->GetLimitState()] = true;
        }
        const Vector2f offset = sled->GetPosition() - Vector2f(40, 0);
        // The offset's part across the slope, its dot product with (-sin 30°, cos 30°), must stay
        // 0, since the sled can move along the axis alone. The next statement takes the part along
        // the axis, with (cos 30°, sin 30°).
        EXPECT_NEAR(-offset.x * 0.5f + offset.y * 0.8660254f, 0.0f, 1e-3) << step;
        slid = offset.x * 0.8660254f + offset.y * 0.5f;
    }
    // The rope fell its full length.
    EXPECT_NEAR(Distance(ropeBody->GetPosition(), Vector2f(10, 1)), 1.0f, 0.01f);
    EXPECT_TRUE(seen[1]);
    EXPECT_TRUE(seen[2]);
    EXPECT_LT(slid, -1.0f); // down the slope
    // The translation is the connected end's (here the ground's) along the axis.
    EXPECT_NEAR(slider->GetJointTranslation(), -slid, 1e-3);
    EXPECT_NEAR(wheel->GetJointSpeed(), 90.0f, 1.0f);
    EXPECT_NEAR(wheelBody->GetAngularVelocity(), 90.0f, 1.0f);
}

TEST_F(Joint2DTest, StoredFormsOfTheKinds)
{
    Rigidbody2D* body = NewBody("stored", Vector3f(0, 0, 0));
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(body, kClassHingeJoint2D);
    hinge->SetAnchor(Vector2f(1, 2));
    hinge->SetConnectedAnchor(Vector2f(3, 4));
    hinge->SetMotor(JointMotor2D{5, 6});
    hinge->SetLimits(JointAngleLimit2D{7, 8});
    SerializedFileWriter writer;
    const std::string body1 = writer.WriteBody(*hinge);
    // The hinge's own fields close its stored form: anchor, connected anchor, motor flag, speed
    // and force, limits flag, lower and upper angle. Both flags are 1 because SetMotor and
    // SetLimits switch them on. What comes before this tail isn't compared here.
    const std::string tail = Floats({1, 2, 3, 4}) + Words({1}) + Floats({5, 6}) + Words({1}) + Floats({7, 8});
    // A shorter body would make the unsigned subtraction below wrap round.
    ASSERT_GE(body1.size(), tail.size());
    EXPECT_EQ(body1.substr(body1.size() - tail.size()), tail);

    WheelJoint2D* wheel = AddJoint<WheelJoint2D>(body, kClassWheelJoint2D);
    const std::string body2 = writer.WriteBody(*wheel);
    // An untouched wheel shows its defaults: damping 0.7, frequency 2 and angle 90, then the motor
    // off with speed 0 and force 10000.
    const std::string wheelTail = Floats({0.7f, 2.0f, 90.0f}) + Words({0}) + Floats({0, 10000});
    EXPECT_EQ(body2.substr(body2.size() - wheelTail.size()), wheelTail);
}

TEST_F(Joint2DTest, SpringsAndWheelsFollowTheirSettings)
{
    Rigidbody2D* body = NewBody("spring", Vector3f(0, -1, 0));
    Rigidbody2D* other = NewBody("other", Vector3f(3, 0, 0));
    SpringJoint2D* spring = AddJoint<SpringJoint2D>(body, kClassSpringJoint2D);
    float length, lower, upper;
    // Frequency 1 (the default): a spring, free between the limits.
    Box2DAdapter::JointLengths(spring->GetJoint(), length, lower, upper);
    EXPECT_FLOAT_EQ(length, 1.0f);
    EXPECT_LT(lower, 0.01f);
    EXPECT_GT(upper, 1000.0f);
    // Frequency 0: a rod at the length.
    spring->SetFrequency(0.0f);
    spring->SetDistance(2.0f);
    Box2DAdapter::JointLengths(spring->GetJoint(), length, lower, upper);
    EXPECT_FLOAT_EQ(lower, 2.0f);
    EXPECT_FLOAT_EQ(upper, 2.0f);
    Step(100);
    // The body began 1 below the ground anchor at the origin; the rigid length of 2 moves it down
    // to -2 and holds it there.
    EXPECT_NEAR(body->GetPosition().y, -2.0f, 0.01f);

    // A wheel whose connected body is cleared loses its joint.
    WheelJoint2D* wheel = AddJoint<WheelJoint2D>(body, kClassWheelJoint2D);
    wheel->SetConnectedBody(PPtr<Rigidbody2D>(other));
    ASSERT_NE(wheel->GetJoint(), nullptr);
    // The default suspension angle of 90 degrees gives the axis (0, 1).
    EXPECT_VEC2_NEAR(Box2DAdapter::JointLocalAxisA(wheel->GetJoint()), 0, 1, 1e-6);
    wheel->SetConnectedBody(PPtr<Rigidbody2D>());
    EXPECT_EQ(wheel->GetJoint(), nullptr);
    EXPECT_EQ(wheel->GetJointSpeed(), 0.0f);
    EXPECT_EQ(wheel->GetMotorTorque(0.02f), 0.0f);
}

// A body that goes takes the library joints on it along: the joints of both
// ends forget them, the world steps on, and a rebuild connects to the ground.
TEST_F(Joint2DTest, ABodyGoingAwayTakesItsJointsAlong)
{
    Rigidbody2D* body = NewBody("stays", Vector3f(0, 0, 0));
    Rigidbody2D* other = NewBody("goes", Vector3f(3, 0, 0));
    // The two joints run in opposite directions, so the body that goes is the B end of the hinge
    // and the A end of the slider, and both ways of losing a joint are covered.
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(body, kClassHingeJoint2D);
    hinge->SetConnectedBody(PPtr<Rigidbody2D>(other));
    SliderJoint2D* slider = AddJoint<SliderJoint2D>(other, kClassSliderJoint2D);
    slider->SetConnectedBody(PPtr<Rigidbody2D>(body));
    ASSERT_NE(hinge->GetJoint(), nullptr);
    ASSERT_NE(slider->GetJoint(), nullptr);

    other->GetGameObject().Deactivate(0);
    // The hinge's own object is still active here; it loses its joint because its connected body
    // went.
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    EXPECT_EQ(slider->GetJoint(), nullptr);
    Step(3);
    other->GetGameObject().Activate();
    Step(3);

    DestroyObjectWithChecks(&other->GetGameObject(), 0);
    Step(3);
    EXPECT_EQ(hinge->GetJoint(), nullptr);
    EXPECT_EQ(hinge->GetJointAngle(), 0.0f);
    // The destroyed body no longer resolves, so the rebuild takes the hinge as having no connected
    // body and uses the ground.
    hinge->ReCreate(false);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    EXPECT_EQ(Box2DAdapter::JointBodyB(hinge->GetJoint()), GetPhysics2DGroundBody());
    // Destroying twice is harmless.
    hinge->DestroyJoint(false);
    hinge->DestroyJoint(false);
    // Disabling must cope with a joint that is already gone, and with being asked twice; enabling
    // after that still makes a new one.
    hinge->ChangeEnabled(false);
    hinge->ChangeEnabled(false);
    hinge->ChangeEnabled(true);
    ASSERT_NE(hinge->GetJoint(), nullptr);
    Step(3);
    // This time the hinge's own object goes while its joint is live, and the steps after it show
    // that the world can carry on without it.
    DestroyObjectWithChecks(&body->GetGameObject(), 0);
    Step(3);
}
