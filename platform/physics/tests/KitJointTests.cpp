// Kit joints: refused descriptions, read-back and load in place, a hinge
// against Bullet's own with the same frames, breaking and its single report,
// the release of an actor under a live joint, and soft limits carrying
// their bodies on their springs.
#include "platform/physics/tests/KitFixture.h"

#include <btBulletDynamicsCommon.h>

namespace
{
// Keeps each break report so a test can count them after stepping. forces and joints grow
// together, so one index names one report in both, and answer is what the engine hears back.
class BreakRecorder : public qphys::Notify
{
public:
    // The pointer stored here is the user data given in the joint's description, as the breaking
    // test shows by comparing it with its own tag. The returned value decides the joint's fate:
    // after true the scene no longer counts it, after false it stays in the broken state until the
    // caller releases it.
    bool onJointBreak(float force, void* joint) override
    {
        forces.push_back(force);
        joints.push_back(joint);
        return answer;
    }
    void onWake(qphys::Actor**, uint32_t) override {}
    void onSleep(qphys::Actor**, uint32_t) override {}
    std::vector<float> forces;
    std::vector<void*> joints;
    bool answer = true;
};

class KitJointTest : public KitTest
{
protected:
    // A solid cube of side 1 has inertia m (1 + 1) / 12 = m / 6 about each axis, so the tensor
    // follows the mass: 1 kg gives 0.167, 10 kg gives 1.67. A test that changes the mass through
    // this helper keeps a matching inertia.
    qphys::Actor* dynamicBox(const qphys::Pose& pose, float mass = 1.0f)
    {
        qphys::BodyDesc body;
        body.mass = mass;
        body.massSpaceInertia = {mass / 6.0f, mass / 6.0f, mass / 6.0f};
        return box(pose, {0.5f, 0.5f, 0.5f}, &body);
    }
};
} // namespace

TEST_F(KitJointTest, DescriptionsWithoutADynamicActorOrWithBadValuesAreRefused)
{
    qphys::Actor* ground = box(at(0, 0, 0), {1, 1, 1});
    qphys::Actor* wall = box(at(5, 0, 0), {1, 1, 1});
    qphys::Actor* body = dynamicBox(at(0, 3, 0));
    struct Case
    {
        const char* name;
        qphys::Actor* a;
        qphys::Actor* b;
        float anchorX;
        bool created;
    };
    // A null actor stands for the world. At least one side has to be a dynamic body and the two
    // sides have to differ, and the accepted rows show that the body may sit in either slot. The
    // row with the NaN anchor is otherwise valid, so the anchor alone is the reason it is refused.
    const Case cases[] = {
        {"two static actors", ground, wall, 0, false},
        {"a static actor and the world", ground, nullptr, 0, false},
        {"the world twice", nullptr, nullptr, 0, false},
        {"a body with itself", body, body, 0, false},
        {"a non-finite anchor", body, nullptr, NAN, false},
        {"a body and the world", nullptr, body, 0, true},
        {"a body and a static actor", body, ground, 0, true},
    };
    for (const Case& c : cases)
    {
        qphys::RevoluteJointDesc desc;
        desc.actor[0] = c.a;
        desc.actor[1] = c.b;
        desc.localAnchor[0].x = c.anchorX;
        qphys::Joint* joint = scene->createJoint(desc);
        EXPECT_EQ(joint != nullptr, c.created) << c.name;
        if (joint != nullptr)
        {
            // An accepted joint is released inside the loop, so the count after the loop is zero
            // only if refused descriptions left nothing in the scene either.
            EXPECT_EQ(joint->getState(), qphys::kJointSimulating) << c.name;
            scene->releaseJoint(*joint);
        }
    }
    EXPECT_EQ(scene->getNbJoints(), 0u);
}

