// Mesh cooking: extraction and welding, the stream's growth and bounded
// reads, cook → kit mesh → read back, hulls, refused cooked bytes, and the
// module interface's forwarding rows.
#include "platform/physics/PhysicsKit.h"
#include "runtime/mesh/tests/MeshTestSupport.h"
#include "runtime/physics/MemoryStream.h"
#include "runtime/physics/MeshCooking.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/modules/ModuleInterfaces.h"

#include <cstring>

namespace
{
// ---- the stream

TEST(MemoryStreamTest, GrowsBy4096ForSmallWritesAndByTwiceALargeOne)
{
    struct Case
    {
        size_t bytes;
        // A write of up to 4096 bytes grows the buffer by 4096; a larger one grows it by twice its
        // own size. So 4096 still fits exactly, while 4097 gives 2 * 4097 = 8194.
        uint32_t wantCapacity;
    } cases[] = {{10, 4096}, {4096, 4096}, {4097, 8194}, {5000, 10000}};
    for (const Case& c : cases)
    {
        // Each case needs a new stream, as the capacity must come from a single growth.
        MemoryStream stream;
        std::vector<uint8_t> data(c.bytes, 7);
        ASSERT_TRUE(stream.storeBuffer(data.data(), data.size()));
        EXPECT_EQ(stream.GetCapacity(), c.wantCapacity) << c.bytes;
        EXPECT_EQ(stream.GetSize(), c.bytes);
    }
}

// The mended read: checked against the bytes written, not the capacity.
TEST(MemoryStreamTest, AReadPastTheSizeGivesZeroAndKeepsThePosition)
{
    MemoryStream stream;
    stream.StoreDword(0xABCD1234u);
    stream.StoreWord(0x55AA);
    EXPECT_EQ(stream.ReadDword(), 0xABCD1234u);
    // The position is 4 of 6 bytes and a dword needs four. The read gives 0 and consumes nothing,
    // which is why the word after it can still be read whole.
    EXPECT_EQ(stream.ReadDword(), 0u) << "only two bytes remain";
    EXPECT_EQ(stream.GetReadPosition(), 4u);
    EXPECT_EQ(stream.ReadWord(), 0x55AA);
    // All 6 bytes are read, though the buffer itself is far larger. Zero alone could also be a
    // stored value, so the unchanged position below is what shows the refusal.
    EXPECT_EQ(stream.ReadByte(), 0) << "the capacity's unwritten tail is never served";
    EXPECT_EQ(stream.GetReadPosition(), 6u);
}

TEST(MemoryStreamTest, AStreamOverCallerBytesIsOnlyRead)
{
    const uint8_t bytes[3] = {1, 2, 3};
    MemoryStream stream(bytes, sizeof bytes);
    EXPECT_FALSE(stream.OwnsBuffer());
    // A stream over borrowed bytes refuses to write and reports it by returning false.
    EXPECT_FALSE(stream.storeBuffer(bytes, 1));
    EXPECT_EQ(stream.ReadByte(), 1);
    // The word starts at offset 1 and its low byte comes first: 2 and 3 give 0x0302.
    EXPECT_EQ(stream.ReadWord(), 0x0302);
    EXPECT_EQ(stream.ReadByte(), 0);
}

// ---- cooking

class MeshCookingTest : public MeshTest
{
protected:
    void RegisterMoreClasses() override
    {
        // The physics manager is created by class ID in SetUp, so its class and the classes it
        // builds on have to be registered by then.
        RegisterClass_GameObject();
        RegisterClass_Component();
        RegisterClass_Transform();
        RegisterClass_Behaviour();
        RegisterGameManagerClassCallbacks();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterPhysicsClassCallbacks(nullptr);
    }

