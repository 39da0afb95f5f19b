// Canvases drawn through cameras: a camera-mode root placed on its camera's
// plane and scaled to fill its view, a viewport without height, and the
// batches a script's camera render queues into that camera's own list.
#include "runtime/gui/tests/CanvasTestFixture.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/RendererScene.h"
#include "runtime/shaders/MaterialPropertyBlock.h"
#include "runtime/shaders/Shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>

namespace
{
using namespace UI;

// Runs canvases through real cameras over the recording device, with the camera driver's window
// set to 200 x 100. Each test makes a camera, ties a canvas to it by instance ID or hangs a quad
// under a world-space canvas, then lets the canvas, the canvas manager or the camera do the work.
// The results are read from the canvas's transform or from the camera's own list of intermediate
// renderers. A static hook, fired by the transform-changed message, lets a test run code in the
// middle of a render.
class CanvasCameraTest : public CanvasSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == kClassCamera; }),
                       standIns.end());
        CanvasSceneTest::AddStandIns(standIns);
        RegisterClass_Camera();
        RegisterClass_Shader();
        RegisterClass_Material();
        RegisterClass_Texture();
        RegisterClass_Texture2D();
    }
    void SetUp() override
    {
        CanvasSceneTest::SetUp();
        CreateCameraRenderDriver();
        // The tests' numbers rest on this size: a full viewport is 200 x 100 pixels.
        CameraRenderDriverInstance()->SetWindowRect(Rectf(0, 0, 200, 100));
        CreateRendererScene();
    }
    void TearDown() override
    {
        // The hierarchies go first, while the scene and the driver their cameras used still exist.
        // The base tear-down destroys them too, but it runs only after both are gone.
        DestroyRootHierarchies();
        DestroyRendererScene();
        DestroyCameraRenderDriver();
        CanvasSceneTest::TearDown();
    }
    // What a TestBehaviour does when its transform changes.
    static std::function<void()>& OnMoved()
    {
        // Static because the message handler is a lambda without captures and can't reach the
        // fixture object. It therefore outlives a test.
        static std::function<void()> hook;
        return hook;
    }
    void RegisterTestHandlers() override
    {
        // A hook left over from an earlier test would hold references to that test's dead locals.
        OnMoved() = nullptr;
        RegisterMessageHandler(kClassTestBehaviour, kTransformChanged,
                               [](Object*, int, MessageData&) {
                                   // Calling an empty std::function throws, and transforms also
                                   // move while a test is still building its scene.
                                   if (OnMoved())
                                       OnMoved()();
                               },
                               kMessageParameterInt);
    }
    Camera* NewCamera(const Vector3f& position)
    {
        Qorta::GameObject* holder = NewObject("camera");
        TransformOf(holder)->SetLocalPosition(position);
        return Add<Camera>(holder, kClassCamera);
    }
};

TEST_F(CanvasCameraTest, ACameraRootStandsOnThePlaneAndFillsTheView)
{
    Camera* camera = NewCamera(Vector3f(1, 2, 3));
    Canvas* canvas = NewCanvas("canvas", kRenderModeCamera);
    canvas->SetCamera(camera->GetInstanceID());
    canvas->SetPlaneDistance(50.0f);
    canvas->UpdateCanvasRectTransform(true);
    // With no live camera the mode would read as overlay, and the numbers below would describe a
    // screen fit instead.
    ASSERT_EQ(canvas->GetRenderMode(), kRenderModeCamera);
    RectTransform* rect = canvas->GetRectTransform();
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(200, 100));
    // Units per pixel: the plane's height at 50 for a 60-degree view over 100 pixels.
    const float s = (float)(50.0 * 2.0 * std::tan(60.0 * 0.5 / 360.0 * 2.0 * M_PI) / 100.0);
    // tan(30 degrees) is 0.57735, so s = 50 * 2 * 0.57735 / 100 = 0.57735, and the 100 units of
    // height span the 57.7 world units visible at that distance.
    EXPECT_FLOAT_EQ(rect->GetLocalScale().x, s);
    const Vector3f position = rect->WorldPosition();
    EXPECT_NEAR(position.x, 1.0f, 1e-4f);
    EXPECT_NEAR(position.y, 2.0f, 1e-4f);
    // The camera is not rotated and looks along +z, so the plane lies at 3 + 50 = 53, while x and
    // y stay the camera's own.
    EXPECT_NEAR(position.z, 53.0f, 1e-4f);
}

TEST_F(CanvasCameraTest, AViewportWithoutHeightCountsOneUnitAPixel)
{
    Camera* camera = NewCamera(Vector3f(0, 0, 0));
    // A height of zero leaves no pixels to divide the plane's height by. The scale is then one
    // unit a pixel times the scale factor: 1 * 3 = 3.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 0));
    Canvas* canvas = NewCanvas("canvas", kRenderModeCamera);
    canvas->SetCamera(camera->GetInstanceID());
    canvas->SetScaleFactor(3.0f);
    canvas->UpdateCanvasRectTransform(true);
    EXPECT_FLOAT_EQ(canvas->GetRectTransform()->GetLocalScale().x, 3.0f);
}

