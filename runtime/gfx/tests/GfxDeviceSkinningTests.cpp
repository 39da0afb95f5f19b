// Skinning jobs: records skinned into their destinations' locked streams,
// released at the close; a destination that cannot be locked and a job past
// the opened count are refused with the record's buffer released; the runs
// the threads claim cover every vertex once.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/jobs/JobScheduler.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace
{
std::vector<int> gReleased;

class GfxDeviceSkinning : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gReleased.clear();
        Registered<GfxMeshSlots>().SkinRecordJob = [](SkinRecord& record) {
            static_cast<uint8_t*>(record.destination)[0] = (uint8_t)record.vertexCount;
        };
        Registered<GfxMeshSlots>().ReleaseSkinRecordBuffer = [](SkinRecord& record) { gReleased.push_back(record.vertexCount); };
        CreateJobScheduler();
    }
    void TearDown() override
    {
        DestroyJobScheduler();
        Registered<GfxMeshSlots>() = {};
    }
};

TEST_F(GfxDeviceSkinning, JobsSkinIntoLockedStreamsAndRefuseWhatDoesNotFit)
{
    RecordingGfxDevice device;
    RecordingVBO first, unlockable, extra;
    unlockable.lockable = false;
    SkinRecord records[4];
    for (int i = 0; i < 4; ++i)
        records[i].vertexCount = 10 + i;
    uint8_t ownOutput[4] = {};
    records[2].destination = ownOutput;

    LogCapture capture;
    device.OpenSkinningJobs(2);
    EXPECT_TRUE(device.QueueSkinningJob(records[0], &first));
    EXPECT_FALSE(device.QueueSkinningJob(records[1], &unlockable));
    EXPECT_EQ(std::vector<int>{11}, gReleased);
    EXPECT_TRUE(device.QueueSkinningJob(records[2], nullptr)); // no destination: the record's own output
    EXPECT_FALSE(device.QueueSkinningJob(records[3], &extra));         // past the opened count
    EXPECT_EQ((std::vector<int>{11, 13}), gReleased);
    EXPECT_FALSE(extra.locked);
    EXPECT_EQ(1u, capture.Messages().size());
    EXPECT_TRUE(first.locked);

    device.CloseSkinningJobs();
    EXPECT_FALSE(first.locked);
    EXPECT_EQ(10, first.memory[0]);
    EXPECT_EQ(12, ownOutput[0]);
    EXPECT_EQ((std::vector<int>{11, 13, 10, 12}), gReleased);
}
TEST_F(GfxDeviceSkinning, OpenJobsAreFinishedBeforeTheListIsReusedOrTheDeviceGoes)
{
    // Slow jobs, so that they are still running when the list is reopened or
    // the device destroyed.
    Registered<GfxMeshSlots>().SkinRecordJob = [](SkinRecord& record) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        static_cast<uint8_t*>(record.destination)[0] = (uint8_t)record.vertexCount;
    };
    RecordingVBO reopened, destroyed;
    SkinRecord records[2];
    records[0].vertexCount = 5;
    records[1].vertexCount = 6;
    {
        RecordingGfxDevice device;
        device.OpenSkinningJobs(1);
        EXPECT_TRUE(device.QueueSkinningJob(records[0], &reopened));
        // Opening again without a close: the earlier jobs complete first.
        device.OpenSkinningJobs(4);
        EXPECT_FALSE(reopened.locked);
        EXPECT_EQ(5, reopened.memory[0]);
        EXPECT_EQ(std::vector<int>{5}, gReleased);
        EXPECT_TRUE(device.QueueSkinningJob(records[1], &destroyed));
    }
    EXPECT_FALSE(destroyed.locked);
    EXPECT_EQ(6, destroyed.memory[0]);
    EXPECT_EQ((std::vector<int>{5, 6}), gReleased);

    // A negative count opens an empty list: every job is refused.
    RecordingGfxDevice device;
    LogCapture capture;
    device.OpenSkinningJobs(-1);
    EXPECT_FALSE(device.QueueSkinningJob(records[0], nullptr));
    device.CloseSkinningJobs();
    EXPECT_EQ((std::vector<int>{5, 6, 5}), gReleased);
}

