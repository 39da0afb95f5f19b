// The skin record's one owned block: bone matrices first (64 bytes each, so
// the block's alignment keeps every matrix on a cache line), then the weights.
// A frame's records take their blocks and the device releases them once their
// jobs ran, on its own thread too: released blocks wait in a short locked list
// for the next frame's records, so that a frame like the last allocates none.
#include "runtime/gfx/SkinRecord.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/memory/MemoryManager.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace
{
struct KeptBlock
{
    void* block;
    size_t bytes;
};
// Enough for every skinned renderer of a busy frame; a release beyond frees.
constexpr size_t kKeptBlocks = 64;

// Never destroyed: the kept blocks stay reachable, and a device that releases
// a block while the process ends finds the list still there.
std::mutex& KeptLock()
{
    static std::mutex* lock = new std::mutex();
    return *lock;
}

std::vector<KeptBlock>& Kept()
{
    static std::vector<KeptBlock>* kept = new std::vector<KeptBlock>();
    return *kept;
}

// The smallest kept block of at least `bytes`, taken out of the list; null for none.
void* TakeKeptBlock(size_t bytes, size_t& blockBytes)
{
    std::lock_guard<std::mutex> guard(KeptLock());
    std::vector<KeptBlock>& kept = Kept();
    size_t best = kept.size();
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i].bytes >= bytes && (best == kept.size() || kept[i].bytes < kept[best].bytes))
            best = i;
    if (best == kept.size())
        return nullptr;
    void* block = kept[best].block;
    blockBytes = kept[best].bytes;
    kept[best] = kept.back();
    kept.pop_back();
    return block;
}
} // namespace

bool SkinRecord::AllocateBuffer()
{
    ReleaseBuffer();
    const size_t matrixBytes = (size_t)(boneCount > 0 ? boneCount : 0) * sizeof(Matrix4x4f);
    const size_t weightBytes = (size_t)(blendCount > 0 ? blendCount : 0) * sizeof(float);
    if (matrixBytes + weightBytes == 0)
        return true;
    size_t bytes = matrixBytes + weightBytes;
    uint8_t* block = static_cast<uint8_t*>(TakeKeptBlock(bytes, bytes));
    if (block == nullptr)
        block = static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(kMemSkinning, bytes, 64));
    if (block == nullptr)
        return false;
    ownedBuffer = block;
    ownedBytes = bytes;
    boneMatrices = matrixBytes != 0 ? reinterpret_cast<Matrix4x4f*>(block) : nullptr;
    blendWeights = weightBytes != 0 ? reinterpret_cast<float*>(block + matrixBytes) : nullptr;
    return true;
}

void SkinRecord::ReleaseBuffer()
{
    if (ownedBuffer != nullptr)
    {
        bool kept = false;
        {
            std::lock_guard<std::mutex> guard(KeptLock());
            std::vector<KeptBlock>& list = Kept();
            if (list.capacity() < kKeptBlocks)
                list.reserve(kKeptBlocks);
            if (list.size() < kKeptBlocks)
            {
                list.push_back({ownedBuffer, ownedBytes});
                kept = true;
            }
        }
        if (!kept)
            QORTA_FREE(kMemSkinning, ownedBuffer);
    }
    ownedBuffer = nullptr;
    ownedBytes = 0;
    boneMatrices = nullptr;
    blendWeights = nullptr;
}