TEST_F(CanvasCameraTest, AScriptsCameraRenderQueuesWorldCanvasesIntoThatCameraOnly)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -10));
    Canvas* world = NewCanvas("world", kRenderModeWorldSpace);
    CanvasRenderer* renderer = NewRenderer("quad", T(world));
    const std::vector<UIVertex> quad = Quad(0, 0, 1, 1);
    renderer->SetVertices(quad.data(), 4);
    auto* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    renderer->SetMaterial(material, nullptr);
    // The scene's list is compared with its earlier count, not with zero, so whatever it already
    // holds doesn't matter.
    const int sceneBefore = RendererSceneInstance()->GetIntermediateRenderers().Count();
    CanvasManagerInstance()->RenderCanvasesForCamera(*camera);
    EXPECT_EQ(camera->GetIntermediateRenderers().Count(), 1);
    EXPECT_EQ(RendererSceneInstance()->GetIntermediateRenderers().Count(), sceneBefore);
    // Empties the camera's queue while the material still exists. The material belongs to no
    // hierarchy, so the test destroys it itself.
    camera->GetIntermediateRenderers().Clear(0);
    DestroyObjectNoChecks(material);
}

// The queued draw outlives the batch it came from when a script changes the
// canvas between two camera renders of one frame.
TEST_F(CanvasCameraTest, AQueuedTexturedBatchKeepsItsTextureWhenTheCanvasBatchesAgain)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -10));
    Canvas* world = NewCanvas("world", kRenderModeWorldSpace);
    CanvasRenderer* renderer = NewRenderer("quad", T(world));
    const std::vector<UIVertex> quad = Quad(0, 0, 1, 1);
    renderer->SetVertices(quad.data(), 4);
    auto* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    auto* texture = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    renderer->SetMaterial(material, texture);
    CanvasManagerInstance()->RenderCanvasesForCamera(*camera);
    ASSERT_EQ(camera->GetIntermediateRenderers().Count(), 1);
    // Borrowed from the camera's list, so it is good only until the Clear below.
    const BaseRenderer* queued = camera->GetIntermediateRenderers().LastRenderer();
    // The colour change marks the renderer dirty, so the next PrepareForRender batches again while
    // the first draw is still queued.
    renderer->SetColor(ColorRGBAf(1, 0, 0, 1));
    world->PrepareForRender();
    const MaterialPropertyBlock* block = queued->GetPropertyBlock();
    ASSERT_NE(block, nullptr);
    // One entry means the second batching neither emptied nor added to the block of the draw
    // already queued.
    EXPECT_EQ(block->GetEntries().size(), 1u);
    camera->GetIntermediateRenderers().Clear(0);
    DestroyObjectNoChecks(material);
    DestroyObjectNoChecks(texture);
}

// A script reached while a camera's canvases are prepared (here the placing
// of a camera canvas on its plane) destroys that camera.
TEST_F(CanvasCameraTest, AHandlerThatDestroysTheRenderingCameraEndsItsRender)
{
    Camera* camera = NewCamera(Vector3f(0, 0, -10));
    Canvas* onCamera = NewCanvas("on camera", kRenderModeCamera);
    onCamera->SetCamera(camera->GetInstanceID());
    Add<TestBehaviour>(&onCamera->GetGameObject(), kClassTestBehaviour);
    Canvas* world = NewCanvas("world", kRenderModeWorldSpace);
    CanvasRenderer* renderer = NewRenderer("quad", T(world));
    const std::vector<UIVertex> quad = Quad(0, 0, 1, 1);
    renderer->SetVertices(quad.data(), 4);
    auto* material = static_cast<Qorta::Material*>(
        Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, kCreateObjectDefault));
    renderer->SetMaterial(material, nullptr);
    // The handler sets camera to null, so the call below needs its own copy of the pointer.
    // Nothing may use that copy once the call returns.
    Camera* doomed = camera;
    OnMoved() = [&] {
        if (camera != nullptr)
        {
            Qorta::GameObject* holder = &camera->GetGameObject();
            // Set to null before the destruction, so a transform message sent during it finds
            // nothing left to destroy.
            camera = nullptr;
            DestroyGameObjectHierarchy(*holder);
        }
    };
    doomed->RenderImmediately(0, nullptr, "");
    // The hook captures this test's locals by reference and must go before they do, as tear-down
    // can still move transforms.
    OnMoved() = nullptr;
    // The hook was set just before the render, so null here proves that the camera was destroyed
    // during that call.
    EXPECT_EQ(camera, nullptr);
    DestroyObjectNoChecks(material);
}
} // namespace
