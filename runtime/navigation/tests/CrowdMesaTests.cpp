// One crowd agent walking round the holed floor's hole, drawn on the OpenGL
// ES 2.0 device on Mesa into a 64 x 64 target under a top-down orthographic
// camera: the floor's polygons in grey, the agent as a red cube at the
// position the crowd gives it. After a fixed number of fixed steps the red
// pixels sit round the point found by hand on the corner path, and none of
// them falls on the hole. Then an agent walking round a wall carved out of a
// whole floor, drawn every step: its cube never shows inside the wall's
// grown square and passes the corner computed by hand.
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/gles/GfxDeviceGLESCommon.h"
#include "runtime/gfx/tests/GlesSizedTarget.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/navigation/NavMeshCarveTile.h"
#include "runtime/navigation/core/Crowd.h"
#include "runtime/navigation/core/NavMesh.h"
#include "runtime/navigation/core/NavMeshTileFormat.h"
#include "runtime/navigation/tests/CrowdTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
const int kSize = 64;
// The camera over the floor's centre sees x 0..8 and z 0..8: 8 pixels a unit.
const float kHalfView = 4.0f, kCenterX = 4.0f, kCenterZ = 4.0f, kHeight = 10.0f;
const float kPixelsPerUnit = kSize / (2.0f * kHalfView);

// Triangles of world positions in one colour, under the device's matrices.
void DrawTriangles(GfxDeviceGLESCommon& device, const std::vector<float>& positions, float r, float g, float b)
{
    std::vector<float> colors;
    for (size_t i = 0; i < positions.size() / 3; ++i)
        colors.insert(colors.end(), {r, g, b, 1.0f});
    device.SetVertexColorsPresent(true);
    device.PrepareDrawCall();
    GL().glEnableVertexAttribArray(0);
    GL().glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions.data());
    GL().glEnableVertexAttribArray(1);
    GL().glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, colors.data());
    GL().glDrawArrays(GL_TRIANGLES, 0, GLsizei(positions.size() / 3));
    GL().glDisableVertexAttribArray(0);
    GL().glDisableVertexAttribArray(1);
}

// Every ground polygon of the mesh as a triangle fan.
std::vector<float> FloorTriangles(const dtNavMesh& mesh)
{
    std::vector<float> out;
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh.getTile(t);
        if (tile->header == nullptr)
            continue;
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != DT_POLYTYPE_GROUND)
                continue;
            for (int k = 2; k < poly.vertCount; ++k)
                for (int v : {0, k - 1, k})
                {
                    const float* vert = &tile->verts[poly.verts[v] * 3];
                    out.insert(out.end(), {vert[0], vert[1], vert[2]});
                }
        }
    }
    return out;
}

// The twelve triangles of a box standing on its base centre.
std::vector<float> CubeTriangles(const float* base, float half, float height)
{
    std::vector<float> out;
    const float x0 = base[0] - half, x1 = base[0] + half, y0 = base[1], y1 = base[1] + height;
    const float z0 = base[2] - half, z1 = base[2] + half;
    const float corners[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
                                 {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}};
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    for (const auto& face : faces)
        for (int v : {face[0], face[1], face[2], face[0], face[2], face[3]})
            out.insert(out.end(), {corners[v][0], corners[v][1], corners[v][2]});
    return out;
}

// The camera at (4, 10, 4) looking down: its right is +x, its up +z; depth
// test less or equal (a cube's top is nearer than the floor), no culling.
void LookDown(GfxDeviceGLESCommon& device)
{
    Matrix4x4f view;
    view.SetBasisRows(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0));
    view.SetPosition(Vector3f(-kCenterX, -kCenterZ, -kHeight));
    Matrix4x4f projection;
    projection.SetOrtho(-kHalfView, kHalfView, -kHalfView, kHalfView, 0.3f, 100.0f);
    device.AssignProjectionMatrix(projection.GetPtr());
    device.AssignViewMatrix(view.GetPtr());
    device.AssignWorldMatrix(Matrix4x4f().GetPtr());
    GfxRasterStateDesc raster;
    raster.cullMode = kCullOff;
    device.ApplyRasterState(device.MakeRasterState(raster));
    GfxDepthStateDesc depth;
    depth.depthFunc = 4; // less or equal: the cube's top is nearer than the floor
    depth.depthWrite = 1;
    device.ApplyDepthState(device.MakeDepthState(depth));
}

