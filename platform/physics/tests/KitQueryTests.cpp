// Rays, sweeps and overlaps: distances, normals, which shapes a group mask or
// a flag lets through, and the caps on results.
#include "platform/physics/tests/KitFixture.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace qphys;

namespace
{
// Runs along y 0 and z 0, so a box of half extent 0.5 centred at (x, 0, 0) is met head on at
// distance x - 0.5.
const Ray kAlongX{{0, 0, 0}, {1, 0, 0}};

// Stores hits until stop of them are held, then returns false to end the walk. The default of 100
// lies well above the three shapes a ray here can meet, so by default the walk runs to its end.
struct Collect : RaycastReport
{
    explicit Collect(size_t stopAfter = 100) : stop(stopAfter) {}
    bool onHit(const RaycastHit& hit) override
    {
        // Stored before the count is compared, so the hit that reaches the limit is kept too: with
        // a limit of 1, one hit is stored and 1 < 1 is false.
        hits.push_back(hit);
        return hits.size() < stop;
    }
    size_t stop;
    std::vector<RaycastHit> hits;
};

// Gathers the shapes of an overlap query. The pointers are borrowed from the scene and stay good
// only while their actors live.
struct Entities : ShapeEntityReport
{
    bool onEvent(uint32_t count, Shape** shapes) override
    {
        // Appends rather than assigns, so several calls in one query add up.
        found.insert(found.end(), shapes, shapes + count);
        return true;
    }
    std::vector<Shape*> found;
};
} // namespace

TEST_F(KitTest, ARayMeetsTheNearFaceOfAUnitBox)
{
    // The dimensions are half extents, so the near face stands at x 5 - 0.5 = 4.5.
    box(at(5, 0, 0), {0.5f, 0.5f, 0.5f});
    RaycastHit hit;
    ASSERT_NE(scene->raycastClosestShape(kAlongX, kAllShapes, hit), nullptr);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    EXPECT_NEAR(hit.worldNormal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(hit.worldImpact.x, 4.5f, 1e-5f);
    EXPECT_EQ(hit.faceID, 0u);
    // The mask that admits every group is spelled out here only to get to the distance argument
    // behind it. A reach of 4.4 ends 0.1 short of the face.
    EXPECT_EQ(scene->raycastClosestShape(kAlongX, kAllShapes, hit, 0xFFFFFFFF, 4.4f), nullptr) << "beyond reach";
}

// A ray that starts inside a shape hits it at distance 0, whichever shape
// and whichever part of a capsule it starts in.
TEST_F(KitTest, ARayStartingInsideAShapeHitsItAtDistanceZero)
{
    // The cases below keep pointers to these descriptions, so they must outlive the loop.
    BoxShapeDesc boxShape;
    boxShape.dimensions = {0.5f, 0.5f, 0.5f};
    SphereShapeDesc sphereShape;
    sphereShape.radius = 0.5f;
    CapsuleShapeDesc capsuleShape; // radius 0.5, the segment from y -1 to 1
    capsuleShape.radius = 0.5f;
    capsuleShape.height = 2.0f;
    struct Case
    {
        const char* name;
        const ShapeDesc* shape;
        Ray ray;
    };
    // The cap case starts at y 1.3, above the end of the segment at 1 but below the tip at 1 + 0.5
    // = 1.5, so it lies in the cap and not in the cylinder.
    const Case cases[] = {
        {"box", &boxShape, {{0.2f, 0.1f, 0}, {1, 0, 0}}},
        {"sphere", &sphereShape, {{0.2f, 0.1f, 0}, {1, 0, 0}}},
        {"capsule cylinder, across", &capsuleShape, {{0.3f, 0.5f, 0}, {1, 0, 0}}},
        {"capsule cylinder, along the axis", &capsuleShape, {{0.1f, 0.5f, 0}, {0, 1, 0}}},
        {"capsule cap", &capsuleShape, {{0, 1.3f, 0}, {0, 0, 1}}},
    };
    for (const Case& c : cases)
    {
        ActorDesc desc;
        desc.shapes.push_back(c.shape);
        Actor* actor = scene->createActor(desc);
        ASSERT_NE(actor, nullptr) << c.name;
        RaycastHit hit;
        EXPECT_EQ(scene->raycastClosestShape(c.ray, kAllShapes, hit), actor->getShapes()[0]) << c.name;
        // Compared exactly, with no tolerance: a start inside has to give 0 and not a small
        // number.
        EXPECT_EQ(hit.distance, 0.0f) << c.name;
        EXPECT_TRUE(scene->raycastAnyShape(c.ray, kAllShapes)) << c.name;
        // Every case puts its actor at the same place, so one left behind would be hit by the next
        // case's ray.
        scene->releaseActor(*actor);
    }
}

TEST_F(KitTest, ClosestAnyAndAllOverThreeBoxes)
{
    // Created in the order 9, 3, 6, so a query that returned the first or the last shape made
    // instead of the nearest would fail.
    Actor* far = box(at(9, 0, 0), {0.5f, 0.5f, 0.5f});
    Actor* near = box(at(3, 0, 0), {0.5f, 0.5f, 0.5f});
    box(at(6, 0, 0), {0.5f, 0.5f, 0.5f}, nullptr);
    (void)far;
    RaycastHit hit;
    EXPECT_EQ(scene->raycastClosestShape(kAlongX, kAllShapes, hit), near->getShapes()[0]);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-5f);
    EXPECT_TRUE(scene->raycastAnyShape(kAlongX, kAllShapes));
    // At y 5 the ray passes 4.5 above the tops of the boxes.
    EXPECT_FALSE(scene->raycastAnyShape({{0, 5, 0}, {1, 0, 0}}, kAllShapes));

    Collect all;
    EXPECT_EQ(scene->raycastAllShapes(kAlongX, all, kAllShapes), 3u);
    ASSERT_EQ(all.hits.size(), 3u);
    Collect first(1);
    // The hit on which the report said stop is counted in the result.
    EXPECT_EQ(scene->raycastAllShapes(kAlongX, first, kAllShapes), 1u) << "the report stopped the walk";
    EXPECT_EQ(first.hits.size(), 1u);
}

