// The tiled mesh: tile slots, the position hash, links inside tiles, across
// borders and to baked off-mesh connections, and the polygon box queries.
#include "runtime/navigation/core/NavMesh.h"

#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshGeometry.h"

#include <cfloat>
#include <cstring>
#include <new>

namespace
{
// Copies the highest set bit of v - 1 into each bit below it, then adds one: 25 becomes 24, is
// filled to 31 and returns 32. Zero wraps to all ones and returns 0, which init replaces by 1.
uint32_t NextPow2(uint32_t v)
{
    v--;
    v |= v >> 1, v |= v >> 2, v |= v >> 4, v |= v >> 8, v |= v >> 16;
    return v + 1;
}

// Rounds up, giving the number of bits that can index v items: 1 gives 0, 5 gives 3 and 8 gives 3.
uint32_t Ilog2(uint64_t v)
{
    uint32_t r = 0;
    while ((1ull << r) < v)
        ++r;
    return r;
}

// The products are taken unsigned so that negative cells wrap instead of overflowing. The mask
// keeps low bits only, so the table size must be a power of two, and different cells can share a
// bucket.
int ComputeTileHash(int x, int y, int mask)
{
    const uint32_t h1 = 0x8da6b343u, h2 = 0xd8163841u;
    return (int)((h1 * (uint32_t)x + h2 * (uint32_t)y) & (uint32_t)mask);
}

uint32_t AllocLink(dtMeshTile* tile)
{
    if (tile->linksFreeList == kDtNullLink)
        return kDtNullLink;
    const uint32_t link = tile->linksFreeList;
    tile->linksFreeList = tile->links[link].next;
    return link;
}

// Overwrites the link's next, so the caller must have read it and unhooked the link from its
// polygon first.
void FreeLink(dtMeshTile* tile, uint32_t link)
{
    tile->links[link].next = tile->linksFreeList;
    tile->linksFreeList = link;
}

// Pushes a link at the head of a polygon's list.
void PushLink(dtMeshTile* tile, dtPoly* poly, dtPolyRef ref, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax)
{
    const uint32_t idx = AllocLink(tile);
    if (idx == kDtNullLink)
        return;
    dtLink& link = tile->links[idx];
    link.ref = ref;
    link.edge = edge;
    link.side = side;
    link.bmin = bmin;
    link.bmax = bmax;
    link.next = poly->firstLink;
    poly->firstLink = idx;
}

// The coordinate that stays constant along a border: x for sides 0 and 4, z for 2 and 6.
float GetSlabCoord(const float* va, int side)
{
    if (side == 0 || side == 4)
        return va[0];
    if (side == 2 || side == 6)
        return va[2];
    return 0.0f;
}

// Reduces an edge to two points of (position along the border, height), the lower position first,
// which OverlapSlabs relies on. The diagonal sides collapse to zero; two such slabs fail the
// overlap test, because its margin makes the span run from 0.01 to -0.01.
void CalcSlabEndPoints(const float* va, const float* vb, float* bmin, float* bmax, int side)
{
    int u;
    if (side == 0 || side == 4)
        u = 2;
    else if (side == 2 || side == 6)
        u = 0;
    else
    {
        bmin[0] = bmin[1] = bmax[0] = bmax[1] = 0.0f;
        return;
    }
    if (va[u] < vb[u])
        bmin[0] = va[u], bmin[1] = va[1], bmax[0] = vb[u], bmax[1] = vb[1];
    else
        bmin[0] = vb[u], bmin[1] = vb[1], bmax[0] = va[u], bmax[1] = va[1];
}

float SlabHeightAt(const float* lo, const float* hi, float u)
{
    const float du = hi[0] - lo[0];
    if (du == 0.0f)
        return lo[1];
    return lo[1] + (hi[1] - lo[1]) * (u - lo[0]) / du;
}

// True when two border edges share a stretch and come close enough in height. The stretch is
// shortened by px at both ends so that edges touching at a corner do not join: 0..2 and 2..4 with
// px 0.01 give 2.01 > 1.99.
bool OverlapSlabs(const float* amin, const float* amax, const float* bmin, const float* bmax, float px, float py)
{
    const float minx = (amin[0] > bmin[0] ? amin[0] : bmin[0]) + px;
    const float maxx = (amax[0] < bmax[0] ? amax[0] : bmax[0]) - px;
    if (minx > maxx)
        return false;
    // Height gaps at the two ends of the shared stretch. Opposite signs mean that the edges cross
    // somewhere between, which joins them however large the gaps are.
    const float dmin = SlabHeightAt(bmin, bmax, minx) - SlabHeightAt(amin, amax, minx);
    const float dmax = SlabHeightAt(bmin, bmax, maxx) - SlabHeightAt(amin, amax, maxx);
    if (dmin * dmax < 0.0f)
        return true;
    // Compared squared to ignore the sign. One end within twice py is enough: with py 0.5, a gap
    // of 1 at either end passes.
    const float thr = (py * 2) * (py * 2);
    return dmin * dmin <= thr || dmax * dmax <= thr;
}

// Maps a position along an edge to a byte, 0 to 255, rounding down: 0.5 becomes 127.
uint8_t QuantizeEdgeFraction(float t)
{
    if (!(t >= 0.0f)) // below 0, or NaN from a zero-length edge
        return 0;
    if (t > 1.0f)
        return 255;
    return (uint8_t)(t * 255.0f);
}

} // namespace

dtNavMesh* dtAllocNavMesh() { return dtNewObject<dtNavMesh>(); }

void dtFreeNavMesh(dtNavMesh* mesh) { dtDeleteObject(mesh); }

