// The kit's cloth: cooking and its refusals, free fall against the closed
// form, distance limits, pressure, tearing within the receive buffers,
// attachments, and cloths left behind by a released scene.
#include "platform/physics/tests/KitClothFixture.h"

#include <algorithm>
#include <functional>

namespace
{
TEST_F(ClothTest, CookingRefusesBrokenMeshesAndStoredBytes)
{
    Sheet s = MakeSheet(1, 1);
    EXPECT_NE(Cook(s), nullptr);
    Sheet past = s;
    past.indices[4] = (uint16_t)s.points.size(); // at the vertex count
    EXPECT_EQ(Cook(past), nullptr);
    Sheet nan = s;
    nan.points[1].y = std::nanf("");
    EXPECT_EQ(Cook(nan), nullptr);

    // Stored bytes: cut short, a bad index, a huge count, a wrong magic.
    qphys::ClothMeshDesc d;
    d.numVertices = 4;
    d.numTriangles = 2;
    d.pointStrideBytes = 12;
    d.triangleStrideBytes = 6;
    d.points = s.points.data();
    d.triangles = s.indices.data();
    d.flags = qphys::kClothMesh16BitIndices;
    BytesStream good;
    ASSERT_TRUE(qphys::cookClothMesh(d, good));
    const size_t indexAt = 4 + 16 + 4 * 12;
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }},
        {"index", [&](std::vector<uint8_t>& b) { b[indexAt] = 9; }},
        {"count", [](std::vector<uint8_t>& b) { b[12 + 3] = 0x7F; }},
        {"magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
    };
    for (const Case& c : cases)
    {
        BytesStream bad;
        bad.bytes = good.bytes;
        c.damage(bad.bytes);
        EXPECT_EQ(qphys::createClothMesh(*sdk, bad), nullptr) << c.name;
    }
    EXPECT_EQ(qphys::getNbClothMeshes(), 1u);
}

TEST_F(ClothTest, FreeVertexFallsAsTheClosedForm)
{
    scene->setGravity({0, -9.81f, 0});
    Buffers b;
    qphys::ClothDesc d;
    d.globalPose = at(0, 10, 0);
    qphys::Cloth* c = Make(Cook(MakeSheet(1, 1)), b, d);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 25; ++i)
        qphys::stepCloths(*scene, 0.02f);
    const float fallen = 10 - b.positions[0].y;
    EXPECT_NEAR(fallen, 0.5f * 9.81f * 0.25f, 0.01f * 0.5f * 9.81f * 0.25f);
    EXPECT_EQ(b.vertices, 4u);
    EXPECT_EQ(b.indexCount, 6u);
}

TEST_F(ClothTest, MaxDistanceHoldsEveryVertexInItsSphere)
{
    scene->setGravity({0, -9.81f, 0});
    Buffers b;
    qphys::ClothDesc d;
    d.flags |= qphys::kClothDisableCollision;
    qphys::Cloth* c = Make(Cook(MakeSheet(3, 1)), b, d);
    ASSERT_NE(c, nullptr);
    const std::vector<qphys::Vec3> home = b.positions;
    std::vector<qphys::ClothConstrainCoefficients> k(home.size(), {0.1f, 0, 0.5f, 0});
    k[0].maxDistance = 0;
    c->setConstrainPositions(home.data(), 12);
    c->setConstrainCoefficients(k.data(), 16);
    c->setExternalAcceleration({40, 0, 0});
    for (int i = 0; i < 50; ++i)
    {
        qphys::stepCloths(*scene, 0.02f);
        for (size_t v = 0; v < home.size(); ++v)
        {
            const qphys::Vec3 d3{b.positions[v].x - home[v].x, b.positions[v].y - home[v].y,
                                 b.positions[v].z - home[v].z};
            ASSERT_LE(std::sqrt(d3.x * d3.x + d3.y * d3.y + d3.z * d3.z), k[v].maxDistance + 1e-5f)
                << "vertex " << v << " step " << i;
        }
    }
    const qphys::Vec3 off{b.positions[5].x - home[5].x, b.positions[5].y - home[5].y, b.positions[5].z - home[5].z};
    EXPECT_GT(std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z), 0.09f); // at the edge of its sphere
}

