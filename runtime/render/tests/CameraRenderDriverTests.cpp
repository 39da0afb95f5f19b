// The camera render driver: the order of the passes, changes during a pass,
// the current camera, the window pixel rectangle, renderables, the
// OnRenderObject walk; and a frame's culling of stored renderers.
#include "runtime/render/tests/CameraFixture.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

namespace
{
// Runs frames through the camera driver on small scenes and compares the logged order, the
// visibility flags and the driver's lists. Several tests change those lists from inside a
// callback, by disabling, adding, unlinking or destroying something, and check what the running
// pass and the next one make of it. Tests with renderers prepare the scene before they cull,
// because a renderer is not found until it has entered the scene. The empty renderable only lends
// its address to the list test.
struct RecordingRenderable : Renderable
{
    void DrawForCamera(CameraCullOutput&) override {}
};
} // namespace

TEST_F(CameraTest, PassesRenderOffscreenFirstThenByDepth)
{
    NewCamera("first 0", 0);
    NewCamera("minus 1", -1);
    NewCamera("second 0", 0);
    // Depth 5 would put this camera last, but its target texture moves it to the off-screen pass,
    // which runs first. The two cameras of depth 0 keep the order in which they were made.
    Camera* targeted = NewCamera("targeted", 5);
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, 0));
    texture->SetWidth(64);
    texture->SetHeight(32);
    targeted->SetTargetTexture(PPtr<RenderTexture>(texture));
    EXPECT_EQ(Order(), (std::vector<std::string>{"targeted culls", "minus 1 culls", "first 0 culls", "second 0 culls"}));
    EXPECT_EQ(targeted->CalcViewportPixelRect(true).width, 64.0f);
    // The aspect follows the texture: 64 / 32 = 2.
    EXPECT_EQ(targeted->GetAspect(), 2.0f);
    DestroyObjectNoChecks(texture);
}

TEST_F(CameraTest, ChangesDuringAPassWaitForItsEnd)
{
    Camera* a = NewCamera("a", 0);
    Camera* b = NewCamera("b", 1);
    Camera* added = nullptr;
    RecorderOf(a)->onPreCull = [&] {
        b->ChangeEnabled(false);
        if (added == nullptr)
            added = NewCamera("added", 2);
    };
    EXPECT_EQ(Order(), (std::vector<std::string>{"a culls"})) << "b was disabled before its turn";
    // Three cameras existed during the pass. With b gone and the new one let in at the end, a and
    // "added" remain.
    EXPECT_EQ(Driver().GetOnscreenCameras().size(), 2u);
    RecorderOf(a)->onPreCull = nullptr;
    EXPECT_EQ(Order(), (std::vector<std::string>{"a culls", "added culls"}));

    // Losing the current camera makes the driver choose again: "added" is the one left on screen,
    // and after it there is none, which gives null.
    Driver().SetCurrentCamera(a);
    a->ChangeEnabled(false);
    EXPECT_EQ(Driver().GetCurrentCamera(), added) << "the first on-screen camera";
    added->ChangeEnabled(false);
    EXPECT_EQ(Driver().GetCurrentCamera(), nullptr);
}

TEST_F(CameraTest, PixelRectRestoredAndRenderablesRemovedEverywhere)
{
    Camera* camera = NewCamera("targeted");
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::CreateByClassID(kClassRenderTexture, 0, kMemBaseObject, 0));
    camera->SetTargetTexture(PPtr<RenderTexture>(texture));
    // Overwrites the rectangle in the middle of the pass, so the check below fails unless the
    // driver puts the old value back.
    RecorderOf(camera)->onPreCull = [&] { Driver().WindowPixelRect() = RectInt{1, 2, 3, 4}; };
    const RectInt before = Driver().GetWindowPixelRect();
    Driver().RenderOffscreenCameras();
    EXPECT_EQ(Driver().GetWindowPixelRect(), before);
    camera->SetTargetTexture(PPtr<RenderTexture>());
    DestroyObjectNoChecks(texture);

    RecordingRenderable first, second;
    // One renderable is listed under 3000 and 1000, the other twice under 2000. Removing the first
    // must take out both of its entries, while the duplicate pair stays, which leaves two.
    Driver().AddRenderable(first, 3000);
    Driver().AddRenderable(second, 2000);
    Driver().AddRenderable(first, 1000);
    Driver().AddRenderable(second, 2000);
    Driver().RemoveRenderable(first);
    ASSERT_EQ(Driver().GetRenderables().size(), 2u);
    for (const auto& entry : Driver().GetRenderables())
        EXPECT_EQ(entry.second, &second);
}

