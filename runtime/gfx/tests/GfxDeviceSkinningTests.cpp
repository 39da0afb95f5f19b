// Skinning jobs: records skinned into their destinations' locked streams,
// released at the close; a destination that cannot be locked and a job past
// the opened count are refused with the record's buffer released.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/jobs/JobScheduler.h"

#include <chrono>
#include <gtest/gtest.h>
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
} // namespace
