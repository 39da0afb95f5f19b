// The threaded client and its worker thread over the logging fake: random
// call sequences (captured lists and their plays included) reach the fake in
// the order and with the values the direct device gets them, fences hold the
// main thread until the worker passed them, lists played again and again are
// patched in stream order while the worker reads earlier plays, and the main
// thread borrows the context and gives it back.
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/tests/ThreadedDeviceTestSupport.h"
#include "runtime/gfx/threaded/GfxDeviceClient.h"
#include "runtime/gfx/threaded/GfxDeviceWorker.h"
#include "runtime/gfx/threaded/GfxCommands.h"
#include "runtime/gfx/threaded/ThreadedDisplayList.h"
#include "runtime/gfx/GfxCaps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

namespace
{
// A small ring, so that long runs wrap many times and large uploads stream in chunks.
const int kRingSize = 16384;

class ThreadedGfxDeviceConcurrency : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tintwork::CleanupModule();
        Tintwork::InitializeModule();
        RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, MakeLoggingDevice);
        m_Client = static_cast<GfxDeviceClient*>(
            CreateClientGfxDevice(kGfxRendererOpenGLES20, kGfxCreateThreaded, kRingSize));
        ASSERT_NE(nullptr, m_Client);
        m_Fake = LastLoggingDevice();
    }
    void TearDown() override
    {
        QORTA_DELETE(m_Client, kMemGfxDevice);
        RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, nullptr);
        SetGfxThreadingMode(kGfxNotThreaded);
        Tintwork::CleanupModule();
    }
    // The fake's log once the worker has run everything sent so far.
    std::vector<std::string> WorkerLog()
    {
        m_Client->WaitForGpuIdle();
        std::vector<std::string> log = m_Fake->log;
        log.pop_back(); // the idle wait itself
        return log;
    }

    GfxDeviceClient* m_Client = nullptr;
    LoggingGfxDevice* m_Fake = nullptr;
};

// One device call with a value drawn for it; captured marks calls a display list may hold.
struct RandomCall
{
    std::function<void(GfxDevice&, uint32_t)> call;
    bool capturable;
};

std::vector<RandomCall> RandomCalls(std::vector<uint8_t>& pixels)
{
    auto matrix = [](uint32_t v) {
        std::vector<float> m(16, 0.0f);
        m[0] = m[5] = m[10] = m[15] = 1.0f;
        m[12] = float(v % 97);
        m[13] = float(v % 31);
        return m;
    };
    return {
        {[](GfxDevice& d, uint32_t v) {
             const float color[4] = {float(v % 7) / 7, 0, 0, 1};
             d.ClearTargets(kGfxClearAll, color, 1.0f, int(v % 5));
         },
         true},
        {[](GfxDevice& d, uint32_t v) { d.AssignViewport(int(v % 3), 0, int(v % 100), 64); }, true},
        {[](GfxDevice& d, uint32_t v) { d.AssignScissorRect(1, int(v % 9), 2, 3); }, true},
        {[](GfxDevice& d, uint32_t) { d.TurnOffScissor(); }, true},
        {[matrix](GfxDevice& d, uint32_t v) { d.AssignWorldMatrix(matrix(v).data()); }, true},
        {[matrix](GfxDevice& d, uint32_t v) { d.AssignViewMatrix(matrix(v).data()); }, true},
        {[matrix](GfxDevice& d, uint32_t v) { d.AssignProjectionMatrix(matrix(v).data()); }, true},
        {[](GfxDevice& d, uint32_t v) { d.ApplyConstantColor(ColorRGBAf(float(v % 11) / 11, 0.5f, 0, 1)); }, true},
        {[](GfxDevice& d, uint32_t v) {
             GfxFogParams fog;
             fog.mode = int(v % 3);
             fog.color = ColorRGBAf(0.25f, 0, 0, 1);
             fog.density = float(v % 13);
             d.ApplyFog(fog);
         },
         true},
        {[](GfxDevice& d, uint32_t) { d.TurnOffFog(); }, true},
        {[](GfxDevice& d, uint32_t v) { d.SetWireframe(v % 2 != 0); }, true},
        {[](GfxDevice& d, uint32_t v) { d.AssignTextureName(int(v % 50), std::string(v % 9, 'n').c_str()); }, true},
        {[](GfxDevice& d, uint32_t v) { d.ImmModeColor(float(v % 3), 1, 0, 1); }, true},
        {[](GfxDevice& d, uint32_t v) {
             GfxBlendStateDesc desc;
             desc.srcBlend = uint8_t(v % 4);
             d.ApplyBlendState(d.MakeBlendState(desc), float(v % 10) / 10);
         },
         true},
        {[&pixels](GfxDevice& d, uint32_t v) {
             // Up to 1.5 rings: inline, chunked and larger than the ring.
             const int size = int(v % (kRingSize * 3 / 2));
             pixels.resize((size_t)size);
             for (int i = 0; i < size; ++i)
                 pixels[(size_t)i] = uint8_t(i * 7 + v);
             d.TransferTexture2D(int(v % 20), 2, pixels.data(), size, 4, 4, 4, 1, 0, 0, 0, 0);
         },
         false},
        {[](GfxDevice& d, uint32_t v) {
             uint8_t rgba[16];
             d.CaptureScreenPixels(int(v % 4), 0, 2, 2, rgba);
         },
         false},
        {[](GfxDevice& d, uint32_t) {
             d.OpenFrame();
             d.CloseFrame();
             d.PresentBackBuffer();
         },
         false},
    };
}

