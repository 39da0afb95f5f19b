// The index strips of terrain patches. Every patch at every level of detail
// is drawn from the same 17 x 17 vertices (vertex (i, j) is j + 17 i); each
// of the 4 edge-mask bits says one side is drawn at full resolution (set) or
// stitched to a neighbour one level coarser (clear), using only every second
// vertex of that side so no crack opens. The strip of each mask is built once
// and kept for the life of the process.
#pragma once

#include <cstdint>
#include <vector>

enum TerrainEdgeMask
{
    kTerrainEdgeLeft = 1,   // i = 0, toward -x
    kTerrainEdgeRight = 2,  // i = 16, toward +x
    kTerrainEdgeTop = 4,    // j = 16, toward +z
    kTerrainEdgeBottom = 8, // j = 0, toward -z
};

// The triangle list of a mask: every one of the 256 cells once, one winding.
void BuildPatchIndexList(int mask, std::vector<uint32_t>& indices);
// The cached strip of mask & 15 and its index count (0 if it could not be built).
const uint16_t* GetPatchIndexStrip(int mask, int& count);
