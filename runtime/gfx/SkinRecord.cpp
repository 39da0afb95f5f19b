// The skin record's one owned block: bone matrices first (64 bytes each, so
// the block's alignment keeps every matrix on a cache line), then the weights.
#include "runtime/gfx/SkinRecord.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/memory/MemoryManager.h"

bool SkinRecord::AllocateBuffer()
{
    ReleaseBuffer();
    const size_t matrixBytes = (size_t)(boneCount > 0 ? boneCount : 0) * sizeof(Matrix4x4f);
    const size_t weightBytes = (size_t)(blendCount > 0 ? blendCount : 0) * sizeof(float);
    if (matrixBytes + weightBytes == 0)
        return true;
    uint8_t* block = static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(kMemSkinning, matrixBytes + weightBytes, 64));
    if (block == nullptr)
        return false;
    ownedBuffer = block;
    boneMatrices = matrixBytes != 0 ? reinterpret_cast<Matrix4x4f*>(block) : nullptr;
    blendWeights = weightBytes != 0 ? reinterpret_cast<float*>(block + matrixBytes) : nullptr;
    return true;
}

void SkinRecord::ReleaseBuffer()
{
    if (ownedBuffer != nullptr)
        QORTA_FREE(kMemSkinning, ownedBuffer);
    ownedBuffer = nullptr;
    boneMatrices = nullptr;
    blendWeights = nullptr;
}