TEST_F(KitJointTest, DescriptionsReadBackAndLoadInPlaceKeepingTheActors)
{
    qphys::Actor* body = dynamicBox(at(0, 3, 0));
    qphys::Actor* other = dynamicBox(at(3, 3, 0));
    qphys::D6JointDesc desc;
    desc.actor[0] = body;
    desc.twistMotion = qphys::kMotionLimited;
    desc.twistLimit.low.value = -0.5f;
    desc.projectionAngle = 0.25f;
    desc.slerpDrive.driveType = qphys::kDrivePosition;
    // createJoint returns the base type, and the cast is unchecked. It holds because the
    // description passed in is a D6JointDesc; a cast has to match the description it follows.
    auto* joint = static_cast<qphys::D6Joint*>(scene->createJoint(desc));
    ASSERT_NE(joint, nullptr);
    qphys::D6JointDesc back;
    joint->saveToDesc(back);
    EXPECT_EQ(back.actor[0], body);
    EXPECT_EQ(back.twistMotion, qphys::kMotionLimited);
    EXPECT_FLOAT_EQ(back.twistLimit.low.value, -0.5f);
    EXPECT_FLOAT_EQ(back.projectionAngle, 0.25f);
    // The test never sets projectionDistance, so 0.1 is the description's own default coming back
    // through the joint.
    EXPECT_FLOAT_EQ(back.projectionDistance, 0.1f);
    EXPECT_EQ(back.slerpDrive.driveType, qphys::kDrivePosition);

    // Each load starts from the state the joint just saved and changes one thing, so a refusal can
    // be pinned on that one change. The second actor goes back to null before the bad motion value
    // is tried for the same reason.
    back.xMotion = qphys::kMotionLocked;
    EXPECT_TRUE(joint->loadFromDesc(back));
    back.actor[1] = other;
    EXPECT_FALSE(joint->loadFromDesc(back)) << "a joint keeps its actors";
    back.actor[1] = nullptr;
    back.xMotion = 7;
    EXPECT_FALSE(joint->loadFromDesc(back));
    // back still holds the refused 7 here. Saving over it and finding the locked motion and the
    // null actor shows that a refused load leaves the joint as it was, with no part of the
    // description applied.
    joint->saveToDesc(back);
    EXPECT_EQ(back.xMotion, qphys::kMotionLocked);
    EXPECT_EQ(back.actor[1], nullptr);
}