    void SetUp() override
    {
        // The base set-up goes first, because creating the manager depends on the registered
        // classes. Storing it in its slot then lets code that looks the manager up find it.
        MeshTest::SetUp();
        GlobalManagerTable::SetupClassIDs();
        m_Manager = static_cast<PhysicsManager*>(
            Object::CreateByClassID(kClassPhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(kPhysicsManagerSlot, m_Manager);
    }

    void TearDown() override
    {
        // The slots are emptied before the base tears down, so none is left pointing to an object
        // that is gone.
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            SetGlobalManagerSlot(slot, nullptr);
        MeshTest::TearDown();
    }

    Mesh* MeshOf(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices,
                 int topology = kPrimitiveTriangles)
    {
        Mesh* mesh = NewMesh();
        mesh->SetVertices(positions.data(), (int)positions.size());
        // All indices go into submesh 0. A test that needs a second submesh adds it afterwards.
        mesh->SetTrianglesFromScript(indices.data(), (int)indices.size(), 0, topology);
        return mesh;
    }

    // A cube of 24 vertices (4 a face, as renderers need them).
    Mesh* Cube()
    {
        // Each of the cube's 8 corners is stored three times, once for each face that meets there.
        // The hull test depends on these duplicates.
        std::vector<Vector3f> positions;
        std::vector<uint32_t> indices;
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-0.5f, 0.5f})
            {
                const uint32_t base = (uint32_t)positions.size();
                for (int corner = 0; corner < 4; ++corner)
                {
                    float p[3];
                    p[axis] = side;
                    // The two low bits of corner pick the sides on the other axes: axis 0, side
                    // -0.5, corner 3 gives (-0.5, 0.5, 0.5).
                    p[(axis + 1) % 3] = (corner & 1) ? 0.5f : -0.5f;
                    p[(axis + 2) % 3] = (corner & 2) ? 0.5f : -0.5f;
                    positions.push_back(Vector3f(p[0], p[1], p[2]));
                }
                indices.insert(indices.end(), {base, base + 1, base + 3, base, base + 3, base + 2});
            }
        return MeshOf(positions, indices);
    }