// Closes the target however the test ends (also after a partial open).
struct ClosingTarget
{
    GlesSizedTarget target;
    ~ClosingTarget() { target.Close(); }
};

TEST(CrowdMesa, TheWalkingAgentsCubeShowsOnTheCornerPathAndNeverOnTheHole)
{
    CrowdOn on(HoledFloor());
    dtCrowdAgentParams params;
    const int agent = AddCornerWalker(on, params);
    ASSERT_GE(agent, 0);
    const float dt = 1.0f / 30.0f;
    const int frames = 60;
    on.Run(frames, dt);
    const float* pos = on.crowd.getAgent(agent)->npos;

    // By hand: the corner path is (2, 2.5) -> (3, 5), round the hole's
    // north-west corner, -> (6, 6); at full speed from the first step the
    // agent has walked frames * speed * dt along it, past the corner and
    // short of the braking distance.
    const float walked = frames * params.maxSpeed * dt;
    const float firstLeg = std::hypot(1.0f, 2.5f), secondLeg = std::hypot(3.0f, 1.0f);
    ASSERT_GT(walked, firstLeg);
    ASSERT_LT(walked, firstLeg + secondLeg - 2.0f * params.radius);
    const float along = (walked - firstLeg) / secondLeg;
    const float expectedX = 3.0f + 3.0f * along, expectedZ = 5.0f + 1.0f * along;

    ClosingTarget closing;
    GlesSizedTarget& target = closing.target;
    QORTA_REQUIRE_GL_OR_SKIP(target.Open(kSize), "no Mesa OpenGL ES 2.0 context");
    GfxDeviceGLESCommon& device = target.Device();
    LookDown(device);
    target.Clear(0, 0, 0, 1);
    DrawTriangles(device, FloorTriangles(*on.mesh), 0.5f, 0.5f, 0.5f);
    DrawTriangles(device, CubeTriangles(pos, params.radius, params.height), 1, 0, 0);

    const std::vector<uint8_t> rgba = target.ReadAll();
    auto isCube = [&](int x, int y) {
        const uint8_t* p = &rgba[((size_t)y * kSize + x) * 4];
        return p[0] > 200 && p[1] < 50 && p[2] < 50;
    };
    auto isFloor = [&](int x, int y) {
        const uint8_t* p = &rgba[((size_t)y * kSize + x) * 4];
        return p[0] > 100 && p[0] < 155 && p[1] > 100 && p[1] < 155;
    };
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (isCube(x, y))
                sumX += x + 0.5, sumY += y + 0.5, ++count;
    ASSERT_GT(count, 0) << "the cube is drawn";
    // Rows count up from the bottom, which is z 0.
    const double expectedPx = expectedX * kPixelsPerUnit, expectedPy = expectedZ * kPixelsPerUnit;
    EXPECT_NEAR(expectedPx, sumX / count, 2.0) << "agent at " << pos[0] << ", " << pos[2];
    EXPECT_NEAR(expectedPy, sumY / count, 2.0) << "agent at " << pos[0] << ", " << pos[2];
    // The hole covers x 3..5, z 3..5: pixels 24..39 both ways.
    for (int y = 24; y < 40; ++y)
        for (int x = 24; x < 40; ++x)
            EXPECT_FALSE(isCube(x, y)) << x << ", " << y;
    // The drawing itself is sound: the floor shows beside the hole, the hole
    // shows the clear colour.
    EXPECT_TRUE(isFloor(8, 8));
    EXPECT_FALSE(isFloor(32, 32));
}

