// Lens flares hidden by real colliders: the fade's ray from the camera goes
// through the physics world, so a box between the camera and the flare fades
// it out over two thirds of a second, and a box on a layer the flare ignores
// changes nothing.
#include "runtime/physics/tests/PhysicsTestFixture.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/LensFlare.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/modules/ModuleInterfaces.h"

class LensFlareOcclusionTest : public PhysicsTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterClass_Camera();
        RegisterClass_Flare();
        RegisterClass_LensFlare();
        RegisterClass_FlareLayer();
    }
    void SetUp() override
    {
        PhysicsTest::SetUp();
        FlareLayer::InitializeClass();
        if (CameraRenderDriverInstanceUnchecked() == nullptr)
            CreateCameraRenderDriver();
        CameraRenderDriverInstance()->SetWindowRect(Rectf(0, 0, 64, 64));
        Qorta::GameObject* cameraObject = NewObject("camera");
        m_Camera = static_cast<Camera*>(AddComponentByClassID(*cameraObject, kClassCamera, nullptr, nullptr));
        m_Camera->ResetToDefaults();
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(5.0f);
        m_Camera->SetAspect(1.0f);
        FlareManager::Get().AddCamera(*m_Camera);
        // The camera's forward axis, whichever sign it has.
        m_Forward = m_Camera->WorldToViewportPoint(Vector3f(0, 0, 10)).z > 0.0f ? 10.0f : -10.0f;
    }
    void TearDown() override
    {
        FlareManager::Get().RemoveCamera(*m_Camera);
        FlareLayer::CleanupClass();
        DestroyCameraRenderDriver();
        PhysicsTest::TearDown();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            FlareManager::Get().UpdateFades(*m_Camera, 1.0f / 60.0f);
    }

    Camera* m_Camera = nullptr;
    float m_Forward = 10.0f;
};

TEST_F(LensFlareOcclusionTest, ABoxInTheWayFadesTheFlareOutAndAnIgnoredOneDoesNot)
{
    ASSERT_NE(IRaycastInstance(), nullptr);
    FlareManager& manager = FlareManager::Get();
    const int handle = manager.AddFlare();
    // Fade speed 3: in over a third of a second, out over two thirds. Layers 1 and 2 ignored.
    manager.UpdateFlare(handle, nullptr, Vector3f(0, 0, m_Forward), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 1u, 6u);
    Frames(20);
    ASSERT_NEAR(manager.GetFade(*m_Camera, handle), 1.0f, 1e-5f);

    Qorta::GameObject* ignored = NewObject("glass", Vector3f(0, 0, m_Forward / 2));
    ignored->SetLayer(1);
    AddBox(ignored, Vector3f(4, 4, 0.2f));
    Frames(5);
    EXPECT_NEAR(manager.GetFade(*m_Camera, handle), 1.0f, 1e-5f) << "a box on an ignored layer changes nothing";

    AddBox(NewObject("wall", Vector3f(0, 0, m_Forward / 2)), Vector3f(4, 4, 0.2f));
    Frames(39);
    EXPECT_GT(manager.GetFade(*m_Camera, handle), 0.0f);
    Frames(1);
    EXPECT_NEAR(manager.GetFade(*m_Camera, handle), 0.0f, 1e-5f) << "gone 40 frames after the box came";
    manager.RemoveFlare(handle);
}