// The tile range starts inverted, with the minimum at the largest int and the maximum at the
// smallest, so the first tile added sets both. queryPolygons also reads an inverted range as no
// tile ever added.
dtNavMesh::dtNavMesh()
    : m_linkStores(nullptr), m_params(), m_orig{0, 0, 0}, m_tileWidth(0), m_tileHeight(0), m_maxTiles(0), m_tileLutSize(0),
      m_tileLutMask(0), m_tileCount(0), m_posLookup(nullptr), m_nextFree(nullptr), m_tiles(nullptr), m_saltBits(0),
      m_tileBits(0), m_polyBits(0), m_changeCounter(1), m_minTileX(2147483647), m_minTileY(2147483647),
      m_maxTileX(-2147483647 - 1), m_maxTileY(-2147483647 - 1)
{
}

dtNavMesh::~dtNavMesh() { destroy(); }

void dtNavMesh::destroy()
{
    for (int i = 0; i < m_maxTiles && m_tiles; ++i)
    {
        if (m_tiles[i].flags & DT_TILE_FREE_DATA)
            dtFree(m_tiles[i].data);
        m_tiles[i] = dtMeshTile();
    }
    for (int i = 0; i < m_maxTiles && m_linkStores; ++i)
        freeDynamicLinkStore(m_linkStores[i]);
    dtFree(m_linkStores);
    dtFree(m_posLookup);
    dtFree(m_tiles);
    m_linkStores = nullptr;
    m_posLookup = nullptr;
    m_tiles = nullptr;
    m_nextFree = nullptr;
    // Cleared only now because both loops above need the old count.
    m_maxTiles = 0;
    m_tileCount = 0;
}

// Discards the current mesh before checking the parameters, so a refused call still leaves an
// empty mesh. params sets how a reference's 32 bits are shared, maxTiles how many slots are
// allocated.
dtStatus dtNavMesh::init(const dtNavMeshParams* params, int maxTiles)
{
    destroy();
    m_params = *params;
    dtVcopy(m_orig, params->orig);
    m_tileWidth = params->tileWidth;
    m_tileHeight = params->tileHeight;

    const int64_t paramTiles = params->maxTiles < 1 ? 1 : params->maxTiles;
    const int64_t paramPolys = params->maxPolys < 1 ? 1 : params->maxPolys;
    m_tileBits = Ilog2((uint64_t)paramTiles);
    m_polyBits = Ilog2((uint64_t)paramPolys);
    // At most 22 bits for tile and polygon leave 10 or more for the salt. With 100 tiles and 1000
    // polygons the fields take 7 and 10 bits and the salt gets 15.
    if (m_tileBits + m_polyBits > 22)
        return DT_FAILURE | DT_INVALID_PARAM;
    m_saltBits = 32 - m_tileBits - m_polyBits;
    // Both counts at 1 would leave 32 salt bits, and removeTile shifts 1u by this number, which
    // must stay below 32.
    if (m_saltBits > 31)
        m_saltBits = 31;
    // A slot index must fit in the reference's tile field.
    if (maxTiles < 1 || (int64_t)maxTiles > (1ll << m_tileBits))
        return DT_FAILURE | DT_INVALID_PARAM;

    // About one bucket for every four slots, as a power of two: 100 slots give 25, rounded up to
    // 32. Fewer than four slots give 0, raised to 1 below.
    m_tileLutSize = (int)NextPow2((uint32_t)(maxTiles / 4));
    if (m_tileLutSize == 0)
        m_tileLutSize = 1;
    m_tileLutMask = m_tileLutSize - 1;
    m_linkStores = static_cast<dtDynamicLinkStore*>(dtAlloc(sizeof(dtDynamicLinkStore) * (size_t)maxTiles));
    m_tiles = static_cast<dtMeshTile*>(dtAlloc(sizeof(dtMeshTile) * (size_t)maxTiles));
    m_posLookup = static_cast<dtMeshTile**>(dtAlloc(sizeof(dtMeshTile*) * (size_t)m_tileLutSize));
    if (!m_linkStores || !m_tiles || !m_posLookup)
    {
        dtFree(m_linkStores);
        dtFree(m_tiles);
        dtFree(m_posLookup);
        m_linkStores = nullptr, m_tiles = nullptr, m_posLookup = nullptr;
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    }
    m_maxTiles = maxTiles;
    for (int i = 0; i < maxTiles; ++i)
        m_linkStores[i] = dtDynamicLinkStore{0, nullptr, -1, 0, nullptr, -1, 0, nullptr, -1};
    memset(m_posLookup, 0, sizeof(dtMeshTile*) * (size_t)m_tileLutSize);
    m_nextFree = nullptr;
    // Built backwards, so that the free list hands out slot 0 first. Salts begin at 1 because 0 is
    // reserved: a zero salt is refused by AddNavMeshTile and skipped by removeTile.
    for (int i = maxTiles - 1; i >= 0; --i)
    {
        m_tiles[i] = dtMeshTile();
        m_tiles[i].salt = 1;
        m_tiles[i].next = m_nextFree;
        m_nextFree = &m_tiles[i];
    }
    return DT_SUCCESS;
}

