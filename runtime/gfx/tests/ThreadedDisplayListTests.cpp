// Display lists captured on the client and played again: property values are
// re-read at every play, uploads make a capture unusable but still take
// effect, fog and program mirrors follow each play, and plays in flight hold
// their own references until the worker reaches their end.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/tests/ThreadedDeviceTestSupport.h"
#include "runtime/gfx/threaded/GfxCommands.h"
#include "runtime/gfx/threaded/GfxDeviceWorker.h"
#include "runtime/gfx/threaded/ThreadedDisplayList.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

using namespace GfxStream;

namespace
{
// Captures device calls through a GfxDeviceClient and checks the resulting lists, the client's own
// state and what a logging device received. The fixture registers a factory for that device before
// Make creates a client, so the registration has to come first. Finishing a usable capture plays
// the list once, and CallOn plays it again, which is why the counts below start from one play. The
// later tests use a StreamClient instead, whose ring stays unread unless the test runs a reader
// over it, so references and recorded bytes can be checked at a known point.
class ThreadedDisplayListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tintwork::CleanupModule();
        Tintwork::InitializeModule();
        RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, MakeLoggingDevice);
    }
    void TearDown() override
    {
        Tintwork::CleanupModule();
        // Non-null when the test kept its client to the end, or when a failed ASSERT left a loop
        // before its own delete.
        if (m_Client != nullptr)
            QORTA_DELETE(m_Client, kMemGfxDevice);
        RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, nullptr);
        SetGfxThreadingMode(kGfxNotThreaded);
    }
    // Overwrites m_Client without deleting what it held, so a test that makes several clients
    // deletes each one before the next call.
    GfxDeviceClient& Make(int flags)
    {
        m_Client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGLES20, flags));
        return *m_Client;
    }
    static void SetGlobalFloat(const char* name, float value)
    {
        Tintwork::GlobalPropertySheet()->SetFloatProperty(FastPropertyName(name), value);
    }
    // Returns a copy of the latest device's log. With a threaded client the worker is what fills
    // that log, so call WaitForGpuIdle first.
    std::vector<std::string> Log() { return LastLoggingDevice()->log; }
    GfxDeviceClient* m_Client = nullptr;
};

// The colour's channels reach the device as references (a vector property is
// already resolved into literals by the property appliers).
TEST_F(ThreadedDisplayListTest, AColourByNameIsReadAgainAtEveryPlay)
{
    for (int flags : {0, int(kGfxCreateThreaded)})
    {
        SCOPED_TRACE(flags);
        GfxDeviceClient& client = Make(flags);
        SetGlobalFloat("_ListRed", 0.25f);
        // Each entry is a value and a property index, where -1 marks a literal. Red has an index,
        // so its 0 is not used: the first play logs 0.25 from the property sheet.
        GfxPropertyRef color[4] = {{0, FastPropertyName("_ListRed").index}, {0.5f, -1}, {0.75f, -1}, {1.0f, -1}};
        ASSERT_TRUE(client.StartDisplayListCapture());
        client.ApplyConstantColorRecorded(color, nullptr);
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(client.FinishDisplayListCapture(list));
        ASSERT_NE(nullptr, list);
        ThreadedDisplayList& threaded = static_cast<ThreadedDisplayList&>(*list);
        ASSERT_EQ(1u, threaded.GetCommands().patches.floats.size());
        // Red is the first float after the 4-byte command number, hence offset 4.
        EXPECT_EQ(4, threaded.GetCommands().patches.floats[0].offset);
        // Command number, four floats and the end command: 4 + 16 + 4 = 24 bytes, which puts the
        // end command at byte 20.
        EXPECT_EQ(4 + 16 + 4, threaded.GetCommandSize());
        int32_t last;
        memcpy(&last, threaded.GetCommandData() + 20, 4);
        EXPECT_EQ(kGfxCmd_EndDisplayList, last);

        // Changed after the capture, so the second play logs 1.0 only if it looks the property up
        // again.
        SetGlobalFloat("_ListRed", 1.0f);
        threaded.CallOn(client);
        client.WaitForGpuIdle();
        std::vector<std::string> log = Log();
        EXPECT_EQ(1, std::count(log.begin(), log.end(), "constant 0.250000 0.500000 0.750000 1.000000"));
        EXPECT_EQ(1, std::count(log.begin(), log.end(), "constant 1.000000 0.500000 0.750000 1.000000"));
        list->Release();
        QORTA_DELETE(m_Client, kMemGfxDevice);
        m_Client = nullptr;
    }
}