TEST_F(KitTest, GroupMasksSelectShapesNotActors)
{
    // One actor, a shape on group 0 at y 0 and one on group 2 at y 2.
    BoxShapeDesc low, high;
    low.dimensions = high.dimensions = {0.5f, 0.5f, 0.5f};
    // The low shape spans y -0.5 to 0.5 and the high one 1.5 to 2.5, so a ray at y 0 or y 2 can
    // meet only one of them, and a hit tells which shape the mask let through.
    high.localPose.p = {0, 2, 0};
    high.group = 2;
    ActorDesc desc;
    desc.globalPose = at(5, 0, 0);
    desc.shapes = {&low, &high};
    ASSERT_NE(scene->createActor(desc), nullptr);
    struct Case
    {
        uint32_t mask;
        float y;
        bool hit;
    };
    // Bit n of the mask admits group n: 1u << 2 finds only the shape at y 2, 1u only the one at y
    // 0, and a mask of 0 finds nothing.
    const Case cases[] = {{0, 0, false}, {0, 2, false}, {1u << 2, 0, false}, {1u << 2, 2, true},
                          {1u, 0, true}, {1u, 2, false}, {0xFFFFFFFF, 2, true}};
    for (const Case& c : cases)
    {
        RaycastHit hit;
        const Ray ray{{0, c.y, 0}, {1, 0, 0}};
        EXPECT_EQ(scene->raycastClosestShape(ray, kAllShapes, hit, c.mask) != nullptr, c.hit)
            << "mask " << c.mask << " y " << c.y;
        EXPECT_EQ(scene->raycastAnyShape(ray, kAllShapes, c.mask), c.hit) << "mask " << c.mask << " y " << c.y;
    }
}

TEST_F(KitTest, RaycastingFlagHidesAShapeFromRaysAndSweeps)
{
    Actor* a = box(at(5, 0, 0), {0.5f, 0.5f, 0.5f});
    Shape* shape = a->getShapes()[0];
    // Set on a live shape with no step in between, so the flag has to count from the next query
    // on. Clearing it below has to work the same way.
    shape->setFlag(kShapeDisableRaycasting, true);
    RaycastHit hit;
    SweepHit sweep[1];
    EXPECT_EQ(scene->raycastClosestShape(kAlongX, kAllShapes, hit), nullptr);
    // A capsule whose two ends coincide is a sphere. This one would meet the box after 4 of its 10
    // units if the flag did not hide it.
    EXPECT_EQ(scene->linearCapsuleSweep({{0, 0, 0}, {0, 0, 0}, 0.5f}, {10, 0, 0}, kAllShapes, 1, sweep), 0u);
    EXPECT_TRUE(shape->checkOverlapSphere({{5, 0, 0}, 0.1f})) << "overlaps still see it";
    shape->setFlag(kShapeDisableRaycasting, false);
    EXPECT_NE(scene->raycastClosestShape(kAlongX, kAllShapes, hit), nullptr);
}

