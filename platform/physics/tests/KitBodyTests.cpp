// Bodies: kinematic targets, freezing, force modes, the angular limit,
// waking and sleeping, mass from shapes and moving between scenes.
#include "platform/physics/tests/KitFixture.h"

#include <utility>

using namespace qphys;

namespace
{
BodyDesc Floating(float mass = 1)
{
    BodyDesc body;
    body.flags |= kBodyDisableGravity;
    body.mass = mass;
    body.angularDamping = 0;
    return body;
}
} // namespace

TEST_F(KitTest, AKinematicTargetIsReachedInOneStepAndPushesABox)
{
    BodyDesc kinematic;
    kinematic.flags |= kBodyKinematic;
    Actor* pusher = box(at(0, 0, 0), {0.5f, 0.5f, 0.5f}, &kinematic);
    const BodyDesc body = Floating();
    Actor* crate = box(at(1.1f, 0, 0), {0.5f, 0.5f, 0.5f}, &body);
    for (int i = 1; i <= 20; ++i)
    {
        pusher->moveGlobalPosition({0.05f * i, 0, 0});
        step(0.02f);
        ASSERT_NEAR(pusher->getGlobalPose().p.x, 0.05f * i, 1e-5f) << "step " << i;
    }
    EXPECT_GT(crate->getGlobalPose().p.x, 1.5f) << "the kinematic box pushed the crate";
    EXPECT_GT(crate->getLinearVelocity().x, 0.5f);
    // At dt 0 a target is placed at once and gives no speed.
    pusher->moveGlobalPosition({-3, 0, 0});
    step(0);
    EXPECT_NEAR(pusher->getGlobalPose().p.x, -3, 1e-5f);
}

TEST_F(KitTest, FreezeFlagsStopTheirAxes)
{
    struct Case
    {
        uint32_t flags;
        bool linear[3], angular[3];
    };
    const Case cases[] = {
        {0, {true, true, true}, {true, true, true}},
        {kBodyFrozenPosY, {true, false, true}, {true, true, true}},
        {kBodyFrozenPosX | kBodyFrozenPosZ, {false, true, false}, {true, true, true}},
        {kBodyFrozenRotX | kBodyFrozenRotY | kBodyFrozenRotZ, {true, true, true}, {false, false, false}},
        {kBodyFrozenRotY, {true, true, true}, {true, false, true}},
    };
    for (const Case& c : cases)
    {
        BodyDesc body = Floating();
        body.flags |= c.flags;
        Actor* a = box(at(0, 0, 0), {0.5f, 0.5f, 0.5f}, &body);
        a->addForce({1, 1, 1}, kVelocityChange);
        a->addTorque({1, 1, 1}, kVelocityChange);
        step(0.02f);
        const Vec3 v = a->getLinearVelocity(), w = a->getAngularVelocity();
        const float lv[3] = {v.x, v.y, v.z}, av[3] = {w.x, w.y, w.z};
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(std::fabs(lv[k]) > 1e-4f, c.linear[k]) << "flags " << c.flags << " axis " << k;
            EXPECT_EQ(std::fabs(av[k]) > 1e-4f, c.angular[k]) << "flags " << c.flags << " axis " << k;
        }
        scene->releaseActor(*a);
    }
}

TEST_F(KitTest, ForceModesChangeSpeedByTheirRule)
{
    // Mass 2, one step of 0.02 s, a push of 1 along x.
    struct Case
    {
        int mode;
        float deltaV;
    };
    const Case cases[] = {{kForce, 0.01f},          {kImpulse, 0.5f},
                          {kVelocityChange, 1.0f},  {kSmoothImpulse, 0.5f},
                          {kSmoothVelocityChange, 1.0f}, {kAcceleration, 0.02f}};
    const BodyDesc body = Floating(2);
    for (const Case& c : cases)
    {
        Actor* a = box(at(0, 0, 0), {0.5f, 0.5f, 0.5f}, &body);
        a->addForce({1, 0, 0}, c.mode);
        step(0.02f);
        EXPECT_NEAR(a->getLinearVelocity().x, c.deltaV, 1e-4f) << "mode " << c.mode;
        scene->releaseActor(*a);
    }
}

