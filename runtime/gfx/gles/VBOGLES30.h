// The OpenGL ES 3.0 vertex buffers: GLES3VBO keeps every stream and its
// indices in pooled buffer objects (three rotating buffers per stream, so a
// stream rewritten in a frame never waits on the GPU), DynamicGLES3VBO streams
// per-frame chunks through pooled buffers (chunks under 1,024 bytes stay in
// client memory), and the attribute set-up they share with the device's
// immediate mode. Indices also stay in main memory: quads are expanded from
// that copy at draw time.
#pragma once

#include "runtime/gfx/VBO.h"

#include <cstdint>
#include <vector>

#include "runtime/gfx/gles/DataBufferGLES30.h"

class GfxDevice;

// The state of all attributes for one draw.
struct VertexAttribLayoutGLES30
{
    static constexpr int kAttributeCount = 11;
    struct Attribute
    {
        uintptr_t pointerOrOffset;
        uint8_t format; // 0 float, 1 half float, 2 unsigned byte, 3 byte
        uint8_t count;
        uint16_t stride;
    };
    uint32_t enabledMask = 0;
    uint32_t buffer[kAttributeCount] = {};
    Attribute attribute[kAttributeCount] = {};
};

// Enables, disables and points the arrays; arrays change state only when
// needed, and an array already pointed at the same buffer, offset, format and
// stride is not pointed again.
void ApplyVertexAttribLayoutGLES30(const VertexAttribLayoutGLES30& layout);
// Every array below the attribute limit off; what the arrays point at is
// forgotten (code that points arrays behind the device's back calls this).
void DisableAllVertexAttribsGLES30();
// Forgets what the arrays point at without a GL call.
void ForgetVertexAttribPointersGLES30();
// Binds GL_ELEMENT_ARRAY_BUFFER unless it already holds the name; every index
// bind of the back end goes through here (0 before client-memory indices), and
// a draw leaves its index buffer bound. The record is forgotten with the
// arrays' (ForgetVertexAttribPointersGLES30, DisableAllVertexAttribsGLES30).
void BindElementBufferGLES30(uint32_t name);
// A pool buffer's write left GL_ELEMENT_ARRAY_BUFFER unbound.
void NoteElementBufferUnboundGLES30();
// A deleted buffer's name may come back for another buffer: arrays that
// pointed into it are pointed again.
void ForgetVertexAttribBufferGLES30(uint32_t name);
uint32_t EnabledVertexAttribMaskGLES30();
// Tests: every mesh draw applies its layout in full, as if GL's arrays were unknown.
void AlwaysApplyAttribLayoutsGLES30(bool always);

struct GLES3VBOStream
{
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    int32_t current = 0;
    DataBufferGLES30* buffers[3] = {};
    uint8_t* copy = nullptr;
    // The copy's size: an upload of the same size writes over it.
    size_t copyBytes = 0;
};

class GLES3VBO : public VBO
{
public:
    GLES3VBO();
    ~GLES3VBO() override;

    void UploadVertexData(const VertexBufferData& data) override;
    void UploadIndexData(const uint16_t* indices, int indexCount) override;
    void DrawSubmesh(const ChannelAssigns& channels, uint32_t firstByte, int indexCount, int topology,
                     uint32_t firstVertex, int vertexCount) override;
    void DrawIndexArray(const ChannelAssigns& channels, const uint16_t* indices, int indexCount, int topology,
                        uint32_t firstVertex, uint32_t endVertex, int vertexCount) override;
    bool DrawUploadedIndexRange(const ChannelAssigns& channels, const uint16_t* source, uint32_t firstByte,
                                int indexCount, int topology, uint32_t firstVertex, uint32_t endVertex,
                                int vertexCount) override;
    void RebuildBuffers() override;
    using VBO::LockVertexStream;
    bool LockVertexStream(VertexStreamLock& outLock, int stream) override;
    void UnlockVertexStream(int stream) override;
    bool VertexBufferWasLost() const override { return false; }
    bool LacksVertexBuffer() const override { return false; }
    bool LacksIndexBuffer() const override { return true; }
    int ReadMemorySize() const override;
    void DeleteBuffers() override;

    // The buffer of stream 0 that transform-feedback skinning writes into.
    uint32_t TransformFeedbackBuffer();

