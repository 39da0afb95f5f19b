// Per-frame geometry on OpenGL ES 2.0: rings of GL buffers that are refilled
// in turn (so that a buffer the GPU may still read is not rewritten at once),
// the device's DynamicGLES2VBO written a chunk at a time, and the temporary
// vertex and index space that quad expansion, index arrays and immediate mode
// borrow from it.
#pragma once

#include "runtime/gfx/VBO.h"

#include <cstdint>

class StreamBufferRingGLES
{
public:
    StreamBufferRingGLES(uint32_t target, int bufferSize, int bufferCount, bool mapped);
    ~StreamBufferRingGLES();
    StreamBufferRingGLES(const StreamBufferRingGLES&) = delete;
    StreamBufferRingGLES& operator=(const StreamBufferRingGLES&) = delete;

    // Generates the names again (after a lost context the old ones are gone).
    void CreateBuffers();
    // Where to write bytes; null when mapping failed.
    void* BeginFill(int bytes);
    // Hands what was written to GL; 0 bytes means the size given to BeginFill.
    void EndFill(int bytes);
    uint32_t CurrentBuffer() const { return m_Last < 0 ? 0 : m_Names[m_Last]; }
    int AllocatedSizeAtNext() const { return m_Sizes[m_Next]; }

private:
    uint32_t m_Target;
    uint32_t* m_Names;
    int32_t* m_Sizes;
    int32_t m_Count;
    bool m_Mapped;
    int32_t m_Next = 0;
    int32_t m_Last = -1;
    uint8_t* m_Staging = nullptr;
    int32_t m_StagingCapacity = 0;
    int32_t m_FillBytes = 0;
};

class DynamicGLES2VBO : public DynamicVBO
{
public:
    DynamicGLES2VBO();
    ~DynamicGLES2VBO() override;

    bool LockChunk(uint32_t channelMask, int vertexCount, int indexCount, int kind, void*& outVertices,
                   uint16_t*& outIndices) override;
    void UnlockChunk(int verticesWritten, int indicesWritten) override;
    void DrawLastChunk(const ChannelAssigns& channels) override;
    void DropBuffers() override;

    // Temporary space: with client-memory vertices (and no force) the scratch
    // of the target, else a ring buffer that FinishScratch hands to GL. The
    // index scratch is kept apart from the last chunk's indices, which
    // DrawLastChunk may read again after other draws; it is kept between
    // draws, so a warm draw allocates nothing.
    void* AcquireScratch(uint32_t target, int bytes, bool forceRing);
    // The GL buffer holding what was written, 0 for client memory.
    uint32_t FinishScratch(int bytes, bool forceRing);

    StreamBufferRingGLES* SelectVertexRing(int bytes) const;
    StreamBufferRingGLES* SelectIndexRing(int bytes) const;
    bool UsesVertexScratch() const { return m_VertexScratch != nullptr; }
    const uint8_t* GetVertexScratch() const { return m_VertexScratch; }

private:
    StreamBufferRingGLES* m_SmallVertexRing = nullptr;
    StreamBufferRingGLES* m_LargeVertexRing = nullptr;
    StreamBufferRingGLES* m_CurrentVertexRing = nullptr;
    StreamBufferRingGLES* m_SmallIndexRing = nullptr;
    StreamBufferRingGLES* m_LargeIndexRing = nullptr;
    StreamBufferRingGLES* m_CurrentIndexRing = nullptr;
    StreamBufferRingGLES* m_ScratchRing = nullptr;
    uint16_t* m_QuadIndices = nullptr;
    uint32_t m_QuadIndexBuffer = 0;
    uint8_t* m_VertexScratch = nullptr;
    int32_t m_VertexScratchCapacity = 0;
    uint8_t* m_IndexScratch = nullptr;
    int32_t m_IndexScratchCapacity = 0;
    uint8_t* m_DrawIndexScratch = nullptr;
    int32_t m_DrawIndexScratchCapacity = 0;
    uintptr_t m_ChannelPointers[kShaderChannelCount] = {};
    // What the locked chunk has room for: an unlock never claims more.
    int32_t m_ReservedVertexBytes = 0;
    int32_t m_ReservedIndexBytes = 0;
};

// Bytes a chunk reserves for its vertices: whole kilobytes, and room for 8
// vertices when the count is not known (0).
int DynamicChunkVertexBytes(int stride, int vertexCount);

// The render-thread device's dynamic buffer as the OpenGL ES 2.0 one.
DynamicGLES2VBO& DeviceDynamicVBOGLES20();
void* AcquireDynamicScratch(uint32_t target, int bytes, bool forceRing);
uint32_t FinishDynamicScratch(int bytes, bool forceRing);
