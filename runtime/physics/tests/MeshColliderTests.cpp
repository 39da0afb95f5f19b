// Mesh colliders: sharing the mesh's kit meshes, private cooking under scale
// and its release, the setters' rebuild rules, the mesh's release, and the
// mesh's collision data (made on request, baked at load, stale, released).
#include "platform/physics/PhysicsKit.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/MeshCollisionData.h"
#include "runtime/physics/MeshCooking.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/object/NamedObject.h"

#include <limits>

namespace
{
// These tests check who owns each cooked kit mesh and when a collider's shape is built, dropped or
// built again. The fixture adds the mesh classes to the physics ones and supplies a flat square, a
// collider already given its mesh, and a ray cast straight down. Ownership is read from the SDK's
// count of live kit meshes, so a mesh that is left behind, or released too soon, shows up as a
// wrong number. The later tests also cover texture coordinates at a hit and a box resting on a
// mesh floor.
class MeshColliderTest : public PhysicsTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        RegisterClass_MeshFilter();
    }

    // A flat square of two triangles, 2 x 2, in the XZ plane.
    Mesh* Square()
    {
        // Both triangles wind so that their normals point up (+Y), towards the downward rays.
        // Vertex 1 is (1, 0, -1); the scale tests read its x back from the kit mesh, so the order
        // of the positions matters.
        Mesh* mesh = Mesh::CreateForScript();
        const Vector3f positions[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
        const uint32_t indices[6] = {0, 2, 1, 0, 3, 2};
        mesh->SetVertices(positions, 4);
        mesh->SetTrianglesFromScript(indices, 6, 0, kPrimitiveTriangles);
        return mesh;
    }

    MeshCollider* AddMeshCollider(Qorta::GameObject* gameObject, Mesh* mesh)
    {
        // The component is added without a mesh, and SetSharedMesh then builds the shape from the
        // object's current scale and body. The collider comes back even when no shape could be
        // made, so callers check GetShape themselves.
        auto* collider =
            static_cast<MeshCollider*>(AddComponentByClassID(*gameObject, kClassMeshCollider, nullptr, nullptr));
        collider->SetSharedMesh(PPtr<Mesh>(mesh));
        return collider;
    }

    // The counts cover the whole SDK and not one collider, so they include the mesh's cached kit
    // meshes as well as private ones.
    static uint32_t KitTriangleMeshes() { return PhysicsSDKInstance()->getNbTriangleMeshes(); }
    static uint32_t KitConvexMeshes() { return PhysicsSDKInstance()->getNbConvexMeshes(); }

    Collider* HitDown(const Vector3f& from)
    {
        qphys::RaycastHit hit;
        qphys::Shape* shape = PhysicsSceneInstance()->raycastClosestShape(
            {{from.x, from.y, from.z}, {0, -1, 0}}, qphys::kAllShapes, hit);
        // The shape's userData leads back to its collider, which lets a test compare the result
        // with the collider it expects. A ray that meets no shape gives null.
        return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
    }
};

TEST_F(MeshColliderTest, UnscaledCollidersShareOneKitMesh)
{
    Mesh* mesh = Square();
    MeshCollider* a = AddMeshCollider(NewObject("a"), mesh);
    MeshCollider* b = AddMeshCollider(NewObject("b", Vector3f(5, 0, 0)), mesh);
    ASSERT_NE(a->GetShape(), nullptr);
    ASSERT_NE(b->GetShape(), nullptr);
    EXPECT_TRUE(a->IsKitMeshShared());
    EXPECT_EQ(a->GetShape()->getTriangleMesh(), b->GetShape()->getTriangleMesh());
    // Two colliders but one kit mesh: at scale 1 both take the copy held with the mesh, and
    // neither cooks its own.
    EXPECT_EQ(KitTriangleMeshes(), 1u);
    EXPECT_EQ(IPhysicsInstance()->GetMeshColliderSharedMeshInstanceID(*a), mesh->GetInstanceID());

    // Destroying one user must not release the shared kit mesh, because b's shape still stands on
    // it.
    DestroyObjectWithChecks(&a->GetGameObject(), 0);
    EXPECT_EQ(KitTriangleMeshes(), 1u) << "the shared kit mesh is the mesh's";
    // b's square spans x from 4 to 6, so the ray at x = 5 hits it. The ray at x = 0 finds nothing,
    // as a's shape went with its object.
    EXPECT_EQ(HitDown(Vector3f(5, 3, 0)), b);
    EXPECT_EQ(HitDown(Vector3f(0, 3, 0)), nullptr);
}

