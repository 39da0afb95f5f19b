// The camera query set-up: its lists point where the camera's culling expects
// them, and refused counts give no query.
#include "platform/occlusion/OcclusionQuerySetup.h"

#include <gtest/gtest.h>

// Checks the prepared query through its accessors alone: the visible list must wrap the caller's
// array, and the result list separate storage sized by the static count.
TEST(OcclusionQuerySetup, ListsOverTheVisibleListAndTheIndexArray)
{
    int visible[7] = {};
    OcclusionCameraQuery* query = OcclusionPrepareCameraQuery(5, visible, 7);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(OcclusionCameraQueryVisibleList(*query).indices, visible);
    EXPECT_EQ(OcclusionCameraQueryVisibleList(*query).capacity, 7);
    const OcclusionObjectList& result = OcclusionCameraQueryResultList(*query);
    EXPECT_NE(result.indices, visible);
    EXPECT_EQ(result.capacity, 5);
    EXPECT_EQ(result.count, 0);
    // 66 * 1024 is 67584, the value of kOcclusionQueryScratchSize.
    EXPECT_EQ(OcclusionCameraQueryScratchSize(*query), size_t(66 * 1024));
    OcclusionReleaseCameraQuery(query);
    OcclusionReleaseCameraQuery(nullptr);
}

TEST(OcclusionQuerySetup, RefusedCounts)
{
    int visible[1] = {};
    EXPECT_EQ(OcclusionPrepareCameraQuery(-1, visible, 1), nullptr);
    EXPECT_EQ(OcclusionPrepareCameraQuery(1, visible, -1), nullptr);
    // Zero counts are valid, even with a null visible list: the index array is allocated with one
    // extra entry, and the result list still reports capacity 0.
    OcclusionCameraQuery* empty = OcclusionPrepareCameraQuery(0, nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(OcclusionCameraQueryResultList(*empty).capacity, 0);
    OcclusionReleaseCameraQuery(empty);
}