TEST_F(ClothTest, PressureKeepsTheVolume)
{
    scene->setGravity({0, -9.81f, 0});
    Buffers b;
    qphys::ClothDesc d;
    d.flags |= qphys::kClothPressure;
    d.pressure = 1;
    d.stretchingStiffness = 0.5f;
    qphys::Cloth* c = Make(Cook(MakeBall(1)), b, d);
    ASSERT_NE(c, nullptr);
    const float start = c->volume();
    ASSERT_GT(start, 0);
    c->setExternalAcceleration({0, 30, 0}); // squeezes one side against the stretch
    box(at(0, -2, 0), {5, 1, 5});
    for (int i = 0; i < 100; ++i)
        qphys::stepCloths(*scene, 0.02f);
    EXPECT_NEAR(c->volume(), start, 0.05f * start);
}

TEST_F(ClothTest, TearingStaysWithinTheReceiveBuffers)
{
    struct Case
    {
        int growth;
        bool meshTearable;
        bool expectTear;
    } cases[] = {{2, true, true}, {2, false, false}, {1, true, false}};
    for (const Case& tc : cases)
    {
        Buffers b;
        qphys::ClothDesc d;
        d.flags |= qphys::kClothTearable | qphys::kClothDisableCollision;
        d.tearFactor = 1.2f;
        Sheet sheet = MakeSheet(2, 1);
        qphys::Cloth* c = Make(Cook(sheet, tc.meshTearable), b, d, tc.growth);
        ASSERT_NE(c, nullptr);
        // Pull the right column far away.
        std::vector<qphys::Vec3> pulled = sheet.points;
        for (qphys::Vec3& p : pulled)
            if (p.x > 0.75f)
                p.x += 2;
        c->setPositions(pulled.data(), 12);
        for (int i = 0; i < 20; ++i)
            qphys::stepCloths(*scene, 0.02f);
        const uint32_t meshVertices = (uint32_t)sheet.points.size();
        EXPECT_EQ(b.vertices > meshVertices, tc.expectTear) << tc.growth << tc.meshTearable;
        EXPECT_LE(b.vertices, (uint32_t)b.positions.size());
        for (uint32_t v = meshVertices; v < b.vertices; ++v)
            EXPECT_LT(b.parents[v], meshVertices + (v - meshVertices));
        for (uint32_t i = 0; i < b.indexCount; ++i)
            EXPECT_LT(b.indices[i], b.vertices);
        Release(c);
    }
}

TEST_F(ClothTest, AttachmentsPinAndTearByTheirFlags)
{
    scene->setGravity({0, -9.81f, 0});
    qphys::Actor* post = box(at(0, 0, 0), {0.1f, 0.1f, 0.1f});
    qphys::Shape* postShape = post->getShapes()[0];
    Buffers b;
    qphys::ClothDesc d;
    d.flags |= qphys::kClothDisableCollision;
    d.thickness = 0.05f;
    d.attachmentTearFactor = 1.01f;
    Sheet sheet = MakeSheet(2, 1, true);
    qphys::Cloth* c = Make(Cook(sheet), b, d);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->attachToShape(nullptr, 0));
    ASSERT_TRUE(c->attachToShape(postShape, qphys::kClothAttachmentTwoWay));
    for (int i = 0; i < 30; ++i)
        qphys::stepCloths(*scene, 0.02f);
    EXPECT_NEAR(b.positions[0].y, 0, 1e-5f); // held
    EXPECT_LT(b.positions[8].y, -1.0f);       // hangs
    c->detachFromShape(postShape);
    for (int i = 0; i < 5; ++i)
        qphys::stepCloths(*scene, 0.02f);
    EXPECT_LT(b.positions[0].y, -0.01f);

    // Tearable (flags 2): a hard pull frees the pinned vertex.
    Buffers b2;
    qphys::Cloth* c2 = Make(meshes[0], b2, d);
    ASSERT_TRUE(c2->attachToShape(postShape, qphys::kClothAttachmentTearable));
    c2->setFlags(c2->getFlags() | qphys::kClothTearable);
    std::vector<qphys::Vec3> pulled = sheet.points;
    for (size_t v = 1; v < pulled.size(); ++v)
        pulled[v].y -= 1;
    c2->setPositions(pulled.data(), 12);
    for (int i = 0; i < 10; ++i)
        qphys::stepCloths(*scene, 0.02f);
    EXPECT_LT(b2.positions[0].y, -0.01f);

    // A released shape drops its attachment instead of being read.
    Buffers b3;
    qphys::Cloth* c3 = Make(meshes[0], b3, d);
    ASSERT_TRUE(c3->attachToShape(postShape, qphys::kClothAttachmentTwoWay));
    scene->releaseActor(*post);
    // At once, not at the next step: a new shape at the same address gets no pins.
    EXPECT_EQ(c3->getAttachmentFlags(postShape), 0u);
    qphys::stepCloths(*scene, 0.02f);
    EXPECT_LT(b3.positions[0].y, 0.0f);
}

