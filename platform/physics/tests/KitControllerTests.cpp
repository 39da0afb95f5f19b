// Capsule controllers' collide-and-slide, checked against hand-computed
// positions: a triangle-mesh floor, box walls, steps and slopes, the touched
// shapes in the order met, and other controllers.
#include "platform/physics/ControllerManager.h"
#include "platform/physics/tests/KitFixture.h"

#include <cmath>

namespace
{
// Drives capsule controllers through move() in a small scene and compares where they stop, which
// collision flags come back and what was reported as touched. KitControllerTest adds a controller
// manager and a cooked mesh floor to the SDK and scene of KitTest before each test. Its
// controller() gives the capsules one shared recorder, so reports from several controllers land in
// the same lists in call order. A test places obstacles with box(), moves once or through walk(),
// then checks the numbers within a small tolerance.
class RecordingHits : public qphys::ControllerHitReport
{
public:
    int onShapeHit(const qphys::ControllerShapeHit& hit) override
    {
        shapes.push_back(hit.shape);
        normals.push_back(hit.worldNormal);
        return 0;
    }
    int onControllerHit(const qphys::ControllersHit& hit) override
    {
        controllers.push_back(hit.other);
        return 0;
    }
    // Grows in step with normals, so one index in both names the same hit. Nothing empties either
    // between moves, so a count covers the whole test.
    std::vector<qphys::Shape*> shapes;
    std::vector<qphys::Vec3> normals;
    std::vector<qphys::CapsuleController*> controllers;
};

// Radius 0.5, 1 between the cap centres, skin 0.1: resting on the floor at
// y = 0 its centre is at 1.1.
constexpr float kRadius = 0.5f, kHeight = 1.0f, kSkin = 0.1f, kRestY = 1.1f;

class KitControllerTest : public KitTest
{
protected:
    // The base goes first because floor() needs its sdk and scene, and cooking starts before
    // floor() cooks the mesh.
    void SetUp() override
    {
        KitTest::SetUp();
        ASSERT_TRUE(qphys::initCooking(&output));
        manager = qphys::createControllerManager(allocator);
        ASSERT_NE(manager, nullptr);
        floorActor = floor();
        ASSERT_NE(floorActor, nullptr);
    }
    void TearDown() override
    {
        // The manager was given the fixture's allocator, so it has to go before
        // KitTest::TearDown() expects zero live bytes.
        qphys::releaseControllerManager(*manager);
        qphys::closeCooking();
        KitTest::TearDown();
    }
    // A 40 x 40 quad at y = 0 of two triangles facing up.
    qphys::Actor* floor()
    {
        const qphys::Vec3 points[] = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
        // The winding sets which way a face looks. For 0, 2, 1 the edges from point 0 are (40, 0,
        // 40) and (40, 0, 0), whose cross product is (0, 1600, 0), upward; swapping two indices
        // would turn the triangle down.
        const uint32_t indices[] = {0, 2, 1, 0, 3, 2};
        qphys::TriangleMeshDesc desc;
        desc.numVertices = 4;
        desc.numTriangles = 2;
        desc.points = points;
        desc.triangles = indices;
        desc.triangleStrideBytes = 12;
        BytesStream stream;
        if (!qphys::cookTriangleMesh(desc, stream))
            return nullptr;
        mesh = sdk->createTriangleMesh(stream);
        qphys::TriangleMeshShapeDesc shape;
        shape.meshData = mesh;
        qphys::ActorDesc actor;
        actor.shapes.push_back(&shape);
        return scene->createActor(actor);
    }
    // The limit is the cosine of the steepest walkable angle: 0.70710678 is 45 degrees, and a
    // larger value allows less slope.
    qphys::CapsuleController* controller(float x, float y, float z, float slopeCos = 0.70710678f,
                                         float stepOffset = 0.3f)
    {
        qphys::CapsuleControllerDesc desc;
        desc.position = {x, y, z};
        desc.radius = kRadius;
        desc.height = kHeight;
        desc.skinWidth = kSkin;
        desc.slopeLimit = slopeCos;
        desc.stepOffset = stepOffset;
        desc.callback = &hits;
        return manager->createController(*scene, desc);
    }
    // Each move writes the flags afresh, so the result tells of the last stride and not of what
    // was touched on the way.
    static uint32_t walk(qphys::CapsuleController& c, qphys::Vec3 step, int count)
    {
        uint32_t flags = 0;
        for (int i = 0; i < count; ++i)
            c.move(step, 0xFFFFFFFF, 0, flags);
        return flags;
    }
    qphys::ControllerManager* manager = nullptr;
    qphys::TriangleMesh* mesh = nullptr;
    qphys::Actor* floorActor = nullptr;
    RecordingHits hits;
};

TEST_F(KitControllerTest, StandingOnTheMeshFloorReportsDownAndStaysAtTheSkinWidth)
{
    // Starts at 1.6, so the first fall ends at 1.2 and touches nothing. The second aims for 0.9
    // and is held at 1.1; the third starts at rest and must neither sink nor creep up.
    qphys::CapsuleController* c = controller(0, kRestY + 0.5f, 0);
    ASSERT_NE(c, nullptr);
    uint32_t flags = 0;
    c->move({0, -0.4f, 0}, 0xFFFFFFFF, 0, flags);
    EXPECT_EQ(flags, 0u) << "0.1 above the resting height after the fall";
    c->move({0, -0.3f, 0}, 0xFFFFFFFF, 0, flags);
    EXPECT_EQ(flags, (uint32_t)qphys::kControllerCollisionDown);
    EXPECT_NEAR(c->getPosition().y, kRestY, 0.01f);
    c->move({0, -0.3f, 0}, 0xFFFFFFFF, 0, flags);
    EXPECT_EQ(flags, (uint32_t)qphys::kControllerCollisionDown);
    EXPECT_NEAR(c->getPosition().y, kRestY, 0.01f);
    ASSERT_EQ(hits.shapes.size(), 2u) << "one report per move that touched";
    EXPECT_EQ(hits.shapes[0], floorActor->getShapes()[0]);
    EXPECT_NEAR(hits.normals[0].y, 1.0f, 1e-3f);
    EXPECT_NEAR(c->getActor()->getGlobalPose().p.y, kRestY, 0.01f) << "the capsule actor follows";
}

TEST_F(KitControllerTest, ASlideAlongAWallAt45DegreesKeepsTheTangentialPart)
{
    // The wall's face at x = 1.5; 0.2 of room before the capsule's skin meets it.
    qphys::Actor* wall = box(at(2, 2, 0), {0.5f, 2, 10});
    qphys::CapsuleController* c = controller(0.8f, kRestY, 0);
    ASSERT_NE(c, nullptr);
    uint32_t flags = 0;
    c->move({0.5f, -0.01f, 0.5f}, 0xFFFFFFFF, 0, flags);
    EXPECT_TRUE(flags & qphys::kControllerCollisionSides);
    EXPECT_TRUE(flags & qphys::kControllerCollisionDown);
    // The stop is at 1.5 - 0.5 - 0.1 = 0.9, so x gains 0.1 of the 0.5 asked for while z gains its
    // full 0.5.
    EXPECT_NEAR(c->getPosition().x, 1.5f - kRadius - kSkin, 0.01f);
    EXPECT_NEAR(c->getPosition().z, 0.5f, 0.01f);
    EXPECT_NEAR(c->getPosition().y, kRestY, 0.01f);
    ASSERT_FALSE(hits.shapes.empty());
    EXPECT_EQ(hits.shapes[0], wall->getShapes()[0]);
}

TEST_F(KitControllerTest, StepsUpToTheStepOffsetAreClimbed)
{
    struct Case
    {
        float stepHeight;
        bool climbs;
    } cases[] = {{0.2f, true}, {0.4f, false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.stepHeight);
        qphys::Actor* step = box(at(3, k.stepHeight / 2, 0), {1.5f, k.stepHeight / 2, 3});
        qphys::CapsuleController* c = controller(0, kRestY, 0);
        // 25 strides of 0.1 reach x = 2.5 when nothing holds the capsule, past the step's near
        // edge at 1.5 and short of its far edge at 4.5.
        walk(*c, {0.1f, -0.05f, 0}, 25);
        if (k.climbs)
        {
            EXPECT_NEAR(c->getPosition().y, kRestY + k.stepHeight, 0.02f);
            EXPECT_GT(c->getPosition().x, 2.0f);
        }
        else
        {
            // Held where the skin of its lower cap meets the step's edge.
            const float reach = kRadius + kSkin, below = kRestY - kHeight / 2 - k.stepHeight;
            // For the 0.4 step, reach is 0.6 and below is 1.1 - 0.5 - 0.4 = 0.2, so the centre
            // stops sqrt(0.36 - 0.04) = 0.566 before the edge, at x = 0.934.
            EXPECT_NEAR(c->getPosition().y, kRestY, 0.02f);
            EXPECT_NEAR(c->getPosition().x, 1.5f - std::sqrt(reach * reach - below * below), 0.02f);
        }
        manager->releaseController(*c);
        scene->releaseActor(*step);
    }
}

TEST_F(KitControllerTest, SlopesPastTheLimitAreRefused)
{
    // The limit stays at 45 degrees while the step offset varies, so that the angle alone must
    // decide: 50 is refused with a lift of 0.3 or none, 40 is walked with 0.3 or 0.05.
    struct Case
    {
        float degrees;
        float stepOffset;
        bool walks;
    } cases[] = {{40, 0.3f, true}, {50, 0.3f, false}, {10, 0, true}, {40, 0.05f, true}, {50, 0, false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.degrees << " degrees, step offset " << k.stepOffset);
        // A long slab turned about z whose upper face leaves the floor at x = 1.
        const float a = k.degrees * 3.14159265f / 180.0f;
        const float half = 0.5f, length = 6;
        qphys::Pose pose;
        pose.q = {0, 0, std::sin(a / 2), std::cos(a / 2)};
        // The face's lower end at (1, 0); the slab's centre below the face.
        const float cx = 1 + length * std::cos(a) + half * std::sin(a);
        // Turning the slab's local corner (-length, half) by a and adding the centre must give (1,
        // 0). At 40 degrees that puts the centre at about (5.92, 3.47).
        const float cy = length * std::sin(a) - half * std::cos(a);
        pose.p = {cx, cy, 0};
        qphys::Actor* slope = box(pose, {length, half, 3});
        qphys::CapsuleController* c = controller(0, kRestY, 0, 0.70710678f, k.stepOffset);
        walk(*c, {0.1f, -0.05f, 0}, 40);
        // A walkable face is walked whatever the step offset (slower where
        // the stride meets the slope instead of passing over it).
        if (k.walks)
        {
            EXPECT_GT(c->getPosition().x, 2.5f) << "well up the slope";
            // Resting on the face: the lower cap's centre the skinned radius off it.
            const float onFace = (c->getPosition().x - 1) * std::tan(a) + (kRadius + kSkin) / std::cos(a) + kHeight / 2;
            // At x = 2.5 on 40 degrees the face is 1.26 high, the skinned cap adds 0.6 / cos(a) =
            // 0.78 and the half height 0.5, giving 2.54.
            EXPECT_NEAR(c->getPosition().y, onFace, 0.02f);
        }
        else
            EXPECT_LT(c->getPosition().y, kRestY + 0.3f) << "stays at the slope's foot";
        manager->releaseController(*c);
        scene->releaseActor(*slope);
    }
}

TEST_F(KitControllerTest, TouchedShapesAreReportedOnceEachInTheOrderMet)
{
    // The lift meets the ceiling, the side pass the wall, the drop the floor.
    qphys::Actor* ceiling = box(at(0, kRestY + kHeight / 2 + kRadius + 0.25f + 0.5f, 0), {3, 0.5f, 3});
    qphys::Actor* wall = box(at(1.5f, 1, 0), {0.5f, 1, 3});
    qphys::CapsuleController* c = controller(0, kRestY, 0);
    uint32_t flags = 0;
    // The ceiling's underside is at 2.35 and the skin's top at 2.2, so the 0.3 lift is cut off
    // after 0.15. The wall's face at x = 1 then stops the side pass at 0.4.
    c->move({1, -0.01f, 0}, 0xFFFFFFFF, 0, flags);
    EXPECT_EQ(flags, (uint32_t)(qphys::kControllerCollisionUp | qphys::kControllerCollisionSides |
                                qphys::kControllerCollisionDown));
    ASSERT_EQ(hits.shapes.size(), 3u);
    EXPECT_EQ(hits.shapes[0], ceiling->getShapes()[0]);
    EXPECT_EQ(hits.shapes[1], wall->getShapes()[0]);
    EXPECT_EQ(hits.shapes[2], floorActor->getShapes()[0]);
    EXPECT_NEAR(c->getPosition().y, kRestY, 0.01f);
    EXPECT_NEAR(c->getPosition().x, 1 - kRadius - kSkin, 0.01f);
}

TEST_F(KitControllerTest, AnotherControllerBlocksAndIsReportedApartUnlessItsCollisionIsOff)
{
    qphys::CapsuleController* a = controller(0, kRestY, 0);
    qphys::CapsuleController* b = controller(2, kRestY, 0);
    uint32_t flags = 0;
    a->move({1, 0, 0}, 0xFFFFFFFF, 0, flags);
    EXPECT_TRUE(flags & qphys::kControllerCollisionSides);
    // The gap counts one skin, not two: 2 - 1 - 0.1 = 0.9.
    EXPECT_NEAR(a->getPosition().x, 2 - 2 * kRadius - kSkin, 0.01f);
    ASSERT_EQ(hits.controllers.size(), 1u);
    EXPECT_EQ(hits.controllers[0], b);
    for (qphys::Shape* shape : hits.shapes)
        EXPECT_NE(shape, b->getActor()->getShapes()[0]);

    b->setCollision(false);
    EXPECT_FALSE(b->getCollision());
    hits.controllers.clear();
    // From 0.9 the path leads straight through b at x = 2, and the whole motion is made.
    a->move({2, 0, 0}, 0xFFFFFFFF, 0, flags);
    EXPECT_NEAR(a->getPosition().x, 2.9f, 0.01f);
    EXPECT_TRUE(hits.controllers.empty());
}

TEST_F(KitControllerTest, GroupsOutsideTheMaskAreNotObstacles)
{
    box(at(1.5f, 1, 0), {0.5f, 1, 3}, nullptr, 3);
    qphys::CapsuleController* c = controller(0, kRestY, 0);
    uint32_t flags = 0;
    // The mask has every bit set but 3, the box's shape group, so the face at x = 1 must not stop
    // the capsule.
    c->move({3, 0, 0}, ~(1u << 3), 0, flags);
    EXPECT_NEAR(c->getPosition().x, 3, 1e-4f);
}

TEST_F(KitControllerTest, HostileValuesAreRefusedAndLeaveTheControllerWhereItWas)
{
    qphys::CapsuleController* c = controller(0, kRestY, 0);
    // Starting from 99 shows that a refused move still writes the flags, as 0.
    uint32_t flags = 99;
    c->move({NAN, 0, 0}, 0xFFFFFFFF, 0, flags);
    EXPECT_EQ(flags, 0u);
    c->move({INFINITY, 0, 0}, 0xFFFFFFFF, 0, flags);
    EXPECT_EQ(flags, 0u);
    EXPECT_FLOAT_EQ(c->getPosition().x, 0);
    const double bad[3] = {0, NAN, 0};
    EXPECT_FALSE(c->setPosition(bad));
    EXPECT_FALSE(c->setRadius(0));
    EXPECT_FALSE(c->setHeight(-1));
    EXPECT_FALSE(c->setStepOffset(NAN));
    EXPECT_FLOAT_EQ(c->getRadius(), kRadius);
    const double far[3] = {1e6, 2, -3.25};
    EXPECT_TRUE(c->setPosition(far));
    double back[3];
    c->getPositionD(back);
    EXPECT_EQ(back[0], 1e6);
    EXPECT_EQ(back[2], -3.25);
    // A minimum distance longer than the motion moves nothing.
    c->move({0.05f, 0, 0}, 0xFFFFFFFF, 0.1f, flags);
    c->getPositionD(back);
    EXPECT_EQ(back[0], 1e6);

    // Places past the float range are refused, by a teleport or a move.
    const double huge[3] = {1e39, 0, 0};
    EXPECT_FALSE(c->setPosition(huge));
    // Still under the largest float, about 3.4e38, but a further 3e38 would pass it, so the whole
    // move is refused and the actor's float pose stays finite.
    const double edge[3] = {3e38, 2, 0};
    ASSERT_TRUE(c->setPosition(edge));
    c->move({3e38f, 0, 0}, 0xFFFFFFFF, 0, flags);
    EXPECT_EQ(flags, 0u);
    c->getPositionD(back);
    EXPECT_EQ(back[0], 3e38);
    EXPECT_FLOAT_EQ(c->getActor()->getGlobalPose().p.x, 3e38f);

    // A motion whose squares overflow a float still meets the wall and never
    // passes it (where it slides off to is the float rounding's).
    qphys::Actor* farWall = box(at(2, 2, -5), {0.5f, 2, 2});
    qphys::CapsuleController* runner = controller(0, kRestY, -5);
    // 1e20 squared is 1e40, past the float range, so a length taken from squares in floats would
    // be infinite.
    runner->move({1e20f, 0, 0}, 0xFFFFFFFF, 0, flags);
    EXPECT_TRUE(flags & qphys::kControllerCollisionSides);
    EXPECT_LT(runner->getPosition().x, 1.5f);
    qphys::Capsule probe;
    probe.p0 = {0, 1, -5};
    probe.p1 = {0, 2, -5};
    probe.radius = 0.5f;
    qphys::SweepHit hit;
    ASSERT_EQ(scene->linearCapsuleSweep(probe, {1e20f, 0, 0}, qphys::kAllShapes, 1, &hit), 1u);
    EXPECT_EQ(hit.hitShape, farWall->getShapes()[0]);
    // t is a fraction of the motion: the capsule's surface starts 1 from the face, so t is about
    // 1e-20 and scaling it back gives the distance.
    EXPECT_NEAR(hit.t * 1e20f, 1.0f, 0.01f);

    // A huge step offset lifts no higher than the capsule: it still lands on the floor.
    qphys::CapsuleController* tall = controller(0, kRestY, 5, 0.70710678f, 1e30f);
    ASSERT_NE(tall, nullptr);
    tall->move({0.1f, -0.1f, 0}, 0xFFFFFFFF, 0, flags);
    EXPECT_EQ(flags, (uint32_t)qphys::kControllerCollisionDown);
    EXPECT_NEAR(tall->getPosition().y, kRestY, 0.01f);

    qphys::CapsuleControllerDesc desc;
    desc.skinWidth = -0.1f;
    EXPECT_EQ(manager->createController(*scene, desc), nullptr);
    desc.skinWidth = 0;
    desc.slopeLimit = NAN;
    EXPECT_EQ(manager->createController(*scene, desc), nullptr);
}
} // namespace
