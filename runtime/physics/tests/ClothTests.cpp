// Cloth components: the weld table and render layout, the range checks and
// kit flags, the room kept for tearing, the per-step random acceleration,
// pause reasons, rebuild rules and attachments, and a cloth hanging in the
// main scene's step.
#include "platform/physics/ClothKit.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/MeshFilter.h"
#include "runtime/physics/Cloth.h"
#include "runtime/physics/ClothRenderer.h"
#include "runtime/physics/MeshCollider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/WheelCollider.h"
#include "runtime/physics/MeshCooking.h"
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/physics/tests/SeamedClothMesh.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/modules/EngineEventHooks.h"
#include "runtime/scene/object/NamedObject.h"

#include <algorithm>
#include <cstring>

namespace
{
class ClothComponentTest : public PhysicsTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterClass_NamedObject();
        RegisterClass_Mesh();
        RegisterClass_MeshFilter();
    }

    // An n x n grid of vertices, size metres, hanging in the x-y plane from y = 0.
    static Mesh* Grid(int n, float size)
    {
        std::vector<Vector3f> positions, normals;
        std::vector<uint32_t> indices;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
            {
                positions.emplace_back(size * i / (n - 1), -size * j / (n - 1), 0);
                normals.emplace_back(0, 0, -1);
            }
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i)
            {
                const uint32_t a = j * n + i, b = a + 1, c = a + n, d = c + 1;
                indices.insert(indices.end(), {a, b, c, b, d, c});
            }
        Mesh* mesh = Mesh::CreateForScript();
        mesh->SetVertices(positions.data(), (int)positions.size());
        mesh->SetNormals(normals.data(), (int)normals.size());
        mesh->SetTrianglesFromScript(indices.data(), (int)indices.size(), 0, kPrimitiveTriangles);
        return mesh;
    }

    // Two quads of four vertices each over the same positions (8 -> 4 when welded).
    static Mesh* DoubledQuad(bool otherUV)
    {
        const Vector3f positions[8] = {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {1, -1, 0},
                                       {0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {1, -1, 0}};
        Vector2f uv[8];
        for (int i = 0; i < 8; ++i)
            uv[i] = Vector2f(positions[i].x, -positions[i].y + (otherUV && i >= 4 ? 0.5f : 0.0f));
        const uint32_t indices[12] = {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6};
        Mesh* mesh = Mesh::CreateForScript();
        mesh->SetVertices(positions, 8);
        mesh->SetUV(0, uv, 8);
        mesh->SetTrianglesFromScript(indices, 12, 0, kPrimitiveTriangles);
        return mesh;
    }

    InteractiveCloth* AddCloth(Qorta::GameObject* gameObject, Mesh* mesh, float tearFactor = 0)
    {
        auto* cloth =
            static_cast<InteractiveCloth*>(AddComponentByClassID(*gameObject, kClassInteractiveCloth, nullptr, nullptr));
        cloth->SetTearFactor(tearFactor);
        cloth->SetMesh(PPtr<Mesh>(mesh));
        return cloth;
    }

    static bool Logged(LogCapture& log, const char* text)
    {
        const std::vector<std::string> messages = log.Messages();
        return std::any_of(messages.begin(), messages.end(),
                           [text](const std::string& m) { return m.find(text) != std::string::npos; });
    }
};

TEST_F(ClothComponentTest, WeldingKeepsTheRemapOnlyWhereAttributesDiffer)
{
    struct Case
    {
        bool otherUV;
        size_t remap;
        uint32_t renderVertices;
    } cases[] = {{true, 8, 8}, {false, 0, 4}};
    for (const Case& c : cases)
    {
        InteractiveCloth* cloth = AddCloth(NewObject("Flag"), DoubledQuad(c.otherUV));
        ASSERT_NE(cloth->GetKitCloth(), nullptr);
        EXPECT_EQ(cloth->m_SimulationVertexCount, 4u);
        EXPECT_EQ(cloth->m_VertexRemap.size(), c.remap);
        if (c.remap)
        {
            EXPECT_EQ(cloth->m_VertexRemap, (std::vector<uint16_t>{0, 1, 2, 3, 0, 1, 2, 3}));
        }
        EXPECT_EQ(cloth->m_RenderVertexCount, c.renderVertices);
    }
    // No repeated positions: never a remap.
    InteractiveCloth* plain = AddCloth(NewObject("Plain"), Grid(3, 1));
    EXPECT_TRUE(plain->m_VertexRemap.empty());
}