// A shape attached again holds its vertices once (a pin count that wrapped
// would let them fall); a two-way cloth on a kinematic body pushes nothing.
TEST_F(ClothTest, AttachingAgainReplacesAndKinematicBodiesTakeNoPush)
{
    scene->setGravity({0, -9.81f, 0});
    qphys::Shape* postShape = box(at(0, 0, 0), {0.1f, 0.1f, 0.1f})->getShapes()[0];
    Buffers b;
    qphys::ClothDesc d;
    d.flags |= qphys::kClothDisableCollision;
    d.thickness = 0.05f;
    qphys::Cloth* c = Make(Cook(MakeSheet(2, 1, true)), b, d);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(c->attachToShape(postShape, qphys::kClothAttachmentTwoWay));
    for (int i = 0; i < 10; ++i)
        qphys::stepCloths(*scene, 0.02f);
    EXPECT_NEAR(b.positions[0].y, 0, 1e-5f);
    c->detachFromShape(postShape);
    EXPECT_EQ(c->getAttachmentFlags(postShape), 0u);
    for (int i = 0; i < 5; ++i)
        qphys::stepCloths(*scene, 0.02f);
    EXPECT_LT(b.positions[0].y, -0.01f);

    qphys::BodyDesc kinematic;
    kinematic.flags |= qphys::kBodyKinematic;
    box(at(5.5f, -1, 0.5f), {2, 1, 2}, &kinematic); // top at y = 0, away from the post
    Buffers b2;
    qphys::ClothDesc d2;
    d2.flags |= qphys::kClothCollisionTwoWay;
    d2.globalPose = at(5, 0.1f, 0);
    ASSERT_NE(Make(Cook(MakeSheet(2, 1)), b2, d2), nullptr);
    output.messages.clear();
    for (int i = 0; i < 20; ++i)
        qphys::stepCloths(*scene, 0.02f);
    EXPECT_NEAR(b2.positions[0].y, 0.01f, 0.01f); // it lies on the body
    EXPECT_TRUE(output.messages.empty()) << output.messages.size() << " reports";
}

// Every vertex on one spot: self collision meets a bounded number of them,
// so the step ends (it used to walk the whole cell for every vertex).
TEST_F(ClothTest, SelfCollisionOverACrowdedCellStaysBounded)
{
    Sheet pile = MakeSheet(180, 1);
    std::fill(pile.points.begin(), pile.points.end(), qphys::Vec3{0, 0, 0});
    Buffers b;
    qphys::ClothDesc d;
    d.flags |= qphys::kClothSelfCollision | qphys::kClothDisableCollision;
    d.solverIterations = 2;
    qphys::Cloth* c = Make(Cook(pile), b, d);
    ASSERT_NE(c, nullptr);
    qphys::stepCloths(*scene, 0.01f);
    EXPECT_EQ(b.vertices, 181u * 181u);
}

