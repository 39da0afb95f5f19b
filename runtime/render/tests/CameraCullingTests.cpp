// Camera culling: the validity table, the rendering path's clamps and
// fall-backs, the guard against culling from the camera's own calls, disabled
// cameras, the lists a scene without extras gives, and the per-path flags.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/render/CameraCulling.h"
#include "runtime/render/tests/CameraFixture.h"
#include "runtime/scene/gameobject/DestroyRules.h"

#include <algorithm>

namespace
{
// Culls small scenes through a Camera and checks the CameraCullOutput it fills, along with the
// calls made to scripts on the way. A test creates the camera and renderers, calls Prepare, may
// install a will-render hook that runs in the middle of the culling, and then calls Cull. Most of
// the scenes put the camera at z -10 with objects around the origin, in front of it. Several tests
// misuse the hook on purpose: they cull again, queue more renderers or destroy the camera. The
// helper here searches the captured log for part of a message.
bool Logged(LogCapture& capture, const char* text)
{
    for (const std::string& message : capture.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}
} // namespace

TEST_F(CameraTest, ValidToRenderTable)
{
    struct Case
    {
        Rectf rect;
        float nearClip, farClip;
        bool orthographic;
        // The field of view matters to perspective cameras only: the orthographic row with 0 here
        // is still valid. An orthographic size is refused at 0 but accepted when negative.
        float size, fov;
        bool valid;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, 0.3f, 1000, false, 5, 60, true},
        {{0, 0, 0, 1}, 0.3f, 1000, false, 5, 60, false},        // no width
        {{0, 0, 1, 0.000001f}, 0.3f, 1000, false, 5, 60, false}, // too thin
        {{1, 0, 1, 1}, 0.3f, 1000, false, 5, 60, false},        // starts at the right edge
        {{-1, 0, 1, 1}, 0.3f, 1000, false, 5, 60, false},       // ends at the left edge
        {{0, -0.5f, 1, 1}, 0.3f, 1000, false, 5, 60, true},     // partly below
        {{0, 0, 1, 1}, 10, 10, false, 5, 60, false},            // near = far
        {{0, 0, 1, 1}, 0, 10, false, 5, 60, false},             // perspective needs near > 0
        {{0, 0, 1, 1}, 0.3f, 1000, false, 5, 0, false},         // no field of view
        {{0, 0, 1, 1}, -1, 10, true, 5, 0, true},               // orthographic: any near
        {{0, 0, 1, 1}, 0.3f, 1000, true, 0, 60, false},         // no size
        {{0, 0, 1, 1}, 0.3f, 1000, true, -2, 60, true},         // negative size counts
    };
    // One camera serves all rows, so each row sets all six properties; one left out would keep its
    // value from the row before.
    Camera* camera = NewCamera("camera");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height
                                        << " near " << c.nearClip << " far " << c.farClip << " ortho "
                                        << c.orthographic);
        camera->SetNormalizedViewportRect(c.rect);
        camera->SetNear(c.nearClip);
        camera->SetFar(c.farClip);
        camera->SetOrthographic(c.orthographic);
        camera->SetOrthographicSize(c.size);
        camera->SetFieldOfView(c.fov);
        EXPECT_EQ(camera->IsValidToRender(), c.valid);
    }
}

