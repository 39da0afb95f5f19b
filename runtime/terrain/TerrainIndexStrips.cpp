// Patch triangle lists per edge mask, and their cached single strips.
#include "runtime/terrain/TerrainIndexStrips.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/mesh/TriangleStrips.h"

#include <algorithm>

namespace
{
// Builds the triangle list of a 16 x 16 cell patch for an edge mask and keeps it as a cached
// strip. BuildPatchIndexList lays fans along the stitched sides, special pieces at the corners
// that touch them and plain cell pairs over the rest, so the three kinds meet without overlap.
// GetPatchIndexStrip runs it on the first request for a mask and stores the stripified result in
// gStripSlots. ClearStripSlots, registered as both hook callbacks, empties the slots, and later
// requests build again.
struct GridVertex
{
    int i, j;
};
struct GridTriangle
{
    GridVertex a, b, c;
};

// The largest index is 16 + 17 * 16 = 288, so the cached strips can use 16-bit indices.
uint32_t VertexIndex(int i, int j) { return (uint32_t)(j + 17 * i); }

void Emit(std::vector<uint32_t>& out, const GridTriangle& t)
{
    out.push_back(VertexIndex(t.a.i, t.a.j));
    out.push_back(VertexIndex(t.b.i, t.b.j));
    out.push_back(VertexIndex(t.c.i, t.c.j));
}

// The pieces of the corner (0, 16), whose sides are A = i = 0 and B = j = 16;
// c = (1, 15) is the vertex diagonally next to the corner.
const GridTriangle kCornerAFullBStitched[] = {
    { { 0, 16 }, { 1, 15 }, { 0, 15 } }, { { 1, 15 }, { 2, 16 }, { 2, 15 } }, { { 2, 16 }, { 1, 15 }, { 0, 16 } } };
const GridTriangle kCornerAStitchedBFull[] = {
    { { 1, 16 }, { 1, 15 }, { 0, 16 } }, { { 1, 14 }, { 0, 14 }, { 1, 15 } }, { { 0, 16 }, { 1, 15 }, { 0, 14 } } };
const GridTriangle kCornerBothStitched[] = { { { 0, 14 }, { 1, 15 }, { 1, 14 } },
                                             { { 1, 15 }, { 2, 16 }, { 2, 15 } },
                                             { { 0, 16 }, { 1, 15 }, { 0, 14 } },
                                             { { 2, 16 }, { 1, 15 }, { 0, 16 } } };

// The other corners are that one mirrored in i, in j or in both; a single
// mirror turns the winding, so its triangles are written backwards.
void EmitCorner(std::vector<uint32_t>& out, bool aFull, bool bFull, bool mirrorI, bool mirrorJ)
{
    // A corner with both sides full must not come here: it would get the both-stitched piece over
    // cells the grid loop of BuildPatchIndexList covers already.
    const GridTriangle* piece = kCornerBothStitched;
    int count = 4;
    if (aFull && !bFull)
        piece = kCornerAFullBStitched, count = 3;
    else if (!aFull && bFull)
        piece = kCornerAStitchedBFull, count = 3;
    for (int k = 0; k < count; ++k)
    {
        GridTriangle t = piece[k];
        for (GridVertex* v : { &t.a, &t.b, &t.c })
        {
            // Changes the copy, not the shared table. Mirrored in i, (1, 15) becomes (15, 15);
            // mirrored in both, (15, 1).
            if (mirrorI)
                v->i = 16 - v->i;
            if (mirrorJ)
                v->j = 16 - v->j;
        }
        if (mirrorI != mirrorJ)
            std::swap(t.b, t.c);
        Emit(out, t);
    }
}

void EmitStitchedSide(std::vector<uint32_t>& out, int side)
{
    // Six fans of two cells each cover positions 2 to 14; the cells beyond belong to the corners.
    // With k = 0 on side 0 the outer edge runs straight from (0, 2) to (0, 4) and skips (0, 3),
    // which the coarser neighbour does not have.
    for (int k = 0; k < 6; ++k)
    {
        const int p = 2 + 2 * k;
        GridTriangle fan[3];
        switch (side)
        {
        case 0:
            fan[0] = { { 1, p }, { 0, p }, { 1, p + 1 } };
            fan[1] = { { 0, p }, { 0, p + 2 }, { 1, p + 1 } };
            fan[2] = { { 0, p + 2 }, { 1, p + 2 }, { 1, p + 1 } };
            break;
        case 1:
            fan[0] = { { 15, p }, { 15, p + 1 }, { 16, p } };
            fan[1] = { { 16, p }, { 15, p + 1 }, { 16, p + 2 } };
            fan[2] = { { 16, p + 2 }, { 15, p + 1 }, { 15, p + 2 } };
            break;
        case 2:
            fan[0] = { { p, 16 }, { p + 1, 15 }, { p, 15 } };
            fan[1] = { { p + 1, 15 }, { p, 16 }, { p + 2, 16 } };
            fan[2] = { { p + 2, 16 }, { p + 2, 15 }, { p + 1, 15 } };
            break;
        default:
            fan[0] = { { p, 0 }, { p, 1 }, { p + 1, 1 } };
            fan[1] = { { p + 1, 1 }, { p + 2, 0 }, { p, 0 } };
            fan[2] = { { p + 2, 0 }, { p + 1, 1 }, { p + 2, 1 } };
            break;
        }
        for (const GridTriangle& t : fan)
            Emit(out, t);
    }
}

struct StripSlot
{
    int count = 0;
    uint16_t* indices = nullptr;
};
StripSlot gStripSlots[16];

void ClearStripSlots()
{
    for (StripSlot& slot : gStripSlots)
    {
        // Pointers handed out by GetPatchIndexStrip dangle from here on.
        delete[] slot.indices;
        slot = StripSlot();
    }
}

void* gStripCacheHook = AddStartupShutdownHook(&gStripCacheHook, ClearStripSlots, ClearStripSlots, 0);
} // namespace

