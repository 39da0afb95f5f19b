// The SDK's creation, its allocator, the descriptor test and the refusal of
// values Bullet must never see.
#include "platform/physics/tests/KitFixture.h"

#include <functional>
#include <limits>

using namespace qphys;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace

// Each row runs while the fixture's own SDK exists, so the first two rows also fix the order of
// the checks: a wrong version and the test switch must be reported ahead of the refusal of a
// second SDK.
TEST_F(KitTest, CreationFailsForAWrongVersionTheTestSwitchOrASecondSdk)
{
    struct Case
    {
        const char* name;
        uint32_t version;
        bool failSwitch;
        int code;
    };
    const Case cases[] = {
        {"older version", 0x02070000, false, kErrorInvalidParameter},
        {"test switch", kInterfaceVersion, true, kErrorInternal},
        {"second SDK", kInterfaceVersion, false, kErrorInvalidOperation},
    };
    for (const Case& c : cases)
    {
        setFailForTesting(c.failSwitch, false);
        // Reset for each row, so that a createSdk which leaves the code unwritten cannot pass on
        // the value of the row before.
        int code = -1;
        EXPECT_EQ(createSdk(c.version, allocator, &output, {}, &code), nullptr) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        // The checks above are EXPECT and not ASSERT, so this reset runs even when a row fails and
        // the switch does not stay armed for the code after the loop.
        setFailForTesting(false, false);
    }
    // The second argument makes initCooking fail, as the first does for createSdk. The successful
    // call that follows shows that a refused start does not block a later one, and closeCooking
    // pairs with that success alone.
    setFailForTesting(false, true);
    EXPECT_FALSE(initCooking(&output));
    setFailForTesting(false, false);
    EXPECT_TRUE(initCooking(&output));
    closeCooking();
}

TEST_F(KitTest, BulletAllocatesThroughTheAllocatorOnly)
{
    // Taken after the fixture has built its scene, so the growth checked after the steps comes
    // from the bodies and the simulation.
    const size_t before = allocator.live;
    EXPECT_GT(before, 0u) << "the scene's world came from elsewhere";
    BodyDesc body;
    for (int i = 0; i < 20; ++i)
        box(at(i * 3.0f, 0, 0), {1, 1, 1}, &body);
    step(0.02f, 3);
    EXPECT_GT(allocator.live, before);
    EXPECT_EQ(allocator.misaligned, 0u);
    EXPECT_EQ(allocator.foreignFrees, 0u) << "Bullet freed a block it did not get here";
    // TearDown checks that nothing is left.
}

