// NavMeshCarving: the list of carving obstacles and the once-a-frame pass that
// cuts them out of the scene's navigation mesh. Only tiles whose box meets a
// changed obstacle's new box, or a box an obstacle left, are put back to
// their baked state and rebuilt with every obstacle overlapping them.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector3f.h"

class NavMesh;
class NavMeshObstacle;
struct dtMeshTile;

struct CarveObstacleRecord
{
    Matrix4x4f localToWorld; // the transform when last carved
    Vector3f halfExtents;    // the carving box, in the obstacle's local space
    float worldBounds[6];    // that box in world space: min x, y, z, max x, y, z
    NavMeshObstacle* obstacle;
};

class NavMeshCarving
{
public:
    NavMeshCarving();
    ~NavMeshCarving();

    // index: the obstacle's place in the list, -1 once removed.
    void AddObstacle(NavMeshObstacle& obstacle, int& index);
    void RemoveObstacle(int& index);

    // True when at least one tile was restored or rebuilt.
    bool Update();

    int GetObstacleCount() const { return m_ObstacleCount; }
    const CarveObstacleRecord& GetRecord(int index) const { return m_Obstacles[index]; }
    int GetDirtyBoundsCount() const { return m_DirtyCount; }

    // The steps of Update, open for the benchmark and the tests.
    void RefreshChangedObstacles();
    bool CarveTiles(NavMesh& asset);
    // 0: leave the tile, 1: restore it, 2: restore and carve the collected obstacles.
    int ClassifyTile(const float* tileBox);
    int CollectTileObstacles(const float* tileBox);

private:
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    void AddDirtyBounds(const float* bounds);
    bool AnyObstacleChanged() const;

    CarveObstacleRecord* m_Obstacles;
    int m_ObstacleCount, m_ObstacleCapacity;
    float* m_DirtyBounds; // six floats a box
    int m_DirtyCount, m_DirtyCapacity;
    // Kept between frames so that a frame where nothing moved allocates nothing.
    int* m_Changed;
    int m_ChangedCount, m_ChangedCapacity;
    // The collected obstacles of one tile, in carving order (the pass's arrays).
    int* m_Collected;
    Matrix4x4f* m_CollectedMatrices;
    Vector3f* m_CollectedExtents;
    float* m_CollectedBounds;
    int m_CollectedCount;
};

// Sorting order of the obstacles carved into one tile, so that the carved
// bytes do not depend on the order the obstacles were registered in.
bool CompareCarveObstacles(const CarveObstacleRecord& a, const CarveObstacleRecord& b);
