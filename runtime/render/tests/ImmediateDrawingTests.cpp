// Immediate drawing: the sub-meshes asked of the meshes, the camera's view
// and the restored matrices; procedural draws and their refusal; the matrix
// stacks' depth limits.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/VBO.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/render/ImmediateDrawing.h"
#include "runtime/render/MatrixStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Drawn
{
    int subMesh;
    float worldX; // translation of the world matrix at the draw
    float viewX;  // translation of the view matrix at the draw
    bool operator==(const Drawn& o) const { return subMesh == o.subMesh && worldX == o.worldX && viewX == o.viewX; }
};
// The draw callback captures nothing, so it records into a global, which SetUp empties.
std::vector<Drawn> gDrawn;

// Only x is set, so a single number identifies each matrix in the checks.
Matrix4x4f Translation(float x) { return Matrix4x4f::FromTranslation(Vector3f(x, 0.0f, 0.0f)); }

class ImmediateDrawingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = QORTA_NEW(RecordingGfxDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Device);
        gDrawn.clear();
        // Filled by position: the sub-mesh count, the draw itself and the current camera's view. A
        // count of 3 makes a request for all sub-meshes draw 0, 1 and 2.
        Registered<ImmediateDrawingSlots>() = ImmediateDrawingSlots{
            [](Mesh*) { return 3; },
            [](const ChannelAssigns&, Mesh*, int subMesh) {
                // Read from the device during the draw, because DrawMeshNow puts the former
                // matrices back before it returns.
                Matrix4x4f world, view;
                CurrentGfxDevice().ReadWorldMatrix(world.GetPtr());
                CurrentGfxDevice().ReadViewMatrix(view.GetPtr());
                gDrawn.push_back(Drawn{subMesh, world.Get(0, 3), view.Get(0, 3)});
            },
            [](Matrix4x4f& out) {
                // 7 stands out from the view translations the tests assign, so a recorded 7 must
                // come from the camera.
                out = Translation(7.0f);
                return true;
            },
        };
    }
    void TearDown() override
    {
        Registered<ImmediateDrawingSlots>() = {};
        SetCurrentGfxDevice(nullptr);
        GetGfxCaps().ResetToDefaults();
    }
    // The address of an int, not a mesh: it must never be dereferenced. That holds because the
    // slots above ignore the pointer they are given.
    Mesh* AnyMesh() { return reinterpret_cast<Mesh*>(&m_MeshStandIn); }

    RecordingGfxDevice* m_Device = nullptr;
    int m_MeshStandIn = 0;
    ChannelAssigns m_Channels;
};

TEST_F(ImmediateDrawingTest, DrawsTheAskedSubMeshOrEachInOrderAndRestoresTheMatrices)
{
    m_Device->AssignViewMatrix(Translation(1.0f).GetPtr());
    m_Device->AssignWorldMatrix(Translation(2.0f).GetPtr());
    // -1 asks for all sub-meshes. The next call asks for 7, which is past the count of 3 and is
    // still passed on as it is.
    DrawMeshNow(m_Channels, AnyMesh(), Translation(5.0f), -1);
    DrawMeshNow(m_Channels, AnyMesh(), Translation(6.0f), 7);
    EXPECT_EQ(gDrawn, (std::vector<Drawn>{{0, 5, 7}, {1, 5, 7}, {2, 5, 7}, {7, 6, 7}}));
    Matrix4x4f view, world;
    m_Device->ReadViewMatrix(view.GetPtr());
    m_Device->ReadWorldMatrix(world.GetPtr());
    EXPECT_EQ(view.Get(0, 3), 1.0f);
    EXPECT_EQ(world.Get(0, 3), 2.0f);

    // Without a camera the view stays; the rotation-translation form builds the matrix.
    Registered<ImmediateDrawingSlots>().CurrentCameraWorldToCamera = nullptr;
    gDrawn.clear();
    // The view keeps the 1 assigned at the start, since no camera supplies another, and the world
    // matrix gets the 3 from the position: {0, 3, 1}.
    DrawMeshNowTR(m_Channels, AnyMesh(), Vector3f(3.0f, 0.0f, 0.0f), Quaternionf::Identity(), 0);
    EXPECT_EQ(gDrawn, (std::vector<Drawn>{{0, 3, 1}}));
}

