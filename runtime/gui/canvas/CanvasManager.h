// The UI module's one canvas manager: the list of canvases that draw on their
// own (root canvases and nested ones that override sorting), the renderers
// whose changes wait for their canvas's next preparation, and the frame's
// entry points that place, rebuild, batch and draw canvases.
#pragma once

#include <map>
#include <vector>

class Camera;

namespace UI
{
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    // Overlays go before the first listed canvas of a greater sorting order.
    void AddCanvas(Canvas& canvas);
    // Its first occurrence; its dirty renderers are forgotten with it.
    void RemoveCanvas(Canvas& canvas);
    // Every occurrence and every trace of it (a canvas being destroyed).
    void RemoveCanvasEverywhere(Canvas& canvas);
    void ForgetCanvasDirtyRenderers(Canvas& canvas);
    // Position in the list; its length when absent.
    int IndexOfCanvas(const Canvas& canvas) const;
    void SortCanvases();
    const std::vector<Canvas*>& GetCanvases() const { return m_Canvases; }

    void MarkRendererDirty(Canvas* canvas, CanvasRenderer* renderer);
    void ForgetDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer);
    void SyncDirtyRenderers(Canvas& canvas);
    bool IsRendererDirty(Canvas* canvas, CanvasRenderer* renderer) const;

    // --- the frame
    void UpdateCanvasRectTransforms();
    void PlaceCameraSpaceCanvases();
    void SendWillRenderCanvases();
    void RenderOverlays();
    void RenderWorldSpaceCanvases();
    void RenderCameraSpaceCanvases();
    void RenderCanvasesForCamera(Camera& camera);

private:
    void DropDirtyEntry(Canvas* canvas);

    std::vector<Canvas*> m_Canvases;
    // Each canvas's renderers in the order of their addresses when synced;
    // a renderer knows the canvas it is queued in, so a second change of the
    // same frame costs nothing and the lists keep their memory.
    std::map<Canvas*, std::vector<CanvasRenderer*>> m_DirtyRenderers;
    std::vector<CanvasRenderer*> m_Syncing;
};

// Overlay canvases first, then camera ones (farther first), then world ones.
bool CanvasOrderLess(const Canvas* a, const Canvas* b);

void CreateCanvasManager();
void DestroyCanvasManager();
CanvasManager* CanvasManagerInstance();
// The global "qorta_GUIZTestMode" the UI shaders test depth with.
void SetGUIZTestMode(float mode);
} // namespace UI
