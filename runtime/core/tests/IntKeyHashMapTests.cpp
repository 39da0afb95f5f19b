#include "runtime/core/object/IntKeyHashMap.h"

#include <gtest/gtest.h>

TEST(IntKeyHashMap, GrowsPastHalfLoadAndReusesDeletedBuckets)
{
    IntKeyHashMap<void*> map;
    map.set_empty_key(-1);
    map.set_deleted_key(-2);
    ASSERT_EQ(map.bucket_count(), 32u);
    for (int i = 0; i < 16; ++i)
        map.insert({i * 2, nullptr});
    EXPECT_EQ(map.bucket_count(), 32u) << "16 elements do not exceed the grow threshold";
    map.insert({100, nullptr});
    EXPECT_EQ(map.bucket_count(), 64u);

    map.erase(100);
    EXPECT_EQ(map.find(100), map.end());
    map.insert({100, &map});
    EXPECT_EQ(map.find(100)->second, &map);
    EXPECT_EQ(map.size(), 17u);
}