namespace
{
dtStatus CheckSetHeader(const uint8_t* data, int dataSize, dtTileSetHeader& header)
{
    if (data == nullptr || dataSize < (int)sizeof(dtTileSetHeader))
        return DT_FAILURE | DT_INVALID_PARAM;
    memcpy(&header, data, sizeof(header));
    if (header.magic != kDtNavMeshSetMagic)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (header.version != kDtNavMeshSetVersion)
        return DT_FAILURE | DT_WRONG_VERSION;
    // Every record takes at least its 8-byte head.
    if (header.numTiles < 0 || (int64_t)header.numTiles * 8 > (int64_t)dataSize - (int64_t)sizeof(dtTileSetHeader))
        return DT_FAILURE | DT_INVALID_PARAM;
    return DT_SUCCESS;
}

// Walks to the next record; false when its head or its blob runs past the end.
bool ReadRecord(const uint8_t* data, int dataSize, int64_t& offset, dtTileSetRecordHeader& record)
{
    if (offset + (int64_t)sizeof(record) > dataSize)
        return false;
    memcpy(&record, data + offset, sizeof(record));
    // offset is left on the first byte of the blob; the caller adds record.dataSize to reach the
    // next record.
    offset += sizeof(record);
    if (record.dataSize < 0 || offset + record.dataSize > dataSize)
        return false;
    return true;
}

uint8_t* CopyBlob(const uint8_t* source, int size)
{
    uint8_t* copy = static_cast<uint8_t*>(dtAlloc((size_t)size));
    if (copy)
        memcpy(copy, source, (size_t)size);
    return copy;
}
} // namespace

dtStatus dtNavMesh::initFromTileSet(const uint8_t* data, int dataSize)
{
    dtTileSetHeader header;
    const dtStatus checked = CheckSetHeader(data, dataSize, header);
    if (dtStatusFailed(checked))
        return checked;
    // init refuses zero slots, so an empty set is handled here and succeeds with the parameters
    // stored but nothing allocated.
    if (header.numTiles == 0)
    {
        destroy();
        m_params = header.params;
        return DT_SUCCESS;
    }
    const dtStatus status = init(&header.params, header.numTiles);
    if (dtStatusFailed(status))
        return status;
    const dtStatus loaded = addSetTiles(data, dataSize, header.numTiles);
    // A set that fails part way is refused whole: no mesh of half its tiles.
    if (dtStatusFailed(loaded))
        destroy();
    return loaded;
}

dtStatus dtNavMesh::addSetTiles(const uint8_t* data, int dataSize, int numTiles)
{
    int64_t offset = sizeof(dtTileSetHeader);
    for (int i = 0; i < numTiles; ++i)
    {
        dtTileSetRecordHeader record;
        if (!ReadRecord(data, dataSize, offset, record))
            return DT_FAILURE | DT_INVALID_PARAM;
        const int64_t blob = offset;
        // Advanced before the test below, so that skipping an empty record still moves to the next
        // one.
        offset += record.dataSize;
        if (record.tileRef == 0 || record.dataSize == 0)
            continue;
        uint8_t* copy = CopyBlob(data + blob, record.dataSize);
        if (copy == nullptr)
            return DT_FAILURE | DT_OUT_OF_MEMORY;
        // The stored reference puts the tile back in its old slot with its old salt, so polygon
        // references made with it resolve again.
        const dtStatus added = AddNavMeshTile(copy, record.dataSize, DT_TILE_FREE_DATA, record.tileRef, nullptr);
        if (dtStatusFailed(added))
        {
            // A failed add has not taken the blob over.
            dtFree(copy);
            return added;
        }
    }
    return DT_SUCCESS;
}

dtStatus dtNavMesh::ReloadNavMeshSetTile(const uint8_t* data, int dataSize, int n)
{
    dtTileSetHeader header;
    const dtStatus checked = CheckSetHeader(data, dataSize, header);
    if (dtStatusFailed(checked))
        return checked;
    if (n < 0 || n >= header.numTiles || n >= m_maxTiles)
        return DT_FAILURE;
    (void)removeTile(encodePolyId(m_tiles[n].salt, (uint32_t)n, 0), nullptr, nullptr);
    int64_t offset = sizeof(dtTileSetHeader);
    dtTileSetRecordHeader record{};
    for (int i = 0; i <= n; ++i)
    {
        if (!ReadRecord(data, dataSize, offset, record))
            return DT_FAILURE | DT_INVALID_PARAM;
        offset += record.dataSize;
    }
    if (record.tileRef == 0 || record.dataSize == 0)
        return DT_FAILURE;
    uint8_t* copy = CopyBlob(data + offset - record.dataSize, record.dataSize);
    if (copy == nullptr)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    // With lastRef 0 the head of the free list is taken, which is slot n when the removal above
    // succeeded. Its salt has moved on, so references to the old tile no longer resolve.
    const dtStatus added = AddNavMeshTile(copy, record.dataSize, DT_TILE_FREE_DATA, 0, nullptr);
    if (dtStatusFailed(added))
        dtFree(copy);
    return added;
}