TEST_F(CameraTest, RenderingPathIsClampedThenLoweredToWhatTheDeviceCanDo)
{
    struct Case
    {
        int stored;
        bool deferredSupported, orthographic;
        int shaderLevel;
        int expected;
    };
    // The stored value is settled first and then lowered step by step. Stored 2 without deferred
    // support falls to 1, and with shader level 10 it falls on to 0. Stored 7 becomes 2 and stays
    // there because the device can do it, while -9 is treated like -1 and takes the player's path,
    // 1 here.
    const Case cases[] = {
        {-1, true, false, 30, 1},  // the player's default (no player settings: forward)
        {0, true, false, 30, 0},   {1, true, false, 30, 1},  {2, true, false, 30, 2},
        {2, false, false, 30, 1},  // no deferred lighting on the device
        {2, true, true, 30, 1},    // orthographic cameras draw forward
        {1, true, false, 10, 0},   // forward needs shader level 20
        {2, false, false, 10, 0},  // deferred → forward → vertex lit
        {7, true, false, 30, 2},   // stored past the range: clamped to deferred
        {-9, true, false, 30, 1},  // below it: the player's path
    };
    Camera* camera = NewCamera("camera");
    GfxCaps& caps = GetGfxCaps();
    // Held on for the whole table, so a lowered result comes from the columns of the row and not
    // from missing render textures.
    caps.hasRenderTextures = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " deferred " << c.deferredSupported << " ortho "
                                        << c.orthographic << " level " << c.shaderLevel);
        camera->SetRenderingPath(c.stored);
        camera->SetOrthographic(c.orthographic);
        caps.supportsDeferredLighting = c.deferredSupported;
        caps.graphicsShaderLevel = c.shaderLevel;
        EXPECT_EQ(camera->CalculateRenderingPath(), c.expected);
    }
    // The caps are shared state reached by reference, so the changes would otherwise show up in
    // later tests.
    caps.ResetToDefaults();
}

TEST_F(CameraTest, CullingFromTheCamerasOwnWillRenderObjectIsRefused)
{
    Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
    NewRenderer("seen");
    Prepare();
    WantWillRenderObject();
    std::vector<std::string> calls;
    // Starts true, so the later check for false also shows that the hook ran and that the inner
    // call left its output invalid.
    bool innerValid = true;
    WillRenderHook() = [&](const std::string& name) {
        calls.push_back(name);
        CameraCullOutput inner;
        // The outer Cull is still running on this camera, so this call must be refused with a
        // logged error and without disturbing the outer one.
        camera->Cull(inner);
        innerValid = inner.valid;
    };
    LogCapture capture;
    CameraCullOutput output;
    camera->Cull(output);
    EXPECT_EQ(calls, std::vector<std::string>{"seen"});
    EXPECT_TRUE(Logged(capture, "Recursive culling with the same camera is not possible."));
    EXPECT_FALSE(innerValid);
    EXPECT_TRUE(output.valid);
    // The mark that refuses nested culling has to be taken down again at the end, or the camera
    // could not cull any more.
    EXPECT_FALSE(camera->IsCulling());
    ASSERT_EQ(output.nodes.size(), 1u);
}

TEST_F(CameraTest, ADisabledCameraGetsOnPreCullOnlyUnlessCulledOnDemand)
{
    Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
    NewRenderer("seen");
    Prepare();
    WantWillRenderObject();
    int willRender = 0;
    WillRenderHook() = [&](const std::string&) { ++willRender; };
    camera->ChangeEnabled(false);
    // Drops whatever the setup logged, so the next TakeLog shows the culling alone.
    SceneLog().clear();
    CameraCullOutput output;
    camera->Cull(output);
    // The disabled camera's script still hears about the culling, but the work stops there: the
    // output is invalid and no renderer is asked.
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"camera culls"});
    EXPECT_FALSE(output.valid);
    EXPECT_EQ(willRender, 0);
    CameraCullOutput onDemand;
    // Culling on demand ignores the disabled state and goes through the full sequence, with the
    // pre-cull call ahead of the renderer becoming visible.
    camera->CullWithOptions(nullptr, "", onDemand);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"camera culls", "seen visible"}));
    EXPECT_TRUE(onDemand.valid);
    EXPECT_EQ(onDemand.nodes.size(), 1u);
    EXPECT_EQ(willRender, 1);
    // An invalid camera is not even asked.
    camera->ChangeEnabled(true);
    // The camera is enabled again first, so the refusal comes from near = far alone. Validity is
    // tested before the script call, hence the empty log.
    camera->SetFar(camera->GetNear());
    CameraCullOutput invalid;
    camera->Cull(invalid);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FALSE(invalid.valid);
}

