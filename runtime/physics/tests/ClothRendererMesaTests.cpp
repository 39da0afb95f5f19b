// The cloth renderer on the OpenGL ES 2.0 device on Mesa: a flat 2 x 2 cloth
// quad facing a camera at the origin draws, in white vertex colours (its mesh
// has none), exactly the screen rectangle its corners project to; the uv1 the
// draw asks for is missing (bit 4) and left out; a second draw without new
// results fills nothing. A torn cloth with a texture seam draws what its
// simulation triangles cover, the tear included.
#include "platform/physics/ClothKit.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/mesh/tests/MeshSceneFixture.h"
#include "runtime/physics/Cloth.h"
#include "runtime/physics/ClothRenderer.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/physics/tests/SeamedClothMesh.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/MessageHandlerTable.h"

#include <algorithm>
#include <cmath>

namespace
{
// A camera at the origin looking along +z (the view mirrors z), 60 degree field.
Matrix4x4f LookAlongZ(Matrix4x4f& projection)
{
    Matrix4x4f view = Matrix4x4f::Identity();
    view.Get(2, 2) = -1.0f;
    const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f), nearPlane = 0.3f, farPlane = 100.0f;
    projection = Matrix4x4f();
    projection.Get(0, 0) = f;
    projection.Get(1, 1) = f;
    projection.Get(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    projection.Get(2, 3) = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
    projection.Get(3, 2) = -1.0f;
    projection.Get(3, 3) = 0.0f;
    return view;
}

struct ClothTarget : GfxDeviceGLES20Test
{
    void TestBody() override {}
    using GfxDeviceGLES20Test::Clear;
    using GfxDeviceGLES20Test::Device;
    using GfxDeviceGLES20Test::Raster;
    using GfxDeviceGLES20Test::ReadPixel;
    using GfxDeviceGLES20Test::SetUpDevice;
    using GfxDeviceGLES20Test::TearDownDevice;
    using GfxDeviceGLES20Test::m_Context;
    static constexpr int kSize = GfxDeviceGLES20Test::kSize;
};

class ClothRendererMesaTest : public MeshSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        MeshSceneTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) {
                                          return c.classID == kClassCollider || c.classID == kClassBoxCollider;
                                      }),
                       standIns.end());
        RegisterPhysicsClassCallbacks(nullptr);
    }
    void SetUp() override
    {
        MeshSceneTest::SetUp();
        Renderer::InitializeClass();
        BuildMessageHandlerTable();
        GlobalManagerTable::SetupClassIDs();
        m_Manager = static_cast<PhysicsManager*>(
            Object::CreateByClassID(kClassPhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(kPhysicsManagerSlot, m_Manager);
        m_Manager->AwakeAfterLoad(0);
        m_Target = std::make_unique<ClothTarget>();
        m_Target->SetUpDevice(kGfxRendererOpenGLES20);
        QORTA_REQUIRE_GL_OR_SKIP(m_Target->m_Context && m_Target->m_Context->IsOpen(), "no Mesa OpenGL ES 2.0 context");
    }
    void TearDown() override
    {
        SceneTest::TearDown();
        Renderer::ClearUpdateList();
        DestroyRendererScene();
        for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
            SetGlobalManagerSlot(slot, nullptr);
        if (m_Target)
            m_Target->TearDownDevice();
    }

    PhysicsManager* m_Manager = nullptr;
    std::unique_ptr<ClothTarget> m_Target;
};

TEST_F(ClothRendererMesaTest, AFlatQuadDrawsItsProjectedRectangleInWhite)
{
    const float depth = 5.0f;
    // Clockwise seen from the camera: the front faces it.
    const Vector3f positions[4] = {{-1, 1, depth}, {1, 1, depth}, {-1, -1, depth}, {1, -1, depth}};
    const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const Vector2f uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    const uint32_t indices[6] = {0, 1, 2, 1, 3, 2};
    Mesh* mesh = Mesh::CreateForScript();
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetUV(0, uv, 4);
    mesh->SetTrianglesFromScript(indices, 6, 0, kPrimitiveTriangles);
    Qorta::GameObject* gameObject = NewObject("Cloth");
    auto* cloth = Add<InteractiveCloth>(gameObject, kClassInteractiveCloth);
    cloth->SetUseGravity(false);
    cloth->SetMesh(PPtr<Mesh>(mesh));
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    auto* renderer = Add<ClothRenderer>(gameObject, kClassClothRenderer);

    Matrix4x4f projection;
    const Matrix4x4f view = LookAlongZ(projection);
    const float f = projection.Get(0, 0);
    m_Target->Device().AssignViewMatrix(view.GetPtr());
    m_Target->Device().AssignProjectionMatrix(projection.GetPtr());
    const Matrix4x4f world = Matrix4x4f::Identity(); // the cloth is in world space
    m_Target->Device().AssignWorldMatrix(world.GetPtr());
    m_Target->Device().ApplyRasterState(m_Target->Raster(kCullBack));
    m_Target->Clear(0, 0, 0, 1);
    m_Target->Device().SetVertexColorsPresent(true);
    const uint32_t wanted = kVertexMaskPosition | kVertexMaskColor | kVertexMaskUV2;
    renderer->RenderSubset(0, wanted);
    EXPECT_EQ(renderer->GetMissingChannels(), (uint32_t)kVertexMaskUV2);
    EXPECT_EQ(renderer->GetUploadedChannels(), (uint32_t)(kVertexMaskPosition | kVertexMaskColor));
    EXPECT_EQ(renderer->GetFillCount(), 1u);
    renderer->RenderSubset(0, wanted);
    EXPECT_EQ(renderer->GetFillCount(), 1u) << "no new results: nothing uploaded again";

    // Corner (+-1, +-1) at depth 5: pixel = (1 + f / 5) / 2 x size.
    const float half = f * 1.0f / depth;
    const int lo = (int)std::ceil((1.0f - half) * 0.5f * ClothTarget::kSize);
    const int hi = (int)std::floor((1.0f + half) * 0.5f * ClothTarget::kSize) - 1;
    ASSERT_GT(lo, 1);
    ASSERT_LT(hi, ClothTarget::kSize - 2);
    const Pixel white{255, 255, 255, 255}, black{0, 0, 0, 255};
    for (int x : {lo, (lo + hi) / 2, hi})
        for (int y : {lo, (lo + hi) / 2, hi})
            EXPECT_TRUE(PixelNear(m_Target->ReadPixel(x, y), white)) << x << ", " << y;
    for (int outside : {lo - 2, hi + 2})
    {
        EXPECT_TRUE(PixelNear(m_Target->ReadPixel(outside, (lo + hi) / 2), black)) << "x " << outside;
        EXPECT_TRUE(PixelNear(m_Target->ReadPixel((lo + hi) / 2, outside), black)) << "y " << outside;
    }
}
} // namespace