TEST_F(KitTest, AngularSpeedIsClampedAfterEachStep)
{
    struct Case
    {
        float actorLimit, sdkLimit, expected;
    };
    // A negative SDK limit holds the body still rather than turning it round.
    const Case cases[] = {{-1, 7, 7}, {20, 7, 20}, {-1, 3, 3}, {200, 7, 100}, {-1, -1, 0}};
    const BodyDesc body = Floating();
    for (const Case& c : cases)
    {
        sdk->setParameter(kParamMaxAngularVelocity, c.sdkLimit);
        Actor* a = box(at(0, 0, 0), {0.5f, 0.5f, 0.5f}, &body);
        a->setMaxAngularVelocity(c.actorLimit);
        a->setAngularVelocity({100, 0, 0});
        step(0.001f);
        const Vec3 w = a->getAngularVelocity();
        EXPECT_NEAR(std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), c.expected, 0.05f)
            << "actor " << c.actorLimit << " sdk " << c.sdkLimit;
        scene->releaseActor(*a);
    }
}

namespace
{
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Pose& p)
{
    return Finite(p.p) && std::isfinite(p.q.x) && std::isfinite(p.q.y) && std::isfinite(p.q.z) && std::isfinite(p.q.w);
}
} // namespace

// Pushes near the float limit, alone or summed, scaled by the mass or the
// inertia, or on the lightest body, and speeds past what one step can carry:
// a push whose sum or velocity would not be finite is refused (code 1, first
// of the reports), others have their body stopped (code 2); the body stays
// finite and simulated.
TEST_F(KitTest, HostileForcesLeaveTheBodyFiniteAndSimulated)
{
    const float huge = 3e38f;
    const int refused = kErrorInvalidParameter, stopped = kErrorInvalidOperation;
    struct Case
    {
        const char* name;
        float mass;
        void (*push)(Actor&, float);
        int firstCode;
    };
    const Case cases[] = {
        {"two forces", 1, [](Actor& a, float f) { a.addForce({f, 0, 0}); a.addForce({f, 0, 0}); }, refused},
        {"a velocity change scaled by the mass", 10, [](Actor& a, float f) { a.addForce({f, 0, 0}, kVelocityChange); },
         refused},
        {"an acceleration scaled by the mass", 10, [](Actor& a, float f) { a.addForce({0, f, 0}, kAcceleration); },
         refused},
        {"two impulses", 1, [](Actor& a, float f) { a.addForce({f, 0, 0}, kImpulse); a.addForce({f, 0, 0}, kImpulse); },
         refused},
        {"two smooth impulses", 1,
         [](Actor& a, float f) { a.addForce({f, 0, 0}, kSmoothImpulse); a.addForce({f, 0, 0}, kSmoothImpulse); },
         refused},
        {"two torques", 1, [](Actor& a, float f) { a.addTorque({0, f, 0}); a.addTorque({0, f, 0}); }, refused},
        {"two spin changes", 1,
         [](Actor& a, float f) { a.addTorque({0, f, 0}, kVelocityChange); a.addTorque({0, f, 0}, kVelocityChange); },
         refused},
        {"a force far from the centre", 1, [](Actor& a, float f) { a.addForceAtPos({0, f, 0}, {1e30f, 0, 0}); },
         refused},
        {"a force on the lightest body", kMinBodyMass, [](Actor& a, float f) { a.addForce({f, 0, 0}); }, stopped},
        {"a speed one step cannot carry", 1, [](Actor& a, float) { a.setLinearVelocity({6e7f, 0, 0}); }, stopped},
    };
    for (const Case& c : cases)
    {
        const BodyDesc body = Floating(c.mass);
        Actor* a = box(at(1, 2, 3), {0.5f, 0.5f, 0.5f}, &body);
        output.codes.clear();
        c.push(*a, huge);
        step(0.02f, 2);
        ASSERT_FALSE(output.codes.empty()) << c.name;
        EXPECT_EQ(output.codes.front(), c.firstCode) << c.name;
        EXPECT_TRUE(Finite(a->getGlobalPose())) << c.name;
        EXPECT_TRUE(Finite(a->getLinearVelocity())) << c.name;
        EXPECT_TRUE(Finite(a->getAngularVelocity())) << c.name;
        // Still simulated: a plain velocity moves it by the step's distance.
        const float x = a->getGlobalPose().p.x;
        a->setLinearVelocity({1, 0, 0});
        a->setAngularVelocity({0, 0, 0});
        step(0.02f);
        EXPECT_NEAR(a->getGlobalPose().p.x - x, 0.02f, 1e-4f) << c.name;
        scene->releaseActor(*a);
    }
}