    PhysicsManager* m_Manager = nullptr;
};

TEST_F(MeshCookingTest, DuplicatedVerticesWeldAndIndicesFollow)
{
    // Vertex 3 repeats vertex 0 and vertex 4 repeats vertex 2. Welding keeps the first of each, so
    // the last vertex moves from 5 to 3 and the second triangle becomes 0, 2, 3.
    Mesh* quad = MeshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3, 4, 5});
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices, remap;
    ASSERT_TRUE(ExtractCollisionMeshData(*quad, vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 4u);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST_F(MeshCookingTest, ExtractionRefusals)
{
    LogCapture log;
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices, remap;

    Mesh* empty = NewMesh();
    EXPECT_FALSE(ExtractCollisionMeshData(*empty, vertices, indices, remap));

    // The geometry is valid, so being unreadable is the only ground for refusal.
    Mesh* hidden = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    hidden->SetIsReadable(false);
    EXPECT_FALSE(ExtractCollisionMeshData(*hidden, vertices, indices, remap));

    Mesh* lines = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    // The mesh needs a second submesh before lines can be written to it; submesh 0 keeps its valid
    // triangle.
    lines->SetSubMeshCount(2, false);
    const uint32_t line[2] = {0, 1};
    lines->SetTrianglesFromScript(line, 2, 1, kPrimitiveLines);
    EXPECT_FALSE(ExtractCollisionMeshData(*lines, vertices, indices, remap)) << "one line submesh fails the mesh";

    int notReadable = 0, notTriangles = 0;
    for (const std::string& message : log.Messages())
    {
        notReadable += message.find(kCollisionMeshNotReadable) != std::string::npos;
        notTriangles += message.find(kCollisionMeshNotTriangles) != std::string::npos;
    }
    // Three refusals but one message of each kind: the empty mesh is turned down without either of
    // them.
    EXPECT_EQ(notReadable, 1);
    EXPECT_EQ(notTriangles, 1);
}

TEST_F(MeshCookingTest, OneTriangleCooksAsTwoAndReadsBack)
{
    Mesh* triangle = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    MemoryStream* stream = CookMeshToNewStream(*triangle, 0);
    ASSERT_NE(stream, nullptr);
    auto* kit = static_cast<qphys::TriangleMesh*>(CreateKitMeshFromStream(0, *stream));
    ASSERT_NE(kit, nullptr);
    // A lone triangle is stored twice with the same winding, so code that reads the kit mesh back
    // must not take its triangle count for the source's.
    EXPECT_EQ(kit->getCount(true), 2u);
    EXPECT_EQ(kit->indices(), (std::vector<uint32_t>{0, 1, 2, 0, 1, 2}));
    ReleaseKitTriangleMesh(kit);
    EXPECT_EQ(PhysicsSDKInstance()->getNbTriangleMeshes(), 0u);
    // Making the kit mesh leaves the stream with the caller, who deletes it.
    delete stream;
}

TEST_F(MeshCookingTest, MirroredTransformsFlipTheTriangles)
{
    Mesh* triangle = MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    Matrix4x4f mirror = Matrix4x4f::Identity();
    mirror.Get(0, 0) = -1.0f;
    // The flip is asked for by the flag, which the caller passes along with the mirroring matrix.
    auto* kit = static_cast<qphys::TriangleMesh*>(CookPhysicsMesh(*triangle, 0, mirror, kCookOddNegativeScale));
    ASSERT_NE(kit, nullptr);
    // Mirroring x would turn the triangle's face around, so the last two indices swap: 0, 1, 2
    // becomes 0, 2, 1. Vertex 1 moves from x = 1 to x = -1.
    EXPECT_EQ(kit->indices()[1], 2u);
    EXPECT_EQ(kit->points()[1].x, -1.0f);
    ReleaseKitTriangleMesh(kit);
}

TEST_F(MeshCookingTest, ACubesTwentyFourVerticesHullToEight)
{
    Mesh* cube = Cube();
    auto* hull = static_cast<qphys::ConvexMesh*>(CookPhysicsMesh(*cube, 1, Matrix4x4f::Identity(), 0));
    ASSERT_NE(hull, nullptr);
    // The three copies of each corner fall together: 24 / 3 = 8.
    EXPECT_EQ(hull->points().size(), 8u);
    ReleaseKitConvexMesh(hull);
}

// Cooked bytes arrive in stored meshes: the reader refuses what does not add up.
TEST_F(MeshCookingTest, RefusedCookedBytesGiveNoMesh)
{
    Mesh* quad = MeshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3});
    MemoryStream good;
    ASSERT_TRUE(CookMeshIntoStream(*quad, 0, Matrix4x4f::Identity(), 0, good));
    // A copy of the good bytes, so that every case damages a fresh set and fails for its own
    // reason only.
    const std::string bytes(reinterpret_cast<const char*>(good.GetData()), good.GetSize());
    // Five dwords come first: magic, version, kind, point count and triangle count, 20 bytes in
    // all. Four points of 12 bytes follow, which puts the indices at 68. A change to the cooked
    // layout means changing these offsets.
    const size_t pointsAt = 20, indicesAt = 20 + 4 * 12;
    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;
        // When not 0, this many bytes are taken off the end, and offset and value are not used.
        size_t cut;
    } cases[] = {
        {"magic", 0, 0x12345678u, 0},
        {"version", 4, 9, 0},
        {"kind", 8, 2, 0},
        {"too many points", 12, 1000, 0},
        {"too many triangles", 16, 100, 0},
        {"index past the points", indicesAt + 4, 4, 0},
        {"non-finite point", pointsAt, 0x7FC00000u, 0},
        {"cut short", 0, 0, 7},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        std::string changed = bytes;
        if (c.cut != 0)
            changed.resize(changed.size() - c.cut);
        else
            std::memcpy(&changed[c.offset], &c.value, sizeof c.value);
        // The stream reads straight from the string, so the string has to outlive it and must not
        // change while it is read.
        MemoryStream stream(changed.data(), (uint32_t)changed.size());
        EXPECT_EQ(CreateKitMeshFromStream(0, stream), nullptr) << c.what;
    }
    // A refused stream must not leave a half-made kit mesh behind.
    EXPECT_EQ(PhysicsSDKInstance()->getNbTriangleMeshes(), 0u);
    // Eight cases need at least eight messages; the total is checked, not which case wrote which.
    EXPECT_GE(log.Messages().size(), std::size(cases));
}