TEST_F(ClothTest, ShapesStopTheClothAtItsThickness)
{
    scene->setGravity({0, -9.81f, 0});
    box(at(0.5f, -1, 0.5f), {2, 1, 2}); // top at y = 0
    Buffers b;
    qphys::ClothDesc d;
    d.thickness = 0.05f;
    d.globalPose = at(0, 0.5f, 0);
    qphys::Cloth* c = Make(Cook(MakeSheet(2, 1)), b, d);
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 100; ++i)
        qphys::stepCloths(*scene, 0.02f);
    for (uint32_t v = 0; v < b.vertices; ++v)
        EXPECT_NEAR(b.positions[v].y, 0.05f, 0.01f);
    EXPECT_TRUE(c->isSleeping()); // at rest it sleeps
}

TEST_F(ClothTest, ASceneReleasedFirstLeavesItsClothsToTheirOwners)
{
    qphys::ClothMesh* mesh = Cook(MakeSheet(1, 1));
    qphys::SceneDesc desc;
    qphys::Scene* other = sdk->createScene(desc);
    Buffers b;
    qphys::Cloth* c = Make(mesh, b, qphys::ClothDesc{}, 1, other);
    ASSERT_NE(c, nullptr);
    cloths.clear(); // released by hand below
    sdk->releaseScene(*other);
    // The orphan's scene is freed: attaching reads nothing of it.
    qphys::Actor* post = box(at(0, 0, 0), {0.5f, 0.5f, 0.5f});
    EXPECT_FALSE(c->attachToShape(post->getShapes()[0], 0));
    // A new scene (perhaps at the same address) holds no cloth.
    qphys::Scene* fresh = sdk->createScene(desc);
    extraScenes.push_back(fresh);
    EXPECT_EQ(qphys::getNbCloths(*fresh), 0u);
    qphys::stepCloths(*fresh, 0.02f);
    EXPECT_FALSE(qphys::releaseClothMesh(*sdk, *mesh)) << "the orphan still uses its mesh";
    qphys::releaseCloth(*other, *c); // the scene is gone: not looked at
    EXPECT_TRUE(qphys::releaseClothMesh(*sdk, *mesh));
    meshes.clear();
}
} // namespace


