// Software skinning jobs: each queued record is skinned on the job scheduler
// straight into its destination's locked vertex stream. The job lists are
// reserved when the jobs are opened and never grow while they run: the jobs
// hold pointers into them.
#include "runtime/core/log/Log.h"
#include "runtime/core/math/simd/SkinVertices.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/jobs/JobScheduler.h"

#include <atomic>
#include <cstdint>

namespace
{
struct SkinningJobEntry
{
    SkinRecord record;
    VBO* destination;
    // The record's pieces are numbers [firstPiece, firstPiece + pieceCount)
    // of the batch (none for a record skinned whole).
    int32_t firstPiece;
    int32_t pieceCount;
};

// A record that only skins (no blend shapes, which are applied to the whole
// mesh first) deforms each vertex on its own, so its vertices may be cut into
// pieces that write what one job would. With workers, the pieces of every
// such record of the batch are numbered in order, and one job per thread
// claims runs of the next numbers until none is left: queueing costs a few
// jobs instead of one per piece (each queued job is a write the waiting
// workers read). A claim is half of an even split of what is left among the
// threads, at least one piece and never past its record's end: while much is
// left, each thread streams through a long stretch of one mesh and the shared
// count moves seldom (each take pulls its line from the thread before); at
// the end single pieces let every thread finish within about one piece. An
// even piece length keeps every claim's pairs of vertices where the whole
// record's are, on the 16-byte boundaries the streaming stores need.
const int32_t kVerticesPerPiece = 512;
static_assert(kVerticesPerPiece % 2 == 0);

struct SkinningJobs
{
    DynamicArray<SkinningJobEntry> entries{kMemDynamicArray};
    int32_t pieceCount = 0; // of every split record so far
    uint32_t reserved = 0;
    JobGroupID group = -1;
    bool split = false; // the group has workers: records that only skin go in pieces
    int32_t threads = 1; // the workers and the finishing thread
    // Every thread takes its next piece here: a line of its own, so that the
    // takes do not pull the entries away from the queueing thread.
    alignas(64) std::atomic<int32_t> nextPiece{0};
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

bool CanSplit(const SkinRecord& record)
{
    return record.boneCount > 0 && record.blendCount == 0 && !record.gpu && InfluenceBytes(record.bonesPerVertex) != 0 &&
           record.sourceStride > 0 && record.destinationStride > 0 && record.vertexCount > 0;
}

// In 64 bits: a count within a piece of the int32 limit would wrap negative
// and leave the record unskinned.
int32_t PieceCount(const SkinRecord& record)
{
    return (int32_t)(((int64_t)record.vertexCount + kVerticesPerPiece - 1) / kVerticesPerPiece);
}

// Pieces [piece, piece + count) of the entry: kVerticesPerPiece vertices each
// from the first one's start (the record's last piece what is left).
void RunSkinningPieces(const SkinningJobEntry& entry, int32_t piece, int32_t count)
{
    SkinRecord record = entry.record;
    const int64_t first = (int64_t)piece * kVerticesPerPiece;
    const int64_t wanted = (int64_t)count * kVerticesPerPiece;
    record.source = static_cast<const uint8_t*>(record.source) + (size_t)first * (size_t)record.sourceStride;
    record.destination = static_cast<uint8_t*>(record.destination) + (size_t)first * (size_t)record.destinationStride;
    record.influences = static_cast<const uint8_t*>(record.influences) + (size_t)first * InfluenceBytes(record.bonesPerVertex);
    record.vertexCount = (int32_t)(record.vertexCount - first < wanted ? record.vertexCount - first : wanted);
    if (void (*skin)(SkinRecord&) = Registered<GfxMeshSlots>().SkinRecordJob)
        skin(record);
}

// How many pieces a thread claims from `first` on, which lies in the entry.
int32_t ClaimLength(const SkinningJobs& jobs, const SkinningJobEntry& entry, int32_t first)
{
    int32_t claim = (jobs.pieceCount - first) / (2 * jobs.threads);
    claim = claim < 1 ? 1 : claim;
    const int32_t leftInEntry = entry.firstPiece + entry.pieceCount - first;
    return claim < leftInEntry ? claim : leftInEntry;
}

// One thread's share of the pieces: whatever is left when it gets here. The
// numbers only grow, so the entry holding each is found by walking forward.
int RunSkinningPieceClaims(void* userData)
{
    SkinningJobs& jobs = *static_cast<SkinningJobs*>(userData);
    const SkinningJobEntry* entry = jobs.entries.begin();
    int32_t first = jobs.nextPiece.load(std::memory_order_relaxed);
    while (first < jobs.pieceCount)
    {
        while (first >= entry->firstPiece + entry->pieceCount)
            ++entry;
        const int32_t count = ClaimLength(jobs, *entry, first);
        // A failed exchange leaves the newer count in first.
        if (!jobs.nextPiece.compare_exchange_weak(first, first + count, std::memory_order_relaxed))
            continue;
        RunSkinningPieces(*entry, first - entry->firstPiece, count);
        first = jobs.nextPiece.load(std::memory_order_relaxed);
    }
    return 0;
}

int RunSkinningJob(void* userData)
{
    SkinningJobEntry& entry = *static_cast<SkinningJobEntry*>(userData);
    if (void (*skin)(SkinRecord&) = Registered<GfxMeshSlots>().SkinRecordJob)
        skin(entry.record);
    return 0;
}

// One job per thread (at most one per piece) runs the pieces of the split
// records, all queued by now. A lone piece runs on the finishing thread,
// which waits for it at once: a worker woken for it would only add its wake.
void QueuePieceJobs(SkinningJobs& jobs, JobScheduler& scheduler)
{
    if (jobs.pieceCount == 1)
    {
        RunSkinningPieceClaims(&jobs);
        return;
    }
    for (int i = 0; i < jobs.threads && i < jobs.pieceCount; ++i)
        if (scheduler.QueueJob(jobs.group, RunSkinningPieceClaims, &jobs, nullptr) == 0)
            RunSkinningPieceClaims(&jobs);
}

void ReleaseRecordBuffer(SkinRecord& record)
{
    if (void (*release)(SkinRecord&) = Registered<GfxMeshSlots>().ReleaseSkinRecordBuffer)
        release(record);
}
} // namespace

// Queues the pieces' jobs, waits for every queued job, then hands the
// destinations and the records' buffers back.
void FinishOpenSkinningJobs()
{
    SkinningJobs& jobs = gSkinningJobs;
    JobScheduler* scheduler = JobSchedulerInstance();
    if (scheduler != nullptr && jobs.group >= 0)
    {
        QueuePieceJobs(jobs, *scheduler);
        scheduler->FinishJobGroup(jobs.group);
    }
    jobs.group = -1;
    for (SkinningJobEntry& entry : jobs.entries)
    {
        if (entry.destination != nullptr)
            entry.destination->UnlockVertexStream(0);
        ReleaseRecordBuffer(entry.record);
    }
    jobs.entries.clear();
    jobs.pieceCount = 0;
    jobs.nextPiece.store(0, std::memory_order_relaxed);
    jobs.reserved = 0;
    jobs.split = false;
    jobs.threads = 1;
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
    const int threads = scheduler != nullptr ? scheduler->GetWorkerCount() + 1 : 1;
    jobs.split = threads > 1 && count <= INT32_MAX - threads;
    jobs.threads = threads;
    // A job per record that is not split, and one per thread for the pieces.
    const int jobCount = jobs.split ? count + threads : count;
    jobs.group = scheduler != nullptr ? scheduler->OpenJobGroup(jobCount) : -1;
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
    jobs.entries.push_back(SkinningJobEntry{record, destination, jobs.pieceCount, 0});
    SkinningJobEntry& entry = jobs.entries.back();
    entry.record.destination = output;
    JobScheduler* scheduler = JobSchedulerInstance();
    // Without a scheduler or a group the job runs at once.
    if (scheduler == nullptr || jobs.group < 0)
    {
        RunSkinningJob(&entry);
        return true;
    }
    if (jobs.split && CanSplit(entry.record) && PieceCount(entry.record) <= INT32_MAX - jobs.pieceCount)
    {
        entry.pieceCount = PieceCount(entry.record);
        jobs.pieceCount += entry.pieceCount;
        return true;
    }
    if (scheduler->QueueJob(jobs.group, RunSkinningJob, &entry, nullptr) == 0)
        RunSkinningJob(&entry);
    return true;
}

void GfxDevice::CloseSkinningJobs() { FinishOpenSkinningJobs(); }