TEST_F(MeshColliderTest, AScaledColliderCooksPrivatelyAndRescalingReleasesTheOldMesh)
{
    Mesh* mesh = Square();
    Qorta::GameObject* parent = NewObject("parent");
    // The scale sits on the parent, so the collider has to go by the scale it inherits; the
    // child's own scale is never set.
    TransformOf(parent)->SetLocalScale(Vector3f(2, 2, 2));
    Qorta::GameObject* child = NewObject("child");
    TransformOf(child)->SetParent(TransformOf(parent), 0);
    MeshCollider* collider = AddMeshCollider(child, mesh);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_FALSE(collider->IsKitMeshShared());
    // The one kit mesh is the private one. The mesh's shared copy is not cooked when no collider
    // asks for it.
    EXPECT_EQ(KitTriangleMeshes(), 1u);
    EXPECT_EQ(collider->GetShape()->getTriangleMesh()->points()[1].x, 2.0f) << "the scale is cooked in";
    // x = 1.5 lies outside the unscaled square, which ends at 1, but inside the doubled one, which
    // ends at 2.
    EXPECT_EQ(HitDown(Vector3f(1.5f, 3, 0)), collider);

    // A change on the parent has to reach the child's collider and rebuild it: vertex 1 moves from
    // x = 2 to x = 3.
    TransformOf(parent)->SetLocalScale(Vector3f(3, 3, 3));
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(KitTriangleMeshes(), 1u) << "the old private mesh went with its shape";
    EXPECT_EQ(collider->GetShape()->getTriangleMesh()->points()[1].x, 3.0f);

    // The mesh is still alive here, so a count of 0 shows that the private kit mesh belonged to
    // the collider alone.
    DestroyObjectWithChecks(collider, 0);
    EXPECT_EQ(KitTriangleMeshes(), 0u);
}

// The mended leak: a private kit mesh whose shape the kit refuses goes at once.
// A storm of rescales (flat, not a number, mirrored, unscaled) holds at
// most the mesh's shared kit mesh and one private one; a scale that cooks
// nothing leaves no shape, and the next usable one builds again.
TEST_F(MeshColliderTest, RescaleStormsHoldOnePrivateKitMeshAtATime)
{
    Mesh* mesh = Square();
    Qorta::GameObject* object = NewObject("o");
    MeshCollider* collider = AddMeshCollider(object, mesh);
    // This first build at scale 1 leaves the shared kit mesh in the mesh's cache, and it is the
    // constant 1 in all the counts of the loop below.
    ASSERT_EQ(KitTriangleMeshes(), 1u) << "the mesh's own, shared";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 40; ++i)
    {
        // The four cases take turns: 0, not a number, a negative that grows (-3.5 at i = 2, -7.5
        // at i = 6), and 1. The last is still a scaled case, because z stays at 2.
        const float k = (i % 4 == 0) ? 0.0f : (i % 4 == 1) ? nan : (i % 4 == 2) ? -1.5f - i : 1.0f;
        TransformOf(object)->SetLocalScale(Vector3f(k, 1, 2));
        // Only NaN differs from itself. For k = 0 neither branch asserts a shape; the count below
        // is then the only check.
        if (k != k)
            EXPECT_EQ(collider->GetShape(), nullptr) << i;
        else if (k != 0.0f)
            EXPECT_NE(collider->GetShape(), nullptr) << i;
        // With a shape there are two kit meshes, the shared one and one private one. Without a
        // shape only the shared one may remain, so a single private mesh left behind would fail
        // every later round too.
        EXPECT_EQ(KitTriangleMeshes(), collider->GetShape() != nullptr ? 2u : 1u) << i;
    }
    // Back at scale 1 the collider returns to the shared kit mesh and its last private one is
    // released, so the count drops to 1.
    TransformOf(object)->SetLocalScale(Vector3f(1, 1, 1));
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->IsKitMeshShared());
    EXPECT_EQ(KitTriangleMeshes(), 1u);
    EXPECT_EQ(HitDown(Vector3f(0.5f, 3, 0.5f)), collider);
    // The collider outlives its mesh here. The shape has to go along with the shared kit mesh it
    // uses.
    DestroyObjectWithChecks(mesh, 0);
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_EQ(KitTriangleMeshes(), 0u);
}

