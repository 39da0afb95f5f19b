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
};
