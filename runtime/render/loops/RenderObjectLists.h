// The render loops' working records: one QueuedRenderObject per visible
// renderer and material slot, the small pass entries that index them, and
// the orders every loop sorts by. Sorting works on the pass entries, never on
// the records.
#pragma once

#include "runtime/core/memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>

class Shader;
struct CulledNode;
struct RenderLoopState;
struct CameraCullOutput;
namespace Qorta
{
class Material;
}

// Objects above this queue go to the transparent list.
constexpr int kQueueSplitOpaque = 2500;
constexpr int kOpaqueQueueRangeBegin = 0;
constexpr int kOpaqueQueueRangeEnd = 2501;
constexpr int kTransparentQueueRangeBegin = 2501;
constexpr int kTransparentQueueRangeEnd = 5000;

// The values of a pass's "LIGHTMODE" tag.
enum PassLightMode
{
    kPassLightModeAlways = 0,
    kPassLightModeVertex = 1,
    kPassLightModeVertexLM = 2,
    kPassLightModeVertexLMRGBM = 3,
    kPassLightModeForwardBase = 4,
    kPassLightModeForwardAdd = 5,
    kPassLightModePrePassBase = 6,
    kPassLightModePrePassFinal = 7,
    kPassLightModeShadowCaster = 8,
    kPassLightModeShadowCollector = 9,
};

struct QueuedRenderObject
{
    Qorta::Material* material = nullptr;
    int16_t queue = 0;
    uint16_t subsetIndex = 0;
    // -1: the shader's subshader for the loop's path.
    int16_t subShaderIndex = -1;
    uint16_t materialIndex = 0;
    uint16_t lightmapIndex = 255;
    uint16_t rendererSortValue = 0;
    int32_t staticBatchKey = 0;
    // Larger is nearer.
    float sortDistance = 0.0f;
    // Positive in front of the camera.
    float depth = 0.0f;
    const CulledNode* node = nullptr;
    Shader* shader = nullptr;
    int16_t sortingLayer = 0;
    int16_t sortingOrder = 0;
};

typedef DynamicArray<QueuedRenderObject> RenderObjectList;

struct RenderPassEntry
{
    uint32_t objectIndex;
    uint32_t info;
};

// Info bits of the pass entries.
constexpr uint32_t kPassEntryPassMask = 0xFFu;
constexpr uint32_t kPassEntryLightModeShift = 8;
constexpr uint32_t kForwardPassFirst = 1u << 24;
constexpr uint32_t kForwardPassMulti = 1u << 25;
constexpr uint32_t kVertexLitPassFirst = 1u << 16;
constexpr uint32_t kVertexLitPassMulti = 1u << 17;

// Fills the state's two lists from the cull output's visible nodes, in their
// order: one record per material slot, split at the opaque queue limit.
// Nodes with a non-finite scale and slots the replacement tag rejects are left out.
void FillRenderObjectLists(RenderLoopState& state, const CameraCullOutput& cullOutput);

// The loops' orders ("a before b").
bool ForwardOpaqueEntryLess(const QueuedRenderObject* records, const RenderPassEntry& a, const RenderPassEntry& b);
bool ForwardTransparentEntryLess(const QueuedRenderObject* records, const RenderPassEntry& a,
                                 const RenderPassEntry& b);
bool VertexLitOpaqueEntryLess(const QueuedRenderObject* records, const RenderPassEntry& a, const RenderPassEntry& b);
bool VertexLitTransparentEntryLess(const QueuedRenderObject* records, const RenderPassEntry& a,
                                   const RenderPassEntry& b);

enum PassEntryOrder
{
    kPassOrderForwardOpaque,
    kPassOrderForwardTransparent,
    kPassOrderVertexLitOpaque,
    kPassOrderVertexLitTransparent,
};
void SortPassEntries(RenderPassEntry* entries, size_t count, const QueuedRenderObject* records, PassEntryOrder order);
