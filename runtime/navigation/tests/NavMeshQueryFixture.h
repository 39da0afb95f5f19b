// A test fixture owning one single-tile mesh and a query over it.
#pragma once

#include "runtime/navigation/tests/NavMeshTestMeshes.h"

#include <gtest/gtest.h>

#include <vector>

class NavMeshQueryFixture : public testing::Test
{
protected:
    void Build(const NavMeshTileWriter& tile, int maxNodes = 256)
    {
        mesh = MakeMesh(NavParams(3, 3, 4, 64), 4);
        ASSERT_EQ(DT_SUCCESS, AddTile(*mesh, tile.Build(), &base));
        query.reset(dtAllocNavMeshQuery(mesh.get(), maxNodes));
        ASSERT_NE(nullptr, query);
    }
    // The floor round the missing centre with one polygon in area 1 (flags
    // 2); returns a filter that leaves that polygon out.
    dtQueryFilter BuildFloorMarking(int poly)
    {
        NavMeshTileWriter tile = FloorWithoutCentre();
        tile.polygons[(size_t)poly].area = 1;
        Build(tile);
        dtQueryFilter without;
        without.setIncludeFlags(~2u);
        return without;
    }
    std::vector<dtPolyRef> Polys(const std::vector<int>& indices) const
    {
        std::vector<dtPolyRef> refs;
        for (int i : indices)
            refs.push_back(base | (dtPolyRef)i);
        return refs;
    }
    NavMeshPtr mesh;
    NavMeshQueryPtr query;
    dtTileRef base = 0;
    dtQueryFilter filter;
};