TEST_F(ClothComponentTest, SettersClampLogAndDriveTheKitFlags)
{
    InteractiveCloth* cloth = AddCloth(NewObject("Flag"), Grid(3, 1));
    qphys::Cloth* kit = cloth->GetKitCloth();
    ASSERT_NE(kit, nullptr);
    struct Case
    {
        const char* name;
        std::function<float()> run;
        float stored;
        const char* message;
    } cases[] = {
        {"thickness -1", [&] { cloth->SetThickness(-1); return cloth->GetThickness(); }, 0, kClothValueAboveZero},
        {"stretching 1.5", [&] { cloth->SetStretchingStiffness(1.5f); return cloth->GetStretchingStiffness(); }, 1,
         kClothValueAtMostOne},
        {"damping -2", [&] { cloth->SetDamping(-2); return cloth->GetDamping(); }, 0, kClothValueAtLeastZero},
        {"density nan", [&] { cloth->SetDensity(std::nanf("")); return cloth->GetDensity(); }, 0, kClothValueAboveZero},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(c.run(), c.stored) << c.name;
        EXPECT_TRUE(Logged(log, c.message)) << c.name;
    }
    kit = cloth->GetKitCloth(); // the density change rebuilt it
    ASSERT_NE(kit, nullptr);
    cloth->SetBendingStiffness(0.5f);
    EXPECT_NE(kit->getFlags() & qphys::kClothBending, 0u);
    cloth->SetBendingStiffness(0);
    EXPECT_EQ(kit->getFlags() & qphys::kClothBending, 0u);
    cloth->SetUseGravity(false);
    EXPECT_EQ(kit->getFlags() & qphys::kClothGravity, 0u);
    cloth->SetSelfCollision(true);
    EXPECT_NE(kit->getFlags() & qphys::kClothSelfCollision, 0u);
}

TEST_F(ClothComponentTest, TearFactorDecidesTheRoomAndWhenTheClothIsRebuilt)
{
    // 10 x 10 = 100 simulation vertices.
    InteractiveCloth* cloth = AddCloth(NewObject("Flag"), Grid(10, 1));
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(cloth->GetVertices().size(), 100u);
    EXPECT_NE(cloth->GetKitCloth()->getClothMesh()->getFlags() & qphys::kClothMeshTearable, 0u);
    EXPECT_EQ(cloth->GetKitCloth()->getFlags() & qphys::kClothTearable, 0u);
    cloth->SetTearFactor(0.5f); // tearable now: rebuilt with growth factor 2
    EXPECT_EQ(cloth->GetVertices().size(), 200u);
    EXPECT_EQ(cloth->GetNormals().size(), 200u);
    EXPECT_NE(cloth->GetKitCloth()->getFlags() & qphys::kClothTearable, 0u);
    EXPECT_FLOAT_EQ(cloth->GetKitCloth()->getTearFactor(), 1.5f);
    qphys::Cloth* kit = cloth->GetKitCloth();
    cloth->SetTearFactor(0.7f);
    EXPECT_EQ(cloth->GetKitCloth(), kit);
    EXPECT_FLOAT_EQ(kit->getTearFactor(), 1.7f);
    // The attachment tear factor: 0 sends nothing, the creation sent 1.5.
    EXPECT_FLOAT_EQ(kit->getAttachmentTearFactor(), 1.5f);
    cloth->SetAttachmentTearFactor(0);
    EXPECT_FLOAT_EQ(kit->getAttachmentTearFactor(), 1.5f);
}

