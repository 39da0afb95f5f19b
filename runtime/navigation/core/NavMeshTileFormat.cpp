// The tile blob check. Stored blobs come from files, bundles and the carving
// builder alike; the mesh patches them in place, so every count and index is
// checked against the bytes before anything is pointed into them.
#include "runtime/navigation/core/NavMeshTileFormat.h"

#include <cmath>
#include <cstring>

// The sum is done in 64 bits so that large 32-bit counts cannot wrap it. A detail triangle takes 8
// bytes because it is stored as four uint16_t values. With vertCount 4, polyCount 1 and every
// other count zero, the result is 104 + 48 + 36 = 188.
int64_t dtTileDataSizeForHeader(const dtMeshHeader& h)
{
    // A negative count would subtract from the total and could hide an oversized array, so all
    // eight are tested before any is added.
    const int32_t counts[] = {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                              h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
    for (int32_t count : counts)
        if (count < 0)
            return -1;
    return (int64_t)sizeof(dtMeshHeader) + 12 * (int64_t)h.vertCount + (int64_t)sizeof(dtPoly) * h.polyCount +
           (int64_t)sizeof(dtLink) * h.maxLinkCount + (int64_t)sizeof(dtPolyDetail) * h.detailMeshCount +
           12 * (int64_t)h.detailVertCount + 8 * (int64_t)h.detailTriCount + (int64_t)sizeof(dtBVNode) * h.bvNodeCount +
           (int64_t)sizeof(dtOffMeshConnection) * h.offMeshConCount;
}

namespace
{
const dtStatus kBadTile = DT_FAILURE | DT_INVALID_PARAM;

// Non-finite positions make every cost NaN, and a search over NaN costs never
// settles; the stored floats must all be finite.
bool AllFinite(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

bool NeighbourEntryValid(uint16_t nei, int32_t polyCount)
{
    // With kDtExtLink set, the remaining bits are a grid direction, so 0x8003 passes and 0x8008
    // fails.
    if (nei & kDtExtLink)
        return (nei & ~kDtExtLink) <= 7;
    // Inner entries hold a polygon index plus one, with 0 for no neighbour, which is why polyCount
    // itself is accepted.
    return nei <= polyCount;
}

// Reads through pointers the caller derived from the header's counts, so the size check has to
// pass before this runs.
dtStatus CheckPolys(const dtMeshHeader& h, const dtPoly* polys, const dtPolyDetail* details, const uint16_t* tris)
{
    for (int32_t i = 0; i < h.polyCount; ++i)
    {
        const dtPoly& p = polys[i];
        const int type = p.getType();
        // Two type bits can give 0 to 3 and six area bits 0 to 63, so both need an upper limit.
        // vertCount is limited here too, before it drives the loop over the six-entry verts and
        // neis.
        if (type > DT_POLYTYPE_OFFMESH_CONNECTION || p.vertCount > kDtMaxVertsPerPoly || p.getArea() >= kDtMaxAreas)
            return kBadTile;
        if (p.vertCount < (type == DT_POLYTYPE_GROUND ? 3 : 2))
            return kBadTile;
        for (int k = 0; k < p.vertCount; ++k)
            if (p.verts[k] >= h.vertCount || !NeighbourEntryValid(p.neis[k], h.polyCount))
                return kBadTile;
        if (type != DT_POLYTYPE_GROUND || (h.flags & kDtTileFlagHeightMesh))
            continue;
        // Ground polygons read their detail sub-mesh by polygon index.
        if (i >= h.detailMeshCount)
            return kBadTile;
        const dtPolyDetail& d = details[i];
        // Both bases are unsigned 32-bit values; widening them first stops a base near the top of
        // the range from wrapping round to a small sum.
        if ((int64_t)d.vertBase + d.vertCount > h.detailVertCount || (int64_t)d.triBase + d.triCount > h.detailTriCount)
            return kBadTile;
        for (int t = 0; t < d.triCount; ++t)
        {
            // Corners number the polygon's own vertices first and its detail vertices after them:
            // with 4 and 3 of these, indices 0 to 6 pass. The fourth value in each record is not a
            // vertex index.
            const uint16_t* tri = &tris[((size_t)d.triBase + t) * 4];
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= p.vertCount + d.vertCount)
                    return kBadTile;
        }
    }
    return DT_SUCCESS;
}
} // namespace

// Each stage relies on the one before: the magic and version need 8 bytes, the counts need the
// whole header, and the arrays are read once the counts are known to fit.
dtStatus dtCheckTileData(const uint8_t* data, int dataSize, uint32_t polyLimit)
{
    if (data == nullptr || dataSize < 8)
        return kBadTile;
    // Copied out rather than read in place because the alignment of data has not been tested yet.
    int32_t magic, version;
    memcpy(&magic, data, 4);
    memcpy(&version, data + 4, 4);
    if (magic != kDtNavMeshMagic)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (version != kDtNavMeshVersion)
        return DT_FAILURE | DT_WRONG_VERSION;
    if (dataSize < (int)sizeof(dtMeshHeader) || (reinterpret_cast<uintptr_t>(data) & 3) != 0)
        return kBadTile;
    const dtMeshHeader& h = *reinterpret_cast<const dtMeshHeader*>(data);
    const int64_t needed = dtTileDataSizeForHeader(h);
    // Bytes beyond the needed length are accepted. polyCount is already known not to be negative,
    // so the cast keeps its value.
    if (needed < 0 || needed > dataSize || (uint32_t)h.polyCount > polyLimit)
        return kBadTile;
    if (h.offMeshBase < 0 || (int64_t)h.offMeshBase + h.offMeshConCount > h.polyCount)
        return kBadTile;

    // This walk must follow the same array order and element sizes as the layout on disk;
    // dtTileDataSizeForHeader has to change along with it.
    const uint8_t* d = data + sizeof(dtMeshHeader);
    d += 12 * (size_t)h.vertCount;
    const dtPoly* polys = reinterpret_cast<const dtPoly*>(d);
    d += sizeof(dtPoly) * (size_t)h.polyCount;
    d += sizeof(dtLink) * (size_t)h.maxLinkCount;
    const dtPolyDetail* details = reinterpret_cast<const dtPolyDetail*>(d);
    d += sizeof(dtPolyDetail) * (size_t)h.detailMeshCount;
    d += 12 * (size_t)h.detailVertCount;
    const uint16_t* tris = reinterpret_cast<const uint16_t*>(d);
    d += 8 * (size_t)h.detailTriCount;
    const dtBVNode* nodes = reinterpret_cast<const dtBVNode*>(d);
    d += sizeof(dtBVNode) * (size_t)h.bvNodeCount;
    const dtOffMeshConnection* cons = reinterpret_cast<const dtOffMeshConnection*>(d);

    if (CheckPolys(h, polys, details, tris) != DT_SUCCESS)
        return kBadTile;
    // Ten consecutive floats are read from walkableHeight: three walkable values, bmin, bmax and
    // bvQuantFactor. A field inserted among them changes what this covers.
    const float* headerFloats = &h.walkableHeight;
    if (!AllFinite(headerFloats, 10) || !AllFinite(reinterpret_cast<const float*>(data + sizeof(dtMeshHeader)), 3 * (size_t)h.vertCount) ||
        !AllFinite(reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(details) + sizeof(dtPolyDetail) * (size_t)h.detailMeshCount),
                   3 * (size_t)h.detailVertCount))
        return kBadTile;
    for (int32_t n = 0; n < h.bvNodeCount; ++n)
    {
        // A value of zero or more is a polygon index; a negative one is a skip distance. Node 2
        // with i = -3 leads to node 5, which may equal bvNodeCount, meaning the end of the walk.
        const int32_t i = nodes[n].i;
        if (i >= 0 ? i >= h.polyCount : (int64_t)n - (int64_t)i > h.bvNodeCount)
            return kBadTile;
    }
    for (int32_t c = 0; c < h.offMeshConCount; ++c)
    {
        const dtOffMeshConnection& con = cons[c];
        // The polygon must lie in the block that starts at offMeshBase. That block was checked
        // against polyCount above, so polys can be indexed on the next step.
        if (con.poly < h.offMeshBase || con.poly >= (int64_t)h.offMeshBase + h.offMeshConCount)
            return kBadTile;
        if (polys[con.poly].getType() != DT_POLYTYPE_OFFMESH_CONNECTION || (con.side > 7 && con.side != 0xFF))
            return kBadTile;
        // A negative traversal cost would let the search relax a cycle for ever.
        if (!AllFinite(con.pos, 8) || con.rad < 0.0f || (con.costOverride < 0.0f && con.costOverride != -1.0f))
            return kBadTile;
    }
    return DT_SUCCESS;
}
