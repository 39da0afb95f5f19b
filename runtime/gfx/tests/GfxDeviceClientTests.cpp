// The recording client: creation by flags, pacing of presents, fences,
// answers from its own copies, context hand-over, and the records it hands
// out in place of the real device's objects.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/tests/ThreadedDeviceTestSupport.h"
#include "runtime/gfx/threaded/GfxCommandPayloads.h"
#include "runtime/gfx/threaded/GfxCommands.h"
#include "runtime/gfx/threaded/GfxDeviceWorker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace
{
class GfxDeviceClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With this factory in place, creating a client for this renderer kind builds the logging
        // device, whose record the tests read.
        RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, MakeLoggingDevice);
        // The mode starts from a value that creating a client replaces, so a creation that leaves
        // it alone can be told from one that sets it.
        SetGfxThreadingMode(kGfxThreadingFailed);
    }
    void TearDown() override
    {
        // The client goes while the factory and the mode are still as it was created with. A test
        // that deletes the client itself must null the pointer, or it would be deleted twice.
        if (m_Client != nullptr)
            QORTA_DELETE(m_Client, kMemGfxDevice);
        RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, nullptr);
        SetGfxThreadingMode(kGfxNotThreaded);
    }
    GfxDeviceClient& Make(int flags, int size = 0)
    {
        // The cast holds only without the direct flag, with which creation returns the plain
        // device. The pointer is overwritten, so a test that calls this again must delete the
        // previous client first.
        m_Client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGLES20, flags, size));
        EXPECT_NE(nullptr, m_Client);
        return *m_Client;
    }
    GfxDeviceClient* m_Client = nullptr;
};

TEST_F(GfxDeviceClientTest, CreationFollowsTheFlags)
{
    struct Case
    {
        int flags;
        int size;
        const char* line; // null: nothing printed
        int mode;
        bool client;
        int ringSize;
    };
    // The direct flag wins over the threaded one: a plain device, no line printed, the mode
    // untouched. A size of 0 picks the default ring of 0x800000 bytes when threaded, while a
    // client without a thread has no ring buffer at all.
    const Case cases[] = {
        {kGfxCreateDirect | kGfxCreateThreaded, 0, nullptr, kGfxThreadingFailed, false, 0},
        {kGfxCreateThreaded, 0, "GfxDevice: creating device client; threaded=1\n", kGfxThreaded, true, 0x800000},
        {kGfxCreateThreaded, 8192, "GfxDevice: creating device client; threaded=1\n", kGfxThreaded, true, 8192},
        {0, 0, "GfxDevice: creating device client; threaded=0\n", kGfxNotThreaded, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        SetGfxThreadingMode(kGfxThreadingFailed);
        LogCapture capture;
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES20, c.flags, c.size);
        ASSERT_NE(nullptr, device);
        GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(device);
        EXPECT_EQ(c.client, client != nullptr);
        EXPECT_EQ(c.mode, GetGfxThreadingMode());
        std::vector<CapturedConsoleLine> lines = capture.Lines();
        // A null line belongs to the direct case, where the client pointer is null too, so the
        // checks that use the client stay in the other branch.
        if (c.line == nullptr)
        {
            EXPECT_TRUE(lines.empty());
        }
        else
        {
            ASSERT_EQ(1u, lines.size());
            EXPECT_EQ(c.line, lines[0].text);
            EXPECT_EQ(kGfxRendererOpenGLES20, client->GetRenderer());
            EXPECT_EQ(c.ringSize, client->GetCurrentQueue().GetBufferSize());
            EXPECT_EQ(c.client && (c.flags & kGfxCreateThreaded), client->GetWorker()->HasThread());
        }
        QORTA_DELETE(device, kMemGfxDevice);
    }
}

TEST_F(GfxDeviceClientTest, AKindWithoutBackEndGivesNoClient)
{
    LogCapture capture;
    // No factory is registered here for this kind. The failure must leave the mode as it was, or
    // the program would believe that a client exists.
    EXPECT_EQ(nullptr, CreateClientGfxDevice(kGfxRendererMetal, kGfxCreateThreaded));
    EXPECT_EQ(kGfxThreadingFailed, GetGfxThreadingMode());
}