void BuildPatchIndexList(int mask, std::vector<uint32_t>& indices)
{
    mask &= 15;
    indices.clear();
    indices.reserve(1734);
    for (int side = 0; side < 4; ++side)
        if ((mask & (1 << side)) == 0)
            EmitStitchedSide(indices, side);

    const bool left = (mask & kTerrainEdgeLeft) != 0, right = (mask & kTerrainEdgeRight) != 0;
    const bool top = (mask & kTerrainEdgeTop) != 0, bottom = (mask & kTerrainEdgeBottom) != 0;
    if (!(left && top))
        EmitCorner(indices, left, top, false, false);
    if (!(right && top))
        EmitCorner(indices, right, top, true, false);
    if (!(left && bottom))
        EmitCorner(indices, left, bottom, false, true);
    if (!(right && bottom))
        EmitCorner(indices, right, bottom, true, true);

    // A stitched side gives its outermost row of cells to fans and corners. Mask 0 leaves 14 * 14
    // = 196 cells here; 4 * 12 in fans and 4 * 3 in corners bring the sum to 256.
    const int j0 = bottom ? 0 : 1, j1 = top ? 16 : 15;
    const int i0 = left ? 0 : 1, i1 = right ? 16 : 15;
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i)
        {
            // A step in j adds 1 and a step in i adds 17, so cell (0, 0) gives the triangles 0, 1,
            // 18 and 0, 18, 17.
            const uint32_t v = VertexIndex(i, j);
            indices.insert(indices.end(), { v, v + 1, v + 18, v, v + 18, v + 17 });
        }
}

const uint16_t* GetPatchIndexStrip(int mask, int& count)
{
    StripSlot& slot = gStripSlots[mask & 15];
    if (slot.indices == nullptr)
    {
        std::vector<uint32_t> list, strip;
        BuildPatchIndexList(mask, list);
        // On failure the slot stays empty, so the next call for this mask tries, and logs, again.
        if (!StripifyToSingleStrip(list.data(), (int)list.size(), strip))
        {
            LogStringFormat(kLogModeError, 0, "Terrain patch strip of edge mask %d could not be built", mask & 15);
            count = 0;
            return nullptr;
        }
        slot.indices = new uint16_t[strip.size()];
        std::copy(strip.begin(), strip.end(), slot.indices);
        slot.count = (int)strip.size();
    }
    count = slot.count;
    return slot.indices;
}
