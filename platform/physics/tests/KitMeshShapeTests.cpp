// Mesh shapes of the kit: triangle meshes (static or kinematic only) and
// hulls on cooked kit meshes, their flags, and rays whose hits carry the
// triangle and its barycentric coordinates, checked against Bullet's own ray
// test on a tree of the same triangles.
#include "platform/physics/tests/KitFixture.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace
{
// An icosphere of radius 1: the icosahedron split twice, points pushed out.
void Icosphere(std::vector<qphys::Vec3>& points, std::vector<uint32_t>& indices)
{
    // The golden ratio. With it the twelve points below lie at equal distances from the centre and
    // form twenty equal triangles.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    indices = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
               3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    // Each pass cuts a triangle into four, so 20 become 80 and then 320, while the points go from
    // 12 to 42 to 162.
    for (int level = 0; level < 2; ++level)
    {
        std::vector<uint32_t> next;
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        auto middle = [&](uint32_t a, uint32_t b) {
            // The key is the edge with its smaller index first, so the two triangles that share an
            // edge, and walk it in opposite directions, get the same middle point. Without this
            // the surface would have doubled points along its edges.
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = middles.find(key);
            if (it != middles.end())
                return it->second;
            // The middle is worked out into a local before it is added, because push_back may move
            // the points it is read from.
            const qphys::Vec3 p{0.5f * (points[a].x + points[b].x), 0.5f * (points[a].y + points[b].y),
                                0.5f * (points[a].z + points[b].z)};
            points.push_back(p);
            return middles[key] = (uint32_t)points.size() - 1;
        };
        for (size_t i = 0; i < indices.size(); i += 3)
        {
            const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the central one, each listed in the same turning order as
            // the parent, so all faces keep pointing outward.
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        indices.swap(next);
    }
    // The push to radius 1 comes once, after both splits, so the second split halves flat edges
    // and not ones already bent.
    for (qphys::Vec3& p : points)
    {
        const float n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        p = {p.x / n, p.y / n, p.z / n};
    }
}

class KitMeshShapeTest : public KitTest
{
protected:
    // The base class comes first because cooking reports to the fixture's output. TearDown undoes
    // the steps in reverse, closing cooking before the base.
    void SetUp() override
    {
        KitTest::SetUp();
        ASSERT_TRUE(qphys::initCooking(&output));
        Icosphere(points, indices);
    }
    void TearDown() override
    {
        qphys::closeCooking();
        KitTest::TearDown();
    }
    // Cooks into a stream and builds the mesh from that same stream, returning null if cooking
    // fails, so callers assert on the result. The stride of 12 bytes is three 32-bit indices.
    qphys::TriangleMesh* cookTriangles()
    {
        qphys::TriangleMeshDesc desc;
        desc.numVertices = (uint32_t)points.size();
        desc.numTriangles = (uint32_t)(indices.size() / 3);
        desc.points = points.data();
        desc.triangles = indices.data();
        desc.triangleStrideBytes = 12;
        BytesStream stream;
        if (!qphys::cookTriangleMesh(desc, stream))
            return nullptr;
        return sdk->createTriangleMesh(stream);
    }
    // Only the points are handed over; the flag asks the cooking to find the hull's faces itself.
    qphys::ConvexMesh* cookHull()
    {
        qphys::ConvexMeshDesc desc;
        desc.numVertices = (uint32_t)points.size();
        desc.points = points.data();
        desc.flags = qphys::kConvexComputeHull;
        BytesStream stream;
        if (!qphys::cookConvexMesh(desc, stream))
            return nullptr;
        return sdk->createConvexMesh(stream);
    }
    // Without a body the actor is static. The shape and body are passed by address, so they have
    // to live until createActor returns.
    qphys::Actor* meshActor(const qphys::ShapeDesc& shape, const qphys::Pose& pose, const qphys::BodyDesc* body = nullptr)
    {
        qphys::ActorDesc desc;
        desc.globalPose = pose;
        desc.body = body;
        desc.shapes.push_back(&shape);
        return scene->createActor(desc);
    }
    std::vector<qphys::Vec3> points;
    std::vector<uint32_t> indices;
};

TEST_F(KitMeshShapeTest, RaysAgainstATriangleMeshMatchBulletsRayTest)
{
    qphys::TriangleMesh* mesh = cookTriangles();
    ASSERT_NE(mesh, nullptr);
    qphys::TriangleMeshShapeDesc shape;
    shape.meshData = mesh;
    // A turn of 45 degrees about y (the sine and cosine of 22.5 degrees) plus an offset, so that
    // hits returned in the shape's own frame or without the turn would not match.
    const qphys::Pose pose{{0, 0.38268343f, 0, 0.9238795f}, {2, 1, -3}};
    ASSERT_NE(meshActor(shape, pose), nullptr);

    // The same triangles in a plain Bullet world at the same pose.
    btTriangleIndexVertexArray arrays((int)indices.size() / 3, (int*)indices.data(), 12, (int)points.size(),
                                      &points[0].x, (int)sizeof(qphys::Vec3));
    // The array reads the points and indices in place, so neither vector may change while the tree
    // is in use.
    btBvhTriangleMeshShape tree(&arrays, true);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    btCollisionObject object;
    object.setCollisionShape(&tree);
    object.setWorldTransform(btTransform(btQuaternion(0, 0.38268343f, 0, 0.9238795f), btVector3(2, 1, -3)));
    world.addCollisionObject(&object);

    struct Closest : btCollisionWorld::ClosestRayResultCallback
    {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        int triangle = -1;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool world) override
        {
            // Bullet reports a triangle only when it is nearer than the last hit, so the index
            // kept at the end belongs to the closest one. The shape info may be null, hence the
            // -1.
            triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, world);
        }
    };
    int hits = 0;
    for (int i = 0; i < 64; ++i)
    {
        const float a = 0.37f * (float)i, b = 0.23f * (float)i;
        // The rays start on a sphere of radius 5 around the mesh's centre and aim at points within
        // about 0.36 of it, inside the unit ball, so they come from many sides and hit many
        // triangles.
        const btVector3 from(2 + 5 * std::cos(a) * std::cos(b), 1 + 5 * std::sin(b), -3 + 5 * std::sin(a) * std::cos(b));
        const btVector3 target(2 + 0.3f * std::sin(1.7f * i), 1 + 0.2f * std::cos(i), -3);
        const btVector3 dir = (target - from).normalized();
        Closest raw(from, from + dir * 20);
        world.rayTest(from, from + dir * 20, raw);
        qphys::RaycastHit hit;
        const qphys::Ray ray{{from.x(), from.y(), from.z()}, {dir.x(), dir.y(), dir.z()}};
        qphys::Shape* got = scene->raycastClosestShape(ray, qphys::kAllShapes, hit);
        ASSERT_EQ(got != nullptr, raw.hasHit()) << i;
        if (!got)
            continue;
        ++hits;
        // The direction has length 1 and the raw ray is 20 long, so the fraction times 20 is the
        // distance.
        EXPECT_NEAR(hit.distance, raw.m_closestHitFraction * 20, 1e-5f) << i;
        EXPECT_EQ((int)hit.faceID, raw.triangle) << i;
        EXPECT_NEAR(hit.worldImpact.x, raw.m_hitPointWorld.x(), 1e-5f) << i;
        EXPECT_NEAR(hit.worldImpact.y, raw.m_hitPointWorld.y(), 1e-5f) << i;
        EXPECT_NEAR(hit.worldImpact.z, raw.m_hitPointWorld.z(), 1e-5f) << i;
        // The barycentric coordinates give the hit point back from the
        // triangle's corners, in the shape's own frame.
        const qphys::Vec3& p0 = points[indices[hit.faceID * 3]];
        const qphys::Vec3& p1 = points[indices[hit.faceID * 3 + 1]];
        const qphys::Vec3& p2 = points[indices[hit.faceID * 3 + 2]];
        // u weighs the second corner, v the third, and the rest falls to the first. A swapped pair
        // would give a point elsewhere on the same triangle, which the distance check below
        // catches.
        const float w = 1 - hit.u - hit.v;
        const btVector3 local(w * p0.x + hit.u * p1.x + hit.v * p2.x, w * p0.y + hit.u * p1.y + hit.v * p2.y,
                              w * p0.z + hit.u * p1.z + hit.v * p2.z);
        const btVector3 back = object.getWorldTransform() * local;
        EXPECT_NEAR(back.distance(raw.m_hitPointWorld), 0.0f, 1e-4f) << i;
    }
    // Rays that miss in both worlds are skipped, so this count makes sure the comparisons really
    // ran.
    EXPECT_GT(hits, 50);
}

