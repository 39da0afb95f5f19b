// The render module's part of the lower modules' seams.
#include "runtime/render/RenderServices.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/LODManager.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/scene/lod/LODGroupBounds.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/settings/SettingsRegistrations.h"

namespace
{
bool CameraPixelRect(Object* object, Rectf* out)
{
    Camera* camera = AsCamera(object);
    if (camera == nullptr)
        return false;
    *out = camera->CalcViewportPixelRect(true);
    return true;
}

bool WindowRect(Rectf* out)
{
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    if (driver == nullptr)
        return false;
    *out = driver->GetWindowRect();
    return true;
}

bool CurrentCameraPixelRect(int out[4])
{
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    Camera* camera = driver != nullptr ? driver->GetCurrentCamera() : nullptr;
    if (camera == nullptr || !camera->IsRendering())
        return false;
    const RectInt rect = RoundRectToPixels(camera->CalcViewportPixelRect(true));
    out[0] = rect.x;
    out[1] = rect.y;
    out[2] = rect.width;
    out[3] = rect.height;
    return true;
}

Matrix4x4f RendererLocalToWorld(Qorta::Component& component)
{
    Renderer* renderer = AsRenderer(&component);
    if (renderer != nullptr)
        return renderer->GetLocalToWorldMatrix();
    Transform* transform = component.GetGameObjectPtr()->FindTransformComponent();
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f();
}
} // namespace

void InstallRenderServices()
{
    static const bool kCreated = [] {
        CreateLODManager();
        return true;
    }();
    (void)kCreated;
    LODManagerSlots& lod = Registered<LODManagerSlots>();
    if (lod.SetLODBias == nullptr)
        lod.SetLODBias = [](float bias) {
            if (LODManager* manager = LODManagerInstance())
                manager->SetLODBias(bias);
        };
    if (lod.SetMaximumLODLevel == nullptr)
        lod.SetMaximumLODLevel = [](int level) {
            if (LODManager* manager = LODManagerInstance())
                manager->SetMaximumLODLevel(level);
        };
    LODServices& services = GetLODServices();
    if (services.RendererLocalToWorld == nullptr)
        services.RendererLocalToWorld = RendererLocalToWorld;
    if (services.SetForcedLODMask == nullptr)
        services.SetForcedLODMask = [](int index, uint32_t mask) {
            if (LODManager* manager = LODManagerInstance())
                manager->SetForcedMask(index, mask);
        };
    ScriptCameraSlots& scripts = Registered<ScriptCameraSlots>();
    if (scripts.appendRenderObject == nullptr)
        scripts.appendRenderObject = [](BehaviourListNode& node) {
            if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
                driver->AppendRenderObject(node);
        };
    ViewportHelperHooks& viewport = GetViewportHelperHooks();
    if (viewport.cameraPixelRect == nullptr)
        viewport.cameraPixelRect = CameraPixelRect;
    if (viewport.windowRect == nullptr)
        viewport.windowRect = WindowRect;
    RenderTargetCameraSlots& targets = Registered<RenderTargetCameraSlots>();
    if (targets.CurrentCameraPixelRect == nullptr)
        targets.CurrentCameraPixelRect = CurrentCameraPixelRect;
}
