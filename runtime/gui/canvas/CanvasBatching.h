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
// A canvas's sorted elements and batches, kept from one batching to the next
// while only colours and alphas change: the overlap depths cost more than the
// mesh they order.
struct BatchOrder
{
    std::vector<const CanvasElement*> sorted;
    std::vector<BatchRecord> batches;
    int count = -1; // the element count they were made from; -1 none
    void Forget()
    {
        sorted.clear();
        batches.clear();
        count = -1;
    }
};

// Rewrites the map's meshes from the elements; count 0 draws nothing. With
// an order that is neither to be redone nor made from another count, its
// sort and batches are used as they are.
void BuildBatches(const CanvasElement* elements, int count, float alpha, BatchedMeshMap& map,
                  BatchOrder* order = nullptr, bool reorder = true);
// Destroys each entry's mesh and property blocks; the entries stay.
void ClearBatchedMeshes(BatchedMeshMap& map);
} // namespace UI
