// The occlusion-culling layer: baked data of cells (boxes listing the static
// objects inside them) joined by portals. An object is visible when a cell
// that lists it is reached from the eye's cell through open portals that lie
// in the frustum, and its box is in the frustum. An eye in no cell makes the
// data unusable for the query (answer 5).
//
// Data, little-endian, every count and index checked against the byte size:
//   u32 magic "QOC1" ("QOC0" is the deprecated version), u32 cells,
//   u32 objects, u32 portals, u32 object-list length, then
//   cells   { float min[3], max[3]; u32 firstListed, listedCount }
//   list    { u32 object }
//   objects { u32 userIndex; float min[3], max[3] }
//   portals { u32 userIndex, cellA, cellB; float min[3], max[3] }
#pragma once

#include <cstddef>
#include <cstdint>

struct OcclusionData;
struct OcclusionQuery;

enum : uint32_t
{
    kOcclusionMagic = 0x31434F51,           // "QOC1"
    kOcclusionDeprecatedMagic = 0x30434F51, // "QOC0"
};

enum : size_t
{
    // The block a caller reserves for a query object.
    kOcclusionQueryBlockSize = 102400,
    // The work area of the shadow-caster culler.
    kOcclusionShadowCullerSize = 40975,
};

enum : int
{
    kOcclusionQueryOK = 0,
    kOcclusionQueryUnusable = 5,
    kOcclusionMaxFrustumPlanes = 16,
};

// Refused data (bad counts, offsets or indices) gives null; the layer keeps
// its own copy of the bytes.
OcclusionData* OcclusionLoadData(const void* bytes, size_t size);
bool OcclusionIsDeprecated(const OcclusionData* data);
void OcclusionReleaseData(OcclusionData* data);
size_t OcclusionDataSize(const OcclusionData* data);
const uint8_t* OcclusionDataBytes(const OcclusionData* data);
int OcclusionObjectCount(const OcclusionData* data);
int OcclusionPortalCount(const OcclusionData* data);
uint32_t OcclusionObjectUserIndex(const OcclusionData* data, int object);
uint32_t OcclusionPortalUserIndex(const OcclusionData* data, int portal);

struct OcclusionFrustum
{
    float planes[kOcclusionMaxFrustumPlanes][4]; // normal, distance; n·p + d >= 0 inside
    int planeCount = 0;
    float worldToClip[16] = {};
    float eye[3] = {};
};
// Starts with no planes; the six frustum planes are set, then extra ones added.
void OcclusionFrustumInit(OcclusionFrustum& frustum, const float (*planes)[4]);
void OcclusionFrustumAddExtraPlanes(OcclusionFrustum& frustum, const float (*planes)[4], int count);
void OcclusionFrustumSetMatrix(OcclusionFrustum& frustum, const float worldToClip[16]);
void OcclusionFrustumSetEye(OcclusionFrustum& frustum, const float eye[3]);

// Null when the block is too small for the data's cells.
OcclusionQuery* OcclusionCreateQuery(void* block, size_t blockSize, const OcclusionData* data);
void OcclusionDestroyQuery(OcclusionQuery* query);
size_t OcclusionPortalBitsSize(const OcclusionData* data);
// Bit i of the bits (least significant first) is portal i, 1 = open. Not copied.
void OcclusionBindPortalBits(OcclusionQuery* query, const uint8_t* bits);
void OcclusionSetQuerySettings(OcclusionQuery* query, uint32_t settings);

// The result of a portal query: the visible static objects (in object order)
// and the reached cells for the box test.
struct OcclusionVisibility
{
    int* staticIndices = nullptr;
    int staticCapacity = 0;
    int staticCount = 0;
    const OcclusionQuery* query = nullptr;
};
int OcclusionQueryPortalVisibility(OcclusionQuery* query, uint32_t flags, const OcclusionFrustum& frustum,
                                   OcclusionVisibility& visibility);
// Whether a box may be visible after the query: in the frustum and touching a
// reached cell, or outside every cell.
bool OcclusionBufferTestBox(const OcclusionVisibility& visibility, const float minimum[3], const float maximum[3]);

// Lights after a portal query: keeps, in order, the indices whose sphere
// (x, y, z, radius at spheres[4·i]) may be visible; returns the new count.
int OcclusionQueryLightVisibility(const OcclusionVisibility& visibility, const float* spheres, int* indices,
                                  int count);