TEST_F(CameraTest, RenderObjectWalkSurvivesEditsFromTheCalls)
{
    TestBehaviour* behaviours[3];
    BehaviourListNode nodes[3];
    for (int i = 0; i < 3; ++i)
    {
        behaviours[i] = Add<TestBehaviour>(NewObject(i == 0 ? "zero" : i == 1 ? "one" : "two"), kClassTestBehaviour);
        nodes[i].behaviour = behaviours[i];
        Driver().AppendRenderObject(nodes[i]);
    }
    // Static, because the callback below captures nothing. The values outlive the test body, so
    // they are set afresh before the walk.
    static std::vector<std::string> calls;
    static BehaviourListNode* toRemove;
    static BehaviourListNode* toAdd;
    calls.clear();
    BehaviourListNode late;
    late.behaviour = behaviours[0];
    toRemove = &nodes[2];
    toAdd = &late;
    Driver().invokeRenderObject = [](Behaviour& b) {
        calls.push_back(b.GetGameObject().GetObjectName());
        // The edit happens once, during the first call. Clearing toRemove keeps later calls from
        // unlinking and appending again.
        if (toRemove != nullptr)
        {
            toRemove->Unlink();
            CameraRenderDriverInstance()->AppendRenderObject(*toAdd);
            toRemove = nullptr;
        }
    };
    Driver().InvokeOnRenderObject();
    EXPECT_EQ(calls, (std::vector<std::string>{"zero", "one"})) << "removed before its turn; the addition waits";
    calls.clear();
    Driver().InvokeOnRenderObject();
    // The late node carries behaviour 0, so its call also logs "zero". "two" stays out because its
    // node was unlinked.
    EXPECT_EQ(calls, (std::vector<std::string>{"zero", "zero", "one"})) << "the addition went in behind the first called";
    // The nodes live on this stack frame and must leave the driver's list before the frame ends.
    for (BehaviourListNode& node : nodes)
        node.Unlink();
    late.Unlink();
}

TEST_F(CameraTest, AFrameCullsStoredRenderersByFrustumLayerAndDistance)
{
    Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
    // Seen from z = -10, "ahead" is 10 units in front, "behind" is 10 units to the rear and "far"
    // is 110 units in front.
    TestRenderer* ahead = NewRenderer("ahead", Vector3f(0, 0, 0));
    TestRenderer* behind = NewRenderer("behind", Vector3f(0, 0, -20));
    TestRenderer* farAway = NewRenderer("far", Vector3f(0, 0, 100));
    TestRenderer* hiddenLayer = NewRenderer("layer", Vector3f(0, 0, 0));
    hiddenLayer->GetGameObject().SetLayer(8);
    farAway->GetGameObject().SetLayer(9);
    camera->SetCullingMask(~(1u << 8));
    // A zero entry sets no limit, as "ahead" shows by staying visible. Layer 9 gets 50, which is
    // less than the 110 units to "far", so that one is culled. Layer 8 is dropped by the culling
    // mask.
    float distances[32] = {};
    distances[9] = 50.0f;
    camera->SetLayerCullDistances(distances);
    (void)behind;
    PrepareSceneForRendering();
    Scene().NotifyInvisible();
    Order();
    EXPECT_TRUE(ahead->IsVisible());
    EXPECT_FALSE(behind->IsVisible());
    EXPECT_FALSE(farAway->IsVisible());
    EXPECT_FALSE(hiddenLayer->IsVisible());
}

