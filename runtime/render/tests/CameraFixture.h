// Camera tests: the renderer scene fixture with the real Camera and
// RenderTexture classes, the camera render driver, and a recorder of the
// cameras' pre-cull messages.
#pragma once

#include "runtime/render/Camera.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/tests/RendererSceneFixture.h"

#include <functional>

enum : ClassID
{
    kClassPreCullRecorder = 235, // base Component: runs onPreCull when its camera culls
};

class PreCullRecorder : public Qorta::Component
{
public:
    PreCullRecorder(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return kClassPreCullRecorder; }
    std::function<void()> onPreCull;
    // With logRender: "<name> pre render" / "<name> post render" in the log.
    bool logRender = false;
    std::function<void()> onPreRender;
    std::function<void()> onPostRender;
    static void RegisterClass();
};

class CameraTest : public RendererSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override;
    void SetUp() override;
    void TearDown() override;
    void RegisterMoreHandlers() override;

    // A camera at the position looking down -z (its local -z), reset to defaults.
    Camera* NewCamera(const char* name, float depth = 0.0f, const Vector3f& position = Vector3f());
    PreCullRecorder* RecorderOf(Camera* camera);
    CameraRenderDriver& Driver() { return *CameraRenderDriverInstance(); }
    std::vector<std::string> Order();
    // Called with the renderer's game object name on "OnWillRenderObject";
    // the scene's renderers want the message while it is set.
    static std::function<void(const std::string&)>& WillRenderHook();
    // Marks every scene entry as wanting "OnWillRenderObject" (what a script
    // with the method gives its renderer).
    void WantWillRenderObject();
};