TEST_F(KitTest, CapsuleSweepsByFlagsAndCap)
{
    box(at(5, 0, 0), {0.5f, 0.5f, 0.5f});
    BodyDesc body;
    body.flags |= kBodyDisableGravity;
    // Giving the box a body is what makes it count as dynamic; the box at 5 has none and counts as
    // static.
    box(at(8, 0, 0), {0.5f, 0.5f, 0.5f}, &body);
    const Capsule ball{{0, 0, 0}, {0, 0, 0}, 0.5f};
    const Capsule upright{{0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f};
    struct Case
    {
        const char* name;
        Capsule capsule;
        uint32_t flags, cap, hits;
        float closest; // distance of the first hit
    };
    // The ball's front runs 0.5 ahead of its centre, so it touches the box at 5 after 5 - 0.5 -
    // 0.5 = 4 and the one at 8 after 7. Without kSweepAllHits one hit comes back although there is
    // room for 8. A closest of -1 skips the distance check.
    const Case cases[] = {
        {"static only", ball, kStaticShapes, 8, 1, 4.0f},
        {"dynamic only", ball, kDynamicShapes, 8, 1, 7.0f},
        {"both, closest", ball, kAllShapes, 8, 1, 4.0f},
        {"upright capsule", upright, kAllShapes, 8, 1, 4.0f},
        {"every hit", ball, kAllShapes | kSweepAllHits, 8, 2, -1},
        {"every hit, capped", ball, kAllShapes | kSweepAllHits, 1, 1, -1},
    };
    for (const Case& c : cases)
    {
        SweepHit hits[8];
        ASSERT_EQ(scene->linearCapsuleSweep(c.capsule, {10, 0, 0}, c.flags, c.cap, hits), c.hits) << c.name;
        if (c.closest > 0)
        {
            // t is a fraction of the whole motion, so it is multiplied by the motion's length of
            // 10: a t of 0.4 is a distance of 4.
            EXPECT_NEAR(hits[0].t * 10, c.closest, 0.02f) << c.name;
        }
    }
    // A sweep of 1e6 keeps its precision near the start.
    SweepHit far[1];
    // Here t is only about 4e-6, and the tolerance of 0.02 in distance leaves it an error of 2e-8.
    ASSERT_EQ(scene->linearCapsuleSweep(ball, {1e6f, 0, 0}, kStaticShapes, 1, far), 1u);
    EXPECT_NEAR(far[0].t * 1e6f, 4.0f, 0.02f);
}

TEST_F(KitTest, SphereOverlapsReportBoundsAndTheShapeTestIsExact)
{
    // A box turned 45 degrees about z: its bounds reach corners it does not.
    Actor* turned = box({{0, 0, std::sin(0.3926991f), std::cos(0.3926991f)}, {0, 0, 0}}, {1, 1, 1});
    Shape* shape = turned->getShapes()[0];
    struct Case
    {
        const char* name;
        Sphere sphere;
        bool inBounds, overlaps;
    };
    // Along the diagonal the first sphere's centre is 2.6 / 1.414 = 1.84 out, and less its radius
    // still 1.64, beyond the face at 1 though within the bounds. The second is 1.2 / 1.414 = 0.85
    // out, inside the box.
    const Case cases[] = {
        {"in the bounds' corner only", {{1.3f, 1.3f, 0}, 0.2f}, true, false},
        {"inside the box", {{0.6f, 0.6f, 0}, 0.2f}, true, true},
        {"outside the bounds", {{3, 3, 0}, 0.2f}, false, false},
    };
    for (const Case& c : cases)
    {
        Entities found;
        // This query goes by bounds, so the sphere in the corner counts; the two checks after it
        // go by the real shape and must agree with each other.
        EXPECT_EQ(scene->overlapSphereShapes(c.sphere, kAllShapes, found) == 1, c.inBounds) << c.name;
        EXPECT_EQ(shape->checkOverlapSphere(c.sphere), c.overlaps) << c.name;
        EXPECT_EQ(scene->checkOverlapSphere(c.sphere), c.overlaps) << c.name;
    }
    EXPECT_TRUE(scene->checkOverlapCapsule({{-3, 0, 0}, {3, 0, 0}, 0.1f}));
    // The lowest point of this capsule is y 2.9, above the box's top corner at 1.414.
    EXPECT_FALSE(scene->checkOverlapCapsule({{-3, 3, 0}, {3, 3, 0}, 0.1f}));
    Entities masked;
    // The sphere is the one found inside the box above, so only the mask can be what keeps the
    // shape out.
    EXPECT_EQ(scene->overlapSphereShapes({{0.6f, 0.6f, 0}, 0.2f}, kAllShapes, masked, 1u << 3), 0u);
}

TEST_F(KitTest, StaticOnlyBoxQueryAndItsCap)
{
    box(at(0, 0, 0), {0.5f, 0.5f, 0.5f});
    box(at(2, 0, 0), {0.5f, 0.5f, 0.5f});
    box(at(4, 0, 0), {0.5f, 0.5f, 0.5f});
    BodyDesc body;
    body.flags |= kBodyDisableGravity;
    Actor* moving = box(at(1, 0, 0), {0.5f, 0.5f, 0.5f}, &body);
    // Cleared so that the slots past the returned count are null. The loop below walks all 8, and
    // null differs from the moving shape.
    Shape* out[8] = {};
    const Bounds all{{-1, -1, -1}, {5, 1, 1}};
    EXPECT_EQ(scene->overlapAABBShapes(all, kStaticShapes, 8, out), 3u);
    for (Shape* s : out)
        EXPECT_NE(s, moving->getShapes()[0]);
    EXPECT_EQ(scene->overlapAABBShapes(all, kAllShapes, 8, out), 4u);
    // The result is the number written, not the number found: 2 although three static boxes lie
    // inside.
    EXPECT_EQ(scene->overlapAABBShapes(all, kStaticShapes, 2, out), 2u) << "capped";
}

// A moved actor's broad-phase bounds are brought up to date lazily: every
// query right after a move, before any step, finds it at its new place and
// not at its old one, whichever call moved it.
TEST_F(KitTest, QueriesRightAfterAMoveSeeTheActorAtItsNewPlace)
{
    BodyDesc kinematic;
    kinematic.flags |= kBodyKinematic;
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*move)(Actor&, const Pose&);
    };
    const Case cases[] = {
        {"set pose", [](Actor& a, const Pose& p) { a.setGlobalPose(p); }},
        {"set position", [](Actor& a, const Pose& p) { a.setGlobalPosition(p.p); }},
        {"move pose", [](Actor& a, const Pose& p) { a.moveGlobalPose(p); }},
        {"move position", [](Actor& a, const Pose& p) { a.moveGlobalPosition(p.p); }},
        {"set, then the same target", [](Actor& a, const Pose& p) {
             // The second call asks for the place the body already has, and must not lose the
             // bounds update owed to the first.
             a.setGlobalPosition(p.p);
             a.moveGlobalPosition(p.p);
         }},
    };
    const BodyDesc probeBody = [] {
        BodyDesc b;
        b.flags |= kBodyKinematic;
        return b;
    }();
    for (const Case& c : cases)
    {
        Actor* panel = box(at(5, 0, 0), {0.5f, 0.5f, 0.5f}, &kinematic);
        // Parked at y -20, out of the way of the queries at y 0, 10 and 20. Being kinematic, it
        // does not fall during the steps.
        Actor* probe = sphere(at(0, -20, 0), 0.25f, &probeBody);
        // Settles the bounds at the starting place, so a query that skipped the update would find
        // the panel there.
        step(0.02f);
        for (float y : {10.0f, 20.0f}) // twice: a second move after a query is seen as well
        {
            // Where the panel stood before this move: 0 before it goes to 10, and 10 before it
            // goes to 20.
            const float old = y == 10.0f ? 0.0f : 10.0f;
            c.move(*panel, at(5, y, 0));
            SCOPED_TRACE(std::string(c.name) + " to y " + std::to_string(y));
            RaycastHit hit;
            EXPECT_EQ(scene->raycastClosestShape({{0, y, 0}, {1, 0, 0}}, kAllShapes, hit), panel->getShapes()[0]);
            EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
            EXPECT_FALSE(scene->raycastAnyShape({{0, old, 0}, {1, 0, 0}}, kAllShapes));
            Collect all;
            EXPECT_EQ(scene->raycastAllShapes({{0, y, 0}, {1, 0, 0}}, all, kAllShapes), 1u);

            SweepHit sweep[2];
            EXPECT_EQ(scene->linearCapsuleSweep({{0, y, 0}, {0, y, 0}, 0.25f}, {10, 0, 0}, kAllShapes, 2, sweep), 1u);
            EXPECT_EQ(scene->linearCapsuleSweep({{0, old, 0}, {0, old, 0}, 0.25f}, {10, 0, 0}, kAllShapes, 2, sweep),
                      0u);
            // Brought to the start of the ray for this one sweep and parked again at once. Left
            // here at y 10, it would be hit in the second round by the ray that checks that the
            // old place is empty.
            probe->setGlobalPosition({0, y, 0});
            EXPECT_EQ(probe->linearSweep({10, 0, 0}, kAllShapes, 1, sweep), 1u) << "an actor's own sweep";
            probe->setGlobalPosition({0, -20, 0});

            Shape* found[4] = {};
            // The two query boxes are 2 high and the places 10 apart, so the panel can be in only
            // one of them.
            EXPECT_EQ(scene->overlapAABBShapes({{4, y - 1, -1}, {6, y + 1, 1}}, kAllShapes, 4, found), 1u);
            EXPECT_EQ(scene->overlapAABBShapes({{4, old - 1, -1}, {6, old + 1, 1}}, kAllShapes, 4, found), 0u);
            Entities near, gone;
            EXPECT_EQ(scene->overlapSphereShapes({{5, y, 0}, 0.2f}, kAllShapes, near), 1u);
            EXPECT_EQ(scene->overlapSphereShapes({{5, old, 0}, 0.2f}, kAllShapes, gone), 0u);
            EXPECT_TRUE(scene->checkOverlapSphere({{5, y, 0}, 0.2f}));
            EXPECT_FALSE(scene->checkOverlapSphere({{5, old, 0}, 0.2f}));
            EXPECT_TRUE(scene->checkOverlapCapsule({{4, y, 0}, {6, y, 0}, 0.1f}));
            EXPECT_FALSE(scene->checkOverlapCapsule({{4, old, 0}, {6, old, 0}, 0.1f}));
        }
        step(0.02f);
        RaycastHit hit;
        EXPECT_EQ(scene->raycastClosestShape({{0, 20, 0}, {1, 0, 0}}, kAllShapes, hit), panel->getShapes()[0])
            << c.name << ": after the step";
        // The next case starts a new panel at the same place and counts what it finds, so this one
        // has to go.
        scene->releaseActor(*panel);
        scene->releaseActor(*probe);
    }
}