// The same pendulum in the kit and in a plain Bullet world: a unit box on a
// hinge about z through a point 1 m above its centre.
TEST_F(KitJointTest, AHingedPendulumSwingsAsBulletsOwnHinge)
{
    // The fixture's scene is replaced by one created with gravity. The new scene goes into the
    // same member, so the fixture's helpers work on it from here on.
    sdk->releaseScene(*scene);
    qphys::SceneDesc sceneDesc;
    sceneDesc.gravity = {0, -9.81f, 0};
    scene = sdk->createScene(sceneDesc);
    // The quaternion holds the half angle, so the box is turned by 0.6 rad about z. Since the
    // hinge point is 1 m up the box's own y axis, the bob starts 0.6 rad away from hanging
    // straight down and will swing.
    const qphys::Quat tilt{0, 0, std::sin(0.3f), std::cos(0.3f)};
    qphys::BodyDesc bodyDesc;
    bodyDesc.mass = 1;
    bodyDesc.massSpaceInertia = {1.0f / 6, 1.0f / 6, 1.0f / 6};
    bodyDesc.angularDamping = 0.05f;
    qphys::Actor* bob = box({tilt, {0, 0, 0}}, {0.5f, 0.5f, 0.5f}, &bodyDesc);
    qphys::RevoluteJointDesc desc;
    desc.actor[0] = bob;
    desc.localAnchor[0] = {0, 1, 0};
    desc.localAxis[0] = {0, 0, 1};
    desc.localNormal[0] = {1, 0, 0};
    // The body's anchor and normal are carried to world space through its starting pose, so both
    // joint frames coincide at the start and the angle begins at zero. The anchor (0, 1, 0)
    // becomes about (-0.565, 0.825, 0). The axis needs no such step, because a turn about z leaves
    // z alone.
    const btTransform bobPose(btQuaternion(tilt.x, tilt.y, tilt.z, tilt.w));
    const btVector3 worldAnchor = bobPose * btVector3(0, 1, 0);
    const btVector3 worldNormal = bobPose.getBasis() * btVector3(1, 0, 0);
    desc.localAnchor[1] = {worldAnchor.x(), worldAnchor.y(), worldAnchor.z()};
    desc.localAxis[1] = {0, 0, 1};
    desc.localNormal[1] = {worldNormal.x(), worldNormal.y(), worldNormal.z()};
    auto* hinge = static_cast<qphys::RevoluteJoint*>(scene->createJoint(desc));
    ASSERT_NE(hinge, nullptr);

    // The world keeps pointers to the configuration, dispatcher, broadphase and solver, so they
    // are declared before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    // An iterative solver's result depends on its iteration count, and Bullet's default is 10. The
    // two hinges can agree to 1e-4 over 100 steps only if both worlds do the same work per step.
    world.getSolverInfo().m_numIterations = 4;
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &shape, btVector3(1.0f / 6, 1.0f / 6, 1.0f / 6));
    // With no motion state the body takes its starting pose from this field. Pose, mass, inertia
    // and damping have to equal the kit body's, or the two swings drift apart.
    info.m_startWorldTransform = bobPose;
    info.m_angularDamping = 0.05f;
    btRigidBody raw(info);
    world.addRigidBody(&raw);
    // Hinge frames: z the axis, x the normal.
    btTransform frameA(btMatrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 1), btVector3(0, 1, 0));
    // btMatrix3x3 takes its values row by row, so the frame's axes stand in the columns: normal,
    // y, hinge axis. Taking y as z cross n keeps the frame right-handed; with n = (0.825, 0.565,
    // 0) it is (-0.565, 0.825, 0).
    const btVector3 n = worldNormal, z(0, 0, 1), y = z.cross(n);
    btTransform frameB(btMatrix3x3(n.x(), y.x(), 0, n.y(), y.y(), 0, n.z(), y.z(), 1), worldAnchor);
    // The fixed body sits at the identity, so frameB can be given directly in world coordinates.
    btHingeConstraint rawHinge(raw, btTypedConstraint::getFixedBody(), frameA, frameB, false);
    world.addConstraint(&rawHinge, false);

    EXPECT_NEAR(hinge->getAngle(), rawHinge.getHingeAngle(), 1e-6);
    float largest = 0;
    for (int i = 0; i < 100; ++i)
    {
        step(0.02f);
        // With zero substeps Bullet advances by exactly the time given, with no accumulator and no
        // interpolation, so each pass moves both worlds by one step of 0.02 s.
        world.stepSimulation(0.02f, 0, 0.02f);
        // The assertion ends the test at the first step that differs, since later steps would only
        // carry the same difference on.
        ASSERT_NEAR(hinge->getAngle(), rawHinge.getHingeAngle(), 1e-4) << "step " << i;
        largest = std::max(largest, std::fabs(hinge->getAngle()));
    }
    // Two hinges that both stood still would agree too. The angle counts from the tilted start, so
    // reaching the lowest point alone is worth 0.6 rad.
    EXPECT_GT(largest, 0.2f) << "the pendulum swings";
    // The world outlives the hinge, the body and the shape, which are declared after it and
    // destroyed first. Both are taken out here so that its destructor meets no dead pointers; the
    // constraint goes first because it refers to the body.
    world.removeConstraint(&rawHinge);
    world.removeRigidBody(&raw);
}

// Bullet breaks on one row's impulse: 10 kg hung on a joint of limit 50 N
// carries 98.1 N, past 50 x dt in the first step; the report comes once.
TEST_F(KitJointTest, ABrokenJointIsReportedOnceThenFreedOnTheEnginesAnswer)
{
    sdk->releaseScene(*scene);
    BreakRecorder recorder;
    qphys::SceneDesc sceneDesc;
    sceneDesc.gravity = {0, -9.81f, 0};
    sceneDesc.notify = &recorder;
    scene = sdk->createScene(sceneDesc);
    int tag = 0;
    for (bool answer : {true, false})
    {
        // Assigning a fresh value empties the lists of the previous pass while the recorder keeps
        // its address, which is the one the scene holds as its notify.
        recorder = BreakRecorder();
        recorder.answer = answer;
        qphys::Actor* body = dynamicBox(at(0, 3, 0), 10);
        qphys::D6JointDesc desc;
        desc.actor[0] = body;
        desc.xMotion = desc.yMotion = desc.zMotion = qphys::kMotionLocked;
        // The world anchor equals the body's starting position, so the joint starts with no offset
        // to correct and its load is the weight alone.
        desc.localAnchor[1] = {0, 3, 0};
        desc.userData = &tag;
        qphys::Joint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        // The torque limit is the largest float, which leaves the force limit as the one that
        // decides. The first limit is above the weight on purpose, so the later break comes from
        // the lowered limit and not from the joint starting up.
        joint->setBreakable(1000, qphys::kLargestFloat);
        step(0.02f, 3);
        EXPECT_TRUE(recorder.forces.empty()) << "98 N holds under 1000";
        // The limit is lowered on a live joint. The weight needs 98.1 x 0.02 = 1.96 N s per step
        // against an allowance of 50 x 0.02 = 1 N s, so the first of the three steps breaks it and
        // the other two would show a repeated report.
        joint->setBreakable(50, qphys::kLargestFloat);
        step(0.02f, 3);
        ASSERT_EQ(recorder.forces.size(), 1u) << answer;
        EXPECT_EQ(recorder.joints[0], &tag);
        // Bullet holds each row's impulse within the threshold: the report
        // carries the force at the limit.
        EXPECT_GE(recorder.forces[0], 49.99f);
        // After true the joint is gone from the scene, so its pointer must not be touched again.
        // After false the test still owns the release, which is why the state check and the
        // release stand under the condition.
        EXPECT_EQ(scene->getNbJoints(), answer ? 0u : 1u);
        if (!answer)
        {
            EXPECT_EQ(joint->getState(), qphys::kJointBroken);
            scene->releaseJoint(*joint);
        }
        // The joint is gone by now under either answer, so releasing the body does not leave a
        // detached joint for the next pass.
        scene->releaseActor(*body);
    }
}

