// The render module's part of the lower modules' seams.
#include "runtime/render/RenderServices.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/ImmediateDrawing.h"
#include "runtime/render/LODManager.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/render/shadows/ShadowMapRendering.h"
#include "runtime/render/loops/ImageFilters.h"
#include "runtime/scene/lod/LODGroupBounds.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/shaders/ShaderPass.h"
#include "runtime/settings/SettingsRegistrations.h"

namespace
{
// The camera the driver is rendering now, if any.
Camera* RenderingCamera()
{
    // The driver may not exist, may hold no camera, or may hold one that is not rendering; each
    // case ends in null, so callers have a single pointer to test.
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    Camera* camera = driver != nullptr ? driver->GetCurrentCamera() : nullptr;
    return camera != nullptr && camera->IsRendering() ? camera : nullptr;
}

bool CurrentCameraPixelRect(int out[4])
{
    // Returns false with out untouched when no camera is rendering, so a caller must test the
    // result before reading the four values.
    Camera* camera = RenderingCamera();
    if (camera == nullptr)
        return false;
    const RectInt rect = RoundRectToPixels(camera->CalcViewportPixelRect(true));
    out[0] = rect.x;
    out[1] = rect.y;
    out[2] = rect.width;
    out[3] = rect.height;
    return true;
}

// The viewport the driver draws to: the rendering camera's, else the window's,
// in the back buffer's row order.
bool BackBufferViewport(int out[4])
{
    CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked();
    // The device is needed as well as the driver, because the flip below takes the current device
    // by reference.
    if (driver == nullptr || !HasCurrentGfxDevice())
        return false;
    Camera* camera = RenderingCamera();
    // Between camera renders the window rectangle stands in, so this succeeds where
    // CurrentCameraPixelRect reports false.
    RectInt rect = RoundRectToPixels(camera != nullptr ? camera->CalcViewportPixelRect(false) : driver->GetWindowRect());
    // The flip works on whole pixels, so it has to follow the rounding and come before the values
    // are copied out.
    FlipRectYForBackBuffer(CurrentGfxDevice(), rect);
    out[0] = rect.x;
    out[1] = rect.y;
    out[2] = rect.width;
    out[3] = rect.height;
    return true;
}

bool GrabPassCameraOf(Tintwork::GrabPassCamera& out)
{
    Camera* camera = RenderingCamera();
    if (camera == nullptr)
        return false;
    // The viewport size is handed on as unrounded floats, while the target rectangle below comes
    // from the other variant of the call and is rounded to whole pixels.
    const Rectf viewport = camera->CalcViewportPixelRect(true);
    out.viewportWidth = viewport.width;
    out.viewportHeight = viewport.height;
    out.hdr = camera->GetHDR();
    const RectInt target = RoundRectToPixels(camera->CalcViewportPixelRect(false));
    out.targetRect[0] = target.x;
    out.targetRect[1] = target.y;
    out.targetRect[2] = target.width;
    out.targetRect[3] = target.height;
    out.projection = camera->GetProjectionMatrix();
    return true;
}

bool CurrentCameraWorldToCamera(Matrix4x4f& out)
{
    Camera* camera = RenderingCamera();
    if (camera == nullptr)
        return false;
    out = camera->GetWorldToCameraMatrix();
    return true;
}

Matrix4x4f RendererLocalToWorld(Qorta::Component& component)
{
    // A renderer is asked first because its matrix may not be that of its own game object: one
    // with a sub-mesh table draws with its static batch root. Other components go by the transform
    // beside them.
    Renderer* renderer = AsRenderer(&component);
    if (renderer != nullptr)
        return renderer->GetLocalToWorldMatrix();
    Transform* transform = component.GetGameObjectPtr()->FindTransformComponent();
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f();
}
// A script's "OnRenderImage" as a camera's image filter: the bridge's call
// (the same for every behaviour) is kept once; the filter names the behaviour.
RenderImageCallback gScriptRenderImage = nullptr;

void RunScriptImageFilter(Qorta::Component* component, RenderTexture* source, RenderTexture* destination)
{
    // The downcast holds because ScriptImageFilter, which pairs this function with a component,
    // takes a MonoBehaviour. With no bridge callback yet, the filter does nothing and the
    // destination is not written here.
    if (gScriptRenderImage != nullptr && component != nullptr)
        gScriptRenderImage(*static_cast<MonoBehaviour*>(component), source, destination);
}

ImageFilter ScriptImageFilter(MonoBehaviour& behaviour, bool transformsToLDR, bool afterOpaque)
{
    // The filter stores a bare pointer to the behaviour, so the behaviour must take its filter off
    // the camera before it is destroyed.
    ImageFilter filter;
    filter.component = &behaviour;
    filter.renderCallback = RunScriptImageFilter;
    filter.transformsToLDR = transformsToLDR;
    filter.afterOpaque = afterOpaque;
    return filter;
}
} // namespace