// Puts a tile blob into a free slot and joins it to its neighbours. The blob is used in place and
// must outlive the tile; the mesh frees it only after a successful add with DT_TILE_FREE_DATA. A
// nonzero lastRef asks for the slot and salt it names.
dtStatus dtNavMesh::AddNavMeshTile(uint8_t* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result)
{
    if (m_tiles == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    const dtStatus checked = dtCheckTileData(data, dataSize, 1u << m_polyBits);
    if (dtStatusFailed(checked))
        return checked;
    dtMeshHeader* header = reinterpret_cast<dtMeshHeader*>(data);
    if (getTileAt(header->x, header->y, header->layer))
        return DT_FAILURE;
    // Joining and unjoining see at most kDtMaxTilesPerCell tiles of a cell:
    // a tile past them would keep links to neighbours removed since.
    dtMeshTile* cell[kDtMaxTilesPerCell];
    if (getTilesAt(header->x, header->y, cell, kDtMaxTilesPerCell) == kDtMaxTilesPerCell)
        return DT_FAILURE | DT_INVALID_PARAM;

    // Find the slot without taking it yet: nothing may change before the
    // link store's heads exist.
    dtMeshTile* tile = nullptr;
    dtMeshTile* previous = nullptr;
    if (lastRef == 0)
        tile = m_nextFree;
    else
    {
        const uint32_t index = decodePolyIdTile(lastRef);
        if ((int)index >= m_maxTiles)
            return DT_FAILURE | DT_OUT_OF_MEMORY;
        if (decodePolyIdSalt(lastRef) == 0)
            return DT_FAILURE | DT_INVALID_PARAM;
        // The slot is looked for on the free list, not just by index: an occupied slot is not
        // found there and the call fails. previous ends up as the slot before it, for unhooking.
        for (dtMeshTile* t = m_nextFree; t; previous = t, t = t->next)
            if (t == &m_tiles[index])
            {
                tile = t;
                break;
            }
    }
    if (tile == nullptr)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    const int slot = tileIndex(tile);
    // The last step that can fail. From here on the mesh changes and the call runs through to
    // success.
    if (!prepareLinkStore(slot, header->polyCount))
        return DT_FAILURE | DT_OUT_OF_MEMORY;

    if (lastRef == 0)
        m_nextFree = tile->next;
    else
    {
        (previous ? previous->next : m_nextFree) = tile->next;
        tile->salt = decodePolyIdSalt(lastRef);
    }
    tile->next = nullptr;

    // In the table before the joining starts, so the search of its own cell below finds the new
    // tile too and has to skip it.
    const int h = ComputeTileHash(header->x, header->y, m_tileLutMask);
    tile->next = m_posLookup[h];
    m_posLookup[h] = tile;

    // The sections lie back to back in this order, and each pointer depends on the sizes of those
    // before it. The steps of 12 are three floats for a vertex, and 8 is four 16-bit values for a
    // detail triangle.
    uint8_t* d = data + sizeof(dtMeshHeader);
    tile->verts = reinterpret_cast<float*>(d);
    d += 12 * (size_t)header->vertCount;
    tile->polys = reinterpret_cast<dtPoly*>(d);
    d += sizeof(dtPoly) * (size_t)header->polyCount;
    tile->links = reinterpret_cast<dtLink*>(d);
    d += sizeof(dtLink) * (size_t)header->maxLinkCount;
    tile->detailMeshes = reinterpret_cast<dtPolyDetail*>(d);
    d += sizeof(dtPolyDetail) * (size_t)header->detailMeshCount;
    tile->detailVerts = reinterpret_cast<float*>(d);
    d += 12 * (size_t)header->detailVertCount;
    tile->detailTris = reinterpret_cast<uint16_t*>(d);
    d += 8 * (size_t)header->detailTriCount;
    tile->bvTree = header->bvNodeCount ? reinterpret_cast<dtBVNode*>(d) : nullptr;
    d += sizeof(dtBVNode) * (size_t)header->bvNodeCount;
    tile->offMeshCons = reinterpret_cast<dtOffMeshConnection*>(d);

    // Chains the whole link pool into the free list: three links run 0, 1, 2 and end in
    // kDtNullLink.
    tile->linksFreeList = header->maxLinkCount > 0 ? 0 : kDtNullLink;
    for (int i = 0; i < header->maxLinkCount; ++i)
        tile->links[i].next = i + 1 < header->maxLinkCount ? (uint32_t)(i + 1) : kDtNullLink;

    tile->header = header;
    tile->data = data;
    tile->dataSize = dataSize;
    tile->flags = flags;

    // The order matters: connectIntLinks resets firstLink of each polygon, so links pushed before
    // it would be lost.
    connectIntLinks(tile);
    baseOffMeshLinks(tile);

    dtMeshTile* neis[kDtMaxTilesPerCell];
    int nneis = getTilesAt(header->x, header->y, neis, kDtMaxTilesPerCell);
    for (int j = 0; j < nneis; ++j)
    {
        if (neis[j] == tile)
            continue;
        // Each tile stores its own links, so a pair is joined once from either side. Tiles of the
        // same cell have no direction between them, and -1 lets connectExtLinks take border edges
        // of any side.
        connectExtLinks(tile, neis[j], -1);
        connectExtLinks(neis[j], tile, -1);
        connectExtOffMeshLinks(tile, neis[j], -1);
        connectExtOffMeshLinks(neis[j], tile, -1);
    }
    for (int i = 0; i < 8; ++i)
    {
        nneis = getNeighbourTilesAt(header->x, header->y, i, neis, kDtMaxTilesPerCell);
        for (int j = 0; j < nneis; ++j)
        {
            connectExtLinks(tile, neis[j], i);
            connectExtLinks(neis[j], tile, dtOppositeTile(i));
            connectExtOffMeshLinks(tile, neis[j], i);
            connectExtOffMeshLinks(neis[j], tile, dtOppositeTile(i));
        }
    }
    if (result)
        *result = getTileRef(tile);

    m_tileCount++;
    m_minTileX = header->x < m_minTileX ? header->x : m_minTileX;
    m_maxTileX = header->x > m_maxTileX ? header->x : m_maxTileX;
    m_minTileY = header->y < m_minTileY ? header->y : m_minTileY;
    m_maxTileY = header->y > m_maxTileY ? header->y : m_maxTileY;
    return DT_SUCCESS;
}

// Unhooks a tile from the mesh and empties its slot. Links pointing to it are cut in the
// neighbours; its own links vanish with its data. data and dataSize may be null, and they receive
// the blob only when the caller owns it, otherwise null and 0.
dtStatus dtNavMesh::removeTile(dtTileRef ref, uint8_t** data, int* dataSize)
{
    if (ref == 0 || m_tiles == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    const uint32_t index = decodePolyIdTile(ref);
    if ((int)index >= m_maxTiles)
        return DT_FAILURE | DT_INVALID_PARAM;
    dtMeshTile* tile = &m_tiles[index];
    if (tile->salt != decodePolyIdSalt(ref) || tile->header == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;

    unconnectDynamicLinksAround(tile);

    const int h = ComputeTileHash(tile->header->x, tile->header->y, m_tileLutMask);
    dtMeshTile* prev = nullptr;
    for (dtMeshTile* cur = m_posLookup[h]; cur; prev = cur, cur = cur->next)
        if (cur == tile)
        {
            (prev ? prev->next : m_posLookup[h]) = cur->next;
            break;
        }

    dtMeshTile* neis[kDtMaxTilesPerCell];
    int nneis = getTilesAt(tile->header->x, tile->header->y, neis, kDtMaxTilesPerCell);
    for (int j = 0; j < nneis; ++j)
        if (neis[j] != tile)
            unconnectExtLinks(neis[j], tile);
    for (int i = 0; i < 8; ++i)
    {
        nneis = getNeighbourTilesAt(tile->header->x, tile->header->y, i, neis, kDtMaxTilesPerCell);
        for (int j = 0; j < nneis; ++j)
            unconnectExtLinks(neis[j], tile);
    }

    if (tile->flags & DT_TILE_FREE_DATA)
    {
        dtFree(tile->data);
        if (data)
            *data = nullptr;
        if (dataSize)
            *dataSize = 0;
    }
    else
    {
        if (data)
            *data = tile->data;
        if (dataSize)
            *dataSize = tile->dataSize;
    }
    const uint32_t salt = tile->salt;
    *tile = dtMeshTile();
    // A new salt makes references to the removed tile stale. It wraps within its bits and skips 0:
    // with 10 bits, 1023 is followed by 1.
    tile->salt = (salt + 1) & ((1u << m_saltBits) - 1);
    if (tile->salt == 0)
        tile->salt = 1;
    tile->next = m_nextFree;
    m_nextFree = tile;
    m_tileCount--;
    return DT_SUCCESS;
}

// Floors rather than truncates, so positions below the origin get negative cells: at width 10 an
// offset of 25 is cell 2 and -5 is cell -1. Only x and z count.
void dtNavMesh::calcTileLoc(const float* pos, int* tx, int* ty) const
{
    // Clamped so that a far or infinite value still fits the conversion to int.
    const float qx = dtClamp((pos[0] - m_orig[0]) / m_tileWidth, -16777216.0f, 16777216.0f);
    const float qy = dtClamp((pos[2] - m_orig[2]) / m_tileHeight, -16777216.0f, 16777216.0f);
    // NaN (a zero tile size over a zero offset) lands in cell 0.
    *tx = qx == qx ? (int)std::floor(qx) : 0;
    *ty = qy == qy ? (int)std::floor(qy) : 0;
}

dtMeshTile* dtNavMesh::getTileAt(int x, int y, int layer) const
{
    if (m_posLookup == nullptr)
        return nullptr;
    for (dtMeshTile* tile = m_posLookup[ComputeTileHash(x, y, m_tileLutMask)]; tile; tile = tile->next)
        if (tile->header && tile->header->x == x && tile->header->y == y && tile->header->layer == layer)
            return tile;
    return nullptr;
}

int dtNavMesh::getTilesAt(int x, int y, dtMeshTile** tiles, int maxTiles) const
{
    int n = 0;
    if (m_posLookup == nullptr)
        return 0;
    for (dtMeshTile* tile = m_posLookup[ComputeTileHash(x, y, m_tileLutMask)]; tile; tile = tile->next)
        if (tile->header && tile->header->x == x && tile->header->y == y && n < maxTiles)
            tiles[n++] = tile;
    return n;
}

int dtNavMesh::getNeighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const
{
    // Sides turn from +x through +z in eighths, and entries four apart are opposites: 0 is (1, 0)
    // and 4 is (-1, 0).
    static const int kSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    // Stored cells may sit at the ends of the int range: wrap rather than overflow.
    const int nx = (int)((uint32_t)x + (uint32_t)kSteps[side & 7][0]);
    const int ny = (int)((uint32_t)y + (uint32_t)kSteps[side & 7][1]);
    return getTilesAt(nx, ny, tiles, maxTiles);
}

dtTileRef dtNavMesh::getTileRef(const dtMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    return encodePolyId(tile->salt, (uint32_t)tileIndex(tile), 0);
}

// The slot must hold a tile, as the header is read without a test.
dtPolyRef dtNavMesh::encodeOffMeshConnectionRef(int index, int n) const
{
    const dtMeshTile* tile = &m_tiles[index];
    return encodePolyId(tile->salt, (uint32_t)index, (uint32_t)(tile->header->offMeshBase + n));
}

const dtMeshTile* dtNavMesh::getTileByRef(dtPolyRef ref) const
{
    if (ref == 0 || m_tiles == nullptr)
        return nullptr;
    const uint32_t index = decodePolyIdTile(ref);
    if ((int)index >= m_maxTiles || m_tiles[index].salt != decodePolyIdSalt(ref))
        return nullptr;
    return &m_tiles[index];
}

// Each test guards the read that comes after it, and the outputs are written only on success.
dtStatus dtNavMesh::getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    if (ref == 0)
        return DT_FAILURE;
    uint32_t salt, it, ip;
    decodePolyId(ref, salt, it, ip);
    if (m_tiles == nullptr || (int)it >= m_maxTiles || m_tiles[it].salt != salt || m_tiles[it].header == nullptr ||
        ip >= (uint32_t)m_tiles[it].header->polyCount)
        return DT_FAILURE | DT_INVALID_PARAM;
    *tile = &m_tiles[it];
    *poly = &m_tiles[it].polys[ip];
    return DT_SUCCESS;
}

void dtNavMesh::getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    uint32_t salt, it, ip;
    decodePolyId(ref, salt, it, ip);
    *tile = &m_tiles[it];
    *poly = &m_tiles[it].polys[ip];
}

bool dtNavMesh::isValidPolyRef(dtPolyRef ref) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    return dtStatusSucceed(getTileAndPolyByRef(ref, &tile, &poly));
}

