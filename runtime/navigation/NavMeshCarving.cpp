// NavMeshCarving: which obstacles changed, which tiles their boxes touch, and
// restoring and rebuilding those tiles.
#include "runtime/navigation/NavMeshCarving.h"

#include "runtime/core/math/AABB.h"
#include "runtime/navigation/NavMeshAsset.h"
#include "runtime/navigation/NavMeshCarveTile.h"
#include "runtime/navigation/NavMeshObstacle.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/navigation/core/NavMesh.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// Doubles from 1; false (nothing changed) when memory runs out.
template<class T>
bool GrowCarveArray(T*& items, int& capacity, int needed, size_t itemSize = sizeof(T))
{
    // Items move as raw bytes through realloc, so T must not depend on its own address, and
    // pointers into the array are stale after growth. A capacity of 4 with 5 needed becomes 8.
    // itemSize lets a float array be counted in boxes of six.
    if (needed <= capacity)
        return true;
    int grown = capacity ? capacity : 1;
    while (grown < needed)
        grown *= 2;
    void* block = std::realloc(items, itemSize * (size_t)grown);
    if (block == nullptr)
        return false;
    // A failed realloc leaves the old block valid, which is why items is replaced only after the
    // null test.
    items = static_cast<T*>(block);
    capacity = grown;
    return true;
}

AABB CarveBoxOf(const float* bounds)
{
    const Vector3f min(bounds[0], bounds[1], bounds[2]), max(bounds[3], bounds[4], bounds[5]);
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

bool CarveBoxesOverlap(const float* a, const float* b) { return AABB::OverlapsStrict(CarveBoxOf(a), CarveBoxOf(b)); }
}

// Orders by x, then z, then y, and puts the larger box first at equal positions. (1, 5, 2) comes
// before (1, 0, 3): x ties and z decides before y is looked at.
bool CompareCarveObstacles(const CarveObstacleRecord& a, const CarveObstacleRecord& b)
{
    const Vector3f pa = a.localToWorld.GetPosition(), pb = b.localToWorld.GetPosition();
    if (pa.x != pb.x)
        return pa.x < pb.x;
    if (pa.z != pb.z)
        return pa.z < pb.z;
    if (pa.y != pb.y)
        return pa.y < pb.y;
    return SqrMagnitude(a.halfExtents) > SqrMagnitude(b.halfExtents);
}

NavMeshCarving::NavMeshCarving()
    : m_Obstacles(nullptr), m_ObstacleCount(0), m_ObstacleCapacity(0), m_DirtyBounds(nullptr), m_DirtyCount(0),
      m_DirtyCapacity(0), m_Changed(nullptr), m_ChangedCount(0), m_ChangedCapacity(0), m_Collected(nullptr),
      m_CollectedMatrices(nullptr), m_CollectedExtents(nullptr), m_CollectedBounds(nullptr), m_CollectedCount(0)
{
}

// Obstacles still registered are told they have no place in the list any more, so they don't keep
// an index into freed memory. The collected arrays need no release here, since CarveTiles frees
// them before it returns.
NavMeshCarving::~NavMeshCarving()
{
    for (int i = 0; i < m_ObstacleCount; ++i)
        if (m_Obstacles[i].obstacle)
            m_Obstacles[i].obstacle->SetCarvingIndex(-1);
    std::free(m_Obstacles);
    std::free(m_DirtyBounds);
    std::free(m_Changed);
}

// When the list cannot grow, index keeps the value the caller gave it. The new record has a zero
// transform and box until RefreshChangedObstacles reads the obstacle's shape.
void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int& index)
{
    if (!GrowCarveArray(m_Obstacles, m_ObstacleCapacity, m_ObstacleCount + 1))
        return;
    CarveObstacleRecord& record = m_Obstacles[m_ObstacleCount];
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.obstacle = &obstacle;
    index = m_ObstacleCount++;
}

// Fills the gap with the last record, so the list stays dense but its order changes. Removing
// index 1 of 4 moves record 3 to place 1 and tells that obstacle its new index. An index outside
// the list just becomes -1.
void NavMeshCarving::RemoveObstacle(int& index)
{
    if (index < 0 || index >= m_ObstacleCount)
    {
        index = -1;
        return;
    }
    // The box has to be saved before the record is overwritten; it is what makes the next pass
    // restore the tiles the obstacle had cut.
    AddDirtyBounds(m_Obstacles[index].worldBounds);
    const int last = m_ObstacleCount - 1;
    if (index != last)
    {
        m_Obstacles[index] = m_Obstacles[last];
        if (m_Obstacles[index].obstacle)
            m_Obstacles[index].obstacle->SetCarvingIndex(index);
    }
    m_ObstacleCount = last;
    index = -1;
}

