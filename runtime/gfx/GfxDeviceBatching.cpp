// Batching: one draw for several sub-meshes. Static batches of sub-meshes
// whose indices follow one another in the shared buffer's own index array
// draw that one range straight from its index buffer; other static batches
// gather the sub-meshes' indices in a scratch buffer;
// dynamic batches write transformed copies of the vertices and moved indices
// straight into a locked chunk of the dynamic buffer. The batch states are
// process-wide and used from the rendering thread only.
#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/BatchIndices.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GfxRegistrations.h"

#include <algorithm>
#include <cstring>

namespace
{
const int kStaticBatchIndexCapacity = 0x18000 / 2;
const int kStaticBatchScratchAlignment = 32;
const char kNoOpenStaticBatch[] = "No static batch is open";
// Bytes per vertex of the six channels: position, normal, colour, two texture coordinates, tangent.
const int kChannelByteSizes[6] = {12, 12, 4, 8, 8, 16};

struct StaticBatchState
{
    uint16_t* scratch = nullptr;
    // While every sub-mesh so far continues the previous one's indices in
    // one source array, nothing is copied: the batch is the range
    // [rangeFirstByte, rangeFirstByte + 2 * indexCount) of rangeSource.
    // The first sub-mesh that breaks the run copies the range into scratch.
    const uint16_t* rangeSource = nullptr;
    uint32_t rangeFirstByte = 0;
    bool copying = false;
    const ChannelAssigns* channels = nullptr;
    int topology = 0;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint32_t subMeshCount = 0;
    uint32_t firstVertex = 0;
    uint32_t endVertex = 0;
    uint64_t startTicks = 0;
    bool open = false;
};

struct DynamicBatchState
{
    uint64_t startTicks = 0;
    const ChannelAssigns* channels = nullptr;
    uint32_t channelMask = 0;
    uint32_t maxVertices = 0;
    uint32_t indexCapacity = 0;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t subMeshCount = 0;
    int topology = 0;
    uint32_t bytesPerVertex = 0;
    bool locked = false;
};

StaticBatchState gStaticBatch;
DynamicBatchState gDynamicBatch;
// Quads become triangles here before they are moved into the chunk.
DynamicArray<uint16_t> gQuadIndices(kMemGfxDevice);

// How the dynamic buffer will draw the chunk, by topology.
int DynamicBufferModeForTopology(int topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip: return 3;
    case kPrimitiveQuads: return 6;
    case kPrimitiveLines: return 4;
    case kPrimitivePoints: return 5;
    default: return 0; // triangles, line strips
    }
}

uint32_t BytesPerVertexForMask(uint32_t channelMask)
{
    uint32_t bytes = 0;
    for (int channel = 0; channel < 6; ++channel)
        if (channelMask & (1u << channel))
            bytes += kChannelByteSizes[channel];
    return bytes;
}

// The pending range into the scratch buffer; from here on the batch copies.
void CopyStaticRangeToScratch(StaticBatchState& batch)
{
    batch.copying = true;
    if (batch.indexCount == 0)
        return;
    const uint32_t count = batch.indexCount;
    batch.indexCount = 0;
    const uint16_t* source =
        reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(batch.rangeSource) + batch.rangeFirstByte);
    AppendStripIndices(batch.scratch, batch.indexCount, source, count, false);
}
} // namespace

void AbandonOpenBatches()
{
    // The scratch buffer goes with the device, and a locked chunk belongs to
    // its dynamic buffer: neither may be written after it.
    gStaticBatch.open = false;
    if (gStaticBatch.scratch != nullptr)
    {
        QORTA_FREE(kMemGfxDevice, gStaticBatch.scratch);
        gStaticBatch.scratch = nullptr;
    }
    gDynamicBatch.locked = false;
    gDynamicBatch.vertexWrite = nullptr;
    gDynamicBatch.indexWrite = nullptr;
}

int GfxDevice::MaxStaticBatchIndices() { return kStaticBatchIndexCapacity; }

bool GfxDevice::OpenStaticBatch(const ChannelAssigns& channels, int topology)
{
    StaticBatchState& batch = gStaticBatch;
    if (batch.scratch == nullptr)
        batch.scratch = static_cast<uint16_t*>(LabelAllocAligned(kStaticBatchIndexCapacity * sizeof(uint16_t),
                                                                 kStaticBatchScratchAlignment, kMemGfxDevice, 0,
                                                                 __FILE__, __LINE__));
    batch.startTicks = MonotonicTicks();
    batch.channels = &channels;
    batch.topology = topology;
    batch.indexCount = batch.vertexCount = batch.subMeshCount = 0;
    batch.firstVertex = UINT32_MAX;
    batch.endVertex = 0;
    batch.rangeSource = nullptr;
    batch.rangeFirstByte = 0;
    // Strips are joined with extra indices: those batches always copy.
    batch.copying = topology == kPrimitiveTriangleStrip;
    batch.open = true;
    return true;
}