TEST_F(ThreadedGfxDeviceConcurrency, RandomSequencesReachTheFakeAsTheyReachTheDirectDevice)
{
    std::vector<uint8_t> pixels;
    const std::vector<RandomCall> calls = RandomCalls(pixels);
    LoggingGfxDevice direct;
    std::mt19937 random(20261218);
    for (int run = 0; run < 300; ++run)
    {
        const RandomCall& call = calls[random() % calls.size()];
        const uint32_t value = random();
        if (!call.capturable || random() % 4 != 0)
        {
            call.call(direct, value);
            call.call(*m_Client, value);
            continue;
        }
        // A run of capturable calls as a list: it takes effect at the capture's
        // end and again at each later play.
        std::vector<std::pair<const RandomCall*, uint32_t>> recorded;
        const int length = 1 + int(random() % 5);
        for (int i = 0; i < length; ++i)
        {
            const RandomCall* inner = &calls[random() % calls.size()];
            while (!inner->capturable)
                inner = &calls[random() % calls.size()];
            recorded.push_back({inner, random()});
        }
        ASSERT_TRUE(m_Client->StartDisplayListCapture());
        for (auto& [inner, innerValue] : recorded)
            inner->call(*m_Client, innerValue);
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(m_Client->FinishDisplayListCapture(list));
        const int plays = 1 + int(random() % 3);
        for (int play = 0; play < plays; ++play)
        {
            if (play > 0)
                static_cast<ThreadedDisplayList*>(list)->CallOn(*m_Client);
            for (auto& [inner, innerValue] : recorded)
                inner->call(direct, innerValue);
        }
        list->Release();
    }
    EXPECT_EQ(direct.log, WorkerLog());
}

TEST_F(ThreadedGfxDeviceConcurrency, FencesHoldTheMainThreadUntilTheWorkerPassedThem)
{
    for (int i = 0; i < 200; ++i)
    {
        m_Client->AssignViewport(i, 0, 1, 1);
        const uint32_t fence = m_Client->PlaceCommandFence();
        if (i % 3 == 0)
        {
            m_Client->BlockOnCommandFence(fence);
            ASSERT_GE(m_Client->GetWorker()->GetFenceCount(), fence);
        }
    }
    m_Client->BlockOnCommandFence(m_Client->PeekNextCommandFence() - 1);
    EXPECT_EQ(200u, m_Client->GetWorker()->GetFenceCount());
}

TEST_F(ThreadedGfxDeviceConcurrency, AListPlayedAgainIsPatchedInStreamOrder)
{
    const FastPropertyName red("_ConcurrentRed");
    Tintwork::GlobalPropertySheet()->SetFloatProperty(red, 0.0f);
    GfxPropertyRef color[4] = {{0, red.index}, {0, -1}, {0, -1}, {1, -1}};
    ASSERT_TRUE(m_Client->StartDisplayListCapture());
    m_Client->ApplyConstantColorRecorded(color, nullptr);
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->FinishDisplayListCapture(list));
    std::vector<std::string> expected = {"constant 0.000000 0.000000 0.000000 1.000000"};
    for (int i = 1; i <= 300; ++i)
    {
        const float value = float(i) / 512.0f;
        Tintwork::GlobalPropertySheet()->SetFloatProperty(red, value);
        static_cast<ThreadedDisplayList*>(list)->CallOn(*m_Client);
        expected.push_back("constant " + std::to_string(value) + " 0.000000 0.000000 1.000000");
    }
    EXPECT_EQ(expected, WorkerLog());
    EXPECT_EQ(1, list->GetReferenceCount());
    list->Release();
}