TEST_F(KitMeshShapeTest, TriangleMeshesGoOnStaticOrKinematicActorsAndKeepTheirFlag)
{
    qphys::TriangleMesh* mesh = cookTriangles();
    ASSERT_NE(mesh, nullptr);
    qphys::TriangleMeshShapeDesc shape;
    shape.meshData = mesh;
    shape.meshFlags = qphys::kMeshSmoothSphereCollisions;
    qphys::BodyDesc dynamic;
    output.codes.clear();
    EXPECT_EQ(meshActor(shape, at(0, 0, 0), &dynamic), nullptr);
    ASSERT_EQ(output.codes.size(), 1u);
    EXPECT_EQ(output.codes[0], qphys::kErrorInvalidOperation);

    // The other way in: the body already exists with a sphere, and the mesh is added to it
    // afterwards.
    qphys::Actor* body = sphere(at(5, 0, 0), 1, &dynamic);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->createShape(shape), nullptr) << "not on a dynamic body either";

    qphys::BodyDesc kinematic;
    kinematic.flags |= qphys::kBodyKinematic;
    qphys::Actor* moved = meshActor(shape, at(0, 0, 0), &kinematic);
    ASSERT_NE(moved, nullptr);
    const float massBefore = moved->getMass();
    EXPECT_EQ(moved->getShapes()[0]->getMeshFlags(), (uint32_t)qphys::kMeshSmoothSphereCollisions);
    EXPECT_EQ(moved->getShapes()[0]->getTriangleMesh(), mesh);
    EXPECT_EQ(moved->getMass(), massBefore);

    // A mesh the SDK no longer has is refused.
    qphys::TriangleMesh* other = cookTriangles();
    // The released mesh serves from here only as an address that the SDK no longer lists, and an
    // actor described with it has to be refused.
    sdk->releaseTriangleMesh(*other);
    shape.meshData = other;
    EXPECT_EQ(meshActor(shape, at(0, 0, 0)), nullptr);
}