TEST_F(GfxDeviceClientTest, TwoPresentsAskForOneSignal)
{
    // No worker reads this ring; the test takes the commands out itself and so sees exactly what
    // the client wrote.
    StreamClient stream;
    GfxDeviceClient& client = *stream.client;
    client.OpenFrame();
    client.PresentBackBuffer();
    client.PresentFrameFromLoop(7);
    EXPECT_EQ(kGfxCmd_OpenFrame, stream.Command());
    struct Expected
    {
        uint8_t signal;
        uint8_t hasRecord;
        int32_t count;
    };
    // The first present after the frame opens asks the worker for a signal, the second does not.
    // The count keeps rising over both, and the second says that a frame record follows.
    for (const Expected& e : {Expected{1, 0, 1}, Expected{0, 1, 2}})
    {
        EXPECT_EQ(kGfxCmd_PresentFrame, stream.Command());
        GfxPresentPayload present = stream.Read<GfxPresentPayload>();
        EXPECT_EQ(e.signal, present.signalAfterPresent);
        EXPECT_EQ(e.hasRecord, present.hasFrameRecord);
        EXPECT_EQ(e.count, present.presentCount);
    }
    // The loop's frame record comes directly after the payload; a present without one writes
    // nothing here, or the second command would not have been found.
    EXPECT_EQ(7, stream.Read<int32_t>());
}

TEST_F(GfxDeviceClientTest, TheNextFrameWaitsForThePresentOnce)
{
    GfxDeviceClient& client = Make(kGfxCreateThreaded);
    for (int frame = 0; frame < 3; ++frame)
    {
        // Opening a frame waits for the signal of the previous one. Two presents ask for one
        // signal, so a client that waited once per present would hang here.
        client.OpenFrame();
        client.CloseFrame();
        client.PresentBackBuffer();
        client.PresentBackBuffer();
    }
    client.OpenFrame();
    // Lets the worker finish what was sent, so that its device's log can be read from this thread.
    // Three frames of two presents give 6, and the opening after the loop makes 4.
    client.WaitForGpuIdle();
    const std::vector<std::string>& log = LastLoggingDevice()->log;
    EXPECT_EQ(6, std::count(log.begin(), log.end(), "present back buffer"));
    EXPECT_EQ(4, std::count(log.begin(), log.end(), "open frame"));
}

TEST_F(GfxDeviceClientTest, FencesWaitForTheWorkerAndRefuseTheFuture)
{
    GfxDeviceClient& client = Make(kGfxCreateThreaded);
    // Peeking tells the number the next fence will get without using it up, so the fence placed
    // next is still 1.
    EXPECT_EQ(1u, client.PeekNextCommandFence());
    const uint32_t fence = client.PlaceCommandFence();
    EXPECT_EQ(1u, fence);
    LogCapture capture;
    client.BlockOnCommandFence(fence);
    EXPECT_GE(client.GetWorker()->GetFenceCount(), fence);
    EXPECT_TRUE(capture.Messages().empty());
    // This fence was never placed, so no command will ever bring the worker's count up to it. The
    // call must report that and return instead of waiting.
    client.BlockOnCommandFence(fence + 1);
    ASSERT_EQ(1u, capture.Messages().size());
    EXPECT_NE(std::string::npos, capture.Messages()[0].find("CPU fence is invalid or very old!"));
}

// One client at a time: the real device is the process's render-thread device.
TEST_F(GfxDeviceClientTest, AClientWithoutThreadHasNoFences)
{
    GfxDeviceClient& direct = Make(0);
    // 0 stands for no fence, which leaves 1 as the first real number. Without a worker the
    // commands have run by the time a call returns.
    EXPECT_EQ(0u, direct.PlaceCommandFence());
    EXPECT_EQ(0u, direct.PeekNextCommandFence());
}

