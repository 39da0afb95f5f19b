// The records the scene's navigation questions fill: a polygon path, a hit
// and a triangle export. NavMeshPath and NavMeshHit have the layouts the
// managed side reads.
#pragma once

#include "runtime/core/math/Vector3f.h"
#include "runtime/navigation/core/NavMeshStatus.h"

#include <cmath>
#include <cstdint>
#include <vector>

enum NavMeshPathStatus : int32_t
{
    kPathComplete = 0,
    kPathPartial = 1,
    kPathInvalid = 2,
};

struct NavMeshPath
{
    static constexpr int kMaxPolygons = 256;
    uint32_t timeStamp = 0; // the mesh's change counter when the path was found
    int32_t status = kPathInvalid;
    dtPolyRef polygons[kMaxPolygons] = {};
    int32_t polygonCount = 0;
    Vector3f sourcePosition{0.0f, 0.0f, 0.0f};
    Vector3f targetPosition{0.0f, 0.0f, 0.0f};
};

struct NavMeshHit
{
    Vector3f position;
    Vector3f normal;
    float distance;
    int32_t mask;
    int32_t hit;

    NavMeshHit() { Reset(); }
    void Reset()
    {
        position = Vector3f(INFINITY, INFINITY, INFINITY);
        normal = Vector3f(0.0f, 0.0f, 0.0f);
        distance = INFINITY;
        mask = 0;
        hit = 0;
    }
};
static_assert(sizeof(NavMeshHit) == 36, "the managed NavMeshHit layout");

// The managed NavMeshTriangulationData: per triangle its layer, three
// indices per triangle, and the vertices (each polygon its own).
struct NavMeshTriangulation
{
    std::vector<int32_t> layers;
    std::vector<int32_t> indices;
    std::vector<Vector3f> vertices;
};
