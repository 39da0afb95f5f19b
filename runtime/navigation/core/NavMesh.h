// The tiled navigation mesh: tiles on a 2D grid (x, and z called y), linked
// across their borders, baked off-mesh connections landed on polygons, and
// run-time off-mesh links kept per tile slot beside the blobs. No locks: it
// changes only on the main thread, and readers run only while it does not.
#pragma once

#include "runtime/navigation/core/NavMeshStatus.h"
#include "runtime/navigation/core/NavMeshTileFormat.h"

#include <cstdint>

static const int kDtMaxTilesPerCell = 32;

// The run-time links of one tile slot's polygons and the dynamic off-mesh
// links that start in it. Both pools only grow; their free lists are rebuilt
// when a tile comes into the slot.
struct dtDynamicOffMeshLink
{
    float pos[6];
    float rad;
    float costOverride;
    uint16_t poly;
    uint8_t flags;
    uint8_t side;
    int32_t userId;
    int32_t firstLink;
    float startPoint[3];
    float endPoint[3];
    uint16_t linkType;
    uint32_t areaMask;
    uint8_t area;
    int32_t next;
    // Set while the record is on the live list: a removed link's reference no
    // longer resolves, and a second removal does not free it twice.
    uint8_t live;
};

struct dtDynamicLinkStore
{
    int32_t polyCount;
    int32_t* heads;
    int32_t linkFreeList;
    int32_t linkCapacity;
    dtLink* links;
    int32_t recordFreeList;
    int32_t recordCapacity;
    dtDynamicOffMeshLink* records;
    int32_t activeHead;
};

struct dtMeshTile
{
    uint32_t salt;
    uint32_t linksFreeList;
    dtMeshHeader* header;
    dtPoly* polys;
    float* verts;
    dtLink* links;
    dtPolyDetail* detailMeshes;
    float* detailVerts;
    uint16_t* detailTris;
    dtBVNode* bvTree;
    dtOffMeshConnection* offMeshCons;
    uint8_t* data;
    int32_t dataSize;
    int32_t flags;
    dtMeshTile* next;
};

enum dtTileFlags
{
    DT_TILE_FREE_DATA = 1,
};

// Receives the polygons a box query finds, at most 32 of one tile at a time.
class dtQueryCallback
{
public:
    virtual ~dtQueryCallback() {}
    virtual void process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) = 0;
};

// Keeps the polygon whose closest point (by the given rule) lies nearest to
// a centre, among those sharing a flag with the include mask (or among all,
// without one); the first found wins ties. The mesh's and the query's
// nearest-polygon searches differ only in the rule and the mask.
template<class ClosestPoint>
class dtNearestPolyCallback : public dtQueryCallback
{
public:
    dtNearestPolyCallback(ClosestPoint closest, const float* center, uint32_t includeFlags, bool masked = true)
        : m_Closest(closest), m_Center(center), m_IncludeFlags(includeFlags), m_Masked(masked)
    {
    }
    void process(const dtMeshTile* tile, dtPoly** polys, dtPolyRef* refs, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            if (m_Masked && (polys[i]->flags & m_IncludeFlags) == 0)
                continue;
            float closest[3];
            m_Closest(tile, polys[i], m_Center, closest);
            const float dx = closest[0] - m_Center[0], dy = closest[1] - m_Center[1], dz = closest[2] - m_Center[2];
            const float d = dx * dx + dy * dy + dz * dz;
            if (d < m_NearestDistanceSqr)
            {
                m_NearestDistanceSqr = d;
                m_NearestRef = refs[i];
                m_NearestPoint[0] = closest[0], m_NearestPoint[1] = closest[1], m_NearestPoint[2] = closest[2];
            }
        }
    }
    dtPolyRef m_NearestRef = 0;
    float m_NearestDistanceSqr = 3.4028235e38f;
    float m_NearestPoint[3] = {0, 0, 0};

private:
    ClosestPoint m_Closest;
    const float* m_Center;
    uint32_t m_IncludeFlags;
    bool m_Masked;
};

