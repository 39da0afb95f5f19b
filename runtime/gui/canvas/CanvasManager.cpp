// CanvasManager: the canvas list, the dirty renderers and the frame passes,
// which it puts in the player loop's hooks and the camera's canvas slot.
#include "runtime/gui/canvas/CanvasManager.h"

#include "runtime/core/utility/Registration.h"
#include "runtime/gfx/CachedShaderNames.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gui/canvas/Canvas.h"
#include "runtime/gui/canvas/CanvasRenderer.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/TaggedReference.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "runtime/scripting/ScriptingInvocation.h"

#include <algorithm>

namespace UI
{
namespace
{
CanvasManager* gManager = nullptr;
// How many renderers ahead of its sync a renderer's game object is asked for
// (the renderer itself twice as far).
constexpr size_t kSyncAhead = 8;

int ModeRank(int mode) { return mode == kRenderModeOverlay ? 0 : (mode == kRenderModeCamera ? 1 : 2); }
} // namespace

bool CanvasOrderLess(const Canvas* a, const Canvas* b)
{
    const int ma = a->GetRenderMode(), mb = b->GetRenderMode();
    if (ma != mb)
        return ModeRank(ma) < ModeRank(mb);
    if (ma == kRenderModeOverlay)
        return a->GetSortingOrder() < b->GetSortingOrder();
    if (ma == kRenderModeCamera)
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    return false;
}

void SetGUIZTestMode(float mode)
{
    if (Tintwork::PropertySheet* sheet = Tintwork::GlobalPropertySheet())
    {
        static const CachedPropertyName kGUIZTestMode("qorta_GUIZTestMode");
        sheet->SetFloatProperty(kGUIZTestMode.Get(), mode);
    }
}

void CanvasManager::AddCanvas(Canvas& canvas)
{
    if (canvas.GetRenderMode() == kRenderModeOverlay)
    {
        auto at = std::find_if(m_Canvases.begin(), m_Canvases.end(),
                               [&](const Canvas* listed) { return listed->GetSortingOrder() > canvas.GetSortingOrder(); });
        m_Canvases.insert(at, &canvas);
        return;
    }
    m_Canvases.push_back(&canvas);
}

void CanvasManager::RemoveCanvas(Canvas& canvas)
{
    auto at = std::find(m_Canvases.begin(), m_Canvases.end(), &canvas);
    if (at != m_Canvases.end())
        m_Canvases.erase(at);
    DropDirtyEntry(&canvas);
}

void CanvasManager::DropDirtyEntry(Canvas* canvas)
{
    auto found = m_DirtyRenderers.find(canvas);
    if (found == m_DirtyRenderers.end())
        return;
    for (CanvasRenderer* renderer : found->second)
        renderer->SetQueuedIn(nullptr);
    if (m_LastDirtyCanvas == canvas)
        m_LastDirtyCanvas = nullptr, m_LastDirtyList = nullptr;
    m_DirtyRenderers.erase(found);
}

void CanvasManager::ForgetCanvasDirtyRenderers(Canvas& canvas) { DropDirtyEntry(&canvas); }

void CanvasManager::RemoveCanvasEverywhere(Canvas& canvas)
{
    m_Canvases.erase(std::remove(m_Canvases.begin(), m_Canvases.end(), &canvas), m_Canvases.end());
    DropDirtyEntry(&canvas);
}

int CanvasManager::IndexOfCanvas(const Canvas& canvas) const
{
    auto at = std::find(m_Canvases.begin(), m_Canvases.end(), &canvas);
    return (int)(at - m_Canvases.begin());
}

void CanvasManager::SortCanvases() { std::sort(m_Canvases.begin(), m_Canvases.end(), CanvasOrderLess); }

void CanvasManager::MarkRendererDirty(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas == nullptr || renderer->GetQueuedIn() == canvas)
        return;
    if (renderer->GetQueuedIn() != nullptr)
        ForgetDirtyRenderer(renderer->GetQueuedIn(), renderer);
    // A frame's changes mostly name one canvas after another: its list is
    // kept at hand (map nodes stay put until their entry is erased).
    if (canvas != m_LastDirtyCanvas)
    {
        m_LastDirtyList = &m_DirtyRenderers[canvas];
        m_LastDirtyCanvas = canvas;
    }
    m_LastDirtyList->push_back(renderer);
    renderer->SetQueuedIn(canvas);
}