TEST_F(ImmediateDrawingTest, InstancedProceduralDrawsNeedTheDevice)
{
    LogCapture capture;
    // Two instances without instancing support: one message and no draw. A single instance below
    // needs no support.
    Graphics::DrawProcedural(0, 6, 2);
    EXPECT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(m_Device->GetFrameStats().m_Counters.drawCalls, 0);
    Graphics::DrawProcedural(0, 6, 1);
    GetGfxCaps().supportsInstancing = 1;
    Graphics::DrawProcedural(0, 6, 3);
    // A reference, so the check after the indirect draws sees the updated count.
    const GfxDeviceStats::Counters& counters = m_Device->GetFrameStats().m_Counters;
    EXPECT_EQ(counters.drawCalls, 2);
    // Vertices count once per instance: 6 times 1 plus 6 times 3 gives 24, and the refused call
    // adds nothing.
    EXPECT_EQ(counters.vertices, 6 + 18);

    Graphics::DrawProceduralIndirect(0, 0, 0); // no compute
    GetGfxCaps().supportsComputeShaders = 1;
    Graphics::DrawProceduralIndirect(0, 0, 0); // no buffer
    // With compute support and a non-zero buffer the draw goes through, the third one counted.
    Graphics::DrawProceduralIndirect(0, 5, 0);
    EXPECT_EQ(counters.drawCalls, 3);
    const std::vector<std::string> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 3u);
    // rfind with position 0 matches only at the start, so the rest of the message is left open.
    EXPECT_EQ(messages[0].rfind("Can't do instanced Graphics.DrawProcedural", 0), 0u);
    EXPECT_EQ(messages[1].rfind("Can't do indirect Graphics.DrawProcedural", 0), 0u);
    EXPECT_EQ(messages[2].rfind("Graphics.DrawProcedural with invalid buffer", 0), 0u);
}

// Script-given counts whose product passes the int range saturate the
// statistics instead of overflowing them.
TEST_F(ImmediateDrawingTest, HugeProceduralCountsSaturateTheStatistics)
{
    GetGfxCaps().supportsInstancing = 1;
    // The product is 10,000,000,000, far above the int maximum of 2,147,483,647; even a third of
    // it, as triangles, is too large.
    Graphics::DrawProcedural(0, 100000, 100000);
    // Six more vertices on a total already at the maximum must leave it there instead of wrapping
    // to a negative number.
    Graphics::DrawProcedural(0, 6, 1);
    const GfxDeviceStats::Counters& counters = m_Device->GetFrameStats().m_Counters;
    EXPECT_EQ(counters.drawCalls, 2);
    EXPECT_EQ(counters.vertices, INT32_MAX);
    EXPECT_EQ(counters.triangles, INT32_MAX);
}

TEST(MatrixStack, DepthLimits)
{
    LogCapture capture;
    MatrixStack stack;
    // Fifteen pushes bring the depth to 16 without a message; the next one is refused and leaves
    // the depth alone.
    for (int push = 1; push <= 15; ++push)
        stack.Push(Translation(float(push)));
    EXPECT_TRUE(capture.Messages().empty());
    stack.Push(Translation(16.0f));
    EXPECT_EQ(stack.GetDepth(), 16);
    stack.Pop();
    // A pushed matrix is what Top gives after the matching Pop. The refused 16 left no trace, so
    // the pop uncovers the 15 of the last accepted push.
    EXPECT_EQ(stack.Top().Get(0, 3), 15.0f);

    MatrixStack fresh;
    // Popping an empty stack logs a message and keeps the depth at 1, and the stack still works
    // for the push that follows.
    fresh.Pop();
    EXPECT_EQ(fresh.GetDepth(), 1);
    fresh.Push(Translation(4.0f));
    fresh.Pop();
    EXPECT_EQ(fresh.Top().Get(0, 3), 4.0f);

    const std::vector<std::string> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("Matrix stack full depth reached", 0), 0u);
    EXPECT_EQ(messages[1].rfind("Matrix stack empty", 0), 0u);
}

TEST_F(ImmediateDrawingTest, PushAndPopRestoreTheDeviceMatrices)
{
    // The device stacks outlive a single test, so they are emptied first to make the result
    // independent of earlier pushes.
    ResetDeviceMatrixStacks();
    m_Device->AssignViewMatrix(Translation(1.0f).GetPtr());
    m_Device->AssignWorldMatrix(Translation(2.0f).GetPtr());
    m_Device->AssignProjectionMatrix(Translation(3.0f).GetPtr());
    PushDeviceMatrices();
    // All three are overwritten with 9, so a matrix that the pop fails to restore shows up; the
    // saved values 1, 2 and 3 differ, so a mix-up between them does too.
    m_Device->AssignViewMatrix(Translation(9.0f).GetPtr());
    m_Device->AssignWorldMatrix(Translation(9.0f).GetPtr());
    m_Device->AssignProjectionMatrix(Translation(9.0f).GetPtr());
    PopDeviceMatrices();
    Matrix4x4f view, world, projection;
    m_Device->ReadViewMatrix(view.GetPtr());
    m_Device->ReadWorldMatrix(world.GetPtr());
    m_Device->ReadProjectionMatrix(projection.GetPtr());
    EXPECT_EQ(view.Get(0, 3), 1.0f);
    EXPECT_EQ(world.Get(0, 3), 2.0f);
    EXPECT_EQ(projection.Get(0, 3), 3.0f);
}
} // namespace