// Each kernel call is kept as the run it was given, found from where its
// pointers start. The records' pointers are addresses no run reads or writes,
// so records of any length cost nothing.
struct SkinRun
{
    int record; // -1: source, destination and influences disagree
    int64_t first;
    int32_t count;
};
std::mutex gRunsLock;
std::vector<SkinRun> gRuns;
const uintptr_t kNowhere = uintptr_t(1) << 40;

void KeepRun(SkinRecord& record)
{
    // Strides of 1 and 2 bytes, one 4-byte influence per vertex.
    const int64_t first = (int64_t)(reinterpret_cast<uintptr_t>(record.source) - kNowhere);
    const bool agree = (int64_t)(reinterpret_cast<uintptr_t>(record.destination) - kNowhere) == first * 2 &&
                       (int64_t)(reinterpret_cast<uintptr_t>(record.influences) - kNowhere) == first * 4;
    std::lock_guard<std::mutex> lock(gRunsLock);
    gRuns.push_back(SkinRun{agree ? record.boneCount - 1 : -1, first, record.vertexCount});
}

TEST_F(GfxDeviceSkinning, ClaimedRunsCoverEveryVertexOnce)
{
    struct Case
    {
        int workers;
        std::vector<int> vertexCounts; // negative: a record that blends, skinned whole
    };
    const Case kCases[] = {
        {1, {1}},
        {2, {511, 512, 513}},
        {7, {1, 2, 3}}, // more threads than pieces
        {3, {-700, 1025, -3, 4097, 1, -1}},
        {7, std::vector<int>(60, 1537)},
        {3, {512 * 2000 + 511, -1024, 512 * 17 + 2, 1023}},
        {3, {INT_MAX, 5}},
        // The piece numbers run out at the 512th: it and the 513th are skinned whole.
        {2, std::vector<int>(513, INT_MAX)},
    };
    Registered<GfxMeshSlots>().SkinRecordJob = KeepRun;
    for (const Case& test : kCases)
        for (int repeat = 0; repeat < 5; ++repeat)
        {
            DestroyJobScheduler();
            CreateJobSchedulerWithWorkers(test.workers);
            gRuns.clear();
            RecordingGfxDevice device;
            device.OpenSkinningJobs((int)test.vertexCounts.size());
            for (size_t r = 0; r < test.vertexCounts.size(); ++r)
            {
                SkinRecord record;
                record.bonesPerVertex = 1;
                record.boneCount = (int32_t)r + 1;
                record.blendCount = test.vertexCounts[r] < 0 ? 1 : 0;
                record.vertexCount = std::abs(test.vertexCounts[r]);
                record.source = record.influences = record.destination = reinterpret_cast<void*>(kNowhere);
                record.sourceStride = 1;
                record.destinationStride = 2;
                ASSERT_TRUE(device.QueueSkinningJob(record, nullptr));
            }
            device.CloseSkinningJobs();
            std::sort(gRuns.begin(), gRuns.end(), [](const SkinRun& a, const SkinRun& b) {
                return a.record != b.record ? a.record < b.record : a.first < b.first;
            });
            std::vector<int64_t> covered(test.vertexCounts.size(), 0);
            for (const SkinRun& run : gRuns)
            {
                ASSERT_GE(run.record, 0);
                ASSERT_EQ(covered[(size_t)run.record], run.first) << test.workers << " workers, record " << run.record;
                ASSERT_GT(run.count, 0);
                covered[(size_t)run.record] += run.count;
            }
            for (size_t r = 0; r < covered.size(); ++r)
                ASSERT_EQ(std::abs(test.vertexCounts[r]), covered[r]) << test.workers << " workers, record " << r;
        }
}
} // namespace