TEST_F(ThreadedDisplayListTest, AnUploadMakesTheCaptureUnusableButTakesEffectOnce)
{
    for (int flags : {0, int(kGfxCreateThreaded)})
    {
        SCOPED_TRACE(flags);
        GfxDeviceClient& client = Make(flags);
        uint8_t pixels[16] = {1, 2, 3, 4};
        client.StartDisplayListCapture();
        client.TransferTexture2D(30, 2, pixels, 16, 2, 2, 4, 1, 0, 0, 0, 0);
        // A non-null dummy that must not be dereferenced. It shows that a failed finish writes
        // null to the output instead of leaving it untouched.
        GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(1);
        EXPECT_FALSE(client.FinishDisplayListCapture(list));
        EXPECT_EQ(nullptr, list);
        // Even after a failed capture the client must be back in its own mode: the threaded one
        // writes commands, the one made with flags 0 does not.
        EXPECT_EQ(flags != 0, client.WritesCommands());
        client.WaitForGpuIdle();
        std::vector<std::string> log = Log();
        // rfind at position 0 is a prefix test, so the rest of the log line is left open. A count
        // of one means the upload was neither lost nor repeated.
        EXPECT_EQ(1, std::count_if(log.begin(), log.end(),
                                   [](const std::string& line) { return line.rfind("texture 30 2x2", 0) == 0; }));
        QORTA_DELETE(m_Client, kMemGfxDevice);
        m_Client = nullptr;
    }
}

// The worker frees a released record (and fills a made one) when it runs the
// command: a list that replayed it would free the record again at every play.
TEST_F(ThreadedDisplayListTest, MakingOrReleasingResourcesMakesTheCaptureUnusable)
{
    const std::function<void(GfxDeviceClient&)> calls[] = {
        [](GfxDeviceClient& c) { c.ReleaseVBO(c.MakeVBO()); },
        [](GfxDeviceClient& c) { c.ReleaseSurface(c.MakeColorSurface(5, 4, 4, 1, 1, 0, 2, 0)); },
    };
    for (size_t i = 0; i < std::size(calls); ++i)
    {
        SCOPED_TRACE(i);
        GfxDeviceClient& client = Make(kGfxCreateThreaded);
        client.StartDisplayListCapture();
        calls[i](client);
        GfxDisplayList* list = nullptr;
        EXPECT_FALSE(client.FinishDisplayListCapture(list));
        EXPECT_EQ(nullptr, list);
        client.WaitForGpuIdle();
        // Reached with a list only if the expectations above failed; releasing it keeps that
        // failure from leaking too.
        if (list != nullptr)
            list->Release();
        QORTA_DELETE(m_Client, kMemGfxDevice);
        m_Client = nullptr;
    }
}

