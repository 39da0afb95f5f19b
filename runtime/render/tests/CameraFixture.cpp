// The camera fixture.
#include "runtime/render/tests/CameraFixture.h"

#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"

#include <algorithm>

// Sets up a scene with real cameras and render textures, and turns the messages that cameras send
// into log lines and calls to optional hooks. The handlers find the recorder that NewCamera puts
// beside each camera, write to the shared scene log and then run the hook a test has stored. Order
// empties that log, runs one frame through the driver and returns what was written, so a test can
// compare a frame with a list of strings.
void PreCullRecorder::RegisterClass()
{
    RegisterClassWithBase(kClassPreCullRecorder, kClassComponent, Qorta::Component::RegisterClass, "PreCullRecorder",
                          sizeof(PreCullRecorder), ProduceObject<PreCullRecorder>, false);
}

void CameraTest::AddStandIns(std::vector<StandInClass>& standIns)
{
    RendererSceneTest::AddStandIns(standIns);
    standIns.erase(std::remove_if(standIns.begin(), standIns.end(), [](const StandInClass& c) { return c.classID == 20; }),
                   standIns.end());
    RegisterClass_Camera();
    RegisterClass_RenderTexture();
    RegisterClassCallbacks(kClassPreCullRecorder, PreCullRecorder::RegisterClass, nullptr, nullptr, nullptr);
}

void CameraTest::SetUp()
{
    RendererSceneTest::SetUp();
    CreateCameraRenderDriver();
}

void CameraTest::RegisterMoreHandlers()
{
    Camera::InitializeClass();
    RegisterMessageHandler(
        kClassPreCullRecorder, kPreCull,
        [](Object* r, int, MessageData&) {
            PreCullRecorder* recorder = static_cast<PreCullRecorder*>(r);
            // Logged before the hook runs, so the line stands ahead of whatever the hook itself
            // logs.
            SceneLog().push_back(std::string(recorder->GetGameObject().GetObjectName()) + " culls");
            if (recorder->onPreCull)
                recorder->onPreCull();
        },
        0);
    auto renderMessage = [](Object* r, const char* what, bool pre) {
        PreCullRecorder* recorder = static_cast<PreCullRecorder*>(r);
        if (recorder->logRender)
            SceneLog().push_back(std::string(recorder->GetGameObject().GetObjectName()) + what);
        std::function<void()>& hook = pre ? recorder->onPreRender : recorder->onPostRender;
        if (hook)
            hook();
    };
    // Static storage lets the two handlers below use the helper without capturing it.
    static auto sRenderMessage = renderMessage;
    RegisterMessageHandler(
        kClassPreCullRecorder, kPreRender, [](Object* r, int, MessageData&) { sRenderMessage(r, " pre render", true); },
        0);
    RegisterMessageHandler(
        kClassPreCullRecorder, kPostRender, [](Object* r, int, MessageData&) { sRenderMessage(r, " post render", false); },
        0);
    RegisterMessageHandler(
        kClassVisibilityRecorder, kOnWillRenderObject,
        [](Object* r, int, MessageData&) {
            if (WillRenderHook())
                WillRenderHook()(static_cast<Qorta::Component*>(r)->GetGameObject().GetObjectName());
        },
        0);
}

std::function<void(const std::string&)>& CameraTest::WillRenderHook()
{
    // One hook serves the whole process. TearDown empties it, because a stored lambda may refer to
    // locals of a test that has ended.
    static std::function<void(const std::string&)> hook;
    return hook;
}

void CameraTest::WantWillRenderObject()
{
    // Marks the entries present now. A renderer that enters the scene later is not covered, so
    // tests prepare the scene first.
    for (int i = 0; i < Scene().GetEntryCount(); ++i)
        Scene().EntryAt(i).wantsWillRenderObject = true;
}

void CameraTest::TearDown()
{
    WillRenderHook() = nullptr;
    RendererSceneTest::TearDown();
    // Destroyed last, so the driver still exists while the base fixture tears down.
    DestroyCameraRenderDriver();
}

Camera* CameraTest::NewCamera(const char* name, float depth, const Vector3f& position)
{
    Qorta::GameObject* gameObject = NewObject(name, false);
    TransformOf(gameObject)->SetLocalPosition(position);
    Camera* camera = Add<Camera>(gameObject, kClassCamera);
    Add<PreCullRecorder>(gameObject, kClassPreCullRecorder);
    // The reset comes before the enabled flag and the depth, which it could otherwise overwrite.
    // Activation comes last, when the camera is fully set up.
    camera->ResetToDefaults();
    camera->SetEnabledStored(true);
    camera->SetDepth(depth);
    gameObject->Activate();
    return camera;
}

PreCullRecorder* CameraTest::RecorderOf(Camera* camera)
{
    return static_cast<PreCullRecorder*>(camera->GetGameObject().FindComponentExactClass(kClassPreCullRecorder));
}

std::vector<std::string> CameraTest::Order()
{
    // Drops lines left by the test's own setup, such as those of an earlier cull.
    SceneLog().clear();
    Driver().RenderOffscreenCameras();
    Driver().RenderCameras();
    return TakeLog();
}