TEST_F(MeshColliderTest, APrivateKitMeshWhoseShapeIsRefusedIsReleased)
{
    LogCapture log;
    Mesh* mesh = Square();
    Qorta::GameObject* object = NewObject("body");
    // The scale forces a private cook, so releasing the kit mesh is up to the collider and not the
    // mesh.
    TransformOf(object)->SetLocalScale(Vector3f(2, 1, 2));
    // The body comes before the collider, so the very first build is already the refused one.
    AddBody(object);
    MeshCollider* collider = AddMeshCollider(object, mesh);
    EXPECT_EQ(collider->GetShape(), nullptr) << "triangles on a dynamic body";
    EXPECT_EQ(KitTriangleMeshes(), 0u);
    collider->SetConvex(true);
    EXPECT_EQ(collider->GetShape(), nullptr) << "no shape: the flag is only stored";
    // Turning the collider off and on forces a new build, which now reads the stored convex flag
    // and makes a hull.
    collider->SetEnabled(false);
    collider->SetEnabled(true);
    ASSERT_NE(collider->GetShape(), nullptr) << "a hull goes on a body";
    EXPECT_EQ(KitConvexMeshes(), 1u);
}

TEST_F(MeshColliderTest, SettersStoreAndRebuildOnlyWhenTheyShould)
{
    Mesh* square = Square();
    Qorta::GameObject* object = NewObject("o");
    MeshCollider* collider = AddMeshCollider(object, square);
    // Kept only to compare pointers: the same address after the next call means the shape was not
    // rebuilt.
    qphys::Shape* first = collider->GetShape();
    ASSERT_NE(first, nullptr);
    collider->SetSharedMesh(PPtr<Mesh>(square));
    EXPECT_EQ(collider->GetShape(), first) << "the same mesh again: no rebuild";

    collider->SetSmoothSphereCollisions(true);
    // The shape is fetched afresh, since a pointer taken before a setter may be out of date once
    // that setter has run.
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(collider->GetShape()->getMeshFlags(), (uint32_t)qphys::kMeshSmoothSphereCollisions);

    // Disabled: a new mesh is only stored; enabling builds from it.
    Mesh* other = Square();
    collider->SetEnabled(false);
    collider->SetSharedMesh(PPtr<Mesh>(other));
    EXPECT_EQ(collider->GetShape(), nullptr);
    // The reference changes at once even while the collider is disabled; only the shape waits for
    // enabling.
    EXPECT_EQ(collider->GetSharedMeshPPtr().GetInstanceID(), other->GetInstanceID());
    collider->SetEnabled(true);
    ASSERT_NE(collider->GetShape(), nullptr);

    // Vertices without triangles: no shape.
    Mesh* points = Mesh::CreateForScript();
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    points->SetVertices(positions, 3);
    // The collider had a shape from the previous mesh. Setting a mesh that cannot be cooked must
    // drop that shape and not keep the old one.
    collider->SetSharedMesh(PPtr<Mesh>(points));
    EXPECT_EQ(collider->GetShape(), nullptr);

    // The mesh's release takes the shape; the reference stays.
    collider->SetSharedMesh(PPtr<Mesh>(other));
    ASSERT_NE(collider->GetShape(), nullptr);
    // The ID is read before the mesh is destroyed, because the pointer must not be used
    // afterwards.
    const int otherID = other->GetInstanceID();
    DestroyObjectWithChecks(other, 0);
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_EQ(collider->GetSharedMeshPPtr().GetInstanceID(), otherID);
}

TEST_F(MeshColliderTest, TheMeshFilterSuppliesTheMeshOnReset)
{
    Mesh* mesh = Square();
    Qorta::GameObject* object = NewObject("o");
    auto* filter = static_cast<MeshFilter*>(AddComponentByClassID(*object, kClassMeshFilter, nullptr, nullptr));
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    auto* collider =
        static_cast<MeshCollider*>(AddComponentByClassID(*object, kClassMeshCollider, nullptr, nullptr));
    // The collider was never given a mesh by hand. The reset looks for a mesh filter on the same
    // object, so the filter must already hold its mesh at this point.
    collider->ResetToDefaults();
    EXPECT_EQ(collider->GetSharedMeshPPtr().GetInstanceID(), mesh->GetInstanceID());
    EXPECT_NE(collider->GetShape(), nullptr);
}