// The report of a stopped body reaches the engine's log, where a script may
// release bodies: it comes once the step and its walks are done, whether the
// step caught the body (3e7) or Bullet had taken it out (6e7).
TEST_F(KitTest, TheReportOfAStoppedBodyMayReleaseIt)
{
    const BodyDesc body = Floating();
    for (float speed : {6e7f, 3e7f})
    {
        Actor* a = box(at(0, 0, 0), {0.5f, 0.5f, 0.5f}, &body);
        Actor* b = box(at(0, 5, 0), {0.5f, 0.5f, 0.5f}, &body);
        a->setLinearVelocity({speed, 0, 0});
        b->setLinearVelocity({speed, 0, 0});
        output.messages.clear();
        output.onReport = [&] {
            for (Actor** actor : {&a, &b})
                if (*actor)
                    scene->releaseActor(*std::exchange(*actor, nullptr));
        };
        step(0.02f);
        output.onReport = nullptr;
        EXPECT_EQ(scene->getNbActors(), 0u) << speed;
        EXPECT_EQ(output.messages.size(), 2u) << speed;
    }
}

// One call steps at most kMaxStepTime: a time of 1e30 does not send bodies
// to infinity.
TEST_F(KitTest, AStepLongerThanTheKitTakesIsCut)
{
    const BodyDesc floating = Floating();
    Actor* a = box(at(0, 0, 0), {0.5f, 0.5f, 0.5f}, &floating);
    a->setLinearVelocity({1, 0, 0});
    BodyDesc falling;
    Actor* b = box(at(10, 0, 0), {0.5f, 0.5f, 0.5f}, &falling);
    scene->setGravity({0, -9.81f, 0});
    step(1e30f);
    EXPECT_NEAR(a->getGlobalPose().p.x, kMaxStepTime, 1e-4f);
    EXPECT_NEAR(b->getLinearVelocity().y, -9.81f * kMaxStepTime, 1e-3f);
    EXPECT_NEAR(b->getGlobalPose().p.y, -9.81f * kMaxStepTime * kMaxStepTime, 0.1f);
}

TEST_F(KitTest, AWakeCounterKeepsABodyAwakeAndSleepSpeedsComeFromTheSdk)
{
    const BodyDesc body = Floating();
    Actor* resting = box(at(0, 0, 0), {0.5f, 0.5f, 0.5f}, &body);
    resting->wakeUp(1.0f);
    step(0.02f, 45);
    EXPECT_FALSE(resting->isSleeping()) << "woken for 1 s, 0.9 s passed";
    step(0.02f, 15);
    EXPECT_TRUE(resting->isSleeping());
    resting->wakeUp();
    EXPECT_FALSE(resting->isSleeping());
    resting->putToSleep();
    EXPECT_TRUE(resting->isSleeping());

    // A slow body: asleep only when the SDK's sleep speed is above its speed.
    struct Case
    {
        float sleepSpeedSquared;
        bool sleeps;
    };
    const Case cases[] = {{0.15f * 0.15f, false}, {0.4f * 0.4f, true}};
    for (const Case& c : cases)
    {
        sdk->setParameter(kParamSleepLinVelSquared, c.sleepSpeedSquared);
        BodyDesc slow = Floating();
        slow.linearDamping = 0;
        slow.linearVelocity = {0.3f, 0, 0};
        Actor* a = box(at(10, 0, 0), {0.5f, 0.5f, 0.5f}, &slow);
        step(0.02f, 50);
        EXPECT_EQ(a->isSleeping(), c.sleeps) << "sleep speed squared " << c.sleepSpeedSquared;
        scene->releaseActor(*a);
    }
}