// Setting or moving only the position keeps the orientation as it is, on a
// body whose mass frame is moved and turned: the same pose as through the
// whole-pose calls.
TEST_F(KitTest, PositionOnlyMovesAgreeWithWholePoseMoves)
{
    BodyDesc kinematic;
    kinematic.flags |= kBodyKinematic;
    // A mass frame turned by 0.8 radians about y and moved off the origin: with an identity frame,
    // mixing up the actor's pose and the mass frame's would not show.
    kinematic.massLocalPose = {{0, std::sin(0.4f), 0, std::cos(0.4f)}, {0.3f, -0.2f, 0.1f}};
    const Pose turned{{std::sin(0.35f), 0, 0, std::cos(0.35f)}, {1, 2, 3}};
    // The two actors lie over each other throughout. Both are kinematic, so contacts do not push
    // them apart.
    Actor* byPosition = box(turned, {0.5f, 0.25f, 0.1f}, &kinematic);
    Actor* byPose = box(turned, {0.5f, 0.25f, 0.1f}, &kinematic);
    const Vec3 targets[] = {{4, -1, 2}, {-7.5f, 0.25f, 100}, {0, 0, 0}};
    for (const Vec3& p : targets)
    {
        for (bool move : {false, true})
        {
            // Read back before the call, so the whole-pose call hands over the orientation the
            // actor already has.
            const Quat q = byPose->getGlobalPose().q;
            if (move)
            {
                byPosition->moveGlobalPosition(p);
                byPose->moveGlobalPose({q, p});
            }
            else
            {
                byPosition->setGlobalPosition(p);
                byPose->setGlobalPose({q, p});
            }
            const Pose a = byPosition->getGlobalPose(), b = byPose->getGlobalPose();
            const Pose sa = byPosition->getShapes()[0]->getGlobalPose(), sb = byPose->getShapes()[0]->getGlobalPose();
            for (const auto& [x, y] : {std::pair{a, b}, std::pair{sa, sb}})
            {
                EXPECT_NEAR(x.p.x, y.p.x, 1e-5f);
                EXPECT_NEAR(x.p.y, y.p.y, 1e-5f);
                EXPECT_NEAR(x.p.z, y.p.z, 1e-5f);
                // q and -q are the same rotation, so the absolute value of the dot product is
                // compared with 1.
                EXPECT_NEAR(std::fabs(x.q.x * y.q.x + x.q.y * y.q.y + x.q.z * y.q.z + x.q.w * y.q.w), 1.0f, 1e-6f);
            }
            EXPECT_NEAR(a.p.x, p.x, 1e-5f);
            // The centre of mass lies off the actor's origin, so it is compared on its own.
            EXPECT_NEAR(byPosition->getCMassGlobalPosition().y, byPose->getCMassGlobalPosition().y, 1e-5f);
        }
        step(0.02f);
    }
}