void NavMeshCarving::AddDirtyBounds(const float* bounds)
{
    // Capacity and count are in boxes, hence the item size of six floats.
    if (!GrowCarveArray(m_DirtyBounds, m_DirtyCapacity, m_DirtyCount + 1, sizeof(float) * 6))
        return;
    std::memcpy(m_DirtyBounds + 6 * m_DirtyCount++, bounds, sizeof(float) * 6);
}

bool NavMeshCarving::Update()
{
    // A frame where nothing moved and nothing was left ends before the scene
    // look-up; the change test changes nothing, so the order gives the same
    // result (without an asset the changes and dirty boxes wait either way).
    if (m_DirtyCount == 0 && !AnyObstacleChanged())
        return false;
    NavMeshSettings* settings = NavMeshSettingsInstance();
    NavMesh* asset = settings ? settings->GetNavMeshAsset() : nullptr;
    if (asset == nullptr)
        return false;
    RefreshChangedObstacles();
    if (m_ChangedCount == 0 && m_DirtyCount == 0)
        return false;
    return CarveTiles(*asset);
}

bool NavMeshCarving::AnyObstacleChanged() const
{
    for (int i = 0; i < m_ObstacleCount; ++i)
        if (m_Obstacles[i].obstacle && m_Obstacles[i].obstacle->NeedsCarveUpdate())
            return true;
    return false;
}

// Rebuilds m_Changed as indices into m_Obstacles. RemoveObstacle can move records, so this must
// run again before CarveTiles or ClassifyTile uses the list after a removal.
void NavMeshCarving::RefreshChangedObstacles()
{
    m_ChangedCount = 0;
    for (int i = 0; i < m_ObstacleCount; ++i)
    {
        CarveObstacleRecord& record = m_Obstacles[i];
        if (record.obstacle == nullptr || !record.obstacle->NeedsCarveUpdate())
            continue;
        // The old box goes to the dirty list before the new one replaces it. An obstacle that
        // moves from x = 0 to x = 50 thus reaches the tiles it left through m_DirtyBounds and
        // those it entered through m_Changed.
        AddDirtyBounds(record.worldBounds);
        record.obstacle->GetCarveShape(record.localToWorld, record.halfExtents);
        AABB world;
        // The world box encloses the transformed local box, so it widens with rotation: half
        // extents of 1 turned 45° about y reach 1.414 in x and z.
        TransformAABBByCorners(AABB(Vector3f(0, 0, 0), record.halfExtents), record.localToWorld, world);
        const Vector3f min = world.GetMin(), max = world.GetMax();
        record.worldBounds[0] = min.x, record.worldBounds[1] = min.y, record.worldBounds[2] = min.z;
        record.worldBounds[3] = max.x, record.worldBounds[4] = max.y, record.worldBounds[5] = max.z;
        if (GrowCarveArray(m_Changed, m_ChangedCapacity, m_ChangedCount + 1))
            m_Changed[m_ChangedCount++] = i;
    }
}