TEST_F(MeshColliderTest, CollisionDataIsCookedOnRequestStaleAfterChangesAndReleased)
{
    Mesh* mesh = Square();
    MeshCollisionData& data = CollisionDataOf(*mesh);
    // Each kind is cooked when it is first asked for, and the two are held side by side in the
    // mesh's collision data.
    EXPECT_NE(data.GetKitMesh(*mesh, kCollisionConvexMesh), nullptr);
    EXPECT_NE(data.GetKitMesh(*mesh, kCollisionTriangleMesh), nullptr);
    EXPECT_EQ(KitConvexMeshes(), 1u);
    EXPECT_FALSE(data.stale);

    const Vector3f moved[4] = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
    mesh->SetVertices(moved, 4);
    // Changing the vertices only marks the data as stale.
    EXPECT_TRUE(FindCollisionData(*mesh)->stale);
    // A stale cache is not shared: the collider cooks its own.
    MeshCollider* collider = AddMeshCollider(NewObject("o"), mesh);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_FALSE(collider->IsKitMeshShared());
    // The object has scale 1, so x = 2 can only come from the moved vertices; the stale cache
    // would give 1.
    EXPECT_EQ(collider->GetShape()->getTriangleMesh()->points()[1].x, 2.0f);
    // The collider goes first and takes its private kit mesh along, so the zero counts below test
    // the mesh's own release of its cached triangles and hull.
    DestroyObjectWithChecks(collider, 0);

    DestroyObjectWithChecks(mesh, 0);
    EXPECT_EQ(KitTriangleMeshes(), 0u);
    EXPECT_EQ(KitConvexMeshes(), 0u);
}

TEST_F(MeshColliderTest, BakedDataBecomesKitMeshesByTheAwakeMode)
{
    Mesh* mesh = Square();
    struct Case
    {
        int mode;
        // By this table modes 0 and 2 leave the data stale, and modes 2 and 3 make the kit mesh at
        // once. Mode 2 does both, mode 1 neither.
        bool wantStale, wantKitMesh;
    } cases[] = {{0, true, false}, {1, false, false}, {2, true, true}, {3, false, true}};
    for (const Case& c : cases)
    {
        MeshCollisionData data;
        data.Clear();
        // Convex only, as a mesh whose usage flags ask for its hull.
        data.convex.baked = nullptr;
        data.LoadBakedData(*mesh);
        EXPECT_TRUE(data.convex.Empty() && data.triangles.Empty()) << "no usage flags, nothing baked";
        // The bytes are put in place by hand, as if loaded with the mesh, since this mesh has no
        // usage flags that would bake them.
        data.convex.baked = CookMeshToNewStream(*mesh, kCollisionConvexMesh);
        ASSERT_NE(data.convex.baked, nullptr);
        data.AwakeAfterLoad(c.mode);
        EXPECT_EQ(data.stale, c.wantStale) << c.mode;
        EXPECT_EQ(data.convex.kitMesh != nullptr, c.wantKitMesh) << c.mode;
        // Baked bytes and kit mesh trade places: once the kit mesh exists the bytes are gone,
        // otherwise they are kept for later.
        EXPECT_EQ(data.convex.baked == nullptr, c.wantKitMesh) << c.mode;
        EXPECT_TRUE(data.triangles.Empty());
        // In modes 0 and 1 there is no kit mesh until this request makes one.
        EXPECT_NE(data.GetKitMesh(*mesh, kCollisionConvexMesh), nullptr) << "baked bytes serve a request too";
        EXPECT_EQ(KitTriangleMeshes(), 0u);
        // The release ends each round at zero kit meshes, so one case cannot hide a leftover from
        // another.
        data.Release();
        EXPECT_EQ(KitConvexMeshes(), 0u);
    }
}
} // namespace