// Every row of the table must report exactly one error with the expected code, and the actor must
// come out of all of them unchanged. The rows share one actor, so a value that slipped through
// would also show in the state checks after the loop.
TEST_F(KitTest, NonFiniteValuesAndReleasedObjectsAreRefused)
{
    BodyDesc body;
    Actor* a = box(at(0, 0, 0), {1, 1, 1}, &body);
    // ASSERT, because the lines below and most rows dereference the actor.
    ASSERT_NE(a, nullptr);
    const float corners[2][3] = {{-1, -1, -1}, {1, 1, 1}};
    SimpleTriangleMesh mesh;
    mesh.numVertices = 2;
    mesh.points = corners;
    CcdSkeleton* used = sdk->createCCDSkeleton(mesh);
    CcdSkeleton* gone = sdk->createCCDSkeleton(mesh);
    // The two skeletons stand for two states: `used` is held by a shape, so releasing it must be
    // refused, while `gone` is released before any shape had it, so attaching it must be refused.
    a->getShapes()[0]->setCCDSkeleton(used);
    sdk->releaseCCDSkeleton(*gone);
    struct Case
    {
        const char* name;
        std::function<void()> call;
        int code;
    };
    // The lambdas capture by reference and run only in the loop below, so everything they name has
    // to stay in scope until then.
    const Case cases[] = {
        {"NaN actor pose", [&] { EXPECT_EQ(box(at(kNaN, 0, 0), {1, 1, 1}, &body), nullptr); }, kErrorInvalidParameter},
        {"NaN set pose", [&] { a->setGlobalPose(at(0, kNaN, 0)); }, kErrorInvalidParameter},
        {"infinite velocity", [&] { a->setLinearVelocity({kInf, 0, 0}); }, kErrorInvalidParameter},
        {"NaN force", [&] { a->addForce({kNaN, 0, 0}); }, kErrorInvalidParameter},
        {"unknown force mode", [&] { a->addForce({1, 0, 0}, 6); }, kErrorInvalidParameter},
        {"NaN step", [&] { scene->simulate(kNaN); }, kErrorInvalidParameter},
        {"NaN gravity", [&] { scene->setGravity({0, kNaN, 0}); }, kErrorInvalidParameter},
        {"NaN ray", [&] { RaycastHit h; EXPECT_EQ(scene->raycastClosestShape({{kNaN, 0, 0}, {1, 0, 0}}, kAllShapes, h), nullptr); }, kErrorInvalidParameter},
        {"group 32", [&] { scene->setGroupCollisionFlag(32, 0, false); }, kErrorInvalidParameter},
        {"material index 0xFFFF", [&] { a->getShapes()[0]->setMaterial(0xFFFF); }, kErrorInvalidParameter},
        {"a skeleton a shape uses", [&] { sdk->releaseCCDSkeleton(*used); }, kErrorInvalidOperation},
        {"a released skeleton", [&] { a->getShapes()[0]->setCCDSkeleton(gone); }, kErrorInvalidParameter},
        {"a weight beyond float", [&] { a->setMass(3e38f); }, kErrorInvalidParameter},
        {"a body descriptor's weight beyond float", [&] {
             // 3e38 is still a finite float (the largest is about 3.4e38), so a plain finiteness
             // test on the mass would accept it. Its weight is what overflows: times a gravity of
             // 9.81, for instance, it is about 2.9e39, which no float holds.
             BodyDesc heavy;
             heavy.mass = 3e38f;
             EXPECT_EQ(box(at(9, 0, 0), {1, 1, 1}, &heavy), nullptr);
         }, kErrorInvalidParameter},
        {"a mass from shapes beyond float", [&] { EXPECT_FALSE(a->updateMassFromShapes(1e38f, 0)); }, kErrorInvalidParameter},
        {"a mass from shapes below float", [&] { EXPECT_FALSE(a->updateMassFromShapes(1e-40f, 0)); }, kErrorInvalidParameter},
        {"an inertia beyond float", [&] { a->setMassSpaceInertiaTensor({3e38f, 1, 1}); }, kErrorInvalidParameter},
    };
    for (const Case& c : cases)
    {
        // Cleared before the call so that the count below covers this row's reports and not those
        // of earlier rows or of the setup.
        output.codes.clear();
        c.call();
        // No code would mean a silently accepted value, two a refusal reported twice. ASSERT also
        // protects the read of codes[0] on the next line.
        ASSERT_EQ(output.codes.size(), 1u) << c.name;
        EXPECT_EQ(output.codes[0], c.code) << c.name;
    }
    // These catch a setter that reports the error but stores the value anyway. A stored NaN fails
    // too, since NaN compares unequal to everything.
    EXPECT_EQ(a->getGlobalPose().p.x, 0.0f);
    EXPECT_EQ(a->getGlobalPose().p.y, 0.0f);
    EXPECT_EQ(a->getShapes()[0]->getCCDSkeleton(), used);
    EXPECT_EQ(a->getMass(), 1.0f);
    EXPECT_EQ(a->getMassSpaceInertiaTensor().x, 1.0f);

    Actor* b = box(at(5, 0, 0), {1, 1, 1});
    scene->releaseActor(*b);
    // Drops whatever the first release may have reported, so that only the second one is judged.
    output.codes.clear();
    scene->releaseActor(*b);
    ASSERT_EQ(output.codes.size(), 1u);
    EXPECT_EQ(output.codes[0], kErrorInvalidOperation);

    // A material released twice: the second release must not ask the freed
    // material anything (the address-sanitizer build sees the read).
    Material* material = scene->createMaterial(MaterialDesc{});
    ASSERT_NE(material, nullptr);
    scene->releaseMaterial(*material);
    output.codes.clear();
    scene->releaseMaterial(*material);
    ASSERT_EQ(output.codes.size(), 1u);
    EXPECT_EQ(output.codes[0], kErrorInvalidOperation);
}