// Links polygons that share an edge inside the tile. A neighbour is stored as its index plus 1, so
// 5 means polygon 4; 0 means none, and kDtExtLink marks a border edge that connectExtLinks
// handles.
void dtNavMesh::connectIntLinks(dtMeshTile* tile)
{
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        poly->firstLink = kDtNullLink;
        if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
            continue;
        // PushLink adds at the head, so going backwards leaves the list in edge order: a triangle
        // pushes 2, 1, 0 and reads 0, 1, 2.
        for (int j = poly->vertCount - 1; j >= 0; --j)
        {
            if (poly->neis[j] == 0 || (poly->neis[j] & kDtExtLink))
                continue;
            PushLink(tile, poly, base | (dtPolyRef)(poly->neis[j] - 1), (uint8_t)j, 0xff, 0, 0);
        }
    }
}

// Attaches off-mesh connections to the ground of their own tile: the start point, and the end
// point too when side is 0xff, meaning that it is looked for in this tile.
void dtNavMesh::baseOffMeshLinks(dtMeshTile* tile)
{
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->offMeshConCount; ++i)
    {
        dtOffMeshConnection* con = &tile->offMeshCons[i];
        dtPoly* poly = &tile->polys[con->poly];
        const float ext[3] = {con->rad, tile->header->walkableClimb, con->rad};
        for (int j = 0; j < 2; ++j)
        {
            if (j == 1 && con->side != 0xff)
                break;
            const float* p = &con->pos[j * 3];
            float nearestPt[3];
            const dtPolyRef ref = findNearestPolyInTile(tile, p, ext, nearestPt);
            // The search box is square in xz, so a hit in its corner can be outside the circle:
            // with radius 1, an offset of 0.9 on both axes gives 1.62 > 1 and is dropped.
            if (!ref || dtVdist2DSqr(p, nearestPt) > con->rad * con->rad)
                continue;
            dtVcopy(&tile->verts[poly->verts[j] * 3], nearestPt);
            PushLink(tile, poly, ref, (uint8_t)j, 0xff, 0, 0);
            // The ground at the start gets a link into the connection; the ground at the end gets
            // one only if travel back is allowed.
            if (j == 0 || (con->flags & kDtOffMeshConBidir))
            {
                dtPoly* landing = &tile->polys[decodePolyIdPoly(ref)];
                PushLink(tile, landing, base | (dtPolyRef)con->poly, 0xff, 0xff, 0, 0);
            }
        }
    }
}