// Allocates the scratch arrays for one pass, then classifies, restores and carves tile by tile.
// The arrays are shared with CollectTileObstacles and hold one tile's obstacles at a time.
bool NavMeshCarving::CarveTiles(NavMesh& asset)
{
    dtNavMesh* mesh = asset.GetInternalNavMesh();
    const std::vector<uint8_t>& baked = asset.GetData();
    bool counted = false;
    // One tile may meet all obstacles, so each array has room for the whole list. At least one
    // element is asked for because malloc(0) may return null, which would look like a lack of
    // memory.
    const size_t n = (size_t)(m_ObstacleCount > 0 ? m_ObstacleCount : 1);
    m_Collected = static_cast<int*>(std::malloc(sizeof(int) * n));
    m_CollectedMatrices = static_cast<Matrix4x4f*>(std::malloc(sizeof(Matrix4x4f) * n));
    m_CollectedExtents = static_cast<Vector3f*>(std::malloc(sizeof(Vector3f) * n));
    m_CollectedBounds = static_cast<float*>(std::malloc(sizeof(float) * 6 * n));
    if (mesh && m_Collected && m_CollectedMatrices && m_CollectedExtents && m_CollectedBounds)
    {
        for (int i = 0; i < mesh->getMaxTiles(); ++i)
        {
            const dtMeshTile* tile = mesh->getTile(i);
            if (tile->header == nullptr)
                continue;
            const dtMeshHeader& h = *tile->header;
            const float r = h.walkableRadius;
            // The sides grow by the agent radius because a hull grows by it too. With a tile from
            // x = 0 to 10 and r = 0.5, an obstacle starting at 10.3 lies outside the tile but its
            // hull begins at 9.8 and must cut it.
            const float tileBox[6] = {h.bmin[0] - r, h.bmin[1], h.bmin[2] - r, h.bmax[0] + r, h.bmax[1] + r, h.bmax[2] + r};
            const int verdict = ClassifyTile(tileBox);
            if (verdict == 0)
                continue;
            // Restoring comes first for both verdicts: it removes earlier cuts, so holes don't
            // pile up, and for verdict 1 it is the whole job. The header reference h should not be
            // used after this call, and the tile is fetched again below.
            mesh->ReloadNavMeshSetTile(baked.data(), (int)baked.size(), i);
            counted = true;
            if (verdict == 2)
                CarveTile(mesh->getTile(i), *mesh, m_CollectedCount, m_CollectedMatrices, m_CollectedExtents,
                          m_CollectedBounds, baked.data(), (int)baked.size());
        }
    }
    // Without memory for the pass the boxes stay dirty for the next frame.
    if (mesh == nullptr || (m_Collected && m_CollectedMatrices && m_CollectedExtents && m_CollectedBounds))
        m_DirtyCount = 0;
    std::free(m_Collected);
    std::free(m_CollectedMatrices);
    std::free(m_CollectedExtents);
    std::free(m_CollectedBounds);
    m_Collected = nullptr;
    m_CollectedMatrices = nullptr;
    m_CollectedExtents = nullptr;
    m_CollectedBounds = nullptr;
    m_CollectedCount = 0;
    return counted;
}

// Tests changed obstacles before dirty boxes, and leaves the obstacles to carve in the collected
// arrays as a side effect when the result is not 0.
int NavMeshCarving::ClassifyTile(const float* tileBox)
{
    for (int c = 0; c < m_ChangedCount; ++c)
        if (CarveBoxesOverlap(m_Obstacles[m_Changed[c]].worldBounds, tileBox))
        {
            // The count needs no test here, since the changed obstacle that overlaps the tile is
            // itself among those collected.
            CollectTileObstacles(tileBox);
            return 2;
        }
    for (int d = 0; d < m_DirtyCount; ++d)
        if (CarveBoxesOverlap(m_DirtyBounds + 6 * d, tileBox))
            return CollectTileObstacles(tileBox) > 0 ? 2 : 1;
    return 0;
}

// Looks at the whole list and not just at changed obstacles, because the restored tile has lost
// the cuts of those that stood still as well.
int NavMeshCarving::CollectTileObstacles(const float* tileBox)
{
    m_CollectedCount = 0;
    if (m_Collected == nullptr)
        return 0;
    for (int i = 0; i < m_ObstacleCount; ++i)
        if (CarveBoxesOverlap(m_Obstacles[i].worldBounds, tileBox))
            m_Collected[m_CollectedCount++] = i;
    const CarveObstacleRecord* records = m_Obstacles;
    std::sort(m_Collected, m_Collected + m_CollectedCount,
              [records](int a, int b) { return CompareCarveObstacles(records[a], records[b]); });
    // The sorted indices are spread into parallel arrays, so entry k of matrices, extents and
    // bounds belongs to the same obstacle, as CarveTile expects.
    for (int k = 0; k < m_CollectedCount; ++k)
    {
        const CarveObstacleRecord& record = m_Obstacles[m_Collected[k]];
        m_CollectedMatrices[k] = record.localToWorld;
        m_CollectedExtents[k] = record.halfExtents;
        std::memcpy(m_CollectedBounds + 6 * k, record.worldBounds, sizeof(float) * 6);
    }
    return m_CollectedCount;
}
