// The demo's falling cube on the OpenGL ES 2.0 device on Mesa: the first
// scene's copy of the cube with a rigid body and a box collider drops onto
// its floor for two seconds of fixed steps; drawn through its mesh renderer
// with the matrices of a camera at the origin looking at where it should
// rest, the pixel that centre projects to shows the face turned to the
// camera in its own colour.
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/mesh/tests/MeshSceneFixture.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/physics/PrimitiveColliders.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "tools/writers/DemoCubeMesh.h"
#include "tools/databuilder/DataFolderBuilder.h"

#include <algorithm>
#include <cmath>

namespace
{
struct FallingCubeTarget : GfxDeviceGLES20Test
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

class FallingCubeMesaTest : public MeshSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        MeshSceneTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) {
                                          return c.classID == kClassRigidbody || c.classID == kClassCollider ||
                                                 c.classID == kClassBoxCollider;
                                      }),
                       standIns.end());
        RegisterPhysicsClassCallbacks(nullptr);
    }
    void SetUp() override
    {
        MeshSceneTest::SetUp();
        // The class set-ups ran before the fixture made its message table:
        // the physics handlers join the renderers' and the table is built
        // again from all of them.
        Renderer::InitializeClass();
        MeshRenderer::InitializeClass();
        MeshFilter::InitializeClass();
        Collider::InitializeClass();
        Rigidbody::InitializeClass();
        BuildMessageHandlerTable();
        GlobalManagerTable::SetupClassIDs();
        m_Manager = static_cast<PhysicsManager*>(
            Object::CreateByClassID(kClassPhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(kPhysicsManagerSlot, m_Manager);
        m_Manager->AwakeAfterLoad(0);
        m_Target = std::make_unique<FallingCubeTarget>();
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
    std::unique_ptr<FallingCubeTarget> m_Target;
};

TEST_F(FallingCubeMesaTest, TheRestingCubeShowsTheFaceTurnedToTheCamera)
{
    Qorta::GameObject* floor = NewObject("Floor");
    floor->FindTransformComponent()->SetWorldPosition(DataFolderFallingCube::FloorPosition());
    Add<BoxCollider>(floor, kClassBoxCollider)->SetSize(DataFolderFallingCube::FloorSize());
    // The cube as the demo stores it, read back and woken on the GL device.
    Mesh* stored = Mesh::CreateForScript();
    ReadObjectBytes(*stored, WriteObjectBytes(*NewDemoCubeMesh()));
    stored->AwakeAfterLoad(kDidLoadFromDisk);
    MeshRenderer* renderer = NewMeshObject("Falling Cube", stored);
    Qorta::GameObject* cube = &renderer->GetGameObject();
    cube->FindTransformComponent()->SetWorldPosition(DataFolderFallingCube::Start());
    Add<BoxCollider>(cube, kClassBoxCollider);
    Add<Rigidbody>(cube, kClassRigidbody);
    for (int step = 0; step < 100; ++step)
        m_Manager->FixedStep();
    const Vector3f resting = DataFolderFallingCube::RestingCenter();
    const Vector3f center = cube->FindTransformComponent()->WorldPosition();
    ASSERT_NEAR(center.y, resting.y, 0.01f);

    // A camera at the origin looking at the resting centre; perspective with
    // a 20 degree field of view, near 0.3, far 100; its view built as cameras
    // build theirs (right = back x up: the view mirrors).
    const Vector3f back = Normalize(Vector3f(0, 0, 0) - resting);
    const Vector3f right = Normalize(Cross(back, Vector3f(0, 1, 0)));
    const Vector3f up = Cross(right, back);
    Matrix4x4f view;
    for (int c = 0; c < 3; ++c)
    {
        view.Get(0, c) = (&right.x)[c];
        view.Get(1, c) = (&up.x)[c];
        view.Get(2, c) = (&back.x)[c];
    }
    const float f = 1.0f / std::tan(10.0f * 3.14159265f / 180.0f), nearPlane = 0.3f, farPlane = 100.0f;
    Matrix4x4f projection;
    projection.Get(0, 0) = f;
    projection.Get(1, 1) = f;
    projection.Get(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    projection.Get(2, 3) = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
    projection.Get(3, 2) = -1.0f;
    projection.Get(3, 3) = 0.0f;

    m_Target->Device().AssignViewMatrix(view.GetPtr());
    m_Target->Device().AssignProjectionMatrix(projection.GetPtr());
    // The renderer draws; placing it is the render loop's part: the world
    // matrix (after the view, which resets it) is the cube's transform as the
    // physics step left it.
    const Matrix4x4f world = cube->FindTransformComponent()->GetLocalToWorldMatrix();
    m_Target->Device().AssignWorldMatrix(world.GetPtr());
    m_Target->Device().ApplyRasterState(m_Target->Raster(kCullBack));
    m_Target->Clear(0, 0, 0, 1);
    m_Target->Device().SetVertexColorsPresent(true);
    renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);

    // The expected resting centre, projected: view space, then clip space.
    const Vector3f eye(Dot(resting, right), Dot(resting, up), Dot(resting, back));
    const float w = -eye.z;
    const int x = (int)std::floor((eye.x * f / w + 1.0f) * 0.5f * FallingCubeTarget::kSize);
    const int y = (int)std::floor((eye.y * f / w + 1.0f) * 0.5f * FallingCubeTarget::kSize);
    // The ray from the camera enters the cube through the face whose normal
    // is most opposed to the view direction.
    const DemoCubeFace* facing = nullptr;
    for (const DemoCubeFace& face : kDemoCubeFaces)
        if (facing == nullptr || Dot(face.normal, back) > Dot(facing->normal, back))
            facing = &face;
    const Pixel expected = {facing->color[0], facing->color[1], facing->color[2], facing->color[3]};
    EXPECT_TRUE(PixelNear(m_Target->ReadPixel(x, y), expected)) << x << ", " << y;
    EXPECT_TRUE(PixelNear(m_Target->ReadPixel(0, 0), Pixel{0, 0, 0, 255})) << "the corner shows the clear colour";
}
} // namespace