// Whatever time a step is given, queries after it find moved actors where
// they were put: a time Bullet takes for zero runs no collision detection,
// so the step itself must not count on it to move their proxies.
TEST_F(KitTest, QueriesAfterAStepOfAnyLengthSeeMovedActors)
{
    BodyDesc kinematic;
    kinematic.flags |= kBodyKinematic;
    // The first four are below the float epsilon of about 1.2e-7; 0.02 is an ordinary step for
    // comparison.
    const float times[] = {0.0f, 1e-30f, 1e-8f, 1e-7f, 0.02f};
    for (float dt : times)
    {
        // One actor without a body and one kinematic, 4 apart in z, so that each query below can
        // reach only its own actor.
        Actor* wall = box(at(5, 0, 0), {0.5f, 0.5f, 0.5f});
        Actor* panel = box(at(5, 0, 4), {0.5f, 0.5f, 0.5f}, &kinematic);
        step(0.02f);
        wall->setGlobalPosition({5, 10, 0});
        panel->setGlobalPosition({5, 10, 4});
        panel->moveGlobalPosition({5, 10, 4});
        step(dt);
        for (Actor* a : {wall, panel})
        {
            // 0 for the wall and 4 for the panel, which aims the ray and the box at one actor
            // each.
            const float z = a->getGlobalPose().p.z;
            RaycastHit hit;
            EXPECT_EQ(scene->raycastClosestShape({{0, 10, z}, {1, 0, 0}}, kAllShapes, hit), a->getShapes()[0])
                << "dt " << dt << ", z " << z;
            Shape* found[2] = {};
            EXPECT_EQ(scene->overlapAABBShapes({{4, 9, z - 1}, {6, 11, z + 1}}, kAllShapes, 2, found), 1u)
                << "dt " << dt << ", z " << z;
        }
        scene->releaseActor(*wall);
        scene->releaseActor(*panel);
    }
}