// Links border edges of tile to the polygons of target that face them. It writes to tile only, so
// joining two tiles takes a second call with the arguments exchanged.
void dtNavMesh::connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    if (tile == nullptr)
        return;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        const int nv = poly->vertCount;
        for (int j = 0; j < nv; ++j)
        {
            if ((poly->neis[j] & kDtExtLink) == 0)
                continue;
            const int dir = (int)(poly->neis[j] & 0xff);
            if (side != -1 && dir != side)
                continue;
            const float* va = &tile->verts[poly->verts[j] * 3];
            const float* vb = &tile->verts[poly->verts[(j + 1) % nv] * 3];
            dtPolyRef nei[4];
            float neia[4 * 2];
            // The target's matching edges face the other way, hence the opposite side. At most
            // four partners are kept for one edge.
            const int nnei = findConnectingPolys(va, vb, target, dtOppositeTile(dir), nei, neia, 4);
            for (int k = 0; k < nnei; ++k)
            {
                uint8_t bmin = 0, bmax = 0;
                int axis = -1;
                if (dir == 0 || dir == 4)
                    axis = 2;
                else if (dir == 2 || dir == 6)
                    axis = 0;
                // A partner may cover only part of the edge, so the shared part is stored as
                // fractions of it. On an edge from z 0 to 10, a part from 2.5 to 5 gives 0.25 and
                // 0.5, stored as 63 and 127.
                if (axis >= 0)
                {
                    float tmin = (neia[k * 2 + 0] - va[axis]) / (vb[axis] - va[axis]);
                    float tmax = (neia[k * 2 + 1] - va[axis]) / (vb[axis] - va[axis]);
                    // On an edge running towards lower coordinates the fractions come out
                    // reversed: from 10 to 0 the same part gives 0.75 and 0.5.
                    if (tmin > tmax)
                    {
                        const float swap = tmin;
                        tmin = tmax;
                        tmax = swap;
                    }
                    bmin = QuantizeEdgeFraction(tmin);
                    bmax = QuantizeEdgeFraction(tmax);
                }
                PushLink(tile, poly, nei[k], (uint8_t)j, (uint8_t)dir, bmin, bmax);
            }
        }
    }
}