bool GfxDevice::AddStaticBatchSubmesh(uint32_t firstVertex, uint32_t vertexCount, uint32_t indexOffset,
                                      const uint16_t* indices, uint32_t indexCount)
{
    StaticBatchState& batch = gStaticBatch;
    if (!batch.open)
    {
        LogString(kLogModeError, kNoOpenStaticBatch);
        return false;
    }
    // An end vertex past 32 bits would wrap and hide the vertices the draw needs.
    if (vertexCount > UINT32_MAX - firstVertex)
    {
        LogStringFormat(kLogModeError, 0, "Static batch: vertices %u + %u pass the vertex range: the sub-mesh is left out",
                        firstVertex, vertexCount);
        return false;
    }
    const bool isStrip = batch.topology == kPrimitiveTriangleStrip;
    // Strip joins add indices of their own; what does not fit in full is left out.
    if (StripIndicesNeeded(batch.indexCount, indexCount, isStrip) > kStaticBatchIndexCapacity - batch.indexCount)
    {
        LogStringFormat(kLogModeError, 0, "Static batch is full: a sub-mesh of %u indices is left out (%u of %d in use)",
                        indexCount, batch.indexCount, kStaticBatchIndexCapacity);
        return false;
    }
    batch.vertexCount += vertexCount;
    batch.firstVertex = std::min(batch.firstVertex, firstVertex);
    batch.endVertex = std::max(batch.endVertex, firstVertex + vertexCount);
    if (!batch.copying)
    {
        if (batch.subMeshCount == 0)
        {
            batch.rangeSource = indices;
            batch.rangeFirstByte = indexOffset;
        }
        if (indices == batch.rangeSource && uint64_t(indexOffset) == batch.rangeFirstByte + 2ull * batch.indexCount)
        {
            batch.indexCount += indexCount;
            ++batch.subMeshCount;
            return true;
        }
        CopyStaticRangeToScratch(batch);
    }
    const uint16_t* source = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(indices) + indexOffset);
    AppendStripIndices(batch.scratch, batch.indexCount, source, indexCount, isStrip);
    ++batch.subMeshCount;
    return true;
}

void GfxDevice::CloseStaticBatch(VBO& vbo, const float worldMatrix[16], uint32_t transformFlags)
{
    StaticBatchState& batch = gStaticBatch;
    if (!batch.open)
    {
        LogString(kLogModeError, kNoOpenStaticBatch);
        return;
    }
    AssignWorldMatrixAndFlags(worldMatrix, transformFlags);
    bool drawn = false;
    if (!batch.copying)
    {
        drawn = batch.subMeshCount > 0 &&
                vbo.DrawUploadedIndexRange(*batch.channels, batch.rangeSource, batch.rangeFirstByte,
                                           (int)batch.indexCount, batch.topology, batch.firstVertex, batch.endVertex,
                                           (int)batch.vertexCount);
        if (!drawn)
            CopyStaticRangeToScratch(batch);
    }
    if (!drawn)
        vbo.DrawIndexArray(*batch.channels, batch.scratch, (int)batch.indexCount, batch.topology, batch.firstVertex,
                           batch.endVertex, (int)batch.vertexCount);
    m_Stats.AddBatch(batch.topology, (int)batch.indexCount, (int)batch.vertexCount, (int)batch.subMeshCount,
                     MonotonicTicks() - batch.startTicks);
    batch.open = false;
}

bool GfxDevice::OpenDynamicBatch(const ChannelAssigns& channels, uint32_t channelMask, int maxVertices, int maxIndices,
                                 int topology)
{
    DynamicBatchState& batch = gDynamicBatch;
    batch.startTicks = MonotonicTicks();
    batch.channels = &channels;
    batch.channelMask = channelMask;
    batch.maxVertices = (uint32_t)maxVertices;
    batch.indexCapacity = topology == kPrimitiveQuads ? (uint32_t)(maxIndices / 4 * 6) : (uint32_t)maxIndices;
    batch.vertexCount = batch.indexCount = batch.subMeshCount = 0;
    batch.topology = topology;
    batch.bytesPerVertex = BytesPerVertexForMask(channelMask);
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    batch.locked = AccessDynamicVBO().LockChunk(channelMask, maxVertices, (int)batch.indexCapacity,
                                                DynamicBufferModeForTopology(topology), vertices, indices);
    batch.vertexWrite = static_cast<uint8_t*>(vertices);
    batch.indexWrite = indices;
    return batch.locked;
}