// Queries from several threads at once (the particle systems' collisions run
// on job threads) after the main thread moved bodies: the moved bounds are
// brought up to date once, and every thread's rays find the bodies where they
// went (under the thread sanitizer the pass shows no race on the broad phase).
TEST_F(KitTest, QueryConcurrencyAfterMovesSeesTheNewPlaces)
{
    constexpr int kBoxes = 48, kThreads = 4;
    BodyDesc kinematic;
    kinematic.flags |= kBodyKinematic;
    std::vector<Actor*> boxes;
    // Boxes 1 wide at a spacing of 3 leave gaps of 2, so a ray straight down over a centre meets
    // one box.
    for (int i = 0; i < kBoxes; ++i)
        boxes.push_back(box(at(3.0f * i, 0, 0), {0.5f, 0.5f, 0.5f}, &kinematic));
    for (int round = 0; round < 3; ++round)
    {
        const float y = 10.0f * (round + 1);
        // All moves are done before a thread starts, so the threads only query, and the first
        // queries find the update still owed.
        for (int i = 0; i < kBoxes; ++i)
            boxes[i]->setGlobalPosition({3.0f * i, y, 0});
        // The threads only count failures here, and the main thread judges the total after joining
        // them.
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // The 192 rays are dealt out in turn, 48 to a thread: thread 0 takes boxes 0, 4, 8
                // and so on, and passes over each of them four times.
                for (int i = t; i < kBoxes * 4; i += kThreads)
                {
                    RaycastHit hit;
                    const Ray down{{3.0f * (i % kBoxes), y + 5.0f, 0}, {0, -1, 0}};
                    // In round 0 the ray starts at y 15 and must land on the top at 10.5. A box
                    // still at its old place would give 0.5 and count as wrong. The impact is read
                    // only when there was a hit.
                    if (scene->raycastClosestShape(down, kAllShapes, hit) == nullptr ||
                        std::fabs(hit.worldImpact.y - (y + 0.5f)) > 1e-4f)
                        ++wrong;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(wrong.load(), 0) << "round " << round;
    }
}