TEST_F(KitJointTest, ReleasingAnActorDetachesItsJointsUntilTheEngineReleasesThem)
{
    qphys::Actor* a = dynamicBox(at(0, 3, 0));
    qphys::Actor* b = dynamicBox(at(2, 3, 0));
    qphys::DistanceJointDesc desc;
    desc.actor[0] = a;
    desc.actor[1] = b;
    // The bodies stand 2 m apart and the range ends at 2, so the joint starts exactly at its end
    // and the distance read below is known.
    desc.maxDistance = 2;
    desc.flags = qphys::kDistanceMaxEnabled;
    auto* joint = static_cast<qphys::DistanceJoint*>(scene->createJoint(desc));
    ASSERT_NE(joint, nullptr);
    EXPECT_NEAR(joint->getDistance(), 2.0f, 1e-5);
    // The actor goes while the joint still refers to it. From here the joint has to count as
    // broken, report no second actor and give a distance of zero instead of measuring to a body
    // that is gone.
    scene->releaseActor(*b);
    EXPECT_EQ(joint->getState(), qphys::kJointBroken);
    qphys::DistanceJointDesc back;
    joint->saveToDesc(back);
    EXPECT_EQ(back.actor[0], a);
    EXPECT_EQ(back.actor[1], nullptr) << "no pointer to the freed actor";
    EXPECT_EQ(joint->getDistance(), 0.0f);
    // Stepping with the detached joint still in the scene shows that the simulation passes over it
    // and does not remove it: the scene owns it until releaseJoint is called.
    step(0.02f, 2);
    EXPECT_TRUE(scene->ownsJoint(joint));
    scene->releaseJoint(*joint);
    EXPECT_FALSE(scene->ownsJoint(joint));
    // Earlier codes are dropped so that the single one expected below can come only from the
    // second release.
    output.codes.clear();
    scene->releaseJoint(*joint);
    ASSERT_EQ(output.codes.size(), 1u) << "a freed joint is refused, never used";
}

TEST_F(KitJointTest, ADistanceJointHoldsItsRangeWithARowOrItsSpring)
{
    sdk->releaseScene(*scene);
    qphys::SceneDesc sceneDesc;
    sceneDesc.gravity = {0, -9.81f, 0};
    scene = sdk->createScene(sceneDesc);
    // The bob starts 1 m below the world's origin, where the other anchor lies, so the rope is
    // taut from the first step and one second of gravity pulls on it.
    qphys::Actor* bob = dynamicBox(at(0, -1, 0));
    qphys::DistanceJointDesc desc;
    desc.actor[0] = bob;
    desc.maxDistance = 1;
    desc.flags = qphys::kDistanceMaxEnabled;
    auto* joint = static_cast<qphys::DistanceJoint*>(scene->createJoint(desc));
    ASSERT_NE(joint, nullptr);
    step(0.02f, 50);
    EXPECT_NEAR(joint->getDistance(), 1.0f, 0.02f) << "a rope of 1 m";
    qphys::DistanceJointDesc back;
    joint->saveToDesc(back);
    // The spring flag is added to the range flag, not put in its place, so the same joint keeps
    // its end at 1 m but now gives way beyond it.
    back.flags |= qphys::kDistanceSpringEnabled;
    back.spring.spring = 100;
    ASSERT_TRUE(joint->loadFromDesc(back));
    step(0.02f, 200);
    // The spring's rest stretch is m g / k below the range.
    const float lowest = 1.0f + 9.81f / 100.0f;
    // The lower bound shows that the spring lets the bob past the range: the plain rope was held
    // to 1 m, while the spring's rest lies at 1.098 m.
    EXPECT_GT(joint->getDistance(), 1.01f);
    // A weight let go at the spring's unstretched end swings down to twice the rest stretch. The
    // test therefore accepts the whole swing, up to 1 + 2 x 0.0981 + 0.02 = 1.216 m, and does not
    // assume it has settled after 4 s.
    EXPECT_LT(joint->getDistance(), 1.0f + 2 * (lowest - 1.0f) + 0.02f);
}

