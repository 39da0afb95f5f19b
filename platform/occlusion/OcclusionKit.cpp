// The occlusion-culling layer: loading and checking the cells-and-portals
// data, and the portal walk from the eye's cell.
#include "platform/occlusion/OcclusionKit.h"
#include "platform/occlusion/OcclusionKitInternal.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// A forward-only cursor over bytes it does not own. Its read methods return false on failure, so
// Parse can chain them in one condition and stop at the first bad field.
class Reader
{
public:
    Reader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}
    bool Word(uint32_t& out)
    {
        // The offset moves only after this test has passed, so it stays within the size and the
        // unsigned subtraction cannot wrap.
        if (m_Size - m_Offset < 4 || m_Offset > m_Size)
            return false;
        // Copying instead of casting the pointer keeps the read valid at an unaligned address.
        memcpy(&out, m_Bytes + m_Offset, 4);
        m_Offset += 4;
        return true;
    }
    bool Float(float& out)
    {
        uint32_t word;
        if (!Word(word))
            return false;
        memcpy(&out, &word, 4);
        // NaN and infinity count as a failed read. The box tests rely on this, because comparisons
        // with NaN are false and would let a bad box pass as a match.
        return std::isfinite(out);
    }
    bool Box(OcclusionBox& box)
    {
        for (float& f : box.minimum)
            if (!Float(f))
                return false;
        for (float& f : box.maximum)
            if (!Float(f))
                return false;
        return true;
    }
    size_t Remaining() const { return m_Size - m_Offset; }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Offset = 0;
};

// Each record's smallest stored size, to refuse counts the bytes cannot hold
// before anything is allocated.
constexpr size_t kCellBytes = 32, kListedBytes = 4, kObjectBytes = 28, kPortalBytes = 36;

// Fills the tables from data.bytes in stored order, then derives the per-cell portal index. A
// false return can leave the tables half filled, so the caller must discard the object.
bool Parse(OcclusionData& data)
{
    Reader reader(data.bytes.data(), data.bytes.size());
    uint32_t magic, cells, objects, portals, listed;
    if (!reader.Word(magic) || (magic != kOcclusionMagic && magic != kOcclusionDeprecatedMagic))
        return false;
    data.deprecated = magic == kOcclusionDeprecatedMagic;
    if (!reader.Word(cells) || !reader.Word(objects) || !reader.Word(portals) || !reader.Word(listed))
        return false;
    // The 64-bit products cannot overflow for any 32-bit counts. One cell, one list entry, one
    // object and no portals need 32 + 4 + 28 = 64 bytes after the header.
    const uint64_t need = uint64_t(cells) * kCellBytes + uint64_t(listed) * kListedBytes +
                          uint64_t(objects) * kObjectBytes + uint64_t(portals) * kPortalBytes;
    // The match is exact, so surplus bytes are refused as well as missing ones.
    if (need != reader.Remaining())
        return false;
    data.cells.resize(cells);
    // The count is compared with what remains after firstListed, since adding the two could wrap.
    // With 10 list entries, first 8 and count 2 pass, while count 3 fails.
    for (OcclusionCell& cell : data.cells)
        if (!reader.Box(cell.box) || !reader.Word(cell.firstListed) || !reader.Word(cell.listedCount) ||
            cell.firstListed > listed || cell.listedCount > listed - cell.firstListed)
            return false;
    data.listed.resize(listed);
    // The query indexes its object marks with these values unchecked, so each must be in range
    // here.
    for (uint32_t& object : data.listed)
        if (!reader.Word(object) || object >= objects)
            return false;
    data.objects.resize(objects);
    for (OcclusionObject& object : data.objects)
        if (!reader.Word(object.userIndex) || !reader.Box(object.box))
            return false;
    data.portals.resize(portals);
    for (OcclusionKitPortal& portal : data.portals)
        if (!reader.Word(portal.userIndex) || !reader.Word(portal.cells[0]) || !reader.Word(portal.cells[1]) ||
            portal.cells[0] >= cells || portal.cells[1] >= cells || !reader.Box(portal.box))
            return false;

    // The walk visits each cell once and looks only at its own portals.
    data.cellPortalStart.assign(size_t(cells) + 1, 0);
    // Each cell's portal count goes one slot to the right, so that the running sum below turns
    // counts into start positions. For three cells with portals 0-1 and 1-2, the counts 0, 1, 2, 1
    // become 0, 1, 3, 4, and cell 1 owns entries 1 and 2.
    for (const OcclusionKitPortal& portal : data.portals)
    {
        ++data.cellPortalStart[portal.cells[0] + 1];
        // A portal joining a cell to itself is counted once. The filling loop below must apply the
        // same test, or entries would spill into the next cell's range.
        if (portal.cells[1] != portal.cells[0])
            ++data.cellPortalStart[portal.cells[1] + 1];
    }
    for (size_t c = 0; c < cells; ++c)
        data.cellPortalStart[c + 1] += data.cellPortalStart[c];
    data.cellPortals.resize(data.cellPortalStart[cells]);
    // Write positions, advanced as entries are placed; a copy, because cellPortalStart must keep
    // the range starts. The start table has one entry even with no cells, so end() - 1 is valid.
    std::vector<uint32_t> fill(data.cellPortalStart.begin(), data.cellPortalStart.end() - 1);
    for (size_t p = 0; p < data.portals.size(); ++p)
    {
        const OcclusionKitPortal& portal = data.portals[p];
        data.cellPortals[fill[portal.cells[0]]++] = uint32_t(p);
        if (portal.cells[1] != portal.cells[0])
            data.cellPortals[fill[portal.cells[1]]++] = uint32_t(p);
    }
    return true;
}