// Every shape with a body of its own pins the vertices inside it: a hull,
// a closed triangle mesh (whose inside lies farther from its surface than
// the thickness), a height field (what lies below its surface over its
// grid) and an open triangle mesh (within the thickness of its surface).
// Of a level 2 x 2 sheet only the corner at the origin lies in each; it
// stays where it is while the rest falls. A wheel pins nothing.
TEST_F(ClothTest, MeshesHullsAndHeightFieldsPinTheVerticesTheyHold)
{
    scene->setGravity({0, -9.81f, 0});
    const float h = 0.1f;
    const std::vector<qphys::Vec3> corners = {{-h, -h, -h}, {h, -h, -h}, {-h, h, -h}, {h, h, -h},
                                              {-h, -h, h},  {h, -h, h},  {-h, h, h},  {h, h, h}};
    // The cube's twelve triangles, wound outwards.
    const std::vector<uint32_t> cubeTriangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    auto triangleMesh = [&](const std::vector<qphys::Vec3>& points, const std::vector<uint32_t>& triangles) {
        qphys::TriangleMeshDesc desc;
        desc.numVertices = (uint32_t)points.size();
        desc.numTriangles = (uint32_t)(triangles.size() / 3);
        desc.points = points.data();
        desc.triangles = triangles.data();
        desc.triangleStrideBytes = 12;
        BytesStream stream;
        return qphys::cookTriangleMesh(desc, stream) ? sdk->createTriangleMesh(stream) : nullptr;
    };
    auto staticActor = [&](const qphys::ShapeDesc& shape, const qphys::Pose& pose) {
        qphys::ActorDesc desc;
        desc.globalPose = pose;
        desc.shapes.push_back(&shape);
        return scene->createActor(desc);
    };

    qphys::ConvexMeshDesc hullDesc;
    hullDesc.numVertices = (uint32_t)corners.size();
    hullDesc.points = corners.data();
    hullDesc.flags = qphys::kConvexComputeHull;
    BytesStream hullStream;
    ASSERT_TRUE(qphys::cookConvexMesh(hullDesc, hullStream));
    qphys::ConvexShapeDesc hull;
    hull.meshData = sdk->createConvexMesh(hullStream);
    ASSERT_NE(hull.meshData, nullptr);

    qphys::TriangleMeshShapeDesc closed;
    closed.meshData = triangleMesh(corners, cubeTriangles);
    ASSERT_NE(closed.meshData, nullptr);

    // A flat 3 x 3 field 0.4 across whose surface stands 0.05 above the origin.
    std::vector<uint32_t> samples(9, (uint16_t)50u | (1u << 23));
    qphys::HeightFieldDesc fieldDesc;
    fieldDesc.nbRows = fieldDesc.nbColumns = 3;
    fieldDesc.samples = samples.data();
    qphys::HeightFieldShapeDesc field;
    field.heightField = sdk->createHeightField(fieldDesc);
    ASSERT_NE(field.heightField, nullptr);
    field.rowScale = field.columnScale = 0.2f;
    field.heightScale = 0.001f;

    // An open square 0.2 across in the plane z = 0.02, within the thickness of the corner only.
    qphys::TriangleMeshShapeDesc open;
    open.meshData = triangleMesh({{-h, -h, 0.02f}, {h, -h, 0.02f}, {-h, h, 0.02f}, {h, h, 0.02f}}, {0, 2, 1, 1, 2, 3});
    ASSERT_NE(open.meshData, nullptr);

    struct Case
    {
        const char* what;
        const qphys::ShapeDesc* shape;
        qphys::Pose pose;
    };
    const Case cases[] = {
        {"hull", &hull, at(0, 0, 0)},
        {"closed mesh", &closed, at(0, 0, 0)},
        {"height field", &field, at(-0.2f, 0, -0.2f)},
        {"open mesh", &open, at(0, 0, 0)},
    };
    Sheet sheet = MakeSheet(2, 1);
    qphys::ClothMesh* cooked = Cook(sheet);
    ASSERT_NE(cooked, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qphys::Actor* holder = staticActor(*c.shape, c.pose);
        ASSERT_NE(holder, nullptr);
        Buffers b;
        qphys::ClothDesc d;
        d.flags |= qphys::kClothDisableCollision;
        d.thickness = 0.05f;
        qphys::Cloth* cloth = Make(cooked, b, d);
        ASSERT_NE(cloth, nullptr);
        ASSERT_TRUE(cloth->attachToShape(holder->getShapes()[0], qphys::kClothAttachmentTwoWay));
        for (int i = 0; i < 30; ++i)
            qphys::stepCloths(*scene, 0.02f);
        EXPECT_NEAR(b.positions[0].x, 0, 1e-5f);
        EXPECT_NEAR(b.positions[0].y, 0, 1e-5f) << c.what; // held
        EXPECT_LT(b.positions[2].y, -0.05f) << c.what; // the other top corner was not
        EXPECT_LT(b.positions[8].y, -0.5f) << c.what;      // the far corner hangs
        Release(cloth);
        scene->releaseActor(*holder);
    }

    // A wheel is a ray under its body: it holds nothing and the attach says so.
    qphys::BodyDesc body;
    qphys::WheelShapeDesc wheel;
    wheel.radius = 0.5f;
    qphys::ActorDesc car;
    car.body = &body;
    car.shapes.push_back(&wheel);
    qphys::Actor* wheeled = scene->createActor(car);
    ASSERT_NE(wheeled, nullptr);
    Buffers b;
    qphys::ClothDesc d;
    d.thickness = 0.05f;
    qphys::Cloth* cloth = Make(cooked, b, d);
    EXPECT_FALSE(cloth->attachToShape(wheeled->getShapes()[0], 0));
    EXPECT_EQ(cloth->getAttachmentFlags(wheeled->getShapes()[0]), 0u);
}