TEST_F(ClothComponentTest, RandomAccelerationSpreadsEachStepAndRestartsAtLevelLoad)
{
    InteractiveCloth* cloth = AddCloth(NewObject("Flag"), Grid(3, 1));
    cloth->SetRandomAcceleration(Vector3f(0, 2, 0));
    cloth->SetExternalAcceleration(Vector3f(0, -1, 0));
    ClothRandom::Reset();
    std::vector<float> first;
    float low = 10, high = -10;
    for (int i = 0; i < 200; ++i)
    {
        cloth->FixedStepUpdate();
        const qphys::Vec3 a = cloth->GetKitCloth()->getExternalAcceleration();
        ASSERT_EQ(a.x, 0);
        ASSERT_EQ(a.z, 0);
        ASSERT_GT(a.y, -3);
        ASSERT_LE(a.y, 1);
        low = std::min(low, a.y);
        high = std::max(high, a.y);
        if (i < 5)
            first.push_back(a.y);
    }
    EXPECT_LT(low, -2.5f);
    EXPECT_GT(high, 0.5f);
    EventHookList::Invoke(EngineEventHooksInstance().lists[kHookLevelLoaded]);
    for (int i = 0; i < 5; ++i)
    {
        cloth->FixedStepUpdate();
        EXPECT_EQ(cloth->GetKitCloth()->getExternalAcceleration().y, first[(size_t)i]) << i;
    }
}

TEST_F(ClothComponentTest, EveryPauseReasonMustGoBeforeTheClothRuns)
{
    Qorta::GameObject* flag = NewObject("Flag");
    InteractiveCloth* cloth = AddCloth(flag, Grid(3, 1));
    auto* renderer = static_cast<ClothRenderer*>(AddComponentByClassID(*flag, kClassClothRenderer, nullptr, nullptr));
    qphys::Cloth* kit = cloth->GetKitCloth();
    ASSERT_NE(kit, nullptr);
    const uint32_t held = qphys::kClothStatic | qphys::kClothDisableCollision;
    cloth->ChangeEnabled(false);
    EXPECT_TRUE(cloth->IsPausedByEngine());
    EXPECT_EQ(kit->getFlags() & held, held);
    renderer->NotifyBecameInvisible();
    cloth->ChangeEnabled(true);
    EXPECT_TRUE(cloth->IsPausedByEngine()); // still invisible
    renderer->NotifyBecameVisible();
    EXPECT_FALSE(cloth->IsPausedByEngine());
    EXPECT_EQ(kit->getFlags() & held, 0u);
    EXPECT_FALSE(kit->isSleeping());
    // Without the switch, leaving the view pauses nothing.
    renderer->SetPauseWhenNotVisible(false);
    renderer->NotifyBecameInvisible();
    EXPECT_FALSE(cloth->IsPausedByEngine());
    renderer->NotifyBecameVisible();
    EXPECT_EQ(cloth->GetPauseCount(), 0);
    // A renderer destroyed while invisible takes its reason with it.
    renderer->SetPauseWhenNotVisible(true);
    renderer->NotifyBecameInvisible();
    EXPECT_TRUE(cloth->IsPausedByEngine());
    DestroyObjectWithChecks(renderer, 0);
    EXPECT_EQ(cloth->GetPauseCount(), 0);
    EXPECT_FALSE(cloth->IsPausedByEngine());
    // The whole game object going, cloth and renderer in either order.
    Qorta::GameObject* other = NewObject("Other flag");
    AddCloth(other, Grid(2, 1));
    auto* second = static_cast<ClothRenderer*>(AddComponentByClassID(*other, kClassClothRenderer, nullptr, nullptr));
    second->NotifyBecameInvisible();
    DestroyObjectWithChecks(other, 0);
}