// The quit command must reach the worker, not the capture's recording.
TEST_F(GfxDeviceClientTest, DestroyingAClientWhileCapturingStopsTheWorker)
{
    GfxDeviceClient& client = Make(kGfxCreateThreaded);
    ASSERT_TRUE(client.StartDisplayListCapture());
    // Goes into the recording, so the capture is open and not empty when the client is destroyed.
    // A quit command written to the same place would never be read, and the wait for the thread
    // would not end.
    client.TurnOffScissor();
    QORTA_DELETE(m_Client, kMemGfxDevice);
    m_Client = nullptr;
}

TEST_F(GfxDeviceClientTest, QueriesAreAnsweredFromTheClientsCopies)
{
    StreamClient stream;
    GfxDeviceClient& client = *stream.client;
    // Translation sits in elements 12 to 14. The view scales x by 2 and y by 3 and moves by 5, 6,
    // 7; the world moves by 1 on each axis.
    float view[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1};
    float out[16];
    client.AssignWorldMatrix(world);
    client.AssignViewMatrix(view);
    client.ReadWorldViewMatrix(out);
    EXPECT_EQ(0, memcmp(view, out, sizeof(out))); // the view resets the world to identity
    // The world has to be assigned again, after the view. The product then moves x by 2 * 1 + 5 =
    // 7 and y by 3 * 1 + 6 = 9; multiplied the other way round, x would give 5 + 1 = 6.
    client.AssignWorldMatrix(world);
    client.ReadWorldViewMatrix(out);
    EXPECT_FLOAT_EQ(2 * 1 + 5, out[12]);
    EXPECT_FLOAT_EQ(3 * 1 + 6, out[13]);

    EXPECT_FALSE(client.QueryScissorEnabled());
    client.AssignScissorRect(1, 2, 3, 4);
    // Assigning a rectangle also switches the scissor on; there is no separate call for it.
    EXPECT_TRUE(client.QueryScissorEnabled());
    client.TurnOffScissor();
    EXPECT_FALSE(client.QueryScissorEnabled());

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    client.ApplyTextureTransform(3, 2, 2, true, identity);
    EXPECT_TRUE(client.TexSlotUsesGenGroupA(3));
    EXPECT_FALSE(client.TexSlotUsesGenGroupB(3));
    // The same slot again: the new mode takes it out of the first group as well as putting it into
    // the second.
    client.ApplyTextureTransform(3, 2, 4, true, identity);
    EXPECT_FALSE(client.TexSlotUsesGenGroupA(3));
    EXPECT_TRUE(client.TexSlotUsesGenGroupB(3));
    uint8_t vertexProgram[6] = {0, 1, 0, 0, 0, 0};
    // A set entry in the stage flags overrides the slots: slot 3 was left in the second group, yet
    // both the single and the overall query now deny it.
    client.MirrorStageFlags(vertexProgram);
    EXPECT_FALSE(client.TexSlotUsesGenGroupB(3));
    EXPECT_FALSE(client.AnyTexSlotUsesGenGroupB());
}

TEST_F(GfxDeviceClientTest, NestedContextBorrowsSendOneCommandEachWay)
{
    StreamClient stream;
    GfxDeviceClient& client = *stream.client;
    // Borrows are counted. The first one makes the worker release the context and the last return
    // makes it acquire it again; the inner pair writes nothing.
    client.AcquireContextOnThread();
    client.AcquireContextOnThread();
    EXPECT_FALSE(client.WritesCommands());
    client.ReleaseContextOnThread();
    EXPECT_FALSE(client.WritesCommands());
    client.ReleaseContextOnThread();
    EXPECT_TRUE(client.WritesCommands());
    // Marks the end of the sequence: reading it as the third command shows that the inner pair
    // left nothing in between.
    client.TurnOffScissor();
    EXPECT_EQ(kGfxCmd_WorkerReleaseContext, stream.Command());
    EXPECT_EQ(kGfxCmd_WorkerAcquireContext, stream.Command());
    EXPECT_EQ(kGfxCmd_TurnOffScissor, stream.Command());
}