// For each plane, s is the signed distance of the box corner farthest along the normal. Against
// plane (1, 0, 0, -5), a box spanning x 2 to 6 gives -5 + 4 + 2 = 1 and stays; 2 to 4 gives -1 and
// is rejected. The test is conservative: a box outside the frustum can pass if no single plane
// excludes it.
bool BoxInFrustum(const OcclusionFrustum& frustum, const OcclusionBox& box)
{
    for (int i = 0; i < frustum.planeCount; ++i)
    {
        const float* p = frustum.planes[i];
        float s = p[3];
        for (int a = 0; a < 3; ++a)
        {
            const float center = (box.minimum[a] + box.maximum[a]) * 0.5f;
            const float extent = (box.maximum[a] - box.minimum[a]) * 0.5f;
            s += p[a] * center + std::fabs(p[a]) * extent;
        }
        if (s < 0.0f)
            return false;
    }
    return true;
}

// Faces are inclusive, so a point on a shared face lies in both cells.
bool BoxContains(const OcclusionBox& box, const float point[3])
{
    for (int a = 0; a < 3; ++a)
        if (point[a] < box.minimum[a] || point[a] > box.maximum[a])
            return false;
    return true;
}

bool BoxesTouch(const OcclusionBox& a, const float minimum[3], const float maximum[3])
{
    for (int i = 0; i < 3; ++i)
        if (maximum[i] < a.minimum[i] || minimum[i] > a.maximum[i])
            return false;
    return true;
}
} // namespace

// Parses the copy rather than the caller's bytes. Data with the deprecated magic still loads and
// is only flagged. The caller frees the result with OcclusionReleaseData.
OcclusionData* OcclusionLoadData(const void* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return nullptr;
    OcclusionData* data = new OcclusionData();
    data->bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    if (!Parse(*data))
    {
        delete data;
        return nullptr;
    }
    return data;
}

bool OcclusionIsDeprecated(const OcclusionData* data) { return data != nullptr && data->deprecated; }
void OcclusionReleaseData(OcclusionData* data) { delete data; }
size_t OcclusionDataSize(const OcclusionData* data) { return data != nullptr ? data->bytes.size() : 0; }
const uint8_t* OcclusionDataBytes(const OcclusionData* data) { return data != nullptr ? data->bytes.data() : nullptr; }
int OcclusionObjectCount(const OcclusionData* data) { return data != nullptr ? int(data->objects.size()) : 0; }
int OcclusionPortalCount(const OcclusionData* data) { return data != nullptr ? int(data->portals.size()) : 0; }
// Needs non-null data and an index from 0 up to, but not including, OcclusionObjectCount.
uint32_t OcclusionObjectUserIndex(const OcclusionData* data, int object) { return data->objects[size_t(object)].userIndex; }
uint32_t OcclusionPortalUserIndex(const OcclusionData* data, int portal) { return data->portals[size_t(portal)].userIndex; }

