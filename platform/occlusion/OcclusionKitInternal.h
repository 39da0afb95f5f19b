// The occlusion layer's loaded data and query object, shared by the layer's
// own files (the portal query, the shadow-caster culler). Not for callers.
#pragma once

#include "platform/occlusion/OcclusionKit.h"

#include <cstdint>
#include <vector>

struct OcclusionBox
{
    float minimum[3];
    float maximum[3];
};

struct OcclusionCell
{
    OcclusionBox box;
    uint32_t firstListed;
    uint32_t listedCount;
};

struct OcclusionObject
{
    uint32_t userIndex;
    OcclusionBox box;
};

struct OcclusionKitPortal
{
    uint32_t userIndex;
    uint32_t cells[2];
    OcclusionBox box;
};

struct OcclusionData
{
    std::vector<uint8_t> bytes;
    bool deprecated = false;
    std::vector<OcclusionCell> cells;
    std::vector<uint32_t> listed;
    std::vector<OcclusionObject> objects;
    std::vector<OcclusionKitPortal> portals;
    // The portals touching each cell: those of cell c are
    // cellPortals[cellPortalStart[c] .. cellPortalStart[c + 1]).
    std::vector<uint32_t> cellPortalStart;
    std::vector<uint32_t> cellPortals;
};

struct OcclusionQuery
{
    const OcclusionData* data;
    const uint8_t* portalBits;
    uint32_t settings;
    // Scratch in the rest of the block: a queue of cells and a reached byte a cell.
    uint32_t* queue;
    uint8_t* reached;
    uint8_t* objectMarks;
    bool anyReached;
    OcclusionFrustum frustum; // of the last query, for the box test
};
