// The worker's command loop over hand-written streams and recorded lists:
// present signals, back-buffer substitution, unknown ids, the display-list
// depth limit, skinning-job limits and buffers made later than asked for.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/tests/ThreadedDeviceTestSupport.h"
#include "runtime/gfx/threaded/GfxCommandPayloads.h"
#include "runtime/gfx/threaded/GfxCommands.h"
#include "runtime/gfx/threaded/GfxDeviceWorker.h"
#include "runtime/gfx/threaded/ThreadedDisplayList.h"
#include "runtime/gfx/threaded/ThreadedVBO.h"

#include <gtest/gtest.h>

using namespace GfxStream;

namespace
{
// A worker reading a ring the test writes, on the test thread.
struct WorkerOverRing
{
    // The worker gets the ring's address before Create has given the ring a buffer, so no command
    // may be run until this constructor's body is done.
    WorkerOverRing() : worker(4, &ring)
    {
        ring.Create(StreamQueue::kModeThreaded, 1 << 16, kMemGfxThread);
        worker.AdoptDevice(&device);
    }
    // The device is a plain member here and the worker only borrows it, so it is handed back
    // before the members are destroyed.
    ~WorkerOverRing() { worker.AdoptDevice(nullptr); }
    // The count is of commands, not of writes: a present is an id and a payload, two writes, but
    // takes Run(1). Writer and reader share the test thread, so nothing can add commands while the
    // loop runs.
    void Run(int commands)
    {
        ring.PublishWritePosition();
        for (int i = 0; i < commands; ++i)
            worker.RunCommand(worker.GetCurrentQueue());
    }

    // Ring and device stand ahead of the worker so that they are built before it and destroyed
    // after it.
    StreamQueue ring;
    LoggingGfxDevice device;
    GfxDeviceWorker worker;
};

// A list recorded by hand: what the writer passes puts the commands into the queue.
template<class Record>
ThreadedDisplayList* MakeList(Record&& record)
{
    GfxRecordingContext context;
    context.queue.Create(StreamQueue::kModeGrowable, 0, kMemGfxDevice);
    record(context.queue);
    // The end command is added here, so the writers passed in record only the list's body.
    Write<int32_t>(context.queue, kGfxCmd_EndDisplayList);
    // The caller holds the one reference to the returned list and must call Release when finished
    // with it.
    return QORTA_NEW(ThreadedDisplayList, kMemGfxDevice)(context.queue.BufferPointer(),
                                                         context.queue.CapacityOrSize(), context);
}

TEST(GfxDeviceWorker, APresentPostsTheEventOnlyWhenAskedTo)
{
    for (uint8_t signal : {0, 1})
    {
        SCOPED_TRACE(signal);
        // A new worker for each value keeps a signal posted in one round from being seen in the
        // next.
        WorkerOverRing w;
        Write<int32_t>(w.ring, kGfxCmd_PresentFrame);
        Write(w.ring, GfxPresentPayload{signal, 0, {0, 0}, 1});
        w.Run(1);
        EXPECT_EQ("present back buffer", w.device.log.back());
        EXPECT_EQ(signal == 1, w.worker.WaitEvent(0, 0.01));
        // The second wait fails in both rounds: one present posts at most one signal, and the
        // first wait has already used it up.
        EXPECT_FALSE(w.worker.WaitEvent(0, 0.01));
    }
}

TEST(GfxDeviceWorker, TargetsWithoutASurfaceBindTheBackBuffer)
{
    WorkerOverRing w;
    ClientSurfaceRecord noSurface;
    GfxBindTargetsPayload payload{};
    // Two ways of having no surface are covered: a null record in slot 0 and a record without a
    // surface in slot 1.
    payload.colors[0] = nullptr;
    payload.colors[1] = &noSurface;
    payload.count = 2;
    Write<int32_t>(w.ring, kGfxCmd_BindRenderTargets);
    Write(w.ring, payload);
    w.Run(1);
    EXPECT_EQ("bind targets 2 mip 0 face 0", w.device.log.back());
    EXPECT_EQ(w.device.ReadBackBufferColor(), w.device.boundColor);
    EXPECT_EQ(w.device.ReadBackBufferDepth(), w.device.boundDepth);
}

TEST(GfxDeviceWorker, AnUnknownIdInAListEndsTheList)
{
    WorkerOverRing w;
    ThreadedDisplayList* list = MakeList([](StreamQueue& queue) {
        Write<int32_t>(queue, kGfxCmd_TurnOffScissor);
        Write<int32_t>(queue, 10002);
        Write<int32_t>(queue, kGfxCmd_TurnOffScissor);
    });
    LogCapture capture;
    w.worker.RunDisplayList(list);
    // The depth must return to zero even though the list stopped at 10002 and never reached its
    // end command.
    EXPECT_EQ(0, w.worker.GetDisplayListDepth());
    // One entry, not two: the scissor command before the unknown id ran and the one after it did
    // not.
    EXPECT_EQ(1, std::count(w.device.log.begin(), w.device.log.end(), "scissor off"));
    ASSERT_FALSE(capture.Messages().empty());
    EXPECT_NE(std::string::npos,
              capture.Messages()[0].find("Gfx command not handled: 10002 (Last command: " +
                                         std::to_string(kGfxCmd_TurnOffScissor) + ")"));
    EXPECT_EQ(1, list->GetReferenceCount());
    list->Release();
}

TEST(GfxDeviceWorkerDeathTest, AnUnknownIdInTheMainQueueStopsTheProcess)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The worker is built inside the statement, so it lives in the child process. If the unknown
    // id were merely skipped, Run(2) would go on to the scissor command, the statement would
    // finish and the test would fail.
    EXPECT_DEATH(
        {
            WorkerOverRing w;
            Write<int32_t>(w.ring, 10002);
            Write<int32_t>(w.ring, kGfxCmd_TurnOffScissor);
            w.Run(2);
        },
        "");
}

