// The vertex-buffer bases every back end builds on: the VBO interface the
// device drives, BufferedVBO (a VBO that keeps a main-memory copy of its
// streams), DynamicVBO (the per-device buffer for geometry written every
// frame), the stored layout of vertex data, and quad-to-triangle expansion.
// Each VBO a device makes sits in the device's list (the links below), so
// that the device can rebuild or forget every buffer after a context loss.
#pragma once

#include "runtime/gfx/ShaderChannelBinding.h"

#include <cstddef>
#include <cstdint>

// The binding a draw receives: which mesh channel feeds which program input.
struct ChannelAssigns : public ShaderChannelBinding
{
};

// Primitive topologies of DrawSubmesh and DrawIndexArray.
enum VBOTopology
{
    kVBOTriangles = 0,
    kVBOTriangleStrip = 1,
    kVBOQuads = 2,
    kVBOLines = 3,
    kVBOLineStrip = 4,
    kVBOPoints = 5
};

enum
{
    kVBOStreamCount = 4,
    kVBOStreamModeStatic = 0,
    kVBOStreamModeKeepsData = 1,
    kVBOStreamModeDynamic = 2,
};

// Where one channel lives in the vertex data; dimension 0 = the channel is absent.
struct VertexChannelRecord
{
    uint8_t stream;
    uint8_t offset; // inside one vertex of that stream
    uint8_t format; // 0 float, 1 half float, 2 packed colour (4 bytes), 3 signed byte
    uint8_t dimension;
};

// One stream of the vertex data as meshes store it (12 bytes).
struct VertexStreamRecord
{
    uint32_t channelMask;
    uint32_t offset; // of the stream's first vertex in the data
    uint8_t extra0;  // these three travel along unchanged
    uint8_t extra1;
    uint8_t stride;
    uint8_t extra3;
};

// What UploadVertexData receives.
struct VertexBufferData
{
    VertexChannelRecord channels[kShaderChannelCount];
    VertexStreamRecord streams[kVBOStreamCount];
    const uint8_t* data;
    int32_t dataSize;
    int32_t vertexCount;
};

// A device-side stream: the channels it holds, where it starts, its stride.
struct VBOStream
{
    uint32_t channelMask;
    uint32_t offset;
    uint32_t stride;
};

// What LockVertexStream hands out.
struct VertexStreamLock
{
    void* data;
    uint32_t channelMask;
    int32_t stride;
    int32_t vertexCount;
};

// A link of the device's circular VBO list; the list's sentinel is a bare node.
struct VBOListNode
{
    VBOListNode* m_ListPrev = nullptr;
    VBOListNode* m_ListNext = nullptr;
};

class VBO : public VBOListNode
{
public:
    VBO();
    // Leaves the device's list when still in one.
    virtual ~VBO();
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;

    virtual void UploadVertexData(const VertexBufferData& data) = 0;
    // The caller keeps the indices alive as long as the buffer draws them.
    virtual void UploadIndexData(const uint16_t* indices, int indexCount) = 0;
    virtual void DrawSubmesh(const ChannelAssigns& channels, uint32_t firstByte, int indexCount, int topology,
                             uint32_t firstVertex, int vertexCount) = 0;
    virtual void DrawIndexArray(const ChannelAssigns& channels, const uint16_t* indices, int indexCount, int topology,
                                uint32_t firstVertex, uint32_t endVertex, int vertexCount) = 0;
    // Draws indexCount indices from firstByte of the indices this buffer was
    // uploaded from (source must be the very array handed to UploadIndexData),
    // straight from its own index buffer, with no copy. False, and nothing
    // drawn, when the buffer cannot: the caller then draws a copy through
    // DrawIndexArray.
    virtual bool DrawUploadedIndexRange(const ChannelAssigns&, const uint16_t* /*source*/, uint32_t /*firstByte*/,
                                        int /*indexCount*/, int /*topology*/, uint32_t /*firstVertex*/,
                                        uint32_t /*endVertex*/, int /*vertexCount*/)
    {
        return false;
    }
    // After a lost context.
    virtual void RebuildBuffers() {}
    // Write access to one vertex stream's memory; false when it cannot be had.
    virtual bool LockVertexStream(VertexStreamLock& outLock, int stream) = 0;
    virtual void UnlockVertexStream(int stream) = 0;
    virtual uint8_t ReadStreamState(int stream) const { return m_StreamLocked[stream]; }
    virtual bool VertexBufferWasLost() const = 0;
    virtual bool IndexBufferWasLost() const { return false; }
    virtual bool LacksVertexBuffer() const { return false; }
    virtual bool LacksIndexBuffer() const { return false; }
    virtual void ReleaseSourceData() {}
    virtual void AssignOptionByte(uint8_t) {}
    virtual void AssignStreamMode(int stream, uint8_t mode) { m_StreamModes[stream] = mode; }
    virtual void AssignOptionFlag(bool dynamicIndices) { m_DynamicIndices = dynamicIndices; }
    virtual int ReadMemorySize() const = 0;
    virtual void ForgetDeviceBuffers() {}
    virtual void NoOpHook20() {}
    virtual void DeleteBuffers() = 0;

