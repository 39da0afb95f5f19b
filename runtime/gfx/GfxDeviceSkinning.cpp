// Software skinning jobs: each queued record is skinned on the job scheduler
// straight into its destination's locked vertex stream. The job lists are
// reserved when the jobs are opened and never grow while they run: the jobs
// hold pointers into them.
#include "runtime/core/log/Log.h"
#include "runtime/core/math/simd/SkinVertices.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/jobs/JobScheduler.h"

#include <cstdint>

namespace
{
struct SkinningJobEntry
{
    SkinRecord record;
    VBO* destination;
};

// A run of consecutive vertices of one record.
struct SkinningPiece
{
    const SkinningJobEntry* entry;
    int32_t first;
    int32_t count;
};

// A record that only skins (no blend shapes, which are applied to the whole
// mesh first) deforms each vertex on its own, so its vertices may be split
// into pieces, one job each, that write what one job would. A frame of a few
// big meshes then spreads evenly over the threads instead of waiting for
// whichever one took the last mesh.
const int32_t kMinVerticesPerPiece = 2048;
const int kMaxPiecesPerRecord = 8;

struct SkinningJobs
{
    DynamicArray<SkinningJobEntry> entries{kMemDynamicArray};
    DynamicArray<SkinningPiece> pieces{kMemDynamicArray};
    uint32_t reserved = 0;
    JobGroupID group = -1;
    bool split = false; // the group has workers: big records go in pieces
};

SkinningJobs gSkinningJobs;

// Bytes of one vertex's influences for the record's bones per vertex; 0 for
// a count the deformation does not skin.
size_t InfluenceBytes(int32_t bonesPerVertex)
{
    switch (bonesPerVertex)
    {
    case 1: return sizeof(int32_t);
    case 2: return sizeof(BoneWeights2);
    case 4: return sizeof(BoneWeights4);
    default: return 0;
    }
}

int PieceCount(const SkinRecord& record)
{
    if (record.boneCount <= 0 || record.blendCount != 0 || record.gpu || InfluenceBytes(record.bonesPerVertex) == 0 ||
        record.sourceStride <= 0 || record.destinationStride <= 0)
        return 1;
    const int32_t pieces = record.vertexCount / kMinVerticesPerPiece;
    return pieces < 1 ? 1 : pieces > kMaxPiecesPerRecord ? kMaxPiecesPerRecord : (int)pieces;
}

int RunSkinningPiece(void* userData)
{
    const SkinningPiece& piece = *static_cast<const SkinningPiece*>(userData);
    SkinRecord record = piece.entry->record;
    record.source = static_cast<const uint8_t*>(record.source) + (size_t)piece.first * (size_t)record.sourceStride;
    record.destination = static_cast<uint8_t*>(record.destination) + (size_t)piece.first * (size_t)record.destinationStride;
    record.influences =
        static_cast<const uint8_t*>(record.influences) + (size_t)piece.first * InfluenceBytes(record.bonesPerVertex);
    record.vertexCount = piece.count;
    if (void (*skin)(SkinRecord&) = Registered<GfxMeshSlots>().SkinRecordJob)
        skin(record);
    return 0;
}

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
    jobs.pieces.clear();
    jobs.reserved = 0;
    jobs.split = false;
}

void GfxDevice::OpenSkinningJobs(int count)
{
    SkinningJobs& jobs = gSkinningJobs;
    // Jobs left open still point into the list about to be reused.
    FinishOpenSkinningJobs();
    if (count < 0)
        count = 0;
    JobScheduler* scheduler = JobSchedulerInstance();
    // Pieces only pay where other threads take some of them.
    jobs.split = scheduler != nullptr && scheduler->GetWorkerCount() > 0 && count <= INT32_MAX / kMaxPiecesPerRecord;
    const int jobCount = jobs.split ? count * kMaxPiecesPerRecord : count;
    jobs.group = scheduler != nullptr ? scheduler->OpenJobGroup(jobCount) : -1;
    jobs.entries.clear();
    jobs.entries.reserve((size_t)count);
    jobs.pieces.clear();
    if (jobs.split)
        jobs.pieces.reserve((size_t)jobCount);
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
    if (scheduler == nullptr || jobs.group < 0)
    {
        RunSkinningJob(&entry);
        return true;
    }
    const int pieces = jobs.split ? PieceCount(entry.record) : 1;
    if (pieces == 1)
    {
        if (scheduler->QueueJob(jobs.group, RunSkinningJob, &entry, nullptr) == 0)
            RunSkinningJob(&entry);
        return true;
    }
    const int32_t vertices = entry.record.vertexCount;
    for (int i = 0; i < pieces; ++i)
    {
        const int32_t first = (int32_t)((int64_t)vertices * i / pieces);
        const int32_t end = (int32_t)((int64_t)vertices * (i + 1) / pieces);
        jobs.pieces.push_back(SkinningPiece{&entry, first, end - first});
        if (scheduler->QueueJob(jobs.group, RunSkinningPiece, &jobs.pieces.back(), nullptr) == 0)
            RunSkinningPiece(&jobs.pieces.back());
    }
    return true;
}

void GfxDevice::CloseSkinningJobs() { FinishOpenSkinningJobs(); }