// A soft limit (spring above 0) holds past its end with its spring and
// damping: a weight comes to rest where the spring carries it, however weak
// the spring; a hard one holds at the end.
TEST_F(KitJointTest, ASoftLimitCarriesItsBodyOnItsSpring)
{
    sdk->releaseScene(*scene);
    qphys::SceneDesc sceneDesc;
    sceneDesc.gravity = {0, -9.81f, 0};
    scene = sdk->createScene(sceneDesc);
    // A bob hanging from the world on y limited to +-0.5 (x, z and the turns
    // locked): it rests m g / k below the end.
    const struct
    {
        // The first row has no spring and is the hard end. The others stretch by m g / k: 0.981,
        // 0.0981, 0.981 and 0.0098 m. The second and fourth share a stretch with ten times the
        // mass and spring, so the result has to scale with both.
        float mass, spring, damping;
    } hanging[] = {{1, 0, 0}, {1, 10, 10}, {1, 100, 10}, {10, 100, 60}, {1, 1000, 10}};
    for (const auto& c : hanging)
    {
        qphys::Actor* bob = dynamicBox(at(0, 0, 0), c.mass);
        qphys::D6JointDesc desc;
        desc.actor[0] = bob;
        // The axis is the joint frame's x and the normal its y. With both frames set to the
        // world's axes, the limited y motion is the vertical one that gravity loads.
        desc.localAxis[0] = desc.localAxis[1] = {1, 0, 0};
        desc.localNormal[0] = desc.localNormal[1] = {0, 1, 0};
        desc.xMotion = desc.zMotion = qphys::kMotionLocked;
        desc.yMotion = qphys::kMotionLimited;
        desc.twistMotion = desc.swing1Motion = desc.swing2Motion = qphys::kMotionLocked;
        // The limit value comes first, the spring third and the damping fourth. A spring of zero
        // makes the end hard.
        desc.linearLimit = {0.5f, 0.0f, c.spring, c.damping};
        qphys::Joint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        step(0.02f, 500);
        const float stretch = c.spring > 0 ? c.mass * 9.81f / c.spring : 0.0f;
        // The tolerance is 1 % of the stretch plus 5 mm, so weak springs get room in proportion
        // while the hard end stays tight. For 1 kg on a spring of 10 the bob must rest at -1.481
        // within 0.015.
        EXPECT_NEAR(bob->getGlobalPose().p.y, -0.5f - stretch, 0.01f * stretch + 0.005f)
            << "mass " << c.mass << ", spring " << c.spring;
        scene->releaseJoint(*joint);
        scene->releaseActor(*bob);
    }

    // A 1 m arm turning about z on a twist whose lower end (-0.1) is soft and
    // upper end hard: it sinks until the spring's torque carries the weight's,
    // k (0.1 - angle) = m g L cos(angle).
    qphys::BodyDesc body;
    body.mass = 1.0f;
    body.massSpaceInertia = {1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f};
    qphys::Actor* arm = box(at(1, 0, 0), {0.5f, 0.1f, 0.1f}, &body);
    qphys::D6JointDesc desc;
    desc.actor[0] = arm;
    // The arm's centre is at x = 1 and its anchor 1 m back along it, so the pivot falls on the
    // world's origin.
    desc.localAnchor[0] = {-1, 0, 0};
    // Twist turns about the joint's axis, so pointing that axis along z makes the twist limits
    // bound the arm's rise and fall.
    desc.localAxis[0] = desc.localAxis[1] = {0, 0, 1};
    desc.localNormal[0] = desc.localNormal[1] = {0, 1, 0};
    desc.xMotion = desc.yMotion = desc.zMotion = qphys::kMotionLocked;
    desc.swing1Motion = desc.swing2Motion = qphys::kMotionLocked;
    desc.twistMotion = qphys::kMotionLimited;
    desc.twistLimit.low = {-0.1f, 0.0f, 50.0f, 8.0f};
    desc.twistLimit.high = {0.1f, 0.0f, 0.0f, 0.0f};
    ASSERT_NE(scene->createJoint(desc), nullptr);
    step(0.02f, 500);
    const qphys::Pose pose = arm->getGlobalPose();
    // The pivot is the origin, so the direction to the arm's centre is the arm's angle, starting
    // from zero.
    const float angle = std::atan2(pose.p.y, pose.p.x);
    EXPECT_LT(angle, -0.2f);
    // Both sides are torques in N m. They balance near -0.288 rad: 50 x 0.188 = 9.4 and 9.81 x
    // cos(0.288) = 9.4. The angle is put back into the balance, so no solved value is written down
    // here.
    EXPECT_NEAR(50.0f * (-0.1f - angle), 9.81f * std::cos(angle), 0.1f) << angle;
}