TEST_F(CameraTest, APlainSceneGivesEmptyExtraListsAndNoOcclusionQuery)
{
    Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
    NewRenderer("a");
    NewRenderer("b", Vector3f(1, 0, 0));
    Prepare();
    CameraCullOutput output;
    camera->Cull(output);
    ASSERT_TRUE(output.valid);
    EXPECT_EQ(output.setup.lists[0].count, 0);
    // List 1 holds the scene's ordinary renderers, a and b; the lists after it belong to extras
    // that this scene lacks and must be empty.
    EXPECT_EQ(output.setup.lists[1].count, 2);
    for (int l = 2; l < kSceneCullListCount; ++l)
    {
        EXPECT_EQ(output.setup.lists[l].count, 0) << l;
        EXPECT_EQ(output.visible[l].size, 0) << l;
    }
    EXPECT_EQ(output.occlusionQuery, nullptr);
    EXPECT_FALSE(output.hasOcclusionData);
    EXPECT_TRUE(output.shadowCullingWanted);
    // An assertion, since the next line reads through the pointer.
    ASSERT_NE(output.shadowCullInfo, nullptr);
    EXPECT_EQ(output.shadowCullInfo->camera, camera);
    EXPECT_EQ(output.renderingPath, 1);
    EXPECT_TRUE(output.forwardWithoutDualLightmaps);
    // Forward: every node gets its (empty) light range.
    EXPECT_TRUE(output.needsPerObjectLights);
    // There is one offset more than there are nodes: node i owns the lights from offset i up to
    // offset i + 1. Two nodes without lights give three zeros.
    EXPECT_EQ(output.lightOffsets, (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(output.shadowCastingLights.empty());
    // The nodes carry their renderers' world boxes.
    ASSERT_EQ(output.nodes.size(), 2u);
    // Sorted because the order of the nodes is not part of what is tested.
    float xs[2] = {output.nodes[0].info.worldAABB.m_Center.x, output.nodes[1].info.worldAABB.m_Center.x};
    std::sort(xs, xs + 2);
    EXPECT_FLOAT_EQ(xs[0], 0.0f);
    EXPECT_FLOAT_EQ(xs[1], 1.0f);
}

TEST_F(CameraTest, DeferredLightingBuildsLightListsOnlyForForwardRenderers)
{
    Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
    TestRenderer* renderer = NewRenderer("plain");
    // Set by hand to stand for a flag left from earlier; the culling has to work it out anew.
    renderer->SetForwardInDeferred(true);
    Prepare();
    GfxCaps& caps = GetGfxCaps();
    // All three values are needed for the stored path 2 to survive the fall-backs and remain
    // deferred.
    caps.supportsDeferredLighting = 1;
    caps.hasRenderTextures = 1;
    caps.graphicsShaderLevel = 30;
    camera->SetRenderingPath(2);
    CameraCullOutput output;
    camera->Cull(output);
    // Reset straight after the culling, before the assertions, so a failing one cannot leave the
    // changed caps to other tests.
    caps.ResetToDefaults();
    ASSERT_TRUE(output.valid);
    EXPECT_EQ(output.renderingPath, 2);
    EXPECT_FALSE(output.forwardWithoutDualLightmaps);
    // A renderer without materials needs no forward pass: its stale flag is cleared.
    EXPECT_FALSE(renderer->IsForwardInDeferred());
    // With no renderer left for a forward pass, the light lists are not built at all, so the
    // offsets are empty and not merely zeros as in the forward path.
    EXPECT_FALSE(output.needsPerObjectLights);
    EXPECT_TRUE(output.lightOffsets.empty());
}

TEST_F(CameraTest, OneFrameRenderersAreCulledWithTheScene)
{
    // A bare renderer suffices, because its bounds are passed in when it is queued.
    struct OneFrameRenderer : BaseRenderer
    {
        OneFrameRenderer() : BaseRenderer(kRendererMesh) {}
    };
    Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
    Prepare();
    // One in front of the camera, one behind it.
    Scene().AddIntermediateRenderer(new OneFrameRenderer(), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    Scene().AddIntermediateRenderer(new OneFrameRenderer(), AABB(Vector3f(0, 0, -50), Vector3f(1, 1, 1)));
    // One distance per layer. At 100 both boxes are within range, about 10 and 40 units from the
    // camera, so the one behind is dropped by the view volume and not by distance.
    float distances[32] = {};
    std::fill(distances, distances + 32, 100.0f);
    camera->SetLayerCullDistances(distances);
    CameraCullOutput output;
    camera->Cull(output);
    ASSERT_TRUE(output.valid);
    // Both renderers enter the list, but only index 0, the one in front, is listed as visible.
    EXPECT_EQ(output.setup.lists[2].count, 2);
    ASSERT_EQ(output.visible[2].size, 1);
    EXPECT_EQ(output.visible[2].indices[0], 0);
    EXPECT_EQ(output.nodes.size(), 1u);
    Scene().ClearIntermediateRenderers();
}

TEST_F(CameraTest, OneFrameRenderersQueuedByAWillRenderCallLeaveTheCullingIntact)
{
    struct OneFrameRenderer : BaseRenderer
    {
        OneFrameRenderer() : BaseRenderer(kRendererMesh) {}
    };
    const AABB inFront(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
    NewRenderer("seen");
    Prepare();
    WantWillRenderObject();
    // These two are queued before the culling, one in the scene's list and one in the camera's
    // own, and both must be found in the result.
    BaseRenderer* frameDraw = new OneFrameRenderer();
    BaseRenderer* cameraDraw = new OneFrameRenderer();
    Scene().AddIntermediateRenderer(frameDraw, inFront);
    camera->GetIntermediateRenderers().Add(cameraDraw, 0, inFront);
    // A script's draws while the camera culls grow both lists far past their
    // storage; the culling keeps working on the lists as they were.
    const int kQueued = 256;
    // Runs while both lists are in use. Adding 256 entries to each forces them to grow, so a
    // pointer or count taken before the hook must not be used on the grown list.
    WillRenderHook() = [&](const std::string&) {
        for (int i = 0; i < kQueued; ++i)
        {
            Scene().AddIntermediateRenderer(new OneFrameRenderer(), inFront);
            camera->GetIntermediateRenderers().Add(new OneFrameRenderer(), 0, inFront);
        }
    };
    CameraCullOutput output;
    camera->Cull(output);
    // The hook refers to local variables of this test, so it must not stay installed beyond them.
    WillRenderHook() = nullptr;
    ASSERT_TRUE(output.valid);
    std::vector<BaseRenderer*> culled;
    for (const CulledNode& node : output.nodes)
        culled.push_back(node.renderer);
    // The three are "seen", frameDraw and cameraDraw. The renderers queued by the hook lie in
    // front of the camera too, so they would raise the count if this culling picked them up.
    EXPECT_EQ(culled.size(), 3u);
    EXPECT_NE(std::find(culled.begin(), culled.end(), frameDraw), culled.end());
    EXPECT_NE(std::find(culled.begin(), culled.end(), cameraDraw), culled.end());
    // One entry from before plus 256 from the hook: the late ones are kept in the lists, and the
    // hook ran exactly once.
    EXPECT_EQ(Scene().GetIntermediateRenderers().Count(), kQueued + 1);
    EXPECT_EQ(camera->GetIntermediateRenderers().Count(), kQueued + 1);
    Scene().ClearIntermediateRenderers();
    camera->GetIntermediateRenderers().Clear(0);
}

TEST_F(CameraTest, ACameraDestroyedByAWillRenderCallEndsItsCulling)
{
    Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
    NewRenderer("seen");
    Prepare();
    WantWillRenderObject();
    // The null check covers a second call of the hook, which would otherwise destroy the same
    // camera twice.
    WillRenderHook() = [&](const std::string&) {
        if (camera != nullptr)
            DestroyObjectWithChecks(camera, 1);
        camera = nullptr;
    };
    CameraCullOutput doomed;
    // A second pointer makes the call, because the hook sets the first to null while Cull is still
    // running. It must not be used after the call, as the object is gone by then.
    Camera* culled = camera;
    culled->Cull(doomed);
    EXPECT_EQ(camera, nullptr);
    // The output belongs to the test and outlives the camera, so it has to be marked invalid when
    // the culling breaks off.
    EXPECT_FALSE(doomed.valid);
    // Nothing of the culling still points at the destroyed camera.
    EXPECT_TRUE(doomed.shadowCullInfo == nullptr || doomed.shadowCullInfo->camera == nullptr);
}