TEST_F(ClothComponentTest, ClothHangsFromAnAttachedColliderInTheStep)
{
    Qorta::GameObject* post = NewObject("Post", Vector3f(0, 0, 0));
    BoxCollider* box = AddBox(post, Vector3f(0.2f, 0.2f, 0.2f));
    Qorta::GameObject* flag = NewObject("Flag");
    InteractiveCloth* cloth = AddCloth(flag, Grid(3, 1));
    ASSERT_TRUE(cloth->AttachToCollider(box, false, false));
    for (int i = 0; i < 25; ++i)
    {
        cloth->FixedStepUpdate();
        Step();
    }
    EXPECT_NEAR(cloth->GetVertices()[0].y, 0, 1e-5f);     // pinned inside the box
    EXPECT_LT(cloth->GetVertices()[8].y, -1.0f);          // the far corner hangs down
    EXPECT_NE(cloth->m_KitVertexCount, 0u);               // the kit delivered
    // A disabled collider has no shape to pin to.
    Qorta::GameObject* other = NewObject("Other", Vector3f(5, 0, 0));
    BoxCollider* off = AddBox(other);
    off->SetEnabled(false);
    EXPECT_FALSE(cloth->AttachToCollider(off, true, false));
    EXPECT_FALSE(cloth->DetachFromCollider(nullptr));
    EXPECT_TRUE(cloth->DetachFromCollider(box));
    // Tearable alone is flags 2; with two-way interaction 3.
    ASSERT_TRUE(cloth->AttachToCollider(box, true, false));
    EXPECT_EQ(cloth->GetKitCloth()->getAttachmentFlags(box->GetShape()), 2u);
    cloth->DetachFromCollider(box);
    ASSERT_TRUE(cloth->AttachToCollider(box, true, true));
    EXPECT_EQ(cloth->GetKitCloth()->getAttachmentFlags(box->GetShape()), 3u);
}
// A cloth whose mesh has a texture seam draws through the vertex remap; a
// tear splits a simulation vertex in place, moving the far side's
// triangles to the torn-off vertex. Every render corner then draws the
// simulation vertex of its simulation corner, with its own texture
// coordinates on either side of the seam. The mesh: two strips of two
// quads, x 0..1 and x 1..2, hanging from y = 0, whose shared column x = 1
// has u 0.25 on the left and 0.75 on the right; its right column is pulled
// three times as far out, past the tear factor.
TEST_F(ClothComponentTest, ATornClothWithASeamDrawsItsTear)
{
    const SeamedClothMesh seamed = NewSeamedClothMesh(Vector3f(0, 0, 0));
    const std::vector<Vector2f>& uv = seamed.uv;
    const std::vector<uint32_t>& indices = seamed.indices;
    Mesh* mesh = seamed.mesh;
    InteractiveCloth* cloth = AddCloth(NewObject("Seamed"), mesh, 0.5f);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    ASSERT_TRUE(cloth->UsesRemap());
    ASSERT_EQ(cloth->m_SimulationVertexCount, 9u);
    ASSERT_EQ(cloth->m_RenderIndexCount, (uint32_t)indices.size());

    std::vector<Vector3f> pulled = cloth->m_Positions;
    for (uint32_t v = 0; v < cloth->m_SimulationVertexCount; ++v)
        if (pulled[v].x > 1.5f)
            pulled[v].x = 4.0f;
    cloth->GetKitCloth()->setPositions(pulled.data(), 12);
    for (int i = 0; i < 10; ++i)
    {
        cloth->FixedStepUpdate();
        Step();
        cloth->UpdateFromSimulation();
    }
    ASSERT_GT(cloth->m_SimulationVertexCount, 9u) << "no tear";
    EXPECT_TRUE(cloth->IsTorn());
    const std::vector<uint16_t>& render = cloth->m_RenderIndices;
    int moved = 0;
    for (uint32_t c = 0; c < cloth->m_RenderIndexCount; ++c)
    {
        const uint16_t r = render[c];
        ASSERT_LT(r, cloth->m_RenderVertexCount) << "corner " << c;
        EXPECT_EQ(cloth->m_VertexRemap[r], cloth->m_Indices[c]) << "corner " << c;
        EXPECT_EQ(cloth->m_RenderPositions[r], cloth->m_Positions[cloth->m_Indices[c]]) << "corner " << c;
        EXPECT_EQ(cloth->m_UV0[r].x, uv[indices[c]].x) << "corner " << c;
        EXPECT_EQ(cloth->m_UV0[r].y, uv[indices[c]].y) << "corner " << c;
        moved += r != indices[c];
    }
    EXPECT_GT(moved, 0) << "no corner follows the tear";
}

