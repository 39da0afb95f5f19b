// The stored layout of navigation tiles and tile sets. A tile blob is used in
// place: these records match its bytes (little-endian, no padding between the
// arrays), and the mesh points into it rather than copying.
#pragma once

#include "runtime/navigation/core/NavMeshStatus.h"

#include <cstddef>
#include <cstdint>

// Magics are compared as 32-bit words, so a blob written big-endian is refused.
static const int32_t kDtNavMeshMagic = 0x444E4156;    // 'D' 'N' 'A' 'V'
static const int32_t kDtNavMeshVersion = 13;
static const int32_t kDtNavMeshSetMagic = 0x4D534554; // 'M' 'S' 'E' 'T'
static const int32_t kDtNavMeshSetVersion = 1;

static const int kDtMaxVertsPerPoly = 6;
static const uint16_t kDtExtLink = 0x8000;
static const uint32_t kDtNullLink = 0xFFFFFFFFu;
static const uint8_t kDtOffMeshConBidir = 1;
static const uint8_t kDtTileFlagHeightMesh = 1;
static const int kDtMaxAreas = 32;

enum dtPolyTypes
{
    DT_POLYTYPE_GROUND = 0,
    DT_POLYTYPE_OFFMESH_CONNECTION = 1,
};

struct dtNavMeshParams
{
    float orig[3];
    float tileWidth;
    float tileHeight;
    int32_t maxTiles;
    int32_t maxPolys;
};

struct dtTileSetHeader
{
    int32_t magic;
    int32_t version;
    int32_t numTiles;
    dtNavMeshParams params;
};

struct dtTileSetRecordHeader
{
    uint32_t tileRef;
    int32_t dataSize;
};

struct dtMeshHeader
{
    int32_t magic;
    int32_t version;
    int32_t x;
    int32_t y;
    int32_t layer;
    uint32_t userValue;
    int32_t polyCount;
    int32_t vertCount;
    int32_t maxLinkCount;
    int32_t detailMeshCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount;
    int32_t offMeshConCount;
    int32_t offMeshBase;
    uint8_t flags;
    uint8_t padding[3];
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

struct dtPoly
{
    uint32_t firstLink;
    uint16_t verts[kDtMaxVertsPerPoly];
    uint16_t neis[kDtMaxVertsPerPoly];
    uint32_t flags;
    uint8_t vertCount;
    uint8_t areaAndType;
    uint8_t padding[2];

    uint8_t getArea() const { return areaAndType & 0x3f; }
    uint8_t getType() const { return areaAndType >> 6; }
};

struct dtLink
{
    dtPolyRef ref;
    uint32_t next;
    uint8_t edge;
    uint8_t side;
    uint8_t bmin;
    uint8_t bmax;
};

struct dtPolyDetail
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};

struct dtBVNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t i;
};

struct dtOffMeshConnection
{
    float pos[6];
    float rad;
    float costOverride;
    uint16_t poly;
    uint8_t flags;
    uint8_t side;
    uint32_t userId;
};

static_assert(sizeof(dtNavMeshParams) == 28, "stored layout");
static_assert(sizeof(dtTileSetHeader) == 40, "stored layout");
static_assert(sizeof(dtMeshHeader) == 104, "stored layout");
static_assert(sizeof(dtPoly) == 36, "stored layout");
static_assert(sizeof(dtLink) == 12, "stored layout");
static_assert(sizeof(dtPolyDetail) == 12, "stored layout");
static_assert(sizeof(dtBVNode) == 16, "stored layout");
static_assert(sizeof(dtOffMeshConnection) == 40, "stored layout");

// Byte length the header's counts need; negative counts give -1.
int64_t dtTileDataSizeForHeader(const dtMeshHeader& header);

// Checks a whole tile blob before the mesh touches it: the arrays fit in
// dataSize and every index inside them stays within its array. Magic and
// version first (wrong magic, wrong version), then invalid parameter.
// polyLimit is the number of polygon indices a reference can hold.
dtStatus dtCheckTileData(const uint8_t* data, int dataSize, uint32_t polyLimit);

// Grid directions 0..7 as steps of (x, y); the opposite is (d + 4) & 7, which
// the mesh also applies to side -1 (all directions), giving 3.
inline int dtOppositeTile(int side) { return (side + 4) & 0x7; }
