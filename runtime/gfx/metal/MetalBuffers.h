// Metal buffers of the device: the buffer helpers, the vertex buffers of
// meshes (MetalVBO), the dynamic buffer for streamed geometry
// (DynamicMetalVBO), the process-wide shared index buffer through which
// quads and caller-supplied indices are drawn, and the cache of vertex
// descriptors made from a mesh's channels and a shader's inputs.
#pragma once

#include "runtime/gfx/VBO.h"
#include "runtime/gfx/metal/MetalVertexLayout.h"

#include <cstdint>
#include <map>

class GfxDeviceMetal;
class MTLBuffer;

MTLBuffer* MetalCreateBuffer(const void* bytes, uint32_t length);
uint8_t* MetalBufferContents(MTLBuffer* buffer, uint32_t offset);
// Keeps a buffer of the same length (copying the bytes into it) unless
// forced; otherwise a new buffer replaces (and releases) the old one.
MTLBuffer* MetalUpdateBuffer(MTLBuffer* buffer, bool forceNew, const void* bytes, uint32_t length,
                             uint32_t* outLength = nullptr);

// Room for indexCount 16-bit indices in the shared index buffer; outBytes
// gets the bytes reserved (always indexCount x 2: a draw past 64,000 indices
// gets a buffer large enough rather than a short reservation). The caller
// advances the offset with AdvanceSharedIndexSpace once it drew.
uint8_t* AcquireSharedIndexSpace(int indexCount, uint32_t& outBytes);
void AdvanceSharedIndexSpace(uint32_t bytes);
MTLBuffer* SharedIndexBuffer();
uint32_t SharedIndexOffset();
uint32_t SharedIndexCapacity();
void ReleaseSharedIndexBuffer();

// The vertex layouts of one device, made once per distinct key and kept.
class MetalVertexLayoutCache
{
public:
    struct BindingKey
    {
        int32_t strides;
        uint32_t targetMask;
        uint32_t sourceMask;
        int8_t slots[kVertexInputSlotCount];
        uint8_t padding[3];
        VertexChannelRecord channels[kShaderChannelCount];
        uint32_t groupA;
        uint32_t groupB;
    };
    struct ImmediateKey
    {
        int32_t texcoordCount;
        uint32_t channelMask;
        uint32_t groupA;
        int32_t groupB;
        uint32_t texcoordUnits;
    };

    void Init() { Clear(); }
    void Clear();
    const MetalVertexLayout* ForBinding(const GfxDeviceMetal& device, const ShaderChannelBinding& binding,
                                        const VertexChannelRecord table[kShaderChannelCount], uint32_t strides);
    const MetalVertexLayout* ForChunk(const GfxDeviceMetal& device, const ShaderChannelBinding& binding,
                                      uint32_t channelMask);
    // texcoordUnits: with texcoordCount <= 0, the texture units whose
    // coordinates the bound program reads (bit u: unit u), fed from the
    // vertex record's sets in unit order; 0 keeps the two-set rule.
    const MetalVertexLayout* ForImmediate(const GfxDeviceMetal& device, int texcoordCount, uint32_t channelMask,
                                          uint32_t texcoordUnits = 0);
    size_t Size() const { return m_Bindings.size() + m_Immediate.size(); }

private:
    struct BindingLess
    {
        bool operator()(const BindingKey& a, const BindingKey& b) const;
    };
    struct ImmediateLess
    {
        bool operator()(const ImmediateKey& a, const ImmediateKey& b) const;
    };
    std::map<BindingKey, MetalVertexLayout*, BindingLess> m_Bindings;
    std::map<ImmediateKey, MetalVertexLayout*, ImmediateLess> m_Immediate;
};

class MetalVBO final : public VBO
{
public:
    MetalVBO() = default;
    ~MetalVBO() override;

    void UploadVertexData(const VertexBufferData& data) override;
    void UploadIndexData(const uint16_t* indices, int indexCount) override;
    void DrawSubmesh(const ChannelAssigns& channels, uint32_t firstByte, int indexCount, int topology,
                     uint32_t firstVertex, int vertexCount) override;
    void DrawIndexArray(const ChannelAssigns& channels, const uint16_t* indices, int indexCount, int topology,
                        uint32_t firstVertex, uint32_t endVertex, int vertexCount) override;
    bool LockVertexStream(VertexStreamLock& outLock, int stream) override;
    void UnlockVertexStream(int) override {}
    bool VertexBufferWasLost() const override { return false; }
    int ReadMemorySize() const override;
    void DeleteBuffers() override;

    MTLBuffer* StreamBuffer(int stream) const { return m_StreamBuffers[stream]; }
    MTLBuffer* IndexBuffer() const { return m_IndexBuffer; }

private:
    int BindForDraw(GfxDeviceMetal& device, const ShaderChannelBinding& binding);

    MTLBuffer* m_StreamBuffers[kVBOStreamCount] = {};
    MTLBuffer* m_IndexBuffer = nullptr;
    VertexChannelRecord m_Channels[kShaderChannelCount] = {};
    uint32_t m_IndexBytes = 0;
    int32_t m_VertexCount = 0;
    uint32_t m_StreamStrides = 0;
};

class DynamicMetalVBO final : public DynamicVBO
{
public:
    DynamicMetalVBO(uint32_t vertexCapacity, uint32_t indexCapacity);
    ~DynamicMetalVBO() override;

    bool LockChunk(uint32_t channelMask, int vertexCount, int indexCount, int kind, void*& outVertices,
                   uint16_t*& outIndices) override;
    void UnlockChunk(int verticesWritten, int indicesWritten) override;
    void DrawLastChunk(const ChannelAssigns& channels) override;
    void DrawImmediate(int primitive, int texcoordCount, const ShaderChannelBinding& binding, int vertexCount,
                       const void* vertices);

    uint32_t VertexCapacity() const { return m_VertexCapacity; }
    uint32_t VertexWriteOffset() const { return m_VertexOffset; }

private:
    void EnsureQuadIndexBuffer();

    uint32_t m_VertexCapacity;
    uint32_t m_VertexOffset = 0;
    uint32_t m_IndexCapacity;
    uint32_t m_IndexOffset = 0;
    MTLBuffer* m_VertexBuffer = nullptr;
    MTLBuffer* m_IndexBuffer = nullptr;
    uint32_t m_ChunkVertexOffset = 0;
    uint32_t m_ChunkIndexOffset = 0;
    MTLBuffer* m_QuadIndexBuffer = nullptr;
};