// Mesh colliders pin what lies inside them, concave or convex: a closed cube
// 0.2 across around the grid's top corner holds it (its inside lies farther
// from its surface than the thickness). A wheel has no surface to hold the
// cloth: attaching to one says so and attaches nothing.
TEST_F(ClothComponentTest, MeshCollidersPinTheClothAndAWheelRefusesWithAMessage)
{
    const float h = 0.1f;
    const Vector3f corners[8] = {{-h, -h, -h}, {h, -h, -h}, {-h, h, -h}, {h, h, -h},
                                 {-h, -h, h},  {h, -h, h},  {-h, h, h},  {h, h, h}};
    const uint32_t triangles[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                    2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    Mesh* cube = Mesh::CreateForScript();
    cube->SetVertices(corners, 8);
    cube->SetTrianglesFromScript(triangles, 36, 0, kPrimitiveTriangles);
    for (bool convex : {false, true})
    {
        SCOPED_TRACE(convex ? "convex" : "concave");
        Qorta::GameObject* post = NewObject(convex ? "Convex post" : "Post");
        auto* collider = static_cast<MeshCollider*>(AddComponentByClassID(*post, kClassMeshCollider, nullptr, nullptr));
        collider->SetSharedMesh(PPtr<Mesh>(cube));
        collider->SetConvex(convex);
        ASSERT_NE(collider->GetShape(), nullptr);
        InteractiveCloth* cloth = AddCloth(NewObject("Flag"), Grid(3, 1));
        ASSERT_TRUE(cloth->AttachToCollider(collider, false, false));
        for (int i = 0; i < 25; ++i)
        {
            cloth->FixedStepUpdate();
            Step();
        }
        EXPECT_NEAR(cloth->GetVertices()[0].y, 0, 1e-5f); // pinned inside the cube
        EXPECT_LT(cloth->GetVertices()[8].y, -1.0f);      // the far corner hangs
        DestroyObjectWithChecks(&cloth->GetGameObject(), 0);
        DestroyObjectWithChecks(post, 0);
    }

    Qorta::GameObject* car = NewObject("Car");
    AddBody(car);
    auto* wheel = static_cast<WheelCollider*>(AddComponentByClassID(*car, kClassWheelCollider, nullptr, nullptr));
    ASSERT_NE(wheel->GetShape(), nullptr);
    InteractiveCloth* cloth = AddCloth(NewObject("Flag"), Grid(3, 1));
    LogCapture log;
    EXPECT_FALSE(cloth->AttachToCollider(wheel, false, false));
    EXPECT_TRUE(Logged(log, kClothCannotPinToWheel));
    EXPECT_EQ(cloth->GetKitCloth()->getAttachmentFlags(wheel->GetShape()), 0u);
}

// Stored values out of range are checked at the first awake too: a NaN
// thickness is replaced (with the message) before the kit cloth is built, and
// the stored attachment list comes back whole.
TEST_F(ClothComponentTest, StoredValuesOutOfRangeAreCheckedBeforeTheFirstBuild)
{
    Qorta::GameObject* post = NewObject("Post");
    BoxCollider* box = AddBox(post, Vector3f(0.2f, 0.2f, 0.2f));
    InteractiveCloth* source = AddCloth(NewObject("Source"), Grid(3, 1));
    source->SetThickness(0.125f);
    source->SetFriction(0.375f);
    ClothAttachment attachment;
    attachment.m_Collider = PPtr<Collider>(box);
    attachment.m_Tearable = true;
    source->m_AttachedColliders.push_back(attachment);
    std::string bytes = StoredBytes(*source);
    auto patch = [&bytes](float from, float to) {
        const std::string needle(reinterpret_cast<const char*>(&from), 4);
        const size_t at = bytes.find(needle);
        ASSERT_NE(at, std::string::npos);
        memcpy(&bytes[at], &to, 4);
    };
    patch(0.125f, std::nanf(""));
    patch(0.375f, -2.0f);

    // Read back into the same component, its kit cloth gone: the awake builds anew.
    InteractiveCloth* cloth = source;
    cloth->ReleaseCloth();
    cloth->m_AttachedColliders.clear();
    ASSERT_EQ(cloth->GetKitCloth(), nullptr);
    LogCapture log;
    LoadBytes(*cloth, bytes);
    cloth->AwakeAfterLoad(0);
    EXPECT_EQ(cloth->GetThickness(), 0.0f);
    EXPECT_EQ(cloth->GetFriction(), 0.0f);
    EXPECT_TRUE(Logged(log, kClothValueAboveZero));
    ASSERT_EQ(cloth->m_AttachedColliders.size(), 1u);
    EXPECT_EQ(cloth->m_AttachedColliders[0].m_Collider.GetInstanceID(), box->GetInstanceID());
    EXPECT_TRUE(cloth->m_AttachedColliders[0].m_Tearable);
    EXPECT_FALSE(cloth->m_AttachedColliders[0].m_TwoWayInteraction);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(cloth->GetKitCloth()->getThickness(), 0.0f);
}
} // namespace