TEST_F(ThreadedGfxDeviceConcurrency, TheMainThreadBorrowsTheContextAndGivesItBack)
{
    for (int round = 0; round < 20; ++round)
    {
        m_Client->AssignViewport(round, 0, 0, 0);
        m_Client->AcquireContextOnThread();
        EXPECT_FALSE(m_Client->WritesCommands());
        m_Client->AssignScissorRect(round, 0, 0, 0); // straight to the device, on this thread
        m_Client->ReleaseContextOnThread();
        m_Client->TurnOffScissor();
    }
    std::vector<std::string> expected;
    for (int round = 0; round < 20; ++round)
    {
        expected.push_back("viewport " + std::to_string(round) + " 0 0 0");
        expected.push_back("scissor " + std::to_string(round) + " 0 0 0");
        expected.push_back("scissor off");
    }
    EXPECT_EQ(expected, WorkerLog());
}
} // namespace

namespace
{
// The worker's frame time leaves out the time it sat waiting for commands.
TEST_F(ThreadedGfxDeviceConcurrency, TheRenderThreadTimeLeavesOutIdleWaits)
{
    m_Client->WaitForGpuIdle();
    m_Client->StartFrameStatsTimer();
    m_Client->TurnOffScissor();
    m_Client->PlaceCommandFence(); // publishes: the worker starts the timer now
    const auto begin = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    m_Client->StopFrameStatsTimer();
    m_Client->WaitForGpuIdle();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const float renderTime = m_Fake->GetFrameStats().m_RenderThreadTime;
    EXPECT_GE(elapsed, 0.04);
    EXPECT_LT(renderTime, 0.02f);
    EXPECT_GE(renderTime, 0.0f);
}

// A device whose GPU wait keeps the worker busy for 8 ms, measuring how long.
class BusyGfxDevice : public LoggingGfxDevice
{
public:
    void WaitForGpuIdle() override
    {
        const double start = MonotonicSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
        busySeconds = MonotonicSeconds() - start;
        busyDone.store(true, std::memory_order_release);
    }
    double busySeconds = 0.0;
    std::atomic<bool> busyDone{false};
};

// The render-thread time leaves out the time the worker sat waiting for
// commands: 8 ms of work and about 2 ms of waiting in a 10 ms interval add
// the 8 ms.
TEST(GfxDeviceWorkerConcurrency, TheRenderThreadTimeLeavesOutTheWaitForCommands)
{
    StreamQueue ring;
    ring.Create(StreamQueue::kModeThreaded, 1 << 16, kMemGfxThread);
    BusyGfxDevice device;
    GfxDeviceWorker worker(4, &ring);
    worker.AdoptDevice(&device);
    device.GetFrameStats().m_RenderThreadTime = 0.0f;

    const double start = MonotonicSeconds();
    GfxStream::Write<int32_t>(ring, kGfxCmd_StartFrameStatsTimer);
    GfxStream::Write<int32_t>(ring, kGfxCmd_WaitForGpuIdle);
    ring.PublishWritePosition();
    std::thread reader([&] {
        for (int i = 0; i < 3; ++i)
            worker.RunCommand(worker.GetCurrentQueue());
    });
    // The worker is busy 8 ms, then waits at least 2 ms for the stop.
    while (!device.busyDone.load(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    GfxStream::Write<int32_t>(ring, kGfxCmd_StopFrameStatsTimer);
    ring.PublishWritePosition();
    reader.join();
    const double interval = MonotonicSeconds() - start;
    worker.AdoptDevice(nullptr);

    const double renderTime = device.GetFrameStats().m_RenderThreadTime;
    ASSERT_GE(device.busySeconds, 0.008);
    EXPECT_GE(renderTime, device.busySeconds - 1e-4);
    EXPECT_LT(renderTime, device.busySeconds + 0.002) << "only the work around the wait is counted";
    EXPECT_GT(interval - renderTime, 0.0019) << "the wait itself is left out";
}

// What a thread of this process is blocked in: its system call's number once
// it sleeps in one (-1 while it runs, or when the kernel does not tell).
long BlockingSystemCall(pid_t thread)
{
    const std::string task = "/proc/self/task/" + std::to_string(thread);
    std::ifstream stat(task + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t name = line.rfind(')');
    if (name == std::string::npos || name + 2 >= line.size() || line[name + 2] != 'S')
        return -1;
    std::ifstream call(task + "/syscall");
    long number = -1;
    return (call >> number) ? number : -1;
}

// The thread waiting for a fence sleeps on the worker's signal (a futex, not
// a sleep that polls the counter) and wakes when the worker counts the fence.
TEST(GfxDeviceWorkerConcurrency, AFenceWaitSleepsUntilTheWorkerCountsTheFence)
{
    if (!std::ifstream("/proc/self/syscall"))
        GTEST_SKIP() << "the kernel does not show a thread's system call";
    StreamQueue ring;
    ring.Create(StreamQueue::kModeThreaded, 1 << 16, kMemGfxThread);
    LoggingGfxDevice device;
    GfxDeviceWorker worker(4, &ring);
    worker.AdoptDevice(&device);

    std::atomic<pid_t> waiterId{0};
    std::atomic<bool> passed{false};
    std::thread waiter([&] {
        waiterId.store(gettid(), std::memory_order_release);
        worker.WaitForFence(1);
        passed.store(true, std::memory_order_release);
    });
    pid_t id = 0;
    while ((id = waiterId.load(std::memory_order_acquire)) == 0)
        std::this_thread::yield();
    long call = -1;
    // A wait that returns without its fence ends the look too.
    while (!passed.load(std::memory_order_acquire) && (call = BlockingSystemCall(id)) == -1)
        std::this_thread::yield();
    EXPECT_EQ(SYS_futex, call) << "blocked in system call " << call;
    EXPECT_FALSE(passed.load(std::memory_order_acquire));

    GfxStream::Write<int32_t>(ring, kGfxCmd_PlaceCommandFence);
    ring.PublishWritePosition();
    worker.RunCommand(worker.GetCurrentQueue());
    waiter.join();
    EXPECT_TRUE(passed.load(std::memory_order_acquire));
    EXPECT_EQ(1u, worker.GetFenceCount());
    worker.WaitForFence(1); // reached: returns at once
    worker.AdoptDevice(nullptr);
}

// A client without a worker fetches the capabilities from the creator's reader at creation.
TEST_F(ThreadedGfxDeviceConcurrency, AClientWithoutWorkerReadsTheCapabilitiesOfTheCreatorsReader)
{
    // Room for a reply block of the whole 16 KiB capacity.
    StreamQueue ring;
    ring.Create(StreamQueue::kModeThreaded, 1 << 16, kMemGfxThread);
    LoggingGfxDevice device;
    GfxDeviceWorker reader(4, &ring);
    reader.AdoptDevice(&device);
    std::thread thread([&] { reader.RunUntilQuit(); });
    GfxDevice* made = CreateClientGfxDevice(kGfxRendererOpenGLES20, kGfxCreateThreaded | kGfxCreateNoWorker, 0, &ring);
    ASSERT_NE(nullptr, made);
    GfxDeviceClient& client = static_cast<GfxDeviceClient&>(*made);
    EXPECT_EQ(nullptr, client.GetWorker());
    EXPECT_EQ(1, client.GetMaxQueuedFrames());
    EXPECT_TRUE(client.UsesOpenGLClipSpace());
    EXPECT_GE(client.GetReadBackBuffer().size(), sizeof(GfxCaps));
    client.AssignViewport(1, 2, 3, 4);
    GfxStream::Write<int32_t>(ring, kGfxCmd_Quit);
    ring.PublishWritePosition();
    thread.join();
    EXPECT_EQ("viewport 1 2 3 4", device.log.back());
    reader.AdoptDevice(nullptr);
    QORTA_DELETE(made, kMemGfxDevice);
}
} // namespace
