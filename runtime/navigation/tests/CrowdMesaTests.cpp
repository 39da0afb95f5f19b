// One crowd agent walking round the holed floor's hole, drawn on the OpenGL
// ES 2.0 device on Mesa into a 64 x 64 target under a top-down orthographic
// camera: the floor's polygons in grey, the agent as a red cube at the
// position the crowd gives it. After a fixed number of fixed steps the red
// pixels sit round the point found by hand on the corner path, and none of
// them falls on the hole.
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/gles/GfxDeviceGLESCommon.h"
#include "runtime/gfx/tests/GlesSizedTarget.h"
#include "runtime/gfx/tests/MesaRequirement.h"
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
    // The camera at (4, 10, 4) looking down: its right is +x, its up +z.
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
} // namespace