TEST_F(KitMeshShapeTest, AHullRestsOnAFloorAndWeighsAsItsBox)
{
    qphys::ConvexMesh* hull = cookHull();
    ASSERT_NE(hull, nullptr);
    scene->setGravity({0, -9.81f, 0});
    box(at(0, -1, 0), {10, 1, 10});
    qphys::ConvexShapeDesc shape;
    shape.meshData = hull;
    qphys::BodyDesc body;
    qphys::Actor* ball = meshActor(shape, at(0, 3, 0), &body);
    ASSERT_NE(ball, nullptr);
    ASSERT_TRUE(ball->updateMassFromShapes(1.0f, 0));
    // The mass comes from the bounding box, 2 x 2 x 2 at density 1. The sides are full because the
    // first split puts points on the axes: the middle of (-1, t, 0) and (1, t, 0) is pushed out to
    // (0, 1, 0).
    EXPECT_NEAR(ball->getMass(), 8.0f, 0.05f) << "the box around a unit sphere's points";
    step(1.0f / 60.0f, 240);
    EXPECT_NEAR(ball->getGlobalPose().p.y, 1.0f, 0.05f);

    qphys::RaycastHit hit;
    // Slightly off the centre, the sphere's surface is at sqrt(1 - 0.02) = 0.99 above the ball's
    // centre, which the tolerance of 0.02 covers.
    const qphys::Ray down{{0.1f, 10, 0.1f}, {0, -1, 0}};
    ASSERT_EQ(scene->raycastClosestShape(down, qphys::kDynamicShapes, hit), ball->getShapes()[0]);
    EXPECT_NEAR(hit.worldImpact.y, ball->getGlobalPose().p.y + 1.0f, 0.02f);
    EXPECT_NEAR(hit.worldNormal.y, 1.0f, 0.05f);
}
// In a compound Bullet names a triangle where the child index would be; the
// contact must still find the mesh, whichever triangle is touched.
TEST_F(KitMeshShapeTest, ABallRestsOnATriangleMeshThatSharesItsActorWithABox)
{
    qphys::TriangleMesh* mesh = cookTriangles();
    ASSERT_NE(mesh, nullptr);
    scene->setGravity({0, -9.81f, 0});
    qphys::BoxShapeDesc side;
    side.dimensions = {0.5f, 0.5f, 0.5f};
    // The box stands 20 m away and takes no part in the contact. It is there to give the actor two
    // shapes, with the mesh as the second.
    side.localPose = at(20, 0, 0);
    qphys::TriangleMeshShapeDesc ground;
    ground.meshData = mesh;
    qphys::ActorDesc desc;
    desc.globalPose = at(0, 0, 0);
    desc.shapes = {&side, &ground};
    ASSERT_NE(scene->createActor(desc), nullptr);

    qphys::RaycastHit hit;
    const qphys::Ray down{{0.3f, 5, 0.2f}, {0, -1, 0}};
    ASSERT_NE(scene->raycastClosestShape(down, qphys::kStaticShapes, hit), nullptr);
    ASSERT_GE(hit.faceID, 2u) << "a triangle whose index names no child";
    // The ray finds the surface height under the ball's path, so the ball can be placed and judged
    // without assuming the mesh's exact shape there.
    const float top = hit.worldImpact.y;

    qphys::BodyDesc body;
    qphys::Actor* ball = sphere(at(0.3f, top + 0.5f, 0.2f), 0.2f, &body);
    ASSERT_NE(ball, nullptr);
    // The ball starts with a gap of 0.3 m and lands after about 0.25 s. Half a second of free fall
    // would cover 1.2 m, so a missed contact would leave its centre well below the surface.
    step(1.0f / 60.0f, 30);
    EXPECT_GT(ball->getGlobalPose().p.y, top) << "the ball fell into the mesh";
}

} // namespace
