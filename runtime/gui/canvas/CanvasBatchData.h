// The records a canvas keeps of what it draws: the UI vertex it is handed,
// the slots through which canvas renderers own elements, the elements in
// root-canvas space, and per mesh index the batched mesh with its batches'
// materials and texture blocks.
#pragma once

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/math/Vector4f.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

class Mesh;
class MaterialPropertyBlock;

namespace UI
{
// 60 bytes, as scripts hand them over and as the batched mesh is laid out.
struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    uint8_t color[4];
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};
static_assert(sizeof(UIVertex) == 60, "the UI vertex is 60 bytes");

class Canvas;
class CanvasBatchData;

// Element kinds.
enum CanvasElementKind
{
    kElementNormal = 0,
    kElementMask = 1,   // draws and writes the stencil
    kElementUnmask = 2, // restores the stencil after the mask's children
};

// A renderer's link to one element of a canvas; detached is (null, -1, -1, -1).
struct ElementSlot
{
    CanvasBatchData* owner = nullptr;
    int elementIndex = -1;
    int slotIndex = -1;
    int absoluteDepth = -1;

    bool IsAttached() const { return owner != nullptr; }
    void Reset() { *this = ElementSlot(); }
    // Leaves the owner's lists, which then need a rebuild and a batching.
    void Release();
};

struct CanvasElement
{
    int materialID = 0;
    int textureID = 0;
    int primaryIndex = 0;
    Matrix4x4f matrix;
    Vector3f localMin = Vector3f(INFINITY, INFINITY, INFINITY);
    Vector3f localMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    Rectf rect;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float groupAlpha = 1.0f;
    const UIVertex* vertices = nullptr;
    int vertexCount = 0;
    int kind = kElementNormal;
    uint8_t placeholder = 0;

    bool Draws() const { return (vertexCount != 0 && materialID != 0) || placeholder != 0; }
};

class CanvasBatchData
{
public:
    // Appends a fresh element owned by the slot.
    void RegisterElementSlot(ElementSlot& slot);
    // Detaches every slot still owned here and empties both lists.
    void ResetForRebuild();
    // The same, and the lists' memory goes too.
    void Release();

    Canvas* canvas = nullptr; // the canvas that holds this batch data
    Matrix4x4f rootMatrix;
    std::vector<ElementSlot*> slots;
    std::vector<CanvasElement> elements;
    bool needsBatching = false;
    bool needsRebuild = false;
    // A sync changed more than colours and alphas since the last batching.
    bool orderChanged = false;
};

struct BatchedMeshRecord
{
    std::vector<int> materialIDs;
    // One per batch, null for a batch without a live texture.
    std::vector<MaterialPropertyBlock*> propertyBlocks;
    int meshID = 0; // instance ID of "BatchedMesh", 0 while it has none
    std::vector<uint8_t> placeholderFlags;
};

typedef std::map<int, BatchedMeshRecord> BatchedMeshMap;

// Local bounds taken through their eight corners into root space, as x, y,
// width and height.
Rectf RectInRootSpace(const Vector3f& localMin, const Vector3f& localMax, const Matrix4x4f& matrix);
} // namespace UI