TEST_F(GfxDeviceClientTest, IdenticalStateDescriptionsShareOneRecordAndOneCommand)
{
    StreamClient stream;
    GfxDeviceClient& client = *stream.client;
    GfxBlendStateDesc blend;
    DeviceBlendState* first = client.MakeBlendState(blend);
    EXPECT_EQ(first, client.MakeBlendState(blend));
    // The caller's description is changed after a record was made from it. The records hold their
    // own copies, so the first is not affected and the new values need a second one.
    blend.srcBlend = 5;
    DeviceBlendState* other = client.MakeBlendState(blend);
    EXPECT_NE(first, other);
    EXPECT_EQ(5, other->desc.srcBlend);
    EXPECT_EQ(kGfxCmd_MakeBlendState, stream.Command());
    EXPECT_EQ(first, stream.Read<DeviceBlendState*>());
    // The next command already belongs to the other record, so the repeated request wrote nothing.
    // It also shows that the pointer is all that such a command carries.
    EXPECT_EQ(kGfxCmd_MakeBlendState, stream.Command());
    EXPECT_EQ(other, stream.Read<DeviceBlendState*>());
}

// Depth descriptions carry padding after the write flag: what lies there must
// not split equal descriptions into two records.
TEST_F(GfxDeviceClientTest, DepthDescriptionsDifferingOnlyInPaddingShareOneRecord)
{
    StreamClient stream;
    GfxDeviceClient& client = *stream.client;
    alignas(GfxDepthStateDesc) unsigned char zeroed[sizeof(GfxDepthStateDesc)];
    alignas(GfxDepthStateDesc) unsigned char filled[sizeof(GfxDepthStateDesc)];
    std::memset(zeroed, 0x00, sizeof(zeroed));
    std::memset(filled, 0xAB, sizeof(filled));
    // Constructed over bytes filled beforehand, so what construction does not write keeps 0x00 in
    // one and 0xAB in the other. A comparison of raw memory would see two different descriptions.
    const GfxDepthStateDesc* a = new (zeroed) GfxDepthStateDesc;
    const GfxDepthStateDesc* b = new (filled) GfxDepthStateDesc;
    EXPECT_EQ(client.MakeDepthState(*a), client.MakeDepthState(*b));
}

TEST_F(GfxDeviceClientTest, TargetsOfDifferentSizesAreReportedOnceAndStillBound)
{
    struct Case
    {
        bool backBuffer;
        int depthSize;
        size_t errors;
    };
    // A 128 depth surface against a 256 colour surface is one error, equal sizes are none. The
    // back buffer is exempt from the comparison, so the same 128 passes with it.
    for (const Case& c : {Case{true, 128, 0}, Case{false, 128, 1}, Case{false, 256, 0}})
    {
        SCOPED_TRACE(c.depthSize);
        // Without a thread the calls reach the device before they return, so its log can be
        // checked right after the bind.
        GfxDeviceClient& client = Make(0);
        RenderSurfaceBase* color = c.backBuffer ? client.ReadBackBufferColor()
                                                : client.MakeColorSurface(20, 256, 256, 1, 1, 0, 2, 0);
        RenderSurfaceBase* depth = client.MakeDepthSurface(21, c.depthSize, c.depthSize, 1, 0, 2, 0);
        LogCapture capture;
        client.BindRenderTargets(1, &color, depth, 0, 0);
        EXPECT_EQ(c.errors, capture.Messages().size());
        EXPECT_EQ(color, client.ReadActiveColorSurface(0));
        EXPECT_EQ(depth, client.ReadActiveDepthSurface());
        // The bind is the last thing the device saw, in the mismatched case too: the error is a
        // report and does not stop the call.
        EXPECT_EQ("bind targets 1 mip 0 face 0", LastLoggingDevice()->log.back());
        // The back-buffer record stands for the real device's back buffer.
        if (c.backBuffer)
        {
            EXPECT_EQ(LastLoggingDevice()->ReadBackBufferColor(), LastLoggingDevice()->boundColor);
        }
        client.ReleaseSurfaceRef(depth);
        EXPECT_EQ(nullptr, depth);
        // The back-buffer record belongs to the client, so only a colour surface made here is
        // released.
        if (!c.backBuffer)
            client.ReleaseSurfaceRef(color);
        // The next round makes a new client in the same member, and the real device must be gone
        // before another one is created.
        QORTA_DELETE(m_Client, kMemGfxDevice);
        m_Client = nullptr;
    }
}