TEST_F(CameraTest, AStoredRendererIsSeenTheFrameAfterItsAwake)
{
    NewCamera("camera", 0, Vector3f(0, 0, -10));
    TestRenderer* source = NewRenderer("source", Vector3f(0, 0, 0), false);
    source->SetMaterialCount(1);
    std::string stored = WriteWithBody(*source);
    source->GetGameObject().SetActive(false);

    TestRenderer* loaded = NewRenderer("loaded", Vector3f(0, 0, 0));
    // Disabled before the preparation, so the renderer is out of the scene when the stored data is
    // read. Its later visibility then comes from the load.
    loaded->SetEnabled(false);
    Prepare();
    // The data was written from another object. Its first four bytes are replaced with the ID of
    // this renderer's own game object before it is read.
    stored.replace(0, 4, Words({loaded->GetGameObject().GetInstanceID()}));
    ReadWithBody(*loaded, stored);
    loaded->AwakeAfterLoad(0);
    EXPECT_FALSE(loaded->IsInScene());
    Order();
    EXPECT_FALSE(loaded->IsVisible()) << "not in the scene before the preparation";
    PrepareSceneForRendering();
    Scene().NotifyInvisible();
    EXPECT_EQ(Order(), (std::vector<std::string>{"camera culls", "loaded visible"}));
    EXPECT_TRUE(loaded->IsVisible());
}

TEST_F(CameraTest, ARendererDestroyedByAVisibilityCallbackLeavesTheCullOutput)
{
    Camera* camera = NewCamera("camera", 0, Vector3f(0, 0, -10));
    TestRenderer* renderers[2] = {NewRenderer("a"), NewRenderer("b", Vector3f(1, 0, 0))};
    Prepare();
    bool destroyed = false;
    for (int i = 0; i < 2; ++i)
    {
        VisibilityRecorder* recorder = static_cast<VisibilityRecorder*>(
            renderers[i]->GetGameObject().FindComponentExactClass(kClassVisibilityRecorder));
        // Each recorder destroys the other renderer, so the test works whichever of the two is
        // reported visible first.
        TestRenderer* other = renderers[1 - i];
        recorder->onMessage = [&destroyed, other](bool visible) {
            if (visible && !destroyed)
            {
                destroyed = true;
                DestroyObjectWithChecks(other, 1);
            }
        };
    }
    CameraCullOutput output;
    camera->Cull(output);
    ASSERT_TRUE(destroyed);
    ASSERT_EQ(output.nodes.size(), 1u) << "the destroyed renderer is not drawn";
    // Either may survive, so both pointers are accepted. They are compared and not followed, since
    // one of the objects is gone.
    EXPECT_TRUE(output.nodes[0].renderer == static_cast<BaseRenderer*>(renderers[0]) ||
                output.nodes[0].renderer == static_cast<BaseRenderer*>(renderers[1]));
    // The scene drops the destroyed renderer's entry here, which takes the count from two to one.
    Scene().ApplyDeferredRemovals();
    EXPECT_EQ(Scene().GetEntryCount(), 1);
}

TEST_F(CameraTest, ACameraDestroyedByItsOwnCallbacksEndsItsTurn)
{
    for (bool inVisibilityCallback : {false, true})
    {
        SCOPED_TRACE(inVisibilityCallback);
        Camera* doomed = NewCamera("doomed", 0, Vector3f(0, 0, -10));
        NewCamera("next", 1);
        TestRenderer* renderer = NewRenderer("seen");
        Prepare();
        Scene().NotifyInvisible();
        // The callback can run again after the camera is gone, since visibility messages are sent
        // for other reasons too. The null check makes a repeat do nothing.
        std::function<void()> destroy = [&doomed] {
            if (doomed != nullptr)
                DestroyObjectWithChecks(doomed, 1);
            doomed = nullptr;
        };
        if (inVisibilityCallback)
            static_cast<VisibilityRecorder*>(renderer->GetGameObject().FindComponentExactClass(kClassVisibilityRecorder))
                ->onMessage = [&](bool) { destroy(); };
        else
            RecorderOf(doomed)->onPreCull = destroy;
        Order();
        EXPECT_EQ(doomed, nullptr);
        EXPECT_EQ(Order(), (std::vector<std::string>{"next culls"}));
        // Clears out this round's camera and renderer. Otherwise the second round would start with
        // an extra "next" camera.
        DestroyRootHierarchies();
        Renderer::ClearUpdateList();
    }
}