// Soft ends on every axis of a pair thrown past them, under extreme springs,
// dampings, masses and steps: the pushes never blow the bodies up (poses and
// speeds stay finite and the speed never grows past what the throw and the
// fall give).
TEST_F(KitJointTest, SoftLimitsStayFiniteUnderExtremeValues)
{
    sdk->releaseScene(*scene);
    qphys::SceneDesc sceneDesc;
    sceneDesc.gravity = {0, -9.81f, 0};
    scene = sdk->createScene(sceneDesc);
    // Just under the largest float, so doubling it already gives infinity. A push worked out as a
    // plain product of spring and offset would soon leave the finite range.
    const float kHuge = 3.4e38f;
    const struct
    {
        // A massB of zero means there is no second body and the first is tied to the world. pinned
        // locks the offsets so that only turns meet soft ends; endToEnd lays two rods in line.
        float massA, massB, spring, damping, dt;
        int steps;
        bool pinned = false, endToEnd = false;
    } cases[] = {
        {1, 0, kHuge, kHuge, 0.02f, 200},     {1, 0, kHuge, 0, 0.02f, 200},        {1, 1, kHuge, kHuge, 0.02f, 200},
        {1e-6f, 1e6f, kHuge, kHuge, 0.02f, 200}, {1e6f, 1e-6f, 1e-30f, kHuge, 0.02f, 200},
        {1e15f, 0, kHuge, kHuge, 1e-6f, 200},  {1, 1, kHuge, kHuge, 1e-7f, 200},    {1, 1, 1e-30f, 1e-30f, 0.02f, 200},
        {1, 1, 1000, 0, 1.0f, 50},             {1e-6f, 0, kHuge, kHuge, 0.3f, 50},
        // Offsets locked (turns about the anchor): the same extremes, and two
        // free bodies end to end, which turn more freely than either would
        // about a fixed anchor.
        {1, 0, kHuge, kHuge, 0.02f, 200, true}, {1e-6f, 1e6f, kHuge, 1e-30f, 0.02f, 200, true},
        {1e6f, 1e-6f, 1e-30f, kHuge, 1e-6f, 200, true}, {1, 1, kHuge, kHuge, 1.0f, 50, true},
        {1, 1, kHuge, kHuge, 0.02f, 200, true, true}, {1, 1, 1e4f, 1e4f, 0.02f, 200, true, true},
    };
    for (const auto& c : cases)
    {
        qphys::BodyDesc bodyA, bodyB;
        bodyA.mass = c.massA;
        bodyA.massSpaceInertia = {c.massA / 6, c.massA / 6, c.massA / 6};
        bodyA.linearVelocity = {3, 4, -2};
        bodyA.angularVelocity = {5, -3, 4};
        bodyB.mass = c.massB;
        bodyB.massSpaceInertia = {c.massB / 6, c.massB / 6, c.massB / 6};
        bodyB.linearVelocity = {-2, 1, 3};
        if (c.endToEnd)
        {
            // The rods get no linear speed, only opposite spins of 4 rad/s about z, so they close
            // on a twist end at 8 rad/s.
            bodyA.linearVelocity = bodyB.linearVelocity = {};
            bodyA.angularVelocity = {0, 0, 4};
            bodyB.angularVelocity = {0, 0, -4};
        }
        const qphys::Vec3 rod = c.endToEnd ? qphys::Vec3{0.5f, 0.05f, 0.05f} : qphys::Vec3{0.2f, 0.2f, 0.2f};
        qphys::Actor* a = box(at(0, 0, 0), rod, &bodyA);
        // In the plain pair the anchors start at (0.3, -0.5, 0.1) and (0, -0.5, 0), an offset of
        // 0.316 against a limit of 0.1, so the soft ends push from the first step. The rods meet
        // at x = 0.5 with no offset.
        qphys::Actor* b = c.massB > 0 ? box(c.endToEnd ? at(1, 0, 0) : at(0, -2, 0), rod, &bodyB) : nullptr;
        ASSERT_NE(a, nullptr);
        qphys::D6JointDesc desc;
        desc.actor[0] = a;
        desc.actor[1] = b;
        desc.localAnchor[0] = {0.3f, -0.5f, 0.1f};
        desc.localAnchor[1] = b != nullptr ? qphys::Vec3{0, 1.5f, 0} : qphys::Vec3{0.3f, -0.5f, 0.1f};
        if (c.endToEnd)
            desc.localAnchor[0] = {0.5f, 0, 0}, desc.localAnchor[1] = {-0.5f, 0, 0};
        // The rods' twist axis is z, the axis they spin about, so their spins run into the twist
        // limits.
        desc.localAxis[0] = desc.localAxis[1] = c.endToEnd ? qphys::Vec3{0, 0, 1} : qphys::Vec3{1, 0, 0};
        desc.localNormal[0] = desc.localNormal[1] = {0, 1, 0};
        desc.xMotion = desc.yMotion = desc.zMotion = c.pinned ? qphys::kMotionLocked : qphys::kMotionLimited;
        desc.twistMotion = desc.swing1Motion = desc.swing2Motion = qphys::kMotionLimited;
        const qphys::JointLimitSoftDesc soft{0.1f, 0.5f, c.spring, c.damping};
        desc.linearLimit = soft;
        desc.twistLimit.low = {-0.2f, 0.5f, c.spring, c.damping};
        desc.twistLimit.high = {0.2f, 0.5f, c.spring, c.damping};
        desc.swing1Limit = desc.swing2Limit = {0.3f, 0.5f, c.spring, c.damping};
        qphys::Joint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        for (int i = 0; i < c.steps; ++i)
            step(c.dt);
        // The most speed gravity can add over the run. 200 steps of 0.02 s give 39.2 m/s and a
        // bound of 178.5, while the throw itself is about 5.4 m/s.
        const float fallen = 9.81f * c.dt * c.steps;
        if (c.endToEnd)
        {
            // Held by the twist's soft ends (0.2), never spun up past the throw.
            const qphys::Quat qa = a->getGlobalPose().q, qb = b->getGlobalPose().q;
            // For a turn about z the angle is 2 atan2(z, w), and the difference of the two is the
            // twist. The bound of 0.6 is three times the soft end, which leaves room for overshoot
            // but none for winding up.
            EXPECT_LT(std::fabs(2 * std::atan2(qa.z, qa.w) - 2 * std::atan2(qb.z, qb.w)), 0.6f) << "spring " << c.spring;
            EXPECT_LE(std::fabs(a->getAngularVelocity().z), 4.0f) << "spring " << c.spring;
        }
        for (qphys::Actor* actor : {a, b})
        {
            if (actor == nullptr)
                continue;
            const qphys::Pose pose = actor->getGlobalPose();
            const qphys::Vec3 v = actor->getLinearVelocity();
            const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            EXPECT_TRUE(std::isfinite(pose.p.x) && std::isfinite(pose.p.y) && std::isfinite(pose.p.z) &&
                        std::isfinite(pose.q.w) && std::isfinite(speed))
                << "masses " << c.massA << ", " << c.massB << ", spring " << c.spring << ", dt " << c.dt;
            EXPECT_LT(speed, 100.0f + 2 * fallen)
                << "masses " << c.massA << ", " << c.massB << ", spring " << c.spring << ", dt " << c.dt;
        }
        // The joint is released before the bodies it ties, so each case leaves the scene empty for
        // the next.
        scene->releaseJoint(*joint);
        scene->releaseActor(*a);
        if (b != nullptr)
            scene->releaseActor(*b);
    }
}