    // A convenience over the lock record, for callers that only write the data.
    bool LockVertexStream(int stream, void*& outData)
    {
        VertexStreamLock lock{};
        bool locked = LockVertexStream(lock, stream);
        outData = lock.data;
        return locked;
    }

    uint8_t GetStreamMode(int stream) const { return m_StreamModes[stream]; }
    bool HasDynamicIndices() const { return m_DynamicIndices; }
    const VBOStream& GetStream(int stream) const { return m_Streams[stream]; }

protected:
    VBOStream m_Streams[kVBOStreamCount];
    uint8_t m_StreamModes[kVBOStreamCount];
    uint8_t m_StreamLocked[kVBOStreamCount];
    uint8_t m_OptionByte;
    bool m_DynamicIndices;
};

// A VBO that keeps a main-memory copy of some of its streams: a stream can be
// handed out for writing and uploaded again, and a proxy can hold its own copy.
class BufferedVBO : public VBO
{
public:
    BufferedVBO();
    ~BufferedVBO() override;

    bool LockVertexStream(VertexStreamLock& outLock, int stream) override;
    void UnlockVertexStream(int stream) override;
    void ReleaseSourceData() override;
    int ReadMemorySize() const override { return m_AllocatedSize; }

    uint8_t* GetStreamData(int stream) const { return m_Data + m_CopyStreams[stream].offset; }
    // Null and stride 0 for an absent channel.
    uint8_t* GetChannelData(int channel, int& outStride) const;
    void GetAllChannelData(uint8_t* outData[kShaderChannelCount], int outStrides[kShaderChannelCount]) const;
    // Absent channels included, with whatever their records hold.
    void GetChannelOffsetsAndStrides(uint32_t outOffsets[kShaderChannelCount],
                                     int outStrides[kShaderChannelCount]) const;
    // A device stream with channels whose mode is the one asked for.
    bool HasStreamWithMode(uint8_t mode) const;

    const uint8_t* GetCopy() const { return m_Data; }
    int GetUsedSize() const { return m_UsedSize; }
    int GetCopyVertexCount() const { return m_VertexCount; }
    const VertexStreamRecord& GetCopyStream(int stream) const { return m_CopyStreams[stream]; }

protected:
    // Copies the streams whose mode has its flag set (flags indexed by mode).
    void CopyVertexData(const VertexBufferData& source, const bool copyForMode[4]);
    void CopyAllStreams(const VertexBufferData& source);
    void CopyNonStaticStreams(const VertexBufferData& source);

    VertexChannelRecord m_CopyChannels[kShaderChannelCount];
    VertexStreamRecord m_CopyStreams[kVBOStreamCount];
    uint8_t* m_Data = nullptr;
    int32_t m_UsedSize = 0;
    int32_t m_VertexCount = 0;
    int32_t m_AllocatedSize = 0;
};

// Primitive kinds of DynamicVBO::LockChunk.
enum DynamicChunkKind
{
    kChunkTriangles = 0,
    kChunkStrip = 1,        // no indices
    kChunkQuads = 2,        // no indices
    kChunkIndexedStrip = 3,
    kChunkLines = 4,
    kChunkPoints = 5,
    kChunkIndexedTriangles = 6
};

// The device's one buffer for geometry written every frame, filled a chunk at a time.
class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;

    // kind says how the chunk will be drawn (DynamicChunkKind).
    virtual bool LockChunk(uint32_t channelMask, int vertexCount, int indexCount, int kind, void*& outVertices,
                           uint16_t*& outIndices) = 0;
    virtual void UnlockChunk(int verticesWritten, int indicesWritten) = 0;
    virtual void DrawLastChunk(const ChannelAssigns& channels) = 0;
    virtual void DropBuffers() {}

    uint32_t GetLastChunkChannels() const { return m_LastChunkChannels; }
    int GetLastChunkStride() const { return m_LastChunkStride; }
    bool IsChunkLocked() const { return m_ChunkLocked != 0; }

protected:
    uint32_t m_LastChunkChannels = 0;
    int32_t m_LastChunkStride = 0;
    int32_t m_LastChunkVertexCount = 0;
    int32_t m_LastChunkIndexCount = 0;
    int32_t m_LastChunkTopology = 0;
    uint8_t m_ChunkLocked = 0;
};

// Each quad a, b, c, d becomes a, b, c, a, c, d; only whole quads that fit the
// capacity are written. Returns the end of what was written.
uint16_t* QuadIndicesToTriangles(uint16_t* destination, int capacityBytes, const uint16_t* quads, int quadCount);
