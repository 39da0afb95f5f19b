// Software skinning jobs: each queued record is skinned on the job scheduler
// straight into its destination's locked vertex stream. The job list is
// reserved when the jobs are opened and never grows while they run: the jobs
// hold pointers into it.
#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/jobs/JobScheduler.h"

namespace
{
struct SkinningJobEntry
{
    SkinRecord record;
    VBO* destination;
};

struct SkinningJobs
{
    DynamicArray<SkinningJobEntry> entries{kMemDynamicArray};
    uint32_t reserved = 0;
    JobGroupID group = -1;
};

SkinningJobs gSkinningJobs;

int RunSkinningJob(void* userData)
{
    SkinningJobEntry& entry = *static_cast<SkinningJobEntry*>(userData);
    if (void (*skin)(SkinRecord&) = Registered<GfxMeshSlots>().SkinRecordJob)
        skin(entry.record);
    return 0;
}

void ReleaseRecordBuffer(SkinRecord& record)
{
    if (void (*release)(SkinRecord&) = Registered<GfxMeshSlots>().ReleaseSkinRecordBuffer)
        release(record);
}
} // namespace

// Waits for every queued job, then hands the destinations and the records'
// buffers back.
void FinishOpenSkinningJobs()
{
    SkinningJobs& jobs = gSkinningJobs;
    if (JobScheduler* scheduler = JobSchedulerInstance(); scheduler != nullptr && jobs.group >= 0)
        scheduler->FinishJobGroup(jobs.group);
    jobs.group = -1;
    for (SkinningJobEntry& entry : jobs.entries)
    {
        if (entry.destination != nullptr)
            entry.destination->UnlockVertexStream(0);
        ReleaseRecordBuffer(entry.record);
    }
    jobs.entries.clear();
    jobs.reserved = 0;
}

void GfxDevice::OpenSkinningJobs(int count)
{
    SkinningJobs& jobs = gSkinningJobs;
    // Jobs left open still point into the list about to be reused.
    FinishOpenSkinningJobs();
    if (count < 0)
        count = 0;
    JobScheduler* scheduler = JobSchedulerInstance();
    jobs.group = scheduler != nullptr ? scheduler->OpenJobGroup(count) : -1;
    jobs.entries.clear();
    jobs.entries.reserve((size_t)count);
    jobs.reserved = (uint32_t)count;
}

bool GfxDevice::QueueSkinningJob(SkinRecord& record, VBO* destination)
{
    SkinningJobs& jobs = gSkinningJobs;
    if (jobs.entries.size() >= jobs.reserved)
    {
        LogString(kLogModeError, "More skinning jobs queued than were opened: the renderer is not skinned");
        ReleaseRecordBuffer(record);
        return false;
    }
    void* output = record.destination;
    if (destination != nullptr && !destination->LockVertexStream(0, output))
    {
        ReleaseRecordBuffer(record);
        return false;
    }
    jobs.entries.push_back(SkinningJobEntry{record, destination});
    SkinningJobEntry& entry = jobs.entries.back();
    entry.record.destination = output;
    JobScheduler* scheduler = JobSchedulerInstance();
    // Without a scheduler or a group the job runs at once.
    if (scheduler == nullptr || jobs.group < 0 || scheduler->QueueJob(jobs.group, RunSkinningJob, &entry, nullptr) == 0)
        RunSkinningJob(&entry);
    return true;
}

void GfxDevice::CloseSkinningJobs() { FinishOpenSkinningJobs(); }