// Finds polygons of tile with a border edge on the given side that meets the edge va-vb. Fills con
// with references and conarea with the shared stretch as pairs of low and high position; matches
// beyond maxcon are left out.
int dtNavMesh::findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side, dtPolyRef* con,
                                   float* conarea, int maxcon) const
{
    if (tile == nullptr)
        return 0;
    float amin[2], amax[2];
    CalcSlabEndPoints(va, vb, amin, amax, side);
    const float apos = GetSlabCoord(va, side);
    const uint16_t m = kDtExtLink | (uint16_t)side;
    int n = 0;
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const dtPoly* poly = &tile->polys[i];
        const int nv = poly->vertCount;
        for (int j = 0; j < nv; ++j)
        {
            if (poly->neis[j] != m)
                continue;
            const float* vc = &tile->verts[poly->verts[j] * 3];
            const float* vd = &tile->verts[poly->verts[(j + 1) % nv] * 3];
            if (std::fabs(apos - GetSlabCoord(vc, side)) > 0.01f)
                continue;
            float bmin[2], bmax[2];
            CalcSlabEndPoints(vc, vd, bmin, bmax, side);
            if (!OverlapSlabs(amin, amax, bmin, bmax, 0.01f, tile->header->walkableClimb))
                continue;
            if (n < maxcon)
            {
                // The stored stretch is the full overlap, without the margin that OverlapSlabs
                // takes off.
                conarea[n * 2 + 0] = amin[0] > bmin[0] ? amin[0] : bmin[0];
                conarea[n * 2 + 1] = amax[0] < bmax[0] ? amax[0] : bmax[0];
                con[n] = base | (dtPolyRef)i;
                n++;
            }
        }
    }
    return n;
}

// Lands the far ends of target's connections on the ground of tile. The start points were handled
// by baseOffMeshLinks when target was added, so only the end point is looked up.
void dtNavMesh::connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    if (tile == nullptr)
        return;
    const uint8_t oppositeSide = (uint8_t)dtOppositeTile(side);
    for (int i = 0; i < target->header->offMeshConCount; ++i)
    {
        dtOffMeshConnection* con = &target->offMeshCons[i];
        if (con->side != oppositeSide)
            continue;
        dtPoly* targetPoly = &target->polys[con->poly];
        const float ext[3] = {con->rad, target->header->walkableClimb, con->rad};
        const float* p = &con->pos[3];
        float nearestPt[3];
        const dtPolyRef ref = findNearestPolyInTile(tile, p, ext, nearestPt);
        if (!ref || dtVdist2DSqr(p, nearestPt) > con->rad * con->rad)
            continue;
        dtVcopy(&target->verts[targetPoly->verts[1] * 3], nearestPt);
        PushLink(target, targetPoly, ref, 1, oppositeSide, 0, 0);
        if (con->flags & kDtOffMeshConBidir)
        {
            dtPoly* landing = &tile->polys[decodePolyIdPoly(ref)];
            PushLink(tile, landing, getPolyRefBase(target) | (dtPolyRef)con->poly, 0xff, (uint8_t)side, 0, 0);
        }
    }
}

// Cuts the links from tile to target. The links of target are left alone, as removeTile is about
// to discard them.
void dtNavMesh::unconnectExtLinks(dtMeshTile* tile, dtMeshTile* target)
{
    if (tile == nullptr || target == nullptr || tile == target)
        return;
    const uint32_t targetNum = (uint32_t)tileIndex(target);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        uint32_t j = poly->firstLink;
        uint32_t pj = kDtNullLink;
        while (j != kDtNullLink)
        {
            // Read first, because FreeLink overwrites next.
            const uint32_t next = tile->links[j].next;
            // Every link of a tile that names another slot goes with that
            // slot's tile, whatever its side: a connection landing from a
            // tile of the same cell links back with side 0xff.
            if (decodePolyIdTile(tile->links[j].ref) == targetNum)
            {
                if (pj == kDtNullLink)
                    poly->firstLink = next;
                else
                    tile->links[pj].next = next;
                FreeLink(tile, j);
            }
            else
                pj = j;
            j = next;
        }
    }
}

dtStatus dtNavMesh::queryPolygons(const float* center, const float* extents, dtQueryCallback* query) const
{
    if (m_tileCount == 0 && m_minTileX > m_maxTileX)
        return DT_SUCCESS;
    float bmin[3], bmax[3];
    dtVsub(bmin, center, extents);
    dtVadd(bmax, center, extents);
    int minx, miny, maxx, maxy;
    calcTileLoc(bmin, &minx, &miny);
    calcTileLoc(bmax, &maxx, &maxy);
    // The box's cells within the cells tiles have ever held: a box beyond
    // them visits nothing.
    minx = minx < m_minTileX ? m_minTileX : minx;
    miny = miny < m_minTileY ? m_minTileY : miny;
    maxx = maxx > m_maxTileX ? m_maxTileX : maxx;
    maxy = maxy > m_maxTileY ? m_maxTileY : maxy;
    dtMeshTile* neis[kDtMaxTilesPerCell];
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x)
        {
            const int nneis = getTilesAt(x, y, neis, kDtMaxTilesPerCell);
            for (int j = 0; j < nneis; ++j)
                queryPolygonsInTile(neis[j], center, extents, query);
        }
    return DT_SUCCESS;
}

