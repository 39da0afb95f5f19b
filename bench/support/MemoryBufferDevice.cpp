// The null device with a dynamic vertex buffer in memory.
#include "bench/support/MemoryBufferDevice.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/VBO.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
class MemoryDynamicVBO final : public DynamicVBO
{
public:
    bool LockChunk(uint32_t channels, int vertexCount, int indexCount, int, void*& vertices, uint16_t*& indices) override
    {
        m_LastChunkChannels = channels;
        // Every chunk has 24 bytes per vertex whatever channels it is locked for; the sizing below
        // uses the same 24, so the two change together.
        m_LastChunkStride = 24;
        // Storage only grows: 100 vertices take 2400 bytes and a later lock of 10 keeps them, so
        // repeating a size does not allocate again.
        m_Vertices.resize(std::max<size_t>(m_Vertices.size(), (size_t)vertexCount * 24));
        m_Indices.resize(std::max<size_t>(m_Indices.size(), (size_t)indexCount));
        vertices = m_Vertices.data();
        indices = m_Indices.data();
        m_ChunkLocked = 1;
        return true;
    }
    void UnlockChunk(int vertices, int indices) override
    {
        m_ChunkLocked = 0;
        m_LastVertices = vertices;
        m_LastIndices = indices;
    }
    void DrawLastChunk(const ChannelAssigns&) override
    {
        ++draws;
        // Reads a byte picked by the count UnlockChunk stored, and keeps the compiler from
        // dropping the read.
        benchmark::DoNotOptimize(m_Vertices.data()[m_LastVertices > 0 ? 0 : 1]);
    }
    int64_t draws = 0;

private:
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    int m_LastVertices = 0, m_LastIndices = 0;
};

class MemoryBufferDevice final : public GfxDeviceNull
{
public:
    DynamicVBO& AccessDynamicVBO() override { return buffer; }
    MemoryDynamicVBO buffer;
};
} // namespace

GfxDeviceNull* NewMemoryBufferDevice() { return QORTA_NEW(MemoryBufferDevice, kMemGfxDevice)(); }

// The downcast is unchecked, so the device must come from NewMemoryBufferDevice. The count is
// never reset here; draws of one stretch are the difference of two readings.
int64_t MemoryBufferDrawCount(GfxDeviceNull& device) { return static_cast<MemoryBufferDevice&>(device).buffer.draws; }