class dtNavMesh
{
public:
    dtNavMesh();
    ~dtNavMesh();

    dtStatus init(const dtNavMeshParams* params, int maxTiles);
    dtStatus initFromTileSet(const uint8_t* data, int dataSize);
    dtStatus ReloadNavMeshSetTile(const uint8_t* data, int dataSize, int tileIndex);
    void destroy();

    dtStatus AddNavMeshTile(uint8_t* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result);
    dtStatus removeTile(dtTileRef ref, uint8_t** data, int* dataSize);

    void calcTileLoc(const float* pos, int* tx, int* ty) const;
    dtMeshTile* getTileAt(int x, int y, int layer) const;
    int getTilesAt(int x, int y, dtMeshTile** tiles, int maxTiles) const;
    int getNeighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const;
    dtMeshTile* getTile(int i) const { return &m_tiles[i]; }
    int getMaxTiles() const { return m_maxTiles; }
    int getTileCount() const { return m_tileCount; }
    const dtNavMeshParams* getParams() const { return &m_params; }
    int32_t getChangeCounter() const { return m_changeCounter; }

    dtTileRef getTileRef(const dtMeshTile* tile) const;
    dtPolyRef getPolyRefBase(const dtMeshTile* tile) const { return getTileRef(tile); }
    dtPolyRef encodeOffMeshConnectionRef(int tileIndex, int n) const;
    const dtMeshTile* getTileByRef(dtPolyRef ref) const;
    dtStatus getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    void getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    bool isValidPolyRef(dtPolyRef ref) const;

    dtPolyRef encodePolyId(uint32_t salt, uint32_t it, uint32_t ip) const
    {
        return (salt << (m_polyBits + m_tileBits)) | (it << m_polyBits) | ip;
    }
    void decodePolyId(dtPolyRef ref, uint32_t& salt, uint32_t& it, uint32_t& ip) const
    {
        const uint32_t saltMask = (1u << m_saltBits) - 1, tileMask = (1u << m_tileBits) - 1, polyMask = (1u << m_polyBits) - 1;
        salt = (ref >> (m_polyBits + m_tileBits)) & saltMask;
        it = (ref >> m_polyBits) & tileMask;
        ip = ref & polyMask;
    }
    uint32_t decodePolyIdTile(dtPolyRef ref) const { return (ref >> m_polyBits) & ((1u << m_tileBits) - 1); }
    uint32_t decodePolyIdPoly(dtPolyRef ref) const { return ref & ((1u << m_polyBits) - 1); }
    uint32_t decodePolyIdSalt(dtPolyRef ref) const { return (ref >> (m_polyBits + m_tileBits)) & ((1u << m_saltBits) - 1); }
    uint32_t getSaltBits() const { return m_saltBits; }
    uint32_t getTileBits() const { return m_tileBits; }
    uint32_t getPolyBits() const { return m_polyBits; }