// A whole 8 x 8 floor (agent radius 0.5 in the tile) with a wall carved
// across it: the box x 3.5..4.5, z 0..6 grown by the radius leaves the hull
// x 3..5, z up to 6.5, so the way from (2, 2) to (6, 2) goes round its
// corners (3, 6.5) and (5, 6.5).
TEST(CrowdMesa, AnAgentWalksRoundACarvedWallAndNeverOverIt)
{
    NavMeshPtr floor = MakeMesh(NavParams(8, 8, 1, 256), 1);
    ASSERT_TRUE(floor);
    NavMeshTileWriter whole = TileAt(0, 0, 8.0f);
    whole.AddQuadGrid(8, 8, 0.0f, [](int, int) { return false; });
    ASSERT_TRUE(dtStatusSucceed(AddTile(*floor, whole.Build())));
    Matrix4x4f wall;
    wall.SetPosition(Vector3f(4, 0, 3));
    const Vector3f halfExtents(0.5f, 1.0f, 3.0f);
    const float bounds[6] = {3.5f, -1.0f, 0.0f, 4.5f, 1.0f, 6.0f};
    CarveTile(floor->getTile(0), *floor, 1, &wall, &halfExtents, bounds, nullptr, 0);
    ASSERT_GT(floor->getTile(0)->header->polyCount, 0);

    CrowdOn on(std::move(floor));
    ASSERT_TRUE(on.ok);
    dtCrowdAgentParams params = AgentParams(0.3f, 2.0f, DT_CROWD_AUTO_BRAKING);
    params.maxAcceleration = 1e6f;
    const int agent = on.Add(2, 2, params);
    ASSERT_GE(agent, 0);
    ASSERT_TRUE(on.MoveTo(agent, 6, 2));

    ClosingTarget closing;
    GlesSizedTarget& target = closing.target;
    QORTA_REQUIRE_GL_OR_SKIP(target.Open(kSize), "no Mesa OpenGL ES 2.0 context");
    GfxDeviceGLESCommon& device = target.Device();
    LookDown(device);
    const std::vector<float> floorTriangles = FloorTriangles(*on.mesh);
    // The cube is drawn at half the agent's size: its centre stays out of the
    // hull, so none of its pixels reaches the hull shrunk by that half,
    // x 3.15..4.85, z 0..6.35 (pixels 26..38, 0..50).
    const float half = 0.15f;
    const double cornerPx = 3.0 * kPixelsPerUnit, cornerPy = 6.5 * kPixelsPerUnit;
    double nearest = 1e9;
    int framesWithCube = 0;
    for (int frame = 0; frame < 120; ++frame)
    {
        on.Run(1);
        target.Clear(0, 0, 0, 1);
        DrawTriangles(device, floorTriangles, 0.5f, 0.5f, 0.5f);
        DrawTriangles(device, CubeTriangles(on.crowd.getAgent(agent)->npos, half, params.height), 1, 0, 0);
        const std::vector<uint8_t> rgba = target.ReadAll();
        double sumX = 0, sumY = 0;
        int count = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const uint8_t* p = &rgba[((size_t)y * kSize + x) * 4];
                if (!(p[0] > 200 && p[1] < 50 && p[2] < 50))
                    continue;
                sumX += x + 0.5, sumY += y + 0.5, ++count;
                EXPECT_FALSE(x >= 26 && x <= 38 && y <= 50) << "frame " << frame << " pixel " << x << ", " << y;
            }
        if (count == 0)
            continue;
        ++framesWithCube;
        nearest = std::fmin(nearest, std::hypot(sumX / count - cornerPx, sumY / count - cornerPy));
    }
    EXPECT_EQ(120, framesWithCube);
    EXPECT_LE(nearest, 2.0) << "the cube's centre passes the hull's corner (3, 6.5)";
    const std::vector<uint8_t> last = target.ReadAll();
    // The wall shows the clear colour, the floor beside it grey.
    const uint8_t* wallPixel = &last[((size_t)24 * kSize + 32) * 4];
    const uint8_t* floorPixel = &last[((size_t)24 * kSize + 8) * 4];
    EXPECT_LT(wallPixel[0], 50);
    EXPECT_GT(floorPixel[0], 100);
}
} // namespace
