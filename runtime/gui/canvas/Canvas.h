// The root of retained UI drawing: a canvas gathers the canvas renderers below
// it into elements, batches them into meshes and is drawn by the canvas
// manager as a screen overlay, on a camera's plane or in the world. Canvases
// nest; a nested one draws at its contents' place in its parent's order
// unless it overrides sorting.
#pragma once

#include "platform/ios/KeptScratch.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/gui/canvas/CanvasBatchData.h"
#include "runtime/gui/canvas/CanvasBatching.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/PPtr.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Camera;
class RectTransform;
class Transform;
namespace Qorta
{
class Material;
}

namespace UI
{
enum CanvasRenderMode
{
    kRenderModeOverlay = 0,
    kRenderModeCamera = 1,
    kRenderModeWorldSpace = 2,
};

class Canvas : public Behaviour
{
public:
    static constexpr ClassID kClassID = 223;

    Canvas(MemoryLabel label, int creationMode);
    ~Canvas() override;

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    int DynamicClassID() const override { return kClassID; }
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    // --- the tree
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    Canvas* GetRootCanvas();
    const Canvas* GetRootCanvas() const { return const_cast<Canvas*>(this)->GetRootCanvas(); }
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    const std::vector<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    float GetOrderIndex() const { return m_OrderIndex; }
    Transform* GetTransformPtr() const;
    RectTransform* GetRectTransform() const;
    void UpdateParentCanvas();

    // --- settings (those of the tree act on the root)
    // The root's mode; camera mode without a live camera counts as overlay.
    int GetRenderMode() const;
    int GetStoredRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode);
    Camera* GetCamera() const; // the root's live camera, or null
    void SetCamera(int cameraInstanceID);
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance);
    float GetScaleFactor() const { return GetRootCanvas()->m_ScaleFactor; }
    void SetScaleFactor(float scale);
    float GetReferencePixelsPerUnit() const { return GetRootCanvas()->m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value);
    bool GetPixelPerfectFlag() const { return m_PixelPerfect; }
    void SetPixelPerfect(bool value);
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    bool IsPixelPerfect() const;
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    uint32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(uint32_t id);
    std::string GetSortingLayerName() const;
    void SetSortingLayerName(const std::string& name);
    int16_t GetSortingLayerValue() const { return m_SortingLayerValue; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }

    // --- placement
    Rectf GetPixelRect() const;
    Matrix4x4f GetOverlayProjection() const;
    void SetOverlayMatrices() const;
    void UpdateCanvasRectTransform(bool placeOnPlane);
    // The change mask of the moves made (sent by the caller).
    int PlaceOnCameraPlane();

    // --- elements and batches
    CanvasBatchData& GetBatchData() { return m_BatchData; }
    const BatchedMeshMap& GetBatchedMeshes() const { return m_BatchedMeshes; }
    static Canvas* OwnerOf(const CanvasBatchData& data) { return data.canvas; }
    void RebuildElements();
    void FillPlaceholderElement(Canvas& nested, CanvasElement& element);
    void AssignAbsoluteDepths();
    float ComputeInheritedAlpha() const;
    // Rebuilds, syncs and batches what changed; whether any batch exists.
    bool PrepareForRender();
    void GetBounds(Vector3f& center, Vector3f& extents);
    void RecomputeRootMatrix();

    // --- drawing
    void RenderOverlay();
    void DrawBatch(const BatchedMeshRecord& record, int index) const;
    void RenderForCamera(Camera* camera, uint16_t& counter, bool placeOnPlane);

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(Canvas)

private:
    void MarkRebuild() { m_BatchData.needsRebuild = true; }
    void MarkBoundsDirtyUp();
    // Out of the canvas list (a root or a canvas overriding sorting) or out
    // of its parent's nested list.
    void LeaveCurrentPlace();
    void NumberTree(int& counter);
    // The batches in mesh-index order: a placeholder batch hands the next
    // nested canvas to nested (none left: nothing), any other batch goes to draw.
    template<class Nested, class Draw>
    void VisitBatches(Nested nested, Draw draw)
    {
        size_t cursor = 0;
        for (const auto& entry : m_BatchedMeshes)
            for (size_t i = 0; i < entry.second.materialIDs.size(); ++i)
            {
                if (entry.second.placeholderFlags[i] == 0)
                    draw(entry.second, (int)i);
                else if (cursor < m_NestedCanvases.size())
                    nested(*m_NestedCanvases[cursor++]);
            }
    }
    void AddBatchRenderer(const BatchedMeshRecord& record, int index, Camera* camera, uint16_t counter, int layer);
    void ReleaseBatches();
    // Lets go of the renderers below that still name this canvas.
    void ForgetRenderers();
    static void OnTransformChanged(Object* receiver, int, MessageData& data);

    int m_RenderMode;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance;
    bool m_PixelPerfect;
    bool m_ReceivesEvents;
    bool m_OverrideSorting;
    bool m_OverridePixelPerfect;
    uint32_t m_SortingLayerID;
    int16_t m_SortingOrder;

    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    Canvas* m_ParentCanvas;
    std::vector<Canvas*> m_NestedCanvases;
    float m_OrderIndex;
    int16_t m_SortingLayerValue;
    CanvasBatchData m_BatchData;
    BatchedMeshMap m_BatchedMeshes;
    BatchOrder m_BatchOrder;
    Vector3f m_BoundsMin;
    Vector3f m_BoundsMax;
    bool m_BoundsDirty;
};

// Calls visit on each canvas of a copy of the list that still lives when its
// turn comes: a script reached through one canvas (a dimension message, a
// will-render handler) may destroy the next ones. The copy's storage is kept
// from frame to frame.
template<class Visit>
void ForEachLiveCanvas(const std::vector<Canvas*>& canvases, Visit visit)
{
    const KeptScratchLease<std::vector<std::pair<Canvas*, int>>> snapshot;
    snapshot->clear();
    for (Canvas* canvas : canvases)
        snapshot->emplace_back(canvas, canvas->GetInstanceID());
    for (const auto& entry : *snapshot)
        if (Object::InstanceIDToObjectNoLock(entry.second) == entry.first)
            visit(*entry.first);
}

// Order of a nested-canvas list.
bool NestedCanvasLess(const Canvas* a, const Canvas* b);

// Made once per run from "UI/Default" and "UI/Default Font".
Qorta::Material* GetDefaultCanvasMaterial();
Qorta::Material* GetDefaultCanvasTextMaterial();
// Forgets the two (their objects go with the run's objects).
void ForgetDefaultCanvasMaterials();
} // namespace UI

void RegisterClass_Canvas();