    dtStatus queryPolygons(const float* center, const float* extents, dtQueryCallback* query) const;
    void queryPolygonsInTile(const dtMeshTile* tile, const float* center, const float* extents, dtQueryCallback* query) const;
    dtPolyRef findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents, float* nearestPt) const;
    void closestPointOnPolyInTile(const dtMeshTile* tile, uint32_t ip, const float* pos, float* closest) const;

    // Run-time off-mesh links.
    dtPolyRef AddDynamicOffMeshLink(const float* start, const float* end, int userId, int bidirectional, uint8_t area);
    void RemoveDynamicOffMeshLink(dtPolyRef ref);
    void resetDynamicLinkStores();
    const dtDynamicOffMeshLink* getDynamicOffMeshLink(dtPolyRef ref) const;
    bool decodeDynamicLinkRef(dtPolyRef ref, uint32_t& tileIndex, uint32_t& recordIndex) const;
    // A dynamic link's or a polygon's run-time links, by index into the store
    // of the owning tile slot; -1 ends.
    const dtLink* getFirstDynamicLink(const dtMeshTile* tile, dtPolyRef ref) const;
    const dtLink* getNextDynamicLink(const dtMeshTile* tile, const dtLink* link) const;
    dtStatus getDynamicOffMeshLinkEndPoints(dtPolyRef prevRef, const dtDynamicOffMeshLink* record, const dtMeshTile* tile,
                                            float* startPos, float* endPos) const;
    dtStatus getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef polyRef, float* startPos, float* endPos) const;
    bool isPolyConnectedToDynamicLink(dtPolyRef polyRef, dtPolyRef linkRef) const;
    const dtOffMeshConnection* getOffMeshConnectionByRef(dtPolyRef ref, const dtPoly** poly = nullptr) const;
    int getOffMeshConnectionIndex(dtPolyRef ref) const;
    dtStatus setOffMeshConnectionUserId(dtPolyRef ref, uint32_t userId);
    dtStatus setOffMeshConnectionActive(dtPolyRef ref, int active);
    dtStatus setOffMeshLinkCostOverride(dtPolyRef ref, float cost);
    dtStatus getOffMeshLinkUserId(dtPolyRef ref, uint32_t* userId) const;
    bool getOffMeshLinkInfo(dtPolyRef ref, uint32_t* userId, uint16_t* linkType, int* activated) const;
    const dtDynamicLinkStore* getDynamicLinkStore(int tileIndex) const { return &m_linkStores[tileIndex]; }

private:
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    void connectIntLinks(dtMeshTile* tile);
    void baseOffMeshLinks(dtMeshTile* tile);
    void connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void unconnectExtLinks(dtMeshTile* tile, dtMeshTile* target);
    int findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side, dtPolyRef* con,
                            float* conarea, int maxcon) const;
    int tileIndex(const dtMeshTile* tile) const { return (int)(tile - m_tiles); }

    dtStatus addSetTiles(const uint8_t* data, int dataSize, int numTiles);
    void advanceChangeCounter();
    bool prepareLinkStore(int slot, int polyCount);
    void unconnectDynamicLinksAround(dtMeshTile* tile);
    void removeDynamicLinksOnSide(int slot, int side);
    void removeDynamicLinksTo(int slot, int polyIndex, dtPolyRef target);
    void freeDynamicLinkStore(dtDynamicLinkStore& store);
    dtDynamicOffMeshLink* dynamicRecord(dtPolyRef ref, uint32_t* tileIndexOut) const;

    dtDynamicLinkStore* m_linkStores;
    dtNavMeshParams m_params;
    float m_orig[3];
    float m_tileWidth, m_tileHeight;
    int32_t m_maxTiles;
    int32_t m_tileLutSize, m_tileLutMask;
    int32_t m_tileCount;
    dtMeshTile** m_posLookup;
    dtMeshTile* m_nextFree;
    dtMeshTile* m_tiles;
    uint32_t m_saltBits, m_tileBits, m_polyBits;
    int32_t m_changeCounter;
    int32_t m_minTileX, m_minTileY, m_maxTileX, m_maxTileY;
};

dtNavMesh* dtAllocNavMesh();
void dtFreeNavMesh(dtNavMesh* mesh);

// The three corners of detail triangle `tri` of a ground polygon: indices
// below the polygon's vertex count name its vertices, the rest the sub-mesh's
// extra vertices.
inline const dtPolyDetail* dtTileDetailOf(const dtMeshTile* tile, const dtPoly* poly) { return &tile->detailMeshes[poly - tile->polys]; }
inline void dtDetailTriangleVerts(const dtMeshTile* tile, const dtPoly* poly, int tri, const float* v[3])
{
    const dtPolyDetail* pd = dtTileDetailOf(tile, poly);
    const uint16_t* t = &tile->detailTris[(pd->triBase + (uint32_t)tri) * 4];
    for (int k = 0; k < 3; ++k)
        v[k] = t[k] < poly->vertCount ? &tile->verts[poly->verts[t[k]] * 3]
                                      : &tile->detailVerts[(pd->vertBase + (t[k] - poly->vertCount)) * 3];
}
