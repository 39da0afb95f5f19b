// Exhaustion: every allocating operation of the core says out of memory (or
// places nothing) and leaves what it had not changed as it was.
#include "runtime/navigation/tests/NavMeshTestMeshes.h"

#include <gtest/gtest.h>

namespace
{
// Fails every allocation after the first n while it lives.
struct FailAllocationsAfter
{
    explicit FailAllocationsAfter(int n) { dtFailAllocAfter(n); }
    ~FailAllocationsAfter() { dtFailAllocAfter(-1); }
};

TEST(NavMeshOutOfMemory, EachAllocatingStepReportsIt)
{
    const size_t bytes = dtAllocatedBytes();
    for (int allowed = 0; allowed < 3; ++allowed)
    {
        SCOPED_TRACE(allowed);
        NavMeshPtr mesh(dtAllocNavMesh());
        const dtNavMeshParams params = NavParams(3, 3, 4, 16);
        FailAllocationsAfter fail(allowed);
        EXPECT_EQ(DT_FAILURE | DT_OUT_OF_MEMORY, mesh->init(&params, 4)) << "tables";
    }
    for (int allowed = 0; allowed < 4; ++allowed)
    {
        SCOPED_TRACE(allowed);
        NavMeshPtr mesh = MakeMesh(NavParams(3, 3, 4, 16), 4);
        FailAllocationsAfter fail(allowed + 1); // the query object itself first
        EXPECT_EQ(nullptr, dtAllocNavMeshQuery(mesh.get(), 64)) << "pools";
    }
    EXPECT_EQ(bytes, dtAllocatedBytes()) << "nothing left behind";

    NavMeshPtr mesh = MakeMesh(NavParams(3, 3, 4, 16), 4);
    ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, FloorWithoutCentre().Build()));
    const float start[3] = {0.5f, 0, 0.5f}, end[3] = {2.5f, 0, 2.5f};
    const int32_t counter = mesh->getChangeCounter();
    {
        FailAllocationsAfter fail(1); // records grow, links cannot
        EXPECT_EQ(0u, mesh->AddDynamicOffMeshLink(start, end, 1, 1, 0));
    }
    EXPECT_EQ(counter, mesh->getChangeCounter());
    const dtMeshTile* tile = mesh->getTileAt(0, 0, 0);
    EXPECT_EQ(-1, mesh->getDynamicLinkStore(0)->activeHead);
    EXPECT_EQ(nullptr, mesh->getFirstDynamicLink(tile, mesh->getPolyRefBase(tile) | 0));
    EXPECT_NE(0u, mesh->AddDynamicOffMeshLink(start, end, 1, 1, 0)) << "room again";
}
} // namespace