TEST_F(KitTest, MassFromShapesKeepsTheTotalMovesTheCentreAndSkipsTriggers)
{
    BoxShapeDesc unit, twice, trigger;
    unit.dimensions = {0.5f, 0.5f, 0.5f};
    twice.dimensions = {1, 0.5f, 0.5f}; // twice the volume
    twice.localPose.p = {3, 0, 0};
    trigger.dimensions = {4, 4, 4};
    trigger.localPose.p = {-10, 0, 0};
    trigger.shapeFlags |= kShapeTriggerMask;
    BodyDesc body = Floating();
    ActorDesc desc;
    desc.body = &body;
    desc.globalPose = at(1, 2, 3);
    desc.shapes = {&unit, &twice, &trigger};
    Actor* a = scene->createActor(desc);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->updateMassFromShapes(0, 6));
    EXPECT_NEAR(a->getMass(), 6, 1e-5f);
    EXPECT_NEAR(a->getCMassLocalPose().p.x, 2.0f, 1e-5f) << "(0 * 1 + 3 * 2) / 3";
    EXPECT_NEAR(a->getCMassGlobalPosition().x, 3.0f, 1e-4f);
    EXPECT_NEAR(a->getGlobalPose().p.x, 1.0f, 1e-4f) << "the actor stays where it was";
    // Parallel axes: about y, the unit box (mass 2) sits 2 from the centre and
    // the long box (mass 4) 1 from it.
    const double iy = 2 * 2 / 12.0 + 2 * 4.0 + 4 * 5 / 12.0 + 4 * 1.0; // 14
    const Vec3 i = a->getMassSpaceInertiaTensor();
    const float largest = std::max({i.x, i.y, i.z});
    EXPECT_NEAR(largest, static_cast<float>(iy), 1e-3f);
    // The body still falls as one at its new centre.
    RaycastHit hit;
    EXPECT_NE(scene->raycastClosestShape({{4, 10, 3}, {0, -1, 0}}, kAllShapes, hit), nullptr);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
}

// Every mass the kit takes fits any shape: a heavy body on a large box or a
// light one on a tiny box takes its mass, the inertia held in range.
TEST_F(KitTest, MassFromShapesTakesEveryMassInRangeOnAnyShape)
{
    const struct
    {
        float mass, half;
    } cases[] = {{kMaxBodyMass, 10}, {kMaxBodyMass, 1e4f}, {1e-7f, 1e-7f}};
    for (const auto& c : cases)
    {
        const BodyDesc body = Floating();
        Actor* a = box(at(0, 0, 0), {c.half, c.half, c.half}, &body);
        ASSERT_NE(a, nullptr) << c.half;
        output.messages.clear();
        EXPECT_TRUE(a->updateMassFromShapes(0, c.mass)) << c.mass << " on " << c.half;
        EXPECT_TRUE(output.messages.empty()) << c.mass << " on " << c.half;
        EXPECT_FLOAT_EQ(a->getMass(), c.mass) << c.half;
        const Vec3 i = a->getMassSpaceInertiaTensor();
        for (float axis : {i.x, i.y, i.z})
        {
            EXPECT_GE(axis, kMinBodyMass) << c.half;
            EXPECT_LE(axis, kMaxBodyMass) << c.half;
        }
        scene->releaseActor(*a);
    }
}

