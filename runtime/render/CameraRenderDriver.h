// CameraRenderDriver: the cameras that render each frame, in order: those
// whose target texture resolves (off-screen) first, then the on-screen ones,
// each list by depth (equal depths in the order they were added). Changes
// asked for while a pass walks its list wait until the pass ends. Beside the
// cameras it keeps the current camera, the window rectangle, the objects
// drawn between render queues and the behaviours that get OnRenderObject.
#pragma once

#include "runtime/core/math/Rectf.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/scene/gameobject/BaseBehaviourManager.h"

#include <list>
#include <map>
#include <memory>

class Behaviour;
class Camera;
struct CameraCullOutput;

// Drawn by the render loops when the scene reaches its queue.
class Renderable
{
public:
    virtual ~Renderable() = default;
    virtual void DrawForCamera(CameraCullOutput& output) = 0;
};

class CameraRenderDriver
{
public:
    typedef std::list<int> CameraList;
    typedef std::multimap<int, Renderable*> RenderableMap;

    CameraRenderDriver();
    ~CameraRenderDriver();

    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    void RenderOffscreenCameras();
    void RenderCameras();

    void AddRenderable(Renderable& renderable, int queue);
    void RemoveRenderable(Renderable& renderable);
    const RenderableMap& GetRenderables() const { return m_Renderables; }

    void AppendRenderObject(BehaviourListNode& node) { node.AppendTo(m_RenderObjects); }
    void InvokeOnRenderObject();
    // The call made for each behaviour; scripts by default (tests replace it).
    void (*invokeRenderObject)(Behaviour& behaviour);

    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    const RectInt& GetWindowPixelRect() const { return m_WindowPixelRect; }
    RectInt& WindowPixelRect() { return m_WindowPixelRect; }

    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    const CameraList& GetOnscreenCameras() const { return m_OnscreenCameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }
    bool IsRendering() const { return m_Rendering; }

private:
    void ApplyPendingChanges();
    void RenderOneCamera(Camera* camera);
    static void RemoveID(CameraList& list, int id);

    int m_CurrentCamera = 0;
    CameraList m_OnscreenCameras;
    CameraList m_OffscreenCameras;
    CameraList m_PendingAdditions;
    CameraList m_PendingRemovals;
    bool m_Rendering = false;
    // Each camera's cull output, kept across frames so that its lists keep
    // their storage; dropped when the camera leaves the lists. In use while
    // its camera culls and renders (a nested pass takes one of its own).
    struct CullScratch
    {
        std::unique_ptr<CameraCullOutput> output;
        bool inUse = false;
    };
    std::map<int, CullScratch> m_CullScratch;
    Rectf m_WindowRect{0, 0, 128, 128};
    RectInt m_WindowPixelRect{0, 0, 128, 128};
    RenderableMap m_Renderables;
    BehaviourListLink m_RenderObjects;
};

void CreateCameraRenderDriver();
void DestroyCameraRenderDriver();
CameraRenderDriver* CameraRenderDriverInstance();
CameraRenderDriver* CameraRenderDriverInstanceUnchecked();

// Before the cameras: the renderers' pending scene registrations.
void PrepareSceneForRendering();