// Resets the whole frustum, so it must come before the extra planes, matrix and eye are set. Reads
// exactly six planes.
void OcclusionFrustumInit(OcclusionFrustum& frustum, const float (*planes)[4])
{
    frustum = OcclusionFrustum();
    memcpy(frustum.planes, planes, sizeof(float) * 4 * 6);
    frustum.planeCount = 6;
}

// Planes beyond the limit of 16 are dropped, leaving room for ten after the first six. A dropped
// plane only makes culling looser.
void OcclusionFrustumAddExtraPlanes(OcclusionFrustum& frustum, const float (*planes)[4], int count)
{
    for (int i = 0; i < count && frustum.planeCount < kOcclusionMaxFrustumPlanes; ++i)
        memcpy(frustum.planes[frustum.planeCount++], planes[i], sizeof(float) * 4);
}

void OcclusionFrustumSetMatrix(OcclusionFrustum& frustum, const float worldToClip[16])
{
    memcpy(frustum.worldToClip, worldToClip, sizeof(frustum.worldToClip));
}

// The eye selects the cell where the portal walk starts; left unset, it is the origin.
void OcclusionFrustumSetEye(OcclusionFrustum& frustum, const float eye[3]) { memcpy(frustum.eye, eye, sizeof(frustum.eye)); }

// Lays everything out in the caller's block: the query, padding, a four-byte queue slot per cell,
// a reached byte per cell and a mark byte per object. Beyond the header, 100 cells and 1000
// objects take 1500 bytes. The block and the data must both outlive the query.
OcclusionQuery* OcclusionCreateQuery(void* block, size_t blockSize, const OcclusionData* data)
{
    if (block == nullptr || data == nullptr)
        return nullptr;
    const size_t cells = data->cells.size();
    // Rounded up to a multiple of 16 (100 becomes 112), which keeps the queue aligned when the
    // block itself is.
    const size_t header = (sizeof(OcclusionQuery) + 15) & ~size_t(15);
    const size_t objects = data->objects.size();
    if (header + cells * (sizeof(uint32_t) + 1) + objects > blockSize)
        return nullptr;
    uint8_t* base = static_cast<uint8_t*>(block);
    OcclusionQuery* query = new (base) OcclusionQuery();
    query->data = data;
    query->portalBits = nullptr;
    query->settings = 0;
    query->queue = reinterpret_cast<uint32_t*>(base + header);
    query->reached = base + header + cells * sizeof(uint32_t);
    query->objectMarks = query->reached + cells;
    query->anyReached = false;
    memset(query->reached, 0, cells);
    return query;
}

// Runs the destructor only; the block's memory stays with the caller.
void OcclusionDestroyQuery(OcclusionQuery* query)
{
    if (query != nullptr)
        query->~OcclusionQuery();
}

// One bit per portal, rounded up to whole bytes: 9 portals need 2.
size_t OcclusionPortalBitsSize(const OcclusionData* data) { return data != nullptr ? (data->portals.size() + 7) / 8 : 0; }
// The bits are read during each query, so they must stay valid until then. Null, the state of a
// new query, treats every portal as open.
void OcclusionBindPortalBits(OcclusionQuery* query, const uint8_t* bits) { query->portalBits = bits; }
void OcclusionSetQuerySettings(OcclusionQuery* query, uint32_t settings) { query->settings = settings; }