    // The attribute layout of a draw with these channels. It is kept for the
    // next draw: built again only when the channels or a stream's current
    // buffer changed, and every draw while texture units generate coordinates
    // from the position or normal (those attributes follow the device state).
    const VertexAttribLayoutGLES30& AttribLayoutFor(const ChannelAssigns& channels);
    // The layout built from scratch (what AttribLayoutFor keeps).
    void BuildAttribLayout(VertexAttribLayoutGLES30& layout, const ChannelAssigns& channels) const;

    const GLES3VBOStream& GetGLStream(int stream) const { return m_GLStreams[stream]; }
    DataBufferGLES30* GetIndexBuffer() const { return m_IndexBuffer; }
    int GetVertexCount() const { return m_VertexCount; }

private:
    // What a kept layout was built from, besides the streams' records: the
    // channels' bytes (a draw's channels are mostly the same object, so even
    // their padding matches; a mismatch only rebuilds) and each stream's
    // current buffer.
    struct AttribLayoutKey
    {
        unsigned char channels[sizeof(ChannelAssigns)];
        uint32_t buffers[kVBOStreamCount];
    };
    // AttribLayoutFor with the render thread's device, which the draw already holds.
    const VertexAttribLayoutGLES30& AttribLayoutFor(const ChannelAssigns& channels, const GfxDevice& device);
    // The layout built again and kept (unless texture units generate coordinates from vertex data).
    const VertexAttribLayoutGLES30& RebuildAttribLayout(const ChannelAssigns& channels, bool texGen);
    void MakeAttribLayoutKey(AttribLayoutKey& key, const ChannelAssigns& channels) const;
    bool SameStreamBuffers(const AttribLayoutKey& key) const;

    void DrawQuadSubmesh(const ChannelAssigns& channels, uint32_t firstByte, int indexCount, int vertexCount);
    void DrawIndexed(DataBufferGLES30* indexBuffer, const ChannelAssigns& channels, int topology, int indexCount,
                     uint32_t firstByte, int vertexCount);
    DataBufferBinding StreamBinding(int stream) const;

    GLES3VBOStream m_GLStreams[kVBOStreamCount];
    // Bit s: stream s may hold a buffer. Buffers are made only for streams
    // with channels, and for stream 0, which transform feedback writes into;
    // the channels change only with an upload.
    uint32_t m_StreamsWithBuffers = 1;
    VertexChannelRecord m_Channels[kShaderChannelCount] = {};
    int32_t m_VertexCount = 0;
    std::vector<uint16_t> m_IndexCopy;
    // The array the indices were uploaded from, only compared, never read.
    const uint16_t* m_IndexSource = nullptr;
    DataBufferGLES30* m_IndexBuffer = nullptr;
    std::vector<uint16_t> m_QuadScratch;
    AttribLayoutKey m_LayoutKey{};
    bool m_LayoutKept = false;
    // The arrays' mirror serial right after this mesh applied its kept layout; 0 none.
    uint64_t m_AppliedSerial = 0;
    VertexAttribLayoutGLES30 m_Layout;
};

class DynamicGLES3VBO : public DynamicVBO
{
public:
    static constexpr int kClientMemoryBytes = 1024;

    DynamicGLES3VBO() = default;
    ~DynamicGLES3VBO() override;

    bool LockChunk(uint32_t channelMask, int vertexCount, int indexCount, int kind, void*& outVertices,
                   uint16_t*& outIndices) override;
    void UnlockChunk(int verticesWritten, int indicesWritten) override;
    void DrawLastChunk(const ChannelAssigns& channels) override;
    void DropBuffers() override;

    DataBufferGLES30* ChunkVertexBuffer() const { return m_ChunkVertices; }
    DataBufferGLES30* ChunkIndexBuffer() const { return m_ChunkIndices; }

private:
    void ResetChunk();
    DataBufferGLES30* QuadIndexBuffer(int vertexCount);
    void BuildChunkLayout(VertexAttribLayoutGLES30& layout, const ChannelAssigns& channels) const;

    std::vector<uint8_t> m_VertexScratch;
    std::vector<uint16_t> m_IndexScratch;
    DataBufferGLES30* m_ChunkVertices = nullptr;
    DataBufferGLES30* m_ChunkIndices = nullptr;
    int32_t m_ChunkKind = 0;
    uint32_t m_ChunkMask = 0;
    int32_t m_ChunkStride = 0;
    int32_t m_WrittenVertices = 0;
    int32_t m_WrittenIndices = 0;
    DataBufferGLES30* m_QuadIndices = nullptr;
    std::vector<uint16_t> m_QuadBuild;
};
