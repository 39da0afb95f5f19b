// CameraRenderDriver: camera order, the two passes, renderables and the
// OnRenderObject walk.
#include "runtime/render/CameraRenderDriver.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/RenderTexture.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraCullOutput.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/RendererScene.h"
#include "runtime/scripting/MonoBehaviour.h"

#include <algorithm>

namespace
{
// Cameras are held as instance IDs and turned back into pointers at each use, so a camera
// destroyed by a script is met as null rather than as a dangling pointer. Both passes raise
// m_Rendering, walk one list through RenderOneCamera (or RenderStereo) and end in
// ApplyPendingChanges, which replays the additions and removals queued meanwhile. The scene's
// pending rebuild is applied before each camera and its deferred removals after it, so the driver
// does neither between a camera's cull and its draw. The cull outputs sit in m_CullScratch under
// the same IDs.
CameraRenderDriver* gDriver = nullptr;

Camera* ResolveCamera(int id) { return AsCamera(Object::InstanceIDToObjectNoLock(id)); }

void InvokeScriptRenderObject(Behaviour& behaviour)
{
    MonoBehaviour* script = dynamic_cast<MonoBehaviour*>(&behaviour);
    if (script == nullptr || script->GetInstance() == nullptr)
        return;
    // Asked at the moment of the call, because an earlier behaviour in the same walk may have
    // deactivated this game object.
    Qorta::GameObject* gameObject = script->GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        script->CallRenderObject();
}
} // namespace

void CreateCameraRenderDriver()
{
    if (gDriver == nullptr)
        gDriver = new CameraRenderDriver();
}

void DestroyCameraRenderDriver()
{
    // Clearing the pointer lets a later create call build a new driver; until then both instance
    // getters return null.
    delete gDriver;
    gDriver = nullptr;
}

CameraRenderDriver* CameraRenderDriverInstance() { return gDriver; }
CameraRenderDriver* CameraRenderDriverInstanceUnchecked() { return gDriver; }

void PrepareSceneForRendering() { Renderer::ProcessUpdateList(); }

CameraRenderDriver::CameraRenderDriver() : invokeRenderObject(InvokeScriptRenderObject)
{
    m_RenderObjects.MakeEmptyRing();
}

CameraRenderDriver::~CameraRenderDriver()
{
    // The nodes belong to the behaviours.
    while (!m_RenderObjects.IsEmptyRing())
        m_RenderObjects.next->Unlink();
}

// list::remove does nothing for an ID that is absent, so callers need not check membership first.
void CameraRenderDriver::RemoveID(CameraList& list, int id) { list.remove(id); }

Camera* CameraRenderDriver::GetCurrentCamera() const { return ResolveCamera(m_CurrentCamera); }
// ID 0 stands for no camera.
void CameraRenderDriver::SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0; }

void CameraRenderDriver::AddCamera(Camera& camera)
{
    const int id = camera.GetInstanceID();
    if (m_Rendering)
    {
        // The latest request wins: the addition cancels a waiting removal. An ID queued twice does
        // no harm, since the replayed AddCamera takes it out of the lists before inserting it.
        RemoveID(m_PendingRemovals, id);
        m_PendingAdditions.push_back(id);
        return;
    }
    RemoveID(m_PendingAdditions, id);
    RemoveID(m_PendingRemovals, id);
    // Leaving both lists first turns a repeated add into a move, which puts the camera in its
    // place for its present depth and target.
    RemoveID(m_OnscreenCameras, id);
    RemoveID(m_OffscreenCameras, id);
    CameraList& list = camera.GetTargetTexture() != nullptr ? m_OffscreenCameras : m_OnscreenCameras;
    auto it = list.begin();
    for (; it != list.end(); ++it)
    {
        Camera* other = ResolveCamera(*it);
        // Stops at the first strictly greater depth: among depths 0, 1, 1, 3 a new camera of depth
        // 1 goes just before the 3. IDs that no longer resolve are stepped over.
        if (other != nullptr && other->GetDepth() > camera.GetDepth())
            break;
    }
    list.insert(it, id);
}

void CameraRenderDriver::RemoveCamera(Camera& camera)
{
    const int id = camera.GetInstanceID();
    RemoveID(m_PendingAdditions, id);
    RemoveID(m_PendingRemovals, id);
    // A pass is iterating over one of the lists, and erasing the element it stands on would break
    // that loop.
    if (m_Rendering)
        m_PendingRemovals.push_back(id);
    else
    {
        RemoveID(m_OnscreenCameras, id);
        RemoveID(m_OffscreenCameras, id);
        auto scratch = m_CullScratch.find(id);
        // An output in use is still referenced by a RenderOneCamera call further up the stack.
        if (scratch != m_CullScratch.end() && !scratch->second.inUse)
            m_CullScratch.erase(scratch);
    }
    if (ResolveCamera(m_CurrentCamera) == &camera)
        m_CurrentCamera = m_OnscreenCameras.empty() ? 0 : m_OnscreenCameras.front();
}

void CameraRenderDriver::ApplyPendingChanges()
{
    CameraList removals;
    // RemoveCamera edits m_PendingRemovals itself, so the walk runs over a swapped-out copy.
    // m_Rendering must already be false here, or the calls would just queue again.
    removals.swap(m_PendingRemovals);
    for (int id : removals)
    {
        if (Camera* camera = ResolveCamera(id))
            RemoveCamera(*camera);
        // A camera destroyed while it rendered leaves its scratch behind.
        auto scratch = m_CullScratch.find(id);
        if (scratch != m_CullScratch.end() && !scratch->second.inUse)
            m_CullScratch.erase(scratch);
    }
    CameraList additions;
    // An ID waits in at most one of the two queues, because AddCamera and RemoveCamera each cancel
    // the other's entry.
    additions.swap(m_PendingAdditions);
    for (int id : additions)
        if (Camera* camera = ResolveCamera(id))
            AddCamera(*camera);
}

