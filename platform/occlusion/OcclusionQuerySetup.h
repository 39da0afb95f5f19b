// The per-camera query set-up of the occlusion layer: the index array a query
// writes the visible static objects into, the object list over the camera's
// static visible list, the query's scratch buffer and the query object over
// them. Made for one camera's culling and released with it.
#pragma once

#include <cstddef>

enum : size_t
{
    // The scratch buffer a camera query works in.
    kOcclusionQueryScratchSize = 67584,
};

// An array of object indices with its room and the entries in use.
struct OcclusionObjectList
{
    int* indices = nullptr;
    int capacity = 0;
    int count = 0;
};

struct OcclusionCameraQuery;

// staticCount: the data's static objects (the index array's length);
// staticVisible and capacity: the camera's static visible list. Null for a
// negative count or when memory runs out.
OcclusionCameraQuery* OcclusionPrepareCameraQuery(int staticCount, int* staticVisible, int capacity);
// Ignores null.
void OcclusionReleaseCameraQuery(OcclusionCameraQuery* query);
// The list over the camera's static visible list.
const OcclusionObjectList& OcclusionCameraQueryVisibleList(const OcclusionCameraQuery& query);
// The list the query takes its results into (over the index array).
const OcclusionObjectList& OcclusionCameraQueryResultList(const OcclusionCameraQuery& query);
size_t OcclusionCameraQueryScratchSize(const OcclusionCameraQuery& query);