TEST_F(KitTest, ABodyMovedBetweenScenesKeepsItsVelocity)
{
    BodyDesc body = Floating(3);
    Actor* a = box(at(0, 0, 0), {0.5f, 0.5f, 0.5f}, &body);
    a->setLinearVelocity({1, 2, 3});
    a->setAngularVelocity({0.5f, 0, 0});
    Scene* other = sdk->createScene({});
    extraScenes.push_back(other);
    BodyDesc saved;
    a->saveBodyToDesc(saved);
    BoxShapeDesc shape;
    shape.dimensions = {0.5f, 0.5f, 0.5f};
    ActorDesc desc;
    desc.globalPose = a->getGlobalPose();
    desc.body = &saved;
    desc.shapes = {&shape};
    scene->releaseActor(*a);
    Actor* moved = other->createActor(desc);
    ASSERT_NE(moved, nullptr);
    EXPECT_FLOAT_EQ(moved->getLinearVelocity().z, 3);
    EXPECT_FLOAT_EQ(moved->getAngularVelocity().x, 0.5f);
    EXPECT_FLOAT_EQ(moved->getMass(), 3);
    EXPECT_TRUE(moved->readBodyFlag(kBodyDisableGravity));
}

TEST_F(KitTest, ACcdSkeletonStopsAFastBodyAtAThinWall)
{
    box(at(5, 0, 0), {0.05f, 2, 2});
    const float corners[8][3] = {{-0.05f, -0.05f, -0.05f}, {0.05f, -0.05f, -0.05f}, {-0.05f, 0.05f, -0.05f},
                                 {0.05f, 0.05f, -0.05f},   {-0.05f, -0.05f, 0.05f}, {0.05f, -0.05f, 0.05f},
                                 {-0.05f, 0.05f, 0.05f},   {0.05f, 0.05f, 0.05f}};
    SimpleTriangleMesh mesh;
    mesh.numVertices = 8;
    mesh.points = corners;
    CcdSkeleton* skeleton = sdk->createCCDSkeleton(mesh);
    ASSERT_NE(skeleton, nullptr);
    for (bool withSkeleton : {false, true})
    {
        BodyDesc body = Floating();
        body.linearVelocity = {200, 0, 0};
        Actor* bullet = sphere(at(0, 0, 0), 0.1f, &body);
        if (withSkeleton)
            bullet->getShapes()[0]->setCCDSkeleton(skeleton);
        step(1.0f / 60, 3);
        EXPECT_EQ(bullet->getGlobalPose().p.x < 5, withSkeleton) << "skeleton " << withSkeleton;
        scene->releaseActor(*bullet);
    }
    // A kinematic wall put in its way just before the step stops it too (a
    // lane above the static wall).
    BodyDesc kinematic;
    kinematic.flags |= kBodyKinematic;
    Actor* gate = box(at(5, 50, 0), {0.05f, 2, 2}, &kinematic);
    BodyDesc body = Floating();
    body.linearVelocity = {200, 0, 0};
    Actor* bullet = sphere(at(0, 10, 0), 0.1f, &body);
    bullet->getShapes()[0]->setCCDSkeleton(skeleton);
    step(1.0f / 60);
    gate->setGlobalPosition({5, 10, 0});
    gate->moveGlobalPosition({5, 10, 0});
    step(1.0f / 60, 2);
    EXPECT_LT(bullet->getGlobalPose().p.x, 5) << "a wall set into place before the step";
    scene->releaseActor(*bullet);
    sdk->releaseCCDSkeleton(*skeleton);
}

