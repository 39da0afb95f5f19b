// The component through which one UI element hands its geometry to its
// canvas: UIVertex quads, a colour, a material, a texture and a mask flag.
// Changes reach the canvas's elements lazily, flag by flag, when the canvas
// is next prepared for drawing.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/gui/canvas/CanvasBatchData.h"
#include "runtime/scene/gameobject/Component.h"

class Texture;
namespace Qorta
{
class Material;
}

namespace UI
{
class Canvas;

class CanvasRenderer : public Qorta::Component
{
public:
    static constexpr ClassID kClassID = 222;

    // What SyncElements pushes into the elements.
    enum DirtyFlags
    {
        kDirtyRect = 0x001,
        kDirtyMatrix = 0x002,
        kDirtyLocalBounds = 0x004,
        kDirtyMaterial = 0x008,
        kDirtyKind = 0x010,
        kDirtyVertices = 0x020,
        kDirtyColor = 0x040,
        kDirtyGroupAlpha = 0x080,
        kDirtyPrimaryIndex = 0x100,
        kDirtyEvenInactive = 0x200,
        kDirtyAllElement = 0x1FF,
        kDirtyTransform = kDirtyPrimaryIndex | kDirtyGroupAlpha | kDirtyKind | kDirtyMatrix | kDirtyRect, // 0x193
        kDirtyCleared = 0x26D,
    };

    CanvasRenderer(MemoryLabel label, int creationMode);
    ~CanvasRenderer() override;

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    int DynamicClassID() const override { return kClassID; }

    // The same colour still marks the element and queues the renderer.
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetVertices(const UIVertex* vertices, int count);
    void SetMaterial(Qorta::Material* material, Texture* texture);
    Qorta::Material* GetMaterial() const;
    void SetIsMask(bool isMask);
    bool IsMask() const { return m_IsMask; }
    void Clear();
    int GetRelativeDepth() const { return m_MainSlot.IsAttached() ? m_MainSlot.elementIndex : -1; }
    int GetAbsoluteDepth() const { return m_MainSlot.IsAttached() ? m_MainSlot.absoluteDepth : -1; }

    // For the element rebuild: links the renderer when its canvas is the one
    // being rebuilt (kind 2 the un-mask slot); returns the canvas found.
    Canvas* AttachToCanvas(Canvas& canvas, int kind);
    void SyncElements();

    // The canvas found, while it lives.
    Canvas* GetCanvas() const;
    // A canvas leaving its lists lets go of the renderers that named it;
    // they look their canvas up again at the next rebuild.
    void ForgetCanvas() { SetCanvas(nullptr); }
    int GetDirtyFlags() const { return m_DirtyFlags; }
    int GetMaterialID() const { return m_MaterialID; }
    int GetMaskMaterialID() const { return m_MaskMaterialID; }
    int GetUnmaskMaterialID() const { return m_UnmaskMaterialID; }
    int GetVertexCount() const { return m_VertexCount; }
    const ElementSlot& GetMainSlot() const { return m_MainSlot; }

    // The canvas whose dirty list holds this renderer (the manager's mark).
    Canvas* GetQueuedIn() const { return m_QueuedIn; }
    void SetQueuedIn(Canvas* canvas) { m_QueuedIn = canvas; }

    // The nearest canvas on the game object or above it, active or not.
    Canvas* FindCanvas() const;

    static void RegisterClass();
    static void InitializeClass();

    QORTA_DECLARE_OBJECT_SERIALIZE(CanvasRenderer)

private:
    void Queue();
    void MarkDirty(int flags)
    {
        m_DirtyFlags |= flags;
        Queue();
    }
    void CreateStencilMaterials();
    void ReleaseStencilMaterials();
    void OnTransformChanged(int mask);
    void FreeVertices();
    // needs-rebuild on the canvas and up its parents until one that already
    // has elements, that one included.
    static void MarkRebuildUpFrom(Canvas* canvas);
    Canvas* MainSlotCanvas() const;
    void SetCanvas(Canvas* canvas);

    ColorRGBAf m_Color;
    UIVertex* m_Vertices;
    int m_VertexCount;
    int m_MaterialID;
    int m_MaskMaterialID;
    int m_UnmaskMaterialID;
    int m_TextureID;
    int m_DirtyFlags;
    bool m_IsMask;
    // Kept with its instance ID: a canvas destroyed with the hierarchy it
    // stood in cannot reach back to every renderer that named it.
    Canvas* m_Canvas;
    int m_CanvasID;
    Canvas* m_QueuedIn;
    ElementSlot m_MainSlot;
    ElementSlot m_UnmaskSlot;
};
} // namespace UI

void RegisterClass_CanvasRenderer();