void InstallRenderTargetCameraSlots()
{
    RenderTargetCameraSlots& targets = Registered<RenderTargetCameraSlots>();
    if (targets.CurrentCameraPixelRect == nullptr)
        targets.CurrentCameraPixelRect = CurrentCameraPixelRect;
    if (targets.BackBufferViewport == nullptr)
        targets.BackBufferViewport = BackBufferViewport;
    if (targets.WindowRectOrigin == nullptr)
        targets.WindowRectOrigin = [](float& x, float& y) {
            // Without a driver x and y keep the values they came in with, so the caller has to
            // initialise them.
            if (const CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
                x = driver->GetWindowRect().x, y = driver->GetWindowRect().y;
        };
}

void InstallRenderServices()
{
    // A function-local static runs its initialiser once per process, so calling the install again
    // fills empty slots but does not create a second LOD manager.
    static const bool kCreated = [] {
        CreateLODManager();
        return true;
    }();
    (void)kCreated;
    LODManagerSlots& lod = Registered<LODManagerSlots>();
    // The slots are plain function pointers, so the lambdas capture nothing and look the manager
    // up on each call. A setting that arrives while there is no manager is dropped.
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
    // Each slot is tested by itself, so a partly filled table gets just its missing entries.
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
            // The node is linked into the driver's own list; with no driver it is not appended and
            // nothing is kept for later.
            if (CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
                driver->AppendRenderObject(node);
        };
    if (scripts.addImageFilter == nullptr)
        scripts.addImageFilter = [](Qorta::Component& component, MonoBehaviour& behaviour, RenderImageCallback callback,
                                    bool transformsToLDR, bool opaque) {
            // The callback is stored before the filter is added, so the filter has something to
            // run from its first use. It stays set after filters are removed, since other
            // behaviours may still share it.
            gScriptRenderImage = callback;
            if (Camera* camera = AsCamera(&component))
                camera->AddImageFilter(ScriptImageFilter(behaviour, transformsToLDR, opaque));
        };
    if (scripts.removeImageFilter == nullptr)
        scripts.removeImageFilter = [](Qorta::Component& component, MonoBehaviour& behaviour, RenderImageCallback) {
            // This slot is given no flags, so both go in as false. The component and the render
            // callback are the fields sure to equal those of the filter that was added.
            if (Camera* camera = AsCamera(&component))
                camera->RemoveImageFilter(ScriptImageFilter(behaviour, false, false));
        };
    InitializeBlitStatics();
    // Also callable alone, for an engine that needs the render targets' slots without the LOD
    // manager and script slots.
    InstallRenderTargetCameraSlots();
    Tintwork::GrabPassHooks& grabs = Tintwork::GetGrabPassHooks();
    if (grabs.currentCamera == nullptr)
        grabs.currentCamera = GrabPassCameraOf;
    ImmediateDrawingSlots& immediate = Registered<ImmediateDrawingSlots>();
    if (immediate.CurrentCameraWorldToCamera == nullptr)
        immediate.CurrentCameraWorldToCamera = CurrentCameraWorldToCamera;
    InstallCameraDepthTextureSlots();
    InstallShadowMapSlots();
}