// A static actor holding one shape away from its origin (how colliders
// without a body are made) answers like an actor placed where the shape is:
// its pose as given, rays, bounds, a box resting on it, and a shape moved or
// joined by a second one.
TEST_F(KitTest, AStaticActorsLoneShapeAwayFromItsOriginActsAtItsPlace)
{
    const Pose place{{0, 0, std::sin(0.1f), std::cos(0.1f)}, {3, -0.5f, 0}};
    const Pose origin{{0, std::sin(0.2f), 0, std::cos(0.2f)}, {1, 0, 0}};
    BoxShapeDesc slab;
    slab.dimensions = {2, 0.5f, 2};
    ActorDesc desc;
    desc.globalPose = origin;
    desc.shapes.push_back(&slab);
    Actor* offset = scene->createActor(desc);
    ASSERT_NE(offset, nullptr);
    offset->getShapes()[0]->setGlobalPose(place);
    Actor* placed = box(at(0, 0, 0), {2, 0.5f, 2});
    placed->setGlobalPose({place.q, {place.p.x, place.p.y, 20}});
    EXPECT_EQ(offset->getGlobalPose().p.x, origin.p.x) << "the pose as given";
    EXPECT_EQ(offset->getGlobalPose().q.y, origin.q.y);
    EXPECT_NEAR(offset->getCMassGlobalPosition().x, origin.p.x, 1e-6f);

    scene->setGravity({0, -9.81f, 0});
    BodyDesc body;
    Actor* onOffset = box(at(3, 1, 0), {0.25f, 0.25f, 0.25f}, &body);
    Actor* onPlaced = box(at(3, 1, 20), {0.25f, 0.25f, 0.25f}, &body);
    step(0.02f, 60);
    const Pose a = onOffset->getGlobalPose(), b = onPlaced->getGlobalPose();
    EXPECT_NEAR(a.p.x, b.p.x, 1e-4f);
    EXPECT_NEAR(a.p.y, b.p.y, 1e-4f);
    EXPECT_NEAR(a.p.z, b.p.z - 20, 1e-4f);

    struct Case
    {
        const char* name;
        Vec3 from;
    };
    const Case rays[] = {{"down on the middle", {3, 5, 0}}, {"down near an edge", {4.8f, 5, 1.5f}}};
    for (const Case& c : rays)
    {
        RaycastHit ha, hb;
        ASSERT_EQ(scene->raycastClosestShape({c.from, {0, -1, 0}}, kStaticShapes, ha), offset->getShapes()[0]) << c.name;
        ASSERT_EQ(scene->raycastClosestShape({{c.from.x, c.from.y, c.from.z + 20}, {0, -1, 0}}, kStaticShapes, hb),
                  placed->getShapes()[0])
            << c.name;
        EXPECT_NEAR(ha.distance, hb.distance, 1e-4f) << c.name;
    }
    const Bounds ba = offset->getShapes()[0]->getWorldBounds(), bb = placed->getShapes()[0]->getWorldBounds();
    EXPECT_NEAR(ba.min.x, bb.min.x, 1e-4f);
    EXPECT_NEAR(ba.max.y, bb.max.y, 1e-4f);

    // Its shape moved 5 along x (in the actor's frame, turned 0.4 rad about
    // y), then a second shape: the first stays where it was put.
    Pose moved = offset->getShapes()[0]->getLocalPose();
    moved.p.x += 5;
    offset->getShapes()[0]->setLocalPose(moved);
    const Pose world = offset->getShapes()[0]->getGlobalPose();
    SphereShapeDesc ball;
    ball.radius = 0.5f;
    ball.localPose.p = {0, 10, 0};
    ASSERT_NE(offset->createShape(ball), nullptr);
    const Pose after = offset->getShapes()[0]->getGlobalPose();
    EXPECT_NEAR(after.p.x, world.p.x, 1e-5f);
    EXPECT_NEAR(after.p.z, world.p.z, 1e-5f);
    EXPECT_NEAR(offset->getGlobalPose().p.x, origin.p.x, 1e-6f);
    RaycastHit hit;
    EXPECT_EQ(scene->raycastClosestShape({{world.p.x, 5, world.p.z}, {0, -1, 0}}, kStaticShapes, hit),
              offset->getShapes()[0]);
    EXPECT_EQ(scene->raycastClosestShape({{1, 15, 0}, {0, -1, 0}}, kStaticShapes, hit), offset->getShapes()[1]);
}
