// The camera query set-up, built in the order the query needs its parts: the
// index array, the list over the visible list, the scratch buffer, the query
// over (list, scratch), the list over the index array, which the query then
// takes as its result list.
#include "platform/occlusion/OcclusionQuerySetup.h"

#include <new>

struct OcclusionCameraQuery
{
    int* indexArray = nullptr;
    OcclusionObjectList* visibleList = nullptr;
    unsigned char* scratch = nullptr;
    size_t scratchSize = 0;
    const OcclusionObjectList* queryList = nullptr;
    OcclusionObjectList* resultList = nullptr;
};

OcclusionCameraQuery* OcclusionPrepareCameraQuery(int staticCount, int* staticVisible, int capacity)
{
    if (staticCount < 0 || capacity < 0)
        return nullptr;
    OcclusionCameraQuery* query = new (std::nothrow) OcclusionCameraQuery();
    if (query == nullptr)
        return nullptr;
    query->indexArray = new (std::nothrow) int[size_t(staticCount) + 1]();
    query->visibleList = new (std::nothrow) OcclusionObjectList{staticVisible, capacity, 0};
    query->scratch = new (std::nothrow) unsigned char[kOcclusionQueryScratchSize];
    query->scratchSize = kOcclusionQueryScratchSize;
    query->queryList = query->visibleList;
    query->resultList = new (std::nothrow) OcclusionObjectList{query->indexArray, staticCount, 0};
    if (query->indexArray == nullptr || query->visibleList == nullptr || query->scratch == nullptr ||
        query->resultList == nullptr)
    {
        OcclusionReleaseCameraQuery(query);
        return nullptr;
    }
    query->queryList = query->resultList;
    return query;
}

void OcclusionReleaseCameraQuery(OcclusionCameraQuery* query)
{
    if (query == nullptr)
        return;
    delete query->resultList;
    delete[] query->scratch;
    delete query->visibleList;
    delete[] query->indexArray;
    delete query;
}

const OcclusionObjectList& OcclusionCameraQueryVisibleList(const OcclusionCameraQuery& query)
{
    return *query.visibleList;
}

const OcclusionObjectList& OcclusionCameraQueryResultList(const OcclusionCameraQuery& query)
{
    return *query.queryList;
}

size_t OcclusionCameraQueryScratchSize(const OcclusionCameraQuery& query) { return query.scratchSize; }
