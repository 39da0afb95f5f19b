// The floors the crowd tests walk on: an 8 x 8 floor of four tiles with a
// 2 x 2 hole at its centre, and two tiles that only a baked link joins.
#pragma once

#include "runtime/navigation/core/Crowd.h"
#include "runtime/navigation/tests/NavMeshTestMeshes.h"

#include <gtest/gtest.h>

// Unit quads; the hole covers x 3..5, z 3..5 (one corner cell of each tile).
inline NavMeshPtr HoledFloor()
{
    NavMeshPtr mesh = MakeMesh(NavParams(4, 4, 8, 64), 8);
    for (int ty = 0; ty < 2; ++ty)
        for (int tx = 0; tx < 2; ++tx)
        {
            NavMeshTileWriter tile = TileAt(tx, ty, 4.0f);
            const int hc = tx == 0 ? 3 : 0, hr = ty == 0 ? 3 : 0;
            tile.AddQuadGrid(4, 4, 0.0f, [&](int c, int r) { return c == hc && r == hr; });
            if (dtStatusFailed(AddTile(*mesh, tile.Build())))
                return nullptr;
        }
    return mesh;
}

// Tile (0, 0) is a 4 x 4 floor; tile (1, 0) leaves its first column out, so
// no portal joins them, and a one-way link runs from (3.5, 0, 2) in the first
// to (5.5, 0, 2) in the second.
inline NavMeshPtr LinkedFloors(bool bidirectional = false)
{
    NavMeshPtr mesh = MakeMesh(NavParams(4, 4, 8, 64), 8);
    NavMeshTileWriter left = TileAt(0, 0, 4.0f);
    left.AddQuadGrid(4, 4, 0.0f, [](int, int) { return false; });
    NavMeshTileWriter::Connection link;
    link.start = {3.5f, 0, 2};
    link.end = {5.5f, 0, 2};
    link.side = 0;
    link.bidirectional = bidirectional;
    left.connections.push_back(link);
    NavMeshTileWriter right = TileAt(1, 0, 4.0f);
    right.AddQuadGrid(4, 4, 0.0f, [](int c, int) { return c == 0; });
    if (dtStatusFailed(AddTile(*mesh, left.Build())) || dtStatusFailed(AddTile(*mesh, right.Build())))
        return nullptr;
    return mesh;
}

inline dtCrowdAgentParams AgentParams(float radius = 0.3f, float speed = 2.0f, uint8_t flags = 0)
{
    dtCrowdAgentParams p;
    p.radius = radius;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = speed;
    p.priority = 49;
    p.updateFlags = flags;
    p.obstacleAvoidanceType = 0;
    return p;
}

// A crowd on one of the floors, its jobs run on the calling thread.
struct CrowdOn
{
    explicit CrowdOn(NavMeshPtr floor, int capacity = 4) : mesh(std::move(floor))
    {
        ok = mesh && crowd.init(capacity, 100) && crowd.setNavMesh(mesh.get(), 2.0f);
        crowd.setJobScheduler(nullptr);
    }
    int Add(float x, float z, const dtCrowdAgentParams& params)
    {
        const float pos[3] = {x, 0, z};
        return crowd.addAgent(pos, &params);
    }
    // Sends the agent to a point on the mesh (or only moves the target it
    // has there); false when there is none.
    bool MoveTo(int agent, float x, float z, bool adjust = false)
    {
        const float pos[3] = {x, 0, z}, ext[3] = {1, 1, 1};
        dtPolyRef ref = 0;
        float nearest[3];
        crowd.getNavMeshQuery()->findNearestPoly(pos, ext, crowd.getFilter(agent), &ref, nearest);
        if (ref == 0)
            return false;
        return adjust ? crowd.adjustMoveTarget(agent, ref, nearest) : crowd.requestMoveTarget(agent, ref, nearest);
    }
    void Run(int frames, float dt = 1.0f / 30.0f)
    {
        for (int i = 0; i < frames; ++i)
            crowd.update(dt, nullptr);
    }
    NavMeshPtr mesh;
    dtCrowd crowd;
    bool ok = false;
};

// The walker round the holed floor's hole: an agent at (2, 2.5) that reaches
// full speed in one step and brakes, sent to (6, 6) past the hole's
// north-west corner (3, 5). Its slot, or -1 when the crowd or the agent
// could not be made or sent.
inline int AddCornerWalker(CrowdOn& on, dtCrowdAgentParams& params)
{
    if (!on.ok)
        return -1;
    params = AgentParams(0.3f, 2.0f, DT_CROWD_AUTO_BRAKING);
    params.maxAcceleration = 1e6f;
    const int agent = on.Add(2, 2.5f, params);
    return agent >= 0 && on.MoveTo(agent, 6, 6) ? agent : -1;
}