void GfxDevice::AddDynamicBatchSubmesh(const float worldMatrix[16], const VertexData& vertices, uint32_t firstVertex,
                                       uint32_t vertexCount, const uint16_t* indexBuffer, uint32_t indexByteOffset,
                                       uint32_t indexCount)
{
    DynamicBatchState& batch = gDynamicBatch;
    const bool isStrip = batch.topology == kPrimitiveTriangleStrip;
    const void* indexSource = indexBuffer;
    uint32_t sourceOffset = indexByteOffset;
    uint32_t count = indexCount;
    if (batch.topology == kPrimitiveQuads)
    {
        const uint16_t* quads =
            reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(indexBuffer) + indexByteOffset);
        count = indexCount / 4 * 6;
        gQuadIndices.resize(count);
        uint16_t* out = gQuadIndices.data();
        for (uint32_t q = 0; q + 3 < indexCount; q += 4, out += 6)
        {
            out[0] = quads[q];
            out[1] = quads[q + 1];
            out[2] = quads[q + 2];
            out[3] = quads[q];
            out[4] = quads[q + 2];
            out[5] = quads[q + 3];
        }
        indexSource = gQuadIndices.data();
        sourceOffset = 0;
    }
    // Nothing to draw. Left out, so that a batch holding vertices always holds
    // indices too: a strip's join repeats the last index written.
    if (count == 0)
        return;
    // The chunk was locked for the caller's maxima: a sub-mesh beyond them
    // would write past it.
    if (!batch.locked || vertexCount > batch.maxVertices - batch.vertexCount ||
        StripIndicesNeeded(batch.indexCount, count, isStrip) > batch.indexCapacity - batch.indexCount)
    {
        LogStringFormat(kLogModeError, 0, "Dynamic batch is full: a sub-mesh of %u vertices is left out", vertexCount);
        return;
    }
    const uint32_t indicesWritten = AppendOffsetIndices(batch.indexWrite, indexSource, sourceOffset, count,
                                                        firstVertex, batch.vertexCount, isStrip);
    batch.indexWrite += indicesWritten;
    batch.indexCount += indicesWritten;
    int written = 0;
    if (int (*transform)(void*, const Matrix4x4f&, const VertexData&, uint32_t, uint32_t, uint32_t) =
            Registered<GfxMeshSlots>().TransformSubmeshVertices)
    {
        Matrix4x4f matrix;
        memcpy(matrix.m_Data, worldMatrix, sizeof(matrix.m_Data));
        written = transform(batch.vertexWrite, matrix, vertices, firstVertex, vertexCount, batch.channelMask);
    }
    batch.vertexWrite += (size_t)written * batch.bytesPerVertex;
    batch.vertexCount += (uint32_t)written;
    ++batch.subMeshCount;
}

int GfxDevice::AddDynamicBatchVertices(const float worldMatrix[16], const void* vertices, int vertexCount,
                                       const uint16_t* indices, int indexCount, uint32_t packedColor)
{
    DynamicBatchState& batch = gDynamicBatch;
    if (!batch.locked || vertexCount < 0 || indexCount < 0 ||
        (uint32_t)vertexCount > batch.maxVertices - batch.vertexCount ||
        (uint32_t)indexCount > batch.indexCapacity - batch.indexCount)
    {
        LogStringFormat(kLogModeError, 0, "Dynamic batch is full: %d vertices are left out", vertexCount);
        return (int)batch.subMeshCount;
    }
    if (void (*transform)(void*, uint16_t*, uint32_t, const Matrix4x4f&, const void*, int, const uint16_t*, int,
                          uint32_t, int) = Registered<GfxMeshSlots>().TransformVerticesAndOffsetIndices)
    {
        Matrix4x4f matrix;
        memcpy(matrix.m_Data, worldMatrix, sizeof(matrix.m_Data));
        transform(batch.vertexWrite, batch.indexWrite, batch.channelMask, matrix, vertices, vertexCount, indices,
                  indexCount, packedColor, (int)batch.vertexCount);
    }
    batch.vertexWrite += (size_t)vertexCount * batch.bytesPerVertex;
    batch.indexWrite += indexCount;
    batch.vertexCount += (uint32_t)vertexCount;
    batch.indexCount += (uint32_t)indexCount;
    return (int)++batch.subMeshCount;
}

void GfxDevice::CloseDynamicBatch(uint32_t transformFlags)
{
    DynamicBatchState& batch = gDynamicBatch;
    DynamicVBO& buffer = AccessDynamicVBO();
    if (batch.locked)
        buffer.UnlockChunk((int)batch.vertexCount, (int)batch.indexCount);
    const Matrix4x4f identity;
    AssignWorldMatrixAndFlags(identity.GetPtr(), transformFlags);
    if (batch.locked)
        buffer.DrawLastChunk(*batch.channels);
    // Quads were written as triangles: counted as what was drawn.
    const int drawnTopology = batch.topology == kPrimitiveQuads ? kPrimitiveTriangles : batch.topology;
    m_Stats.AddBatch(drawnTopology, (int)batch.indexCount, (int)batch.vertexCount, (int)batch.subMeshCount,
                     MonotonicTicks() - batch.startTicks);
    batch.locked = false;
}