void CanvasManager::ForgetDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas == nullptr || renderer->GetQueuedIn() != canvas)
        return;
    renderer->SetQueuedIn(nullptr);
    auto found = m_DirtyRenderers.find(canvas);
    if (found == m_DirtyRenderers.end())
        return;
    std::vector<CanvasRenderer*>& list = found->second;
    list.erase(std::remove(list.begin(), list.end(), renderer), list.end());
}

bool CanvasManager::IsRendererDirty(Canvas* canvas, CanvasRenderer* renderer) const
{
    return canvas != nullptr && renderer->GetQueuedIn() == canvas;
}

void CanvasManager::SyncDirtyRenderers(Canvas& canvas)
{
    auto found = m_DirtyRenderers.find(&canvas);
    if (found == m_DirtyRenderers.end() || found->second.empty())
        return;
    // The list is emptied first: a renderer changed while syncing queues anew.
    m_Syncing.swap(found->second);
    // Each sync writes its own renderer's elements and queues nothing, so
    // the list's order is free and a renderer's mark comes off just before
    // its sync. The renderers and their game objects are blocks of their
    // own: they and the element written are asked for some renderers ahead.
    const size_t count = m_Syncing.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (i + 2 * kSyncAhead < count)
        {
            const char* ahead = reinterpret_cast<const char*>(m_Syncing[i + 2 * kSyncAhead]);
            for (int line = 0; line < 3; ++line)
                __builtin_prefetch(ahead + 64 * line);
        }
        if (i + kSyncAhead < count)
        {
            CanvasRenderer* later = m_Syncing[i + kSyncAhead];
            const TaggedReference& gameObject = later->GameObjectReference();
            if (!gameObject.IsNull() && !gameObject.IsInstanceID())
                __builtin_prefetch(reinterpret_cast<const void*>(gameObject.RawValue()));
            // And the element its sync writes.
            const ElementSlot& slot = later->GetMainSlot();
            if (slot.IsAttached() && slot.elementIndex >= 0 && (size_t)slot.elementIndex < slot.owner->elements.size())
                __builtin_prefetch(&slot.owner->elements[(size_t)slot.elementIndex].color, 1);
        }
        CanvasRenderer* renderer = m_Syncing[i];
        renderer->SetQueuedIn(nullptr);
        renderer->SyncElements();
    }
    m_Syncing.clear();
    auto again = m_DirtyRenderers.find(&canvas);
    if (again != m_DirtyRenderers.end() && again->second.empty())
        again->second.swap(m_Syncing);
}

void CanvasManager::UpdateCanvasRectTransforms()
{
    ForEachLiveCanvas(m_Canvases, [](Canvas& canvas) { canvas.UpdateCanvasRectTransform(false); });
}

void CanvasManager::PlaceCameraSpaceCanvases()
{
    ForEachLiveCanvas(m_Canvases, [](Canvas& canvas) {
        if (canvas.GetRenderMode() != kRenderModeCamera)
            return;
        const int mask = canvas.PlaceOnCameraPlane();
        if (mask != 0)
            if (Transform* transform = canvas.GetTransformPtr())
                transform->SendTransformChanged(mask);
    });
}

void CanvasManager::SendWillRenderCanvases()
{
    if (!IsScriptingRuntimeRunning())
        return;
    // Called before every camera's canvases: the method comes from the
    // scripting manager's record, not from a look-up by name each time.
    ScriptingMethod method = RecordedBuiltinMethod(kBuiltinSendWillRenderCanvases);
    if (method.IsNull())
        return;
    // A handler's exception is logged by the invocation and goes no further.
    ScriptingInvocationNoArgs invocation(method);
    invocation.Call();
}