// ---- the module interface

TEST_F(MeshCookingTest, ModuleInterfaceForwards)
{
    IPhysics* physics = IPhysicsInstance();
    ASSERT_NE(physics, nullptr);
    m_Manager->SetGravity(Vector3f(0.0f, -3.0f, 0.0f));
    // The value is set on the manager and read through the interface, which shows that both reach
    // the same state.
    EXPECT_EQ(physics->GetGravity(), Vector3f(0.0f, -3.0f, 0.0f));

    Mesh* cube = Cube();
    MemoryStream* stream = physics->CookMeshToNewStream(*cube, true);
    ASSERT_NE(stream, nullptr);
    // The interface hands kit meshes out as void pointers, so the caller must remember the kind
    // and choose the matching release call.
    void* hull = physics->CreateKitMeshFromStream(true, *stream);
    EXPECT_NE(hull, nullptr);
    physics->ReleaseKitConvexMesh(hull);
    physics->ReleaseStream(stream);
    // Releasing a null stream is allowed and does nothing.
    physics->ReleaseStream(nullptr);
    EXPECT_EQ(PhysicsSDKInstance()->getNbConvexMeshes(), 0u);
    void* triangles = physics->CookPhysicsMesh(*cube, false, Matrix4x4f::Identity(), 0);
    EXPECT_NE(triangles, nullptr);
    physics->ReleaseKitTriangleMesh(triangles);
    MemoryStream into;
    EXPECT_TRUE(physics->CookMeshIntoStream(*cube, false, Matrix4x4f::Identity(), 0, into));
}

// These rows need game objects with bodies and colliders, so the fixture builds on PhysicsTest and
// not on the mesh one.
class ModuleInterfaceBodyTest : public PhysicsTest
{
};

TEST_F(ModuleInterfaceBodyTest, BodyRowsAndCapsuleHeight)
{
    IPhysics* physics = IPhysicsInstance();
    ASSERT_NE(physics, nullptr);
    Qorta::GameObject* object = NewObject("Body");
    Rigidbody* body = AddBody(object);
    // The order is position, rotation as x, y, z, w, then velocity and angular velocity. The
    // rotation is the identity, with only w set to 1.
    RigidbodyState state{Vector3f(1.0f, 2.0f, 3.0f), {0.0f, 0.0f, 0.0f, 1.0f}, Vector3f(0.0f, 4.0f, 0.0f),
                         Vector3f(0.5f, 0.0f, 0.0f)};
    physics->SetRigidbodyState(*body, state);
    // Starting from zeros, the values checked below can only come from the body. No step runs in
    // between, so they must match exactly.
    RigidbodyState read{};
    physics->GetRigidbodyState(*body, read);
    EXPECT_EQ(read.position, state.position);
    EXPECT_EQ(read.velocity, state.velocity);
    EXPECT_EQ(read.angularVelocity, state.angularVelocity);
    EXPECT_EQ(read.rotation[3], 1.0f);
    EXPECT_EQ(physics->GetRigidbodyVelocity(*body), Vector3f(0.0f, 4.0f, 0.0f));

    CapsuleCollider* capsule = AddCapsule(NewObject("Capsule"));
    physics->SetCapsuleColliderHeight(*capsule, 5.0f);
    EXPECT_EQ(capsule->GetHeight(), 5.0f);
    BoxCollider* box = AddBox(object);
    PhysicMaterial* material = NewMaterial("M");
    box->SetSharedMaterial(PPtr<PhysicMaterial>(material));
    EXPECT_EQ(physics->GetColliderMaterialInstanceID(*box), material->GetInstanceID());
    // A box collider has no mesh, and the row answers 0 for it.
    EXPECT_EQ(physics->GetMeshColliderSharedMeshInstanceID(*box), 0);
}
} // namespace
