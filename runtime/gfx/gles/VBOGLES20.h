// The OpenGL ES 2.0 vertex buffer: a BufferedVBO whose vertices live in one GL
// buffer (three rotating ones for dynamic streams) or, for small dynamic
// meshes, are drawn straight from the main-memory copy; and the vertex
// attribute set-up that it shares with the device's immediate mode.
#pragma once

#include "runtime/gfx/VBO.h"

#include <cstdint>

class GLES2VBO : public BufferedVBO
{
public:
    GLES2VBO();
    ~GLES2VBO() override;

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
    bool VertexBufferWasLost() const override { return m_VerticesInGL && m_VertexBuffers[m_CurrentVertexBuffer] == 0; }
    bool IndexBufferWasLost() const override { return m_IndicesInGL && m_IndexBuffer == 0; }
    bool LacksVertexBuffer() const override { return m_VertexBuffers[0] == 0; }
    bool LacksIndexBuffer() const override { return m_IndexBuffer == 0; }
    int ReadMemorySize() const override { return 0; }
    void ForgetDeviceBuffers() override;
    void DeleteBuffers() override;

    bool UsesGLVertexBuffer() const;
    bool UsesGLIndexBuffer() const;
    bool VerticesInGL() const { return m_VerticesInGL; }
    bool IndicesInGL() const { return m_IndicesInGL; }
    uint32_t GetVertexBuffer(int index) const { return m_VertexBuffers[index]; }
    uint32_t GetIndexBuffer() const { return m_IndexBuffer; }

private:
    void UploadVertexBuffers(bool grows);
    void UploadIndexBuffer();
    // indices: a byte offset into the index buffer, or a client-memory address when it is 0.
    void DrawIndexed(uint32_t vertexBuffer, uint32_t indexBuffer, const ChannelAssigns& channels, const void* indices,
                     int indexCount, int topology, int vertexCount);
    bool HasDynamicStream() const { return HasStreamWithMode(kVBOStreamModeDynamic); }

    VertexChannelRecord m_Channels[kShaderChannelCount];
    const uint16_t* m_Indices = nullptr;
    int32_t m_IndexCount = 0;
    uint32_t m_VertexBuffers[3] = {};
    int32_t m_CurrentVertexBuffer = 0;
    uint32_t m_IndexBuffer = 0;
    int32_t m_IndexBufferBytes = 0;
    const uint16_t* m_QuadIndexSource = nullptr;
    uint32_t m_VertexUsage;
    uint32_t m_IndexUsage;
    bool m_VerticesInGL = false;
    bool m_IndicesInGL = false;
    bool m_WholeBufferMapping = false;
};

// Enables, disables and points the attribute arrays for one draw. missing:
// the channels the binding asks for that the vertices lack.
void SetupVertexAttribsGLES20(const ChannelAssigns& channels, const void* const pointers[kShaderChannelCount],
                              const int strides[kShaderChannelCount], const int counts[kShaderChannelCount],
                              const uint32_t types[kShaderChannelCount], uint32_t missing);
// Every attribute array off; what the process-wide enabled mask then says.
void DisableAllVertexAttribsGLES20();
// The GL calls for vertex buffers and attribute arrays, skipped when GL
// already holds what is asked (DisableAllVertexAttribsGLES20 forgets it all).
// Every bind of an array or element buffer in the back end goes through here.
void BindVertexBufferGLES20(uint32_t target, uint32_t name);
void PointVertexAttribGLES20(int attribute, int count, uint32_t type, bool normalized, int stride, const void* pointer);
void DeleteVertexBuffersGLES20(int count, const uint32_t* names);
// Drops what the skipping above believes GL holds, without a GL call: after a
// lost context the names it remembers may come back for other buffers.
void ForgetVertexBindingsGLES20();
// The vertex-input slots whose attribute arrays are on.
uint32_t EnabledVertexAttribSlotsGLES20();

// Primitives of an index count by topology, as the statistics count them.
int PrimitiveCountForTopology(int topology, int indexCount);
