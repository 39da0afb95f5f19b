// The terrain instance handles: numbers, never addresses; a released or
// forged number finds nothing, and no number is given out twice.
#include "runtime/bindings/TerrainInstanceHandles.h"
#include "runtime/terrain/TerrainInstance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

TEST(TerrainInstanceHandles, ForgedAndReleasedHandlesFindNothing)
{
    // The table is shared by the whole process, so the counts are compared with this starting
    // value and not with 0.
    const int before = TerrainInstanceHandles::LiveCount();
    auto first = std::make_unique<TerrainInstance>(nullptr);
    // The address is taken before the move, which leaves the unique_ptr empty.
    TerrainInstance* firstAddress = first.get();
    const intptr_t a = TerrainInstanceHandles::Add(std::move(first));
    const intptr_t b = TerrainInstanceHandles::Add(std::make_unique<TerrainInstance>(nullptr));
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(TerrainInstanceHandles::Find(a), firstAddress);
    EXPECT_EQ(TerrainInstanceHandles::LiveCount(), before + 2);

    struct Case { const char* name; intptr_t handle; };
    // This check has to run before the third Add below, because b + 1 is forged only as long as
    // that number has not been handed out.
    const Case forged[] = { { "zero", 0 }, { "the instance's address", reinterpret_cast<intptr_t>(firstAddress) },
                            { "one past the last", b + 1 }, { "negative", -a } };
    for (const Case& c : forged)
        EXPECT_EQ(TerrainInstanceHandles::Find(c.handle), nullptr) << c.name;

    EXPECT_TRUE(TerrainInstanceHandles::Release(a));
    EXPECT_EQ(TerrainInstanceHandles::Find(a), nullptr) << "released";
    EXPECT_FALSE(TerrainInstanceHandles::Release(a)) << "released twice";
    const intptr_t c = TerrainInstanceHandles::Add(std::make_unique<TerrainInstance>(nullptr));
    EXPECT_NE(c, a) << "numbers are not given out again";
    EXPECT_EQ(TerrainInstanceHandles::Find(a), nullptr);
    EXPECT_TRUE(TerrainInstanceHandles::Release(b));
    EXPECT_TRUE(TerrainInstanceHandles::Release(c));
    // Three instances were added and three releases succeeded. The second release of the first
    // handle must not have lowered the count again.
    EXPECT_EQ(TerrainInstanceHandles::LiveCount(), before);
}
