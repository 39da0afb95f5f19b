// The renderer scene, renderers and the camera render driver in the player's
// frame and loading seams. A slot a test filled stays as it is.
#include "runtime/gfx/ScreenManager.h"
#include "runtime/player/CoreClassList.h"

#include "runtime/player/PlayerRegistrations.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/render/RenderServices.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/RendererScene.h"

namespace
{
template<class Slot>
void Fill(Slot& slot, Slot value)
{
    if (slot == nullptr)
        slot = value;
}

// The camera render driver's window follows the screen: at the frame's start,
// so scripts and the scripts' mouse events see this frame's screen too, and
// again before the on-screen cameras draw.
void FollowScreenSize()
{
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    const ScreenManager* screen = ScreenManagerPointer();
    if (driver == nullptr || screen == nullptr)
        return;
    const Rectf window(0.0f, 0.0f, float(screen->GetWidth()), float(screen->GetHeight()));
    const Rectf& current = driver->GetWindowRect();
    if (window.width > 0.0f && window.height > 0.0f &&
        (current.width != window.width || current.height != window.height))
        driver->SetWindowRect(window);
}
} // namespace

void InstallRendererRegistrations()
{
    InstallRenderServices();
    RendererSceneSlots& scene = Registered<RendererSceneSlots>();
    Fill(scene.BeginFrameUpdate, +[] {
        if (RendererScene* s = RendererSceneInstance())
            s->NotifyInvisible();
        FollowScreenSize();
    });
    Fill(scene.EndFrameUpdate, +[] {
        if (RendererScene* s = RendererSceneInstance())
            s->ClearIntermediateRenderers();
    });
    Fill(scene.ProcessUpdateList, PrepareSceneForRendering);
    RendererSlots& renderers = Registered<RendererSlots>();
    Fill(renderers.LightmapIndex, +[](Object* object) {
        Renderer* renderer = AsRenderer(object);
        return renderer != nullptr ? renderer->GetLightmapIndex() : -1;
    });
    Fill(renderers.SetLightmapIndex, +[](Object* object, int index) {
        if (Renderer* renderer = AsRenderer(object))
            renderer->SetLightmapIndex(index);
    });
    CameraRenderDriverSlots& cameras = Registered<CameraRenderDriverSlots>();
    Fill(cameras.CreateDriver, CreateCameraRenderDriver);
    Fill(cameras.DestroyDriver, DestroyCameraRenderDriver);
    Fill(cameras.RenderTextureTargetCameras, +[] {
        if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
            driver->RenderOffscreenCameras();
    });
    Fill(cameras.RenderScreenCameras, +[] {
        FollowScreenSize();
        if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
            driver->RenderCameras();
    });
    Fill(cameras.DetachCamerasFromSurfaces, DetachCamerasFromSurfaces);
}