// Each list calls the next; the last turns the scissor off.
TEST(GfxDeviceWorker, ListsNestedDeeperThanFourAreSkipped)
{
    struct Case
    {
        int depth;
        int scissorOffs;
        size_t errors;
    };
    // With depth 4 the innermost list is the fourth and still runs, giving one scissor entry and
    // no message. With depth 5 the fifth is refused, so the scissor command it holds never runs
    // and one message is logged.
    for (const Case& c : {Case{4, 1, 0}, Case{5, 0, 1}})
    {
        SCOPED_TRACE(c.depth);
        WorkerOverRing w;
        std::vector<ThreadedDisplayList*> lists;
        // Lists are made innermost first, because a calling list records the pointer of the list
        // it calls. The back of the vector is therefore the outermost one.
        lists.push_back(MakeList([](StreamQueue& queue) { Write<int32_t>(queue, kGfxCmd_TurnOffScissor); }));
        for (int i = 1; i < c.depth; ++i)
        {
            ThreadedDisplayList* inner = lists.back();
            lists.push_back(MakeList([inner](StreamQueue& queue) {
                Write<int32_t>(queue, kGfxCmd_CallDisplayList);
                Write(queue, inner);
            }));
        }
        LogCapture capture;
        w.worker.RunDisplayList(lists.back());
        EXPECT_EQ(0, w.worker.GetDisplayListDepth());
        EXPECT_EQ(c.scissorOffs, std::count(w.device.log.begin(), w.device.log.end(), "scissor off"));
        EXPECT_EQ(c.errors, capture.Messages().size());
        for (ThreadedDisplayList* list : lists)
        {
            // A recorded call takes no reference to its target: the callers still exist here, yet
            // each count is 1. The vector's references keep the inner lists alive during the run.
            EXPECT_EQ(1, list->GetReferenceCount());
            list->Release();
        }
    }
}

TEST(GfxDeviceWorker, SkinningJobsBeyondTheAnnouncedCountAreRefused)
{
    WorkerOverRing w;
    ThreadedVBOHolder holder;
    RecordingVBO destination;
    // The holder is filled directly, as though the buffer had already been made, so the stream
    // needs no make command.
    holder.vbo.store(&destination);
    Write<int32_t>(w.ring, kGfxCmd_OpenSkinningJobs);
    // One job is announced and two are queued below, so the second is the one refused.
    Write<int32_t>(w.ring, 1);
    for (int i = 0; i < 2; ++i)
    {
        Write<int32_t>(w.ring, kGfxCmd_QueueSkinningJob);
        Write(w.ring, SkinRecord{});
        Write(w.ring, &holder);
    }
    LogCapture capture;
    w.Run(3);
    // The destination stays locked after the jobs are queued; only the close command unlocks it.
    EXPECT_TRUE(destination.locked);
    EXPECT_EQ(1u, capture.Messages().size());
    Write<int32_t>(w.ring, kGfxCmd_CloseSkinningJobs);
    w.Run(1);
    EXPECT_FALSE(destination.locked);
}