namespace
{
// Signed area test of pixel centre p against the projected triangle (a, b, c),
// in pixels: the least distance of p inside all three edges (negative outside).
float InsideBy(const Vector2f& p, const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    auto edge = [&](const Vector2f& u, const Vector2f& v) {
        const Vector2f d = v - u;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        return length > 0 ? (d.x * (p.y - u.y) - d.y * (p.x - u.x)) / length : -1e9f;
    };
    const float e0 = edge(a, b), e1 = edge(b, c), e2 = edge(c, a);
    // Either winding.
    return std::max(std::min({ e0, e1, e2 }), std::min({ -e0, -e1, -e2 }));
}
} // namespace

TEST_F(ClothRendererMesaTest, ATornClothWithASeamDrawsWhatItsSimulationTrianglesCover)
{
    // The seamed mesh's two strips at x -1..0 and 0..1, y 1..-1, depth 3;
    // the right column pulled out to x = 1.8 tears it.
    const SeamedClothMesh seamed = NewSeamedClothMesh(Vector3f(-1.0f, 1.0f, 3.0f));
    Mesh* mesh = seamed.mesh;
    Qorta::GameObject* gameObject = NewObject("Seamed cloth");
    auto* cloth = Add<InteractiveCloth>(gameObject, kClassInteractiveCloth);
    cloth->SetUseGravity(false);
    cloth->SetTearFactor(0.5f);
    cloth->SetMesh(PPtr<Mesh>(mesh));
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    ASSERT_TRUE(cloth->UsesRemap());
    auto* renderer = Add<ClothRenderer>(gameObject, kClassClothRenderer);

    std::vector<Vector3f> pulled = cloth->m_Positions;
    for (uint32_t v = 0; v < cloth->m_SimulationVertexCount; ++v)
        if (pulled[v].x > 0.5f)
            pulled[v].x = 1.8f;
    cloth->GetKitCloth()->setPositions(pulled.data(), 12);
    for (int i = 0; i < 4; ++i)
    {
        cloth->FixedStepUpdate();
        m_Manager->FixedStep();
    }
    renderer->UpdateFromCloth();
    ASSERT_TRUE(cloth->IsTorn());

    Matrix4x4f projection;
    const Matrix4x4f view = LookAlongZ(projection);
    m_Target->Device().AssignViewMatrix(view.GetPtr());
    m_Target->Device().AssignProjectionMatrix(projection.GetPtr());
    const Matrix4x4f world = Matrix4x4f::Identity();
    m_Target->Device().AssignWorldMatrix(world.GetPtr());
    m_Target->Device().ApplyRasterState(m_Target->Raster(kCullOff));
    m_Target->Clear(0, 0, 0, 1);
    m_Target->Device().SetVertexColorsPresent(true);
    renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);

    // Every simulation triangle projected to pixels: a pixel whose centre
    // lies inside one by more than half a pixel shows the cloth's white, one
    // outside all of them by as much the clear black.
    const int n = ClothTarget::kSize;
    auto toPixels = [&](const Vector3f& p) {
        const Vector3f v = view.MultiplyPoint3(p);
        float h[4];
        for (int r = 0; r < 4; ++r)
            h[r] = projection.Get(r, 0) * v.x + projection.Get(r, 1) * v.y + projection.Get(r, 2) * v.z + projection.Get(r, 3);
        return Vector2f((h[0] / h[3] + 1.0f) * 0.5f * n, (h[1] / h[3] + 1.0f) * 0.5f * n);
    };
    int inside = 0, outside = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const Vector2f centre(x + 0.5f, y + 0.5f);
            float best = -1e9f;
            for (uint32_t t = 0; t + 2 < cloth->m_SimulationIndexCount; t += 3)
                best = std::max(best, InsideBy(centre, toPixels(cloth->m_Positions[cloth->m_Indices[t]]),
                                               toPixels(cloth->m_Positions[cloth->m_Indices[t + 1]]),
                                               toPixels(cloth->m_Positions[cloth->m_Indices[t + 2]])));
            if (std::fabs(best) < 0.5f)
                continue;
            const Pixel expected = best > 0 ? Pixel{ 255, 255, 255, 255 } : Pixel{ 0, 0, 0, 255 };
            (best > 0 ? inside : outside) += 1;
            EXPECT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected)) << x << ", " << y;
        }
    EXPECT_GT(inside, 10);
    EXPECT_GT(outside, 10);
}