void CanvasManager::RenderOverlays()
{
    if (!HasCurrentGfxDevice())
        return;
    GfxDevice& device = CurrentGfxDevice();
    if (const CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
    {
        RectInt viewport = RoundRectToPixels(driver->GetWindowRect());
        FlipRectYForBackBuffer(device, viewport);
        device.AssignViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    }
    SetGUIZTestMode(8.0f);
    ForEachLiveCanvas(m_Canvases, [](Canvas& canvas) {
        if (canvas.GetRenderMode() == kRenderModeOverlay)
            canvas.RenderOverlay();
    });
}

void CanvasManager::RenderWorldSpaceCanvases()
{
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    ForEachLiveCanvas(m_Canvases, [&](Canvas& canvas) {
        if (canvas.GetRenderMode() == kRenderModeWorldSpace)
            canvas.RenderForCamera(nullptr, counter, false);
    });
}

void CanvasManager::RenderCameraSpaceCanvases()
{
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    ForEachLiveCanvas(m_Canvases, [&](Canvas& canvas) {
        if (canvas.GetRenderMode() == kRenderModeCamera)
            canvas.RenderForCamera(canvas.GetCamera(), counter, false);
    });
}

void CanvasManager::RenderCanvasesForCamera(Camera& camera)
{
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    ForEachLiveCanvas(m_Canvases, [&](Canvas& canvas) {
        const int mode = canvas.GetRenderMode();
        if (mode == kRenderModeWorldSpace || (mode == kRenderModeCamera && canvas.GetCamera() == &camera))
            canvas.RenderForCamera(&camera, counter, false);
    });
}

namespace
{
template<void (CanvasManager::*Pass)()>
void CallPass()
{
    if (gManager != nullptr)
        (gManager->*Pass)();
}

void PrepareCanvasesForCamera(Camera& camera)
{
    if (gManager == nullptr)
        return;
    const int cameraID = camera.GetInstanceID();
    gManager->PlaceCameraSpaceCanvases();
    gManager->SendWillRenderCanvases();
    // A script reached by placing or by the will-render event may have
    // destroyed the camera being rendered (or the manager, at shutdown).
    if (gManager == nullptr || Object::InstanceIDToObjectNoLock(cameraID) != &camera)
        return;
    gManager->RenderCanvasesForCamera(camera);
}

struct CanvasHook
{
    int slot;
    PlayerLoopHook pass;
};
const CanvasHook kCanvasHooks[] = {
    {kHookAfterTimeUpdate, CallPass<&CanvasManager::UpdateCanvasRectTransforms>},
    {kHookAfterUpdateManager1, CallPass<&CanvasManager::PlaceCameraSpaceCanvases>},
    {kHookAfterUpdateManager2, CallPass<&CanvasManager::SendWillRenderCanvases>},
    {kHookAfterUpdateManager3, CallPass<&CanvasManager::RenderWorldSpaceCanvases>},
    {kHookAfterUpdateManager4, CallPass<&CanvasManager::RenderCameraSpaceCanvases>},
    {kHookAfterCameras, CallPass<&CanvasManager::RenderOverlays>},
};
} // namespace

// A hook or slot a test filled before start-up stays its own; clean-up
// empties only the canvas's.
void CreateCanvasManager()
{
    if (gManager == nullptr)
        gManager = new CanvasManager();
    PlayerLoopHook* hooks = Registered<PlayerLoopHooks>().hooks;
    for (const CanvasHook& hook : kCanvasHooks)
        if (hooks[hook.slot] == nullptr)
            hooks[hook.slot] = hook.pass;
    if (Registered<CameraSlots>().PrepareCanvasesForCamera == nullptr)
        Registered<CameraSlots>().PrepareCanvasesForCamera = PrepareCanvasesForCamera;
}

void DestroyCanvasManager()
{
    PlayerLoopHook* hooks = Registered<PlayerLoopHooks>().hooks;
    for (const CanvasHook& hook : kCanvasHooks)
        if (hooks[hook.slot] == hook.pass)
            hooks[hook.slot] = nullptr;
    if (Registered<CameraSlots>().PrepareCanvasesForCamera == PrepareCanvasesForCamera)
        Registered<CameraSlots>().PrepareCanvasesForCamera = nullptr;
    delete gManager;
    gManager = nullptr;
}

CanvasManager* CanvasManagerInstance() { return gManager; }
} // namespace UI