TEST_F(GfxDeviceClientTest, ReleasesClearTheCallersReference)
{
    for (int flags : {0, int(kGfxCreateThreaded)})
    {
        SCOPED_TRACE(flags);
        GfxDeviceClient& client = Make(flags);
        RenderSurfaceBase* surface = client.MakeColorSurface(20, 16, 16, 1, 1, 0, 2, 0);
        client.ReleaseSurfaceRef(surface);
        EXPECT_EQ(nullptr, surface);
        client.ReleaseSurfaceRef(surface); // a null reference does nothing
        ComputeProgramHandle* program = client.MakeComputeProgram(nullptr, 0);
        client.ReleaseComputeProgram(program);
        EXPECT_EQ(nullptr, program);
        TextureCombinersHandle* none = nullptr;
        client.ReleaseTextureCombiners(none);
        // Has the worker carry out the releases while the client still exists, so a release that
        // goes wrong shows up here.
        client.WaitForGpuIdle();
        QORTA_DELETE(m_Client, kMemGfxDevice);
        m_Client = nullptr;
    }
}
// The compute commands carry every argument across the thread: the worker's
// device sees what a direct call would.
TEST_F(GfxDeviceClientTest, ComputeConstantsAndBindingsReachTheDeviceWhole)
{
    // Two buffers share one data block: bytes 0 to 3 for the first, 4 and 5 for the second. The
    // sizes and offsets have to add up to the 6 bytes sent.
    const int sizes[2] = {4, 2};
    const int offsets[2] = {0, 4};
    const int bindPoints[2] = {3, -1};
    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    const int textures[2] = {7, 8}, textureBinds[2] = {0, 1}, samplers[1] = {0x20001};
    const int inputs[1] = {9}, inputBinds[1] = {2};
    // An output is a buffer or a texture, with 0 in the other array. The second bind point has its
    // top bit set and must arrive unchanged; as a signed number it is logged as -2147483643.
    const int outBuffers[2] = {10, 0}, outTextures[2] = {0, 11}, outBinds[2] = {4, int(0x80000005u)};
    for (int flags : {0, int(kGfxCreateThreaded)})
    {
        SCOPED_TRACE(flags);
        GfxDeviceClient& client = Make(flags);
        // Filled in by the creation call and passed back by the later ones. They must live until
        // the wait below, because the worker may still use them until then.
        intptr_t cells[2] = {};
        client.MakeComputeConstantBuffers(2, sizes, cells);
        client.UploadComputeConstants(2, cells, 1u, 6, data, sizes, offsets, bindPoints);
        client.BindComputeResources(2, textures, textureBinds, 1, samplers, 1, inputs, inputBinds, 2, outBuffers,
                                    outTextures, outBinds);
        // A count of 0 writes no command. If it did, another entry would follow the bind and the
        // positions counted from the end of the log would be off.
        client.UploadComputeConstants(0, cells, 1u, 6, data, sizes, offsets, bindPoints); // nothing to send
        client.ReleaseComputeConstantBuffers(2, cells);
        client.WaitForGpuIdle();
        const std::vector<std::string>& log = LastLoggingDevice()->log;
        ASSERT_GE(log.size(), 3u);
        // Each group reads object, size, offset, bind point, so 102 2 4 -1 is the second buffer
        // with its bind point of -1 intact. Counting from the end skips whatever was logged during
        // creation.
        EXPECT_EQ("upload 2 dirty 1 data 1 2 3 4 5 6 | 104 4 0 3 | 102 2 4 -1", log[log.size() - 3]);
        EXPECT_EQ("bind t7@0 t8@1 s131073 i9@2 o10/0@4 o0/11@-2147483643", log[log.size() - 2]);
        EXPECT_EQ("idle", log.back());
        QORTA_DELETE(m_Client, kMemGfxDevice);
        m_Client = nullptr;
    }
}
} // namespace
