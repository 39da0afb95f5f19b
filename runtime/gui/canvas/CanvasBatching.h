// Canvas batching: elements get depths from their overlaps with those drawn
// before them, are sorted by depth, material and texture, cut into batches of
// one material and texture, and written into shared meshes of at most 65535
// vertices, one sub-mesh per batch.
#pragma once

#include "runtime/gui/canvas/CanvasBatchData.h"

#include <vector>

namespace UI
{
constexpr int kMaxBatchedMeshVertices = 65535;

struct BatchRecord
{
    int vertexCount = 0;
    int firstElement = 0; // into the sorted copies
    int elementCount = 0;
    bool drawn = true; // false for a nested-canvas placeholder
};

// depths[i]: -1 for an element that does not draw, else its overlap depth.
void ComputeElementDepths(const CanvasElement* elements, int count, std::vector<int>& depths);
// The drawing elements sorted and cut into batches.
void SortAndFormBatches(const CanvasElement* elements, int count, std::vector<const CanvasElement*>& sorted,
                        std::vector<BatchRecord>& batches);
// Rewrites the map's meshes from the elements; count 0 draws nothing.
void BuildBatches(const CanvasElement* elements, int count, float alpha, BatchedMeshMap& map);
// Destroys each entry's mesh and property blocks; the entries stay.
void ClearBatchedMeshes(BatchedMeshMap& map);
} // namespace UI