// A plain TEST without the fixture: valid() is asked of bare descriptors, so no SDK or scene is
// needed.
TEST(KitDescriptorTest, TheDescriptorTestRejectsWhatBulletCannotTake)
{
    struct Case
    {
        const char* name;
        std::function<bool()> valid;
        bool expected;
    };
    // Each row starts from a box that is valid and changes at most one field, so a false answer
    // can be put down to that field. `change` is captured by value because the returned lambda
    // outlives this call's parameter; a reference would dangle by the time the loop runs it.
    auto boxWith = [](std::function<void(BoxShapeDesc&)> change) {
        return [change] {
            BoxShapeDesc d;
            d.dimensions = {0.5f, 0.5f, 0.5f};
            change(d);
            return d.valid();
        };
    };
    auto sphereWith = [](float r) {
        return [r] {
            SphereShapeDesc d;
            d.radius = r;
            return d.valid();
        };
    };
    auto capsuleWith = [](float r, float h) {
        return [r, h] {
            CapsuleShapeDesc d;
            d.radius = r;
            d.height = h;
            return d.valid();
        };
    };
    // Several rows sit on either side of a limit. Group 31 passes and 32 fails; a skin width of -1
    // passes while -0.5 fails, so the rule is not simply "not negative". Zero is accepted for a
    // box extent but not for a sphere's radius or a capsule's height. A rotation with w = 2 has a
    // length of at least 2, whatever its other parts hold.
    const Case cases[] = {
        {"valid box", boxWith([](BoxShapeDesc&) {}), true},
        {"flat box", boxWith([](BoxShapeDesc& d) { d.dimensions.y = 0; }), true},
        {"negative extent", boxWith([](BoxShapeDesc& d) { d.dimensions.x = -0.1f; }), false},
        {"NaN extent", boxWith([](BoxShapeDesc& d) { d.dimensions.z = kNaN; }), false},
        {"infinite extent", boxWith([](BoxShapeDesc& d) { d.dimensions.z = kInf; }), false},
        {"NaN local pose", boxWith([](BoxShapeDesc& d) { d.localPose.p.x = kNaN; }), false},
        {"non-unit rotation", boxWith([](BoxShapeDesc& d) { d.localPose.q.w = 2; }), false},
        {"group 31", boxWith([](BoxShapeDesc& d) { d.group = 31; }), true},
        {"group 32", boxWith([](BoxShapeDesc& d) { d.group = 32; }), false},
        {"material 0xFFFF", boxWith([](BoxShapeDesc& d) { d.materialIndex = 0xFFFF; }), false},
        {"skin width -1", boxWith([](BoxShapeDesc& d) { d.skinWidth = -1; }), true},
        {"skin width -0.5", boxWith([](BoxShapeDesc& d) { d.skinWidth = -0.5f; }), false},
        {"skin width 0.01", boxWith([](BoxShapeDesc& d) { d.skinWidth = 0.01f; }), true},
        {"valid sphere", sphereWith(0.5f), true},
        {"zero radius", sphereWith(0), false},
        {"NaN radius", sphereWith(kNaN), false},
        {"valid capsule", capsuleWith(0.5f, 1), true},
        {"capsule zero height", capsuleWith(0.5f, 0), false},
        {"capsule infinite radius", capsuleWith(kInf, 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.valid(), c.expected) << c.name;
}

TEST_F(KitTest, AFailingShapeDescriptorCreatesNothing)
{
    BoxShapeDesc bad;
    bad.dimensions = {-1, 1, 1};
    ActorDesc desc;
    // The descriptor holds a pointer to the shape, so `bad` must live until createActor returns.
    desc.shapes.push_back(&bad);
    EXPECT_EQ(scene->createActor(desc), nullptr);
    // A null result alone would not show an actor left behind in the scene; the count does.
    EXPECT_EQ(scene->getNbActors(), 0u);
    Actor* a = box(at(0, 0, 0), {1, 1, 1});
    // The same shape refused on a live actor: the actor must keep its one original shape and gain
    // nothing.
    EXPECT_EQ(a->createShape(bad), nullptr);
    EXPECT_EQ(a->getNbShapes(), 1u);
}