namespace
{
TEST_F(MeshColliderTest, AHitsTextureCoordinateBlendsItsTrianglesCoordinates)
{
    Mesh* mesh = Square();
    const Vector2f first[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The second set is the first one times 0.25 plus 0.5, so reading the wrong channel gives a
    // clearly different result.
    const Vector2f second[4] = {{0.5f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.75f}, {0.5f, 0.75f}};
    mesh->SetUV(0, first, 4);
    mesh->SetUV(1, second, 4);
    MeshCollider* collider = AddMeshCollider(NewObject("quad"), mesh);
    BoxCollider* box = AddBox(NewObject("box", Vector3f(10, 0, 0)));

    RaycastHit hit;
    ASSERT_TRUE(m_Manager->Raycast(Ray(Vector3f(0.3f, 2, -0.6f), Vector3f(0, -1, 0)), 10, hit, ~0u));
    ASSERT_EQ(hit.collider, collider);
    const uint32_t face = hit.faceIndex;
    ASSERT_LT(face, 2u);
    // These rows must repeat the index order used by Square, because the face index and the
    // weights refer to it.
    const uint32_t corners[2][3] = {{0, 2, 1}, {0, 3, 2}};
    const float u = hit.barycentric.x, v = hit.barycentric.y;
    for (int set = 0; set < 2; ++set)
    {
        const Vector2f* uv = set == 0 ? first : second;
        // The weights are 1 - u - v, u and v for the triangle's first, second and third corner.
        // The ray's point lies in triangle 0, 2, 1 with weights 0.35, 0.2 and 0.45, so set 0 gives
        // (0.65, 0.2).
        const Vector2f want = uv[corners[face][0]] * (1 - u - v) + uv[corners[face][1]] * u + uv[corners[face][2]] * v;
        const Vector2f got = CalculateRaycastTexCoord(collider, hit.barycentric, hit.point, face, set);
        EXPECT_NEAR(got.x, want.x, 1e-5f) << set;
        EXPECT_NEAR(got.y, want.y, 1e-5f) << set;
    }
    // The first channel maps x and z straight: the point itself.
    const Vector2f mapped = CalculateRaycastTexCoord(collider, hit.barycentric, hit.point, face, 0);
    // Set 0 runs from 0 to 1 while x and z run from -1 to 1: (0.3 + 1) / 2 = 0.65 and (-0.6 + 1) /
    // 2 = 0.2.
    EXPECT_NEAR(mapped.x, 0.65f, 1e-4f);
    EXPECT_NEAR(mapped.y, 0.2f, 1e-4f);

    // A collider without a mesh has no coordinates to blend and gives zero. So does a face index
    // past the mesh's two triangles, as with 7 below.
    const Vector2f none = CalculateRaycastTexCoord(box, hit.barycentric, hit.point, 0, 0);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    const Vector2f past = CalculateRaycastTexCoord(collider, hit.barycentric, hit.point, 7, 0);
    EXPECT_EQ(past.x, 0.0f);
}
} // namespace

namespace
{
// A box dropped onto a scaled mesh floor rests on the floor's top, as on a
// box collider of the same size (its contacts name a triangle, not a
// compound child).
TEST_F(MeshColliderTest, ABoxRestsOnAScaledMeshFloor)
{
    Mesh* cube = Mesh::CreateForScript();
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-0.5f, 0.5f})
        {
            // Taken before the face's four corners are added, so its indices refer to its own
            // vertices: the third face starts at 8.
            const uint32_t base = (uint32_t)positions.size();
            for (int corner = 0; corner < 4; ++corner)
            {
                float p[3];
                p[axis] = side;
                // The bits of corner choose the sides on the two other axes. For axis 1, side 0.5,
                // corner 1 the point is (-0.5, 0.5, 0.5).
                p[(axis + 1) % 3] = (corner & 1) ? 0.5f : -0.5f;
                p[(axis + 2) % 3] = (corner & 2) ? 0.5f : -0.5f;
                positions.push_back(Vector3f(p[0], p[1], p[2]));
            }
            indices.insert(indices.end(), {base, base + 1, base + 3, base, base + 3, base + 2});
        }
    cube->SetVertices(positions.data(), (int)positions.size());
    cube->SetTrianglesFromScript(indices.data(), (int)indices.size(), 0, kPrimitiveTriangles);
    Qorta::GameObject* floor = NewObject("Floor", Vector3f(4, -1, 6));
    // The height stays 1 around y = -1, so the floor's top is at -0.5. The box then rests with its
    // centre at 0, half its size above.
    TransformOf(floor)->SetLocalScale(Vector3f(4, 1, 4));
    MeshCollider* collider = AddMeshCollider(floor, cube);
    ASSERT_NE(collider->GetShape(), nullptr);
    Qorta::GameObject* falling = NewObject("Falling", Vector3f(4, 2, 6));
    AddBox(falling);
    Rigidbody* body = AddBody(falling);
    Step(150);
    EXPECT_NEAR(body->GetPosition().y, 0.0f, 0.01f);

    // As a hull the same floor holds it where it fell.
    collider->SetConvex(true);
    // Pose and both velocities are put back so that the second drop starts like the first. The
    // body may have gone to sleep at rest, hence the wake-up.
    body->SetPosition(Vector3f(4, 2, 6));
    body->SetRotation(Quaternionf::Identity());
    body->SetAngularVelocity(Vector3f(0, 0, 0));
    body->SetVelocity(Vector3f(0, 0, 0));
    body->WakeUp();
    Step(150);
    // x and z are checked as well, so sliding sideways on the hull would fail too.
    EXPECT_VEC3_NEAR(body->GetPosition(), 4.0f, 0.0f, 6.0f, 0.01f);
}
} // namespace