// A bob thrown at soft ends far stiffer and more damped than one step of its
// mass can carry explicitly: the damping stops it past the first end instead
// of throwing it back at full speed from end to end.
TEST_F(KitJointTest, AStronglyDampedSoftEndStopsWhatHitsIt)
{
    const struct
    {
        // In the first case a damping force applied as it stands would give 1e6 x 10 x 0.02 =
        // 200000 N s against a momentum of 10. The push has to be bounded by what stops the bob,
        // in all three cases.
        float spring, damping, dt;
    } cases[] = {{1e6f, 1e6f, 0.02f}, {2500, 1e4f, 0.02f}, {1e9f, 1e9f, 0.001f}};
    for (const auto& c : cases)
    {
        qphys::BodyDesc body;
        body.mass = 1.0f;
        body.massSpaceInertia = {1.0f / 6, 1.0f / 6, 1.0f / 6};
        body.linearVelocity = {0, -10, 0};
        qphys::Actor* bob = box(at(0, 0, 0), {0.1f, 0.1f, 0.1f}, &body);
        qphys::D6JointDesc desc;
        desc.actor[0] = bob;
        desc.localAxis[0] = desc.localAxis[1] = {1, 0, 0};
        desc.localNormal[0] = desc.localNormal[1] = {0, 1, 0};
        desc.xMotion = desc.zMotion = qphys::kMotionLocked;
        desc.yMotion = qphys::kMotionLimited;
        desc.twistMotion = desc.swing1Motion = desc.swing2Motion = qphys::kMotionLocked;
        desc.linearLimit = {0.5f, 0.0f, c.spring, c.damping};
        qphys::Joint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        // About two seconds are simulated whatever the step, which is 100 steps at 0.02 s.
        step(c.dt, int(2.0f / c.dt));
        EXPECT_LT(std::fabs(bob->getLinearVelocity().y), 0.2f) << "spring " << c.spring << ", damping " << c.damping;
        // At 10 m/s a step of 0.02 s covers 0.2 m, so the bob can be that far past the end before
        // it is first felt. The tolerance of 0.25 allows for this.
        EXPECT_NEAR(bob->getGlobalPose().p.y, -0.5f, 0.25f) << "spring " << c.spring << ", damping " << c.damping;
        scene->releaseJoint(*joint);
        scene->releaseActor(*bob);
    }
    // The same for a 1 m arm swung about its pinned end into a soft twist end.
    qphys::BodyDesc body;
    body.mass = 1.0f;
    body.massSpaceInertia = {1.0f / 6, 1.0f / 6, 1.0f / 6};
    body.angularVelocity = {0, 0, -5};
    // The linear speed has to match the spin about the pinned end: -5 rad/s at 1 m gives -5 m/s
    // along y. Otherwise the locked offsets would change the motion in the first step.
    body.linearVelocity = {0, -5, 0};
    qphys::Actor* arm = box(at(1, 0, 0), {0.5f, 0.1f, 0.1f}, &body);
    qphys::D6JointDesc desc;
    desc.actor[0] = arm;
    desc.localAnchor[0] = {-1, 0, 0};
    desc.localAxis[0] = desc.localAxis[1] = {0, 0, 1};
    desc.localNormal[0] = desc.localNormal[1] = {0, 1, 0};
    desc.xMotion = desc.yMotion = desc.zMotion = qphys::kMotionLocked;
    desc.swing1Motion = desc.swing2Motion = qphys::kMotionLocked;
    desc.twistMotion = qphys::kMotionLimited;
    desc.twistLimit.low = {-0.1f, 0.0f, 1e6f, 1e6f};
    desc.twistLimit.high = {0.1f, 0.0f, 1e6f, 1e6f};
    ASSERT_NE(scene->createJoint(desc), nullptr);
    step(0.02f, 100);
    const qphys::Pose pose = arm->getGlobalPose();
    EXPECT_LT(std::fabs(arm->getAngularVelocity().z), 0.2f);
    // One step turns the arm by 5 x 0.02 = 0.1 rad, so it may come to rest up to about that far
    // past the end.
    EXPECT_NEAR(std::atan2(pose.p.y, pose.p.x), -0.1f, 0.1f);
}