// Walks the cells breadth first, then gathers objects. Results are reset before either early
// return, so an unusable query yields no static objects, while later box tests answer true.
int OcclusionQueryPortalVisibility(OcclusionQuery* query, uint32_t /*flags*/, const OcclusionFrustum& frustum,
                                   OcclusionVisibility& visibility)
{
    visibility.staticCount = 0;
    visibility.query = query;
    if (query == nullptr)
        return kOcclusionQueryUnusable;
    const OcclusionData& data = *query->data;
    const size_t cellCount = data.cells.size();
    memset(query->reached, 0, cellCount);
    query->anyReached = false;
    size_t start = cellCount;
    // Where cells overlap, the lowest-numbered one containing the eye is the start.
    for (size_t c = 0; c < cellCount; ++c)
        if (BoxContains(data.cells[c].box, frustum.eye))
        {
            start = c;
            break;
        }
    if (start == cellCount)
        return kOcclusionQueryUnusable;

    size_t head = 0, tail = 0;
    // A cell is marked reached as it is queued, so it enters once and one slot per cell is enough.
    // Slots are not reused, which leaves the full list of reached cells for the object pass.
    query->queue[tail++] = uint32_t(start);
    query->reached[start] = 1;
    while (head < tail)
    {
        const uint32_t cell = query->queue[head++];
        for (uint32_t k = data.cellPortalStart[cell]; k < data.cellPortalStart[cell + 1]; ++k)
        {
            const uint32_t p = data.cellPortals[k];
            const OcclusionKitPortal& portal = data.portals[p];
            // Portal 10 is bit 2 of byte 1.
            const bool open = query->portalBits == nullptr || (query->portalBits[p / 8] >> (p % 8) & 1) != 0;
            if (!open)
                continue;
            const uint32_t other = portal.cells[0] == cell ? portal.cells[1] : portal.cells[0];
            // Portals are tested against the whole frustum; it is not narrowed by the portals
            // already passed. A portal leading back to its own cell stops here, as that cell is
            // already reached.
            if (query->reached[other] || !BoxInFrustum(frustum, portal.box))
                continue;
            query->reached[other] = 1;
            query->queue[tail++] = other;
        }
    }
    query->anyReached = true;
    // Kept by value so later box and light tests use the planes of this walk even if the caller
    // changes its frustum.
    query->frustum = frustum;

    // Objects listed by a reached cell, in object order, each once.
    memset(query->objectMarks, 0, data.objects.size());
    for (size_t i = 0; i < tail; ++i)
    {
        const OcclusionCell& cell = data.cells[query->queue[i]];
        for (uint32_t k = 0; k < cell.listedCount; ++k)
            query->objectMarks[data.listed[cell.firstListed + k]] = 1;
    }
    // Once staticCapacity is reached, the remaining higher-numbered objects are left out and the
    // result is still OK. The stored values are object indices, which OcclusionObjectUserIndex
    // maps to user indices.
    for (size_t o = 0; o < data.objects.size() && visibility.staticCount < visibility.staticCapacity; ++o)
        if (query->objectMarks[o] && BoxInFrustum(frustum, data.objects[o].box))
            visibility.staticIndices[visibility.staticCount++] = int(o);
    return kOcclusionQueryOK;
}

bool OcclusionBufferTestBox(const OcclusionVisibility& visibility, const float minimum[3], const float maximum[3])
{
    const OcclusionQuery* query = visibility.query;
    // Without a completed walk nothing can be ruled out, so every box may be visible.
    if (query == nullptr || !query->anyReached)
        return true;
    OcclusionBox box;
    for (int a = 0; a < 3; ++a)
    {
        box.minimum[a] = minimum[a];
        box.maximum[a] = maximum[a];
    }
    if (!BoxInFrustum(query->frustum, box))
        return false;
    const OcclusionData& data = *query->data;
    bool inAnyCell = false;
    for (size_t c = 0; c < data.cells.size(); ++c)
    {
        if (!BoxesTouch(data.cells[c].box, minimum, maximum))
            continue;
        if (query->reached[c])
            return true;
        inAnyCell = true;
    }
    // Touching only unreached cells hides the box; touching none leaves the walk with no say about
    // it.
    return !inAnyCell;
}

// Compacts indices in place; kept never passes i, so no unread entry is overwritten. If 7 is
// culled from 4, 7, 9, the first two entries become 4, 9 and the result is 2. Entries past the
// returned count are leftovers.
int OcclusionQueryLightVisibility(const OcclusionVisibility& visibility, const float* spheres, int* indices, int count)
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const float* s = spheres + 4 * indices[i];
        // The sphere is tested as its enclosing cube, so a light may be kept when only a cube
        // corner qualifies.
        const float minimum[3] = {s[0] - s[3], s[1] - s[3], s[2] - s[3]};
        const float maximum[3] = {s[0] + s[3], s[1] + s[3], s[2] + s[3]};
        if (OcclusionBufferTestBox(visibility, minimum, maximum))
            indices[kept++] = indices[i];
    }
    return kept;
}