TEST_F(ThreadedDisplayListTest, MissingOrShortValuesPlayAsZeroAndIdentity)
{
    // Seven floats short of a matrix. The value 2 occurs in neither zero nor identity, so a
    // partial copy would show.
    const float nine[9] = {2, 2, 2, 2, 2, 2, 2, 2, 2};
    Tintwork::GlobalPropertySheet()->SetFloatArray(FastPropertyName("_NineFloats"), 9, nine);
    DisplayListData data;
    // The float takes bytes 0 to 3 and the matrix bytes 4 to 67, matching the patch offsets 0 and
    // 4 below.
    data.data.resize(4 + 64);
    // Bytes of 0xFF read as NaN, which equals nothing, so the checks pass only if ApplyPatches
    // wrote every value.
    memset(data.data.data(), 0xFF, data.data.size());
    data.patches.floats.push_back(GpuProgramValuePatch{FastPropertyName("_NoSuchFloat"), nullptr, 0});
    data.patches.matrices.push_back(GpuProgramValuePatch{FastPropertyName("_NineFloats"), nullptr, 4});
    ThreadedDisplayList::ApplyPatches(data);
    float value;
    memcpy(&value, data.data.data(), 4);
    EXPECT_EQ(0.0f, value);
    float matrix[16];
    memcpy(matrix, data.data.data() + 4, 64);
    // In a 4x4 matrix the indices divisible by 5 are 0, 5, 10 and 15, the diagonal.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, matrix[i]) << i;
}

TEST_F(ThreadedDisplayListTest, FogMirrorsFollowEachPlay)
{
    GfxDeviceClient& client = Make(0);
    SetGlobalFloat("_ListFogRed", 0.25f);
    struct Case
    {
        bool turnOff;
        int32_t fogOffset;
        int mode;
        float red;
    };
    // With the fog turned off last, a play sets mode 0 and leaves the colour alone, so red stays
    // at the -1 set before the play. With the fog left on, a play sets mode 2 and the current red,
    // 0.5, not the 0.25 of the capture.
    for (const Case& c : {Case{true, kFogOffsetOff, 0, -1.0f}, Case{false, 0, 2, 0.5f}})
    {
        SCOPED_TRACE(c.turnOff);
        GfxFogParamsRef fog;
        fog.mode = 2;
        fog.color[0].name = FastPropertyName("_ListFogRed").index;
        fog.density.value = 0.5f;
        client.StartDisplayListCapture();
        client.ApplyFogRecorded(fog, nullptr);
        if (c.turnOff)
            client.TurnOffFog();
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(client.FinishDisplayListCapture(list));
        ThreadedDisplayList& threaded = static_cast<ThreadedDisplayList&>(*list);
        EXPECT_EQ(c.fogOffset, threaded.GetFogOffset());
        // Finishing the capture has already played the list and set the mirror. Mode 1 matches
        // neither expected mode, so what is read after CallOn must come from that play.
        GfxFogParams unrelated;
        unrelated.mode = 1;
        unrelated.color = ColorRGBAf(-1, -1, -1, -1);
        client.ApplyFog(unrelated);
        SetGlobalFloat("_ListFogRed", 0.5f);
        threaded.CallOn(client);
        EXPECT_EQ(c.mode, client.GetFogParams().mode);
        EXPECT_EQ(c.red, client.GetFogParams().color.r);
        list->Release();
    }
    // A recording without fog leaves the mirror alone.
    client.StartDisplayListCapture();
    client.TurnOffScissor();
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client.FinishDisplayListCapture(list));
    EXPECT_EQ(kFogOffsetNone, static_cast<ThreadedDisplayList*>(list)->GetFogOffset());
    // Taken after the play that ends the capture, so this compares the explicit play alone. The
    // value is mode 2, left by the loop's last case.
    const int before = client.GetFogParams().mode;
    static_cast<ThreadedDisplayList*>(list)->CallOn(client);
    EXPECT_EQ(before, client.GetFogParams().mode);
    list->Release();
}