// Hands over candidates in groups of up to 32, so process may run several times for one tile, and
// not at all when nothing matches. The arrays are reused between groups and are valid only during
// the call.
void dtNavMesh::queryPolygonsInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                    dtQueryCallback* query) const
{
    static const int kBatch = 32;
    dtPolyRef refs[kBatch];
    dtPoly* polys[kBatch];
    int n = 0;
    const dtPolyRef base = getPolyRefBase(tile);
    float qmin[3], qmax[3];
    dtVsub(qmin, center, extents);
    dtVadd(qmax, center, extents);
    auto report = [&](int i) {
        refs[n] = base | (dtPolyRef)i;
        polys[n] = &tile->polys[i];
        if (++n == kBatch)
        {
            query->process(tile, polys, refs, n);
            n = 0;
        }
    };
    if (tile->bvTree)
    {
        const float* tbmin = tile->header->bmin;
        const float* tbmax = tile->header->bmax;
        const float qfac = tile->header->bvQuantFactor;
        uint16_t bmin[3], bmax[3];
        for (int k = 0; k < 3; ++k)
        {
            const float lo = dtClamp(qmin[k], tbmin[k], tbmax[k]) - tbmin[k];
            const float hi = dtClamp(qmax[k], tbmin[k], tbmax[k]) - tbmin[k];
            // Clamped to the node coordinate range, so absurd factors stay defined.
            const float qlo = dtClamp(qfac * lo, 0.0f, 65535.0f), qhi = dtClamp(qfac * hi + 1, 0.0f, 65535.0f);
            // The lower bound is rounded down to even and the upper one, already raised by 1, up
            // to odd, so rounding can only widen the box. With factor 10, 1.23 to 2.14 becomes 12
            // to 23. NaN opens the range fully.
            bmin[k] = (uint16_t)((int)(qlo == qlo ? qlo : 0) & 0xfffe);
            bmax[k] = (uint16_t)((int)(qhi == qhi ? qhi : 65535) | 1);
        }
        const dtBVNode* node = tile->bvTree;
        const dtBVNode* end = tile->bvTree + tile->header->bvNodeCount;
        // Nodes are stored parents first. A leaf has i >= 0, its polygon; an inner node has the
        // negated number of nodes to skip when the box misses it, so -5 jumps five ahead, past its
        // subtree.
        while (node < end)
        {
            const bool overlap = node->bmin[0] <= bmax[0] && node->bmax[0] >= bmin[0] && node->bmin[1] <= bmax[1] &&
                                 node->bmax[1] >= bmin[1] && node->bmin[2] <= bmax[2] && node->bmax[2] >= bmin[2];
            const bool leaf = node->i >= 0;
            if (leaf && overlap)
                report(node->i);
            if (overlap || leaf)
                node++;
            else
                node += -(int64_t)node->i;
        }
    }
    else
    {
        for (int i = 0; i < tile->header->polyCount; ++i)
        {
            const dtPoly* p = &tile->polys[i];
            if (p->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                continue;
            float bmin[3], bmax[3];
            dtVcopy(bmin, &tile->verts[p->verts[0] * 3]);
            dtVcopy(bmax, bmin);
            for (int j = 1; j < p->vertCount; ++j)
            {
                dtVmin(bmin, &tile->verts[p->verts[j] * 3]);
                dtVmax(bmax, &tile->verts[p->verts[j] * 3]);
            }
            if (qmin[0] <= bmax[0] && qmax[0] >= bmin[0] && qmin[1] <= bmax[1] && qmax[1] >= bmin[1] &&
                qmin[2] <= bmax[2] && qmax[2] >= bmin[2])
                report(i);
        }
    }
    if (n > 0)
        query->process(tile, polys, refs, n);
}

// Returns 0 if the box holds no polygon. nearestPt may be null and is written only when something
// was found.
dtPolyRef dtNavMesh::findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                           float* nearestPt) const
{
    // Every polygon counts here, whatever its flags: landing ignores filters.
    auto closest = [this](const dtMeshTile* t, const dtPoly* p, const float* pos, float* out) {
        closestPointOnPolyInTile(t, (uint32_t)(p - t->polys), pos, out);
    };
    dtNearestPolyCallback<decltype(closest)> nearest(closest, center, 0, false);
    queryPolygonsInTile(tile, center, extents, &nearest);
    if (nearest.m_NearestRef && nearestPt)
        dtVcopy(nearestPt, nearest.m_NearestPoint);
    return nearest.m_NearestRef;
}

// Tries the polygon's triangles and keeps the nearest point. On equal distances the earlier
// triangle wins.
void dtNavMesh::closestPointOnPolyInTile(const dtMeshTile* tile, uint32_t ip, const float* pos, float* closest) const
{
    const dtPoly* poly = &tile->polys[ip];
    float best = FLT_MAX;
    auto consider = [&](const float* a, const float* b, const float* c) {
        float pt[3];
        closestPtPointTriangle(pt, pos, a, b, c);
        const float d = dtVdistSqr(pos, pt);
        if (d < best)
        {
            best = d;
            dtVcopy(closest, pt);
        }
    };
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        // A connection has no surface, only its two end points.
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        dtVcopy(closest, dtVdistSqr(pos, v0) < dtVdistSqr(pos, v1) ? v0 : v1);
        return;
    }
    if (tile->header->flags & kDtTileFlagHeightMesh)
    {
        // Such tiles use the polygon's own vertices as a fan around vertex 0: five vertices give
        // the triangles 0-1-2, 0-2-3 and 0-3-4.
        const float* p0 = &tile->verts[poly->verts[0] * 3];
        for (int i = 1; i + 1 < poly->vertCount; ++i)
            consider(p0, &tile->verts[poly->verts[i] * 3], &tile->verts[poly->verts[i + 1] * 3]);
        return;
    }
    const dtPolyDetail* pd = dtTileDetailOf(tile, poly);
    // A starting value, which stands for a polygon without detail triangles.
    dtVcopy(closest, &tile->verts[poly->verts[0] * 3]);
    for (int j = 0; j < pd->triCount; ++j)
    {
        const float* v[3];
        dtDetailTriangleVerts(tile, poly, j, v);
        consider(v[0], v[1], v[2]);
    }
}