// Making and releasing a buffer are each published at once: nothing else
// need follow for the worker to make or free the real one.
TEST(GfxDeviceWorker, ABufferReportsSizeZeroUntilTheWorkerMadeIt)
{
    StreamClient stream;
    VBO* vbo = stream.client->MakeVBO();
    ThreadedVBO* threaded = static_cast<ThreadedVBO*>(vbo);
    EXPECT_EQ(0, vbo->ReadMemorySize());
    EXPECT_EQ(nullptr, threaded->GetHolder()->Get());
    // RunCommand is called directly here, without a publish by the test, so the test stops if the
    // client has not published the command itself.
    ASSERT_EQ(stream.ring.GetWritePosition(), stream.ring.GetPublishedWritePosition()) << "the make is published";
    LoggingGfxDevice device;
    GfxDeviceWorker reader(4, &stream.ring);
    reader.AdoptDevice(&device);
    reader.RunCommand(stream.ring);
    EXPECT_NE(nullptr, threaded->GetHolder()->Get());
    EXPECT_EQ("make vbo", device.log.back());
    stream.client->ReleaseVBO(vbo);
    ASSERT_EQ(stream.ring.GetWritePosition(), stream.ring.GetPublishedWritePosition()) << "the release is published";
    reader.RunCommand(stream.ring);
    EXPECT_EQ("release vbo", device.log.back());
    reader.AdoptDevice(nullptr);
}

// An object's scale and its LOD fade both reach the real device's
// "qorta_Scale" through the stream, as (0, 0, fade, scale).
TEST(GfxDeviceWorker, TheScaleAndTheLODFadeReachTheRealDevice)
{
    StreamClient stream;
    LoggingGfxDevice device;
    GfxDeviceWorker reader(4, &stream.ring);
    reader.AdoptDevice(&device);
    stream.client->AssignScaleParam(2.0f);
    stream.client->AssignLODFade(0.25f);
    // These two commands are published by hand, and each needs its own RunCommand.
    stream.ring.PublishWritePosition();
    reader.RunCommand(stream.ring);
    reader.RunCommand(stream.ring);
    const Vector4f& scale = device.GetBuiltinParamValues().GetInstanceScale();
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 0.25f, 2.0f), scale);
    EXPECT_EQ(scale, stream.client->GetBuiltinParamValues().GetInstanceScale()) << "the client's own copy agrees";
    reader.AdoptDevice(nullptr);
}

TEST(GfxDeviceWorker, DynamicChunksAreDrawableOnlyWithWhatWasLocked)
{
    struct Case
    {
        int lockIndices;
        int vertices;
        int indices;
        bool drawable;
    };
    // Four vertices without indices can be drawn. Locking 6 indices but using 0 cannot, nor can 0
    // vertices; 4 vertices with 6 indices can.
    for (const Case& c : {Case{0, 4, 0, true}, Case{6, 4, 0, false}, Case{0, 0, 0, false}, Case{6, 4, 6, true}})
    {
        // The label joins the three numbers: the cases read 40, 640, 0 and 646.
        SCOPED_TRACE(c.lockIndices * 100 + c.vertices * 10 + c.indices);
        StreamClient stream;
        ThreadedDynamicVBO& dynamic = static_cast<ThreadedDynamicVBO&>(stream.client->AccessDynamicVBO());
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        ASSERT_TRUE(dynamic.LockChunk(1, 4, c.lockIndices, 0, vertices, indices));
        EXPECT_EQ(c.lockIndices > 0, indices != nullptr);
        dynamic.UnlockChunk(c.vertices, c.indices);
        EXPECT_EQ(c.drawable, dynamic.IsDrawable());
        dynamic.DrawLastChunk(ChannelAssigns());
        // The scissor command is a marker. When the chunk is not drawable, lock, unlock and draw
        // put nothing in the stream, so the marker is the first command found.
        stream.client->TurnOffScissor();
        EXPECT_EQ(c.drawable ? kGfxCmd_DynamicVBO_UnlockChunk : kGfxCmd_TurnOffScissor, stream.Command());
    }
}
} // namespace