TEST_F(ThreadedDisplayListTest, PlaysInFlightHoldTheirOwnReferences)
{
    StreamClient stream;
    GfxDeviceClient& client = *stream.client;
    client.StartDisplayListCapture();
    client.TurnOffScissor();
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(client.FinishDisplayListCapture(list));
    ThreadedDisplayList& threaded = static_cast<ThreadedDisplayList&>(*list);
    EXPECT_EQ(2, list->GetReferenceCount()); // the caller's and the first play's
    threaded.CallOn(client);
    EXPECT_EQ(3, list->GetReferenceCount());

    LoggingGfxDevice device;
    GfxDeviceWorker reader(4, &stream.ring);
    reader.AdoptDevice(&device);
    // Makes the commands of both plays visible to the reader, which runs on this same thread.
    stream.ring.PublishWritePosition();
    // The count has to match what was written, as a further RunCommand would wait on an empty ring
    // with no other thread to fill it. The queue is asked for again each time because a call moves
    // the reading into the list and its end moves it back.
    for (int i = 0; i < 6; ++i) // call, scissor, end; twice
        reader.RunCommand(reader.GetCurrentQueue());
    EXPECT_EQ(0, reader.GetDisplayListDepth());
    // Both plays have ended and dropped their references, 3 - 2 = 1, which leaves the caller's.
    EXPECT_EQ(1, list->GetReferenceCount());
    EXPECT_EQ(2, std::count(device.log.begin(), device.log.end(), "scissor off"));
    reader.AdoptDevice(nullptr);
    list->Release();
}

TEST_F(ThreadedDisplayListTest, AWaitingCallInsideACaptureIsRefused)
{
    StreamClient stream;
    stream.client->StartDisplayListCapture();
    uint8_t pixels[4];
    // Starts after the capture has begun, so the one message counted is the refusal's.
    LogCapture capture;
    EXPECT_FALSE(stream.client->CaptureScreenPixels(0, 0, 1, 1, pixels));
    EXPECT_EQ(1u, capture.Messages().size());
    GfxDisplayList* list = nullptr;
    // A refused call leaves the capture usable, unlike an upload, which makes the finish fail.
    EXPECT_TRUE(stream.client->FinishDisplayListCapture(list));
    // The play written into the unread ring holds a reference too.
    list->Release();
    list->Release();
}

// Every call that waits for the worker is refused inside a capture: recorded,
// it would wait for a reader the capture queue does not have yet, and a fence
// counted at each play would let later fences pass early.
TEST_F(ThreadedDisplayListTest, EveryWaitingCallInsideACaptureRecordsNothing)
{
    ClientGPUSkinningInfo skin(nullptr);
    // The client passes the source on by address only.
    const uint64_t sourceBytes[8] = {};
    const VertexData& source = *reinterpret_cast<const VertexData*>(sourceBytes);
    const std::function<void(GfxDeviceClient&)> calls[] = {
        [](GfxDeviceClient& c) { c.WaitForGpuIdle(); },
        [](GfxDeviceClient& c) { c.MakeSparseTexture(7, 64, 64, 4, 1, 0); },
        [](GfxDeviceClient& c) { EXPECT_EQ(0u, c.PlaceCommandFence()); },
        [&](GfxDeviceClient& c) { c.UpdateGpuSkinSource(&skin, source); },
    };
    // The size of a list with no calls in it, measured from a real capture so that the test does
    // not depend on how an empty list is laid out.
    int expectedSize = 0;
    {
        StreamClient empty;
        empty.client->StartDisplayListCapture();
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(empty.client->FinishDisplayListCapture(list));
        expectedSize = static_cast<ThreadedDisplayList*>(list)->GetCommandSize();
        list->Release();
        list->Release();
    }
    for (size_t i = 0; i < std::size(calls); ++i)
    {
        SCOPED_TRACE(i);
        // A fresh client for each call keeps the message, fence and size checks independent of the
        // calls before it.
        StreamClient stream;
        stream.client->StartDisplayListCapture();
        LogCapture capture;
        calls[i](*stream.client);
        EXPECT_EQ(1u, capture.Messages().size());
        // The refused fence must not advance the client's count either, or later fence numbers
        // would run ahead of what the worker counts.
        EXPECT_EQ(0u, stream.client->GetFenceCount());
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(stream.client->FinishDisplayListCapture(list));
        // Equal to the empty list's size, so the refused call left no bytes behind, not even a
        // command number.
        EXPECT_EQ(expectedSize, static_cast<ThreadedDisplayList*>(list)->GetCommandSize());
        // One release is for the caller and one for the play in the ring, which no reader will
        // ever finish here.
        list->Release();
        list->Release();
    }
}
} // namespace