void CameraRenderDriver::RenderOneCamera(Camera* camera)
{
    if (camera == nullptr)
    {
        m_CurrentCamera = 0;
        return;
    }
    SetCurrentCamera(camera);
    const int id = camera->GetInstanceID();
    CullScratch& scratch = m_CullScratch[id];
    std::unique_ptr<CameraCullOutput> nested;
    if (scratch.output == nullptr)
        scratch.output = std::make_unique<CameraCullOutput>();
    CameraCullOutput* output = scratch.output.get();
    if (scratch.inUse)
    {
        // This camera is already culling or rendering further up the stack, so its output must not
        // be reset; the nested call works on a temporary one.
        nested = std::make_unique<CameraCullOutput>();
        output = nested.get();
    }
    else
        output->Reset();
    // Remembered because the next line sets the flag: a nested call must leave it set for the
    // outer call, which still uses the output.
    const bool held = !scratch.inUse;
    scratch.inUse = true;
    if (camera->GetEnabled())
        camera->Cull(*output);
    // Culling runs scripts that may disable or destroy the camera.
    camera = ResolveCamera(id);
    if (camera != nullptr && camera->GetEnabled())
        camera->Render(*output, kRenderFlagSetRenderTarget);
    // The map's nodes stay where they are while others join it.
    if (held)
        m_CullScratch[id].inUse = false;
}

void CameraRenderDriver::RenderOffscreenCameras()
{
    m_Rendering = true;
    // Camera::SetupRender writes each camera's rectangle here, so without the restore below the
    // last off-screen camera's would remain.
    const RectInt savedPixelRect = m_WindowPixelRect;
    RendererScene* scene = RendererSceneInstance();
    for (int id : m_OffscreenCameras)
    {
        if (scene != nullptr)
            scene->ApplyPendingRebuild();
        RenderOneCamera(ResolveCamera(id));
        if (scene != nullptr)
            scene->ApplyDeferredRemovals();
    }
    m_WindowPixelRect = savedPixelRect;
    m_Rendering = false;
    ApplyPendingChanges();
}

void CameraRenderDriver::RenderCameras()
{
    m_Rendering = true;
    RendererScene* scene = RendererSceneInstance();
    bool rendered = false;
    for (int id : m_OnscreenCameras)
    {
        if (scene != nullptr)
            scene->ApplyPendingRebuild();
        Camera* camera = ResolveCamera(id);
        rendered = rendered || (camera != nullptr && camera->GetEnabled());
        if (camera != nullptr && camera->GetEnabled() && camera->GetStereoEnabled())
        {
            // RenderStereo culls each eye into outputs of its own and bypasses RenderOneCamera, so
            // the current camera is set here.
            SetCurrentCamera(camera);
            camera->RenderStereo(kRenderFlagSetRenderTarget);
        }
        else
            RenderOneCamera(camera);
        if (scene != nullptr)
            scene->ApplyDeferredRemovals();
    }
    // A frame that no camera draws still starts from known pixels.
    if (!rendered && HasCurrentGfxDevice())
    {
        // The clear has to reach the back buffer, not a texture left active by an earlier pass.
        RenderTexture::SetActive(nullptr);
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        CurrentGfxDevice().ClearTargets(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, black, 1.0f, 0);
    }
    m_Rendering = false;
    ApplyPendingChanges();
}

void CameraRenderDriver::AddRenderable(Renderable& renderable, int queue)
{
    // upper_bound places the entry after those of the same queue, which therefore stay in the
    // order they were added.
    m_Renderables.insert(m_Renderables.upper_bound(queue), RenderableMap::value_type(queue, &renderable));
}

void CameraRenderDriver::RemoveRenderable(Renderable& renderable)
{
    // The queue is not passed in, so the whole map is searched; an object added under several
    // queues leaves them all.
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
        it = it->second == &renderable ? m_Renderables.erase(it) : std::next(it);
}

void CameraRenderDriver::InvokeOnRenderObject()
{
    // The splice below needs at least one node, since an empty ring's links lead back to its own
    // head.
    if (m_RenderObjects.IsEmptyRing())
        return;
    // Behaviours may join or leave during the walk: each node goes back onto
    // the driver's ring just before its call.
    BehaviourListLink local;
    local.MakeEmptyRing();
    local.next = m_RenderObjects.next;
    local.previous = m_RenderObjects.previous;
    local.next->previous = &local;
    local.previous->next = &local;
    m_RenderObjects.MakeEmptyRing();
    while (!local.IsEmptyRing())
    {
        BehaviourListNode* node = static_cast<BehaviourListNode*>(local.next);
        // A behaviour that joins during the walk lands on the driver's ring, not the local one, so
        // it is first called in the next walk.
        node->AppendTo(m_RenderObjects);
        if (node->behaviour != nullptr && invokeRenderObject != nullptr)
            invokeRenderObject(*node->behaviour);
    }
    while (!local.IsEmptyRing())
        local.next->Unlink();
}

void CameraRenderDriver::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    for (int id : m_OnscreenCameras)
        if (Camera* camera = ResolveCamera(id))
            camera->ResetAspectIfImplicit();
}
