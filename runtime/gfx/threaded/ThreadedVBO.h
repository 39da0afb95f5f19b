// The buffers a recording client hands out: ThreadedVBO (one per mesh) keeps a
// main-memory copy that the main thread locks and writes, while the real VBO
// lives with the real device behind a holder the worker fills;
// ThreadedDynamicVBO (the client's streaming buffer) collects each chunk and
// sends it whole. Both write commands while the client does, and otherwise
// call the real objects directly.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/VBO.h"
#include "runtime/gfx/threaded/ClientRecords.h"

class GfxDeviceClient;

class ThreadedVBO : public BufferedVBO
{
public:
    explicit ThreadedVBO(GfxDeviceClient& client);
    ~ThreadedVBO() override;

    void UploadVertexData(const VertexBufferData& data) override;
    void UploadIndexData(const uint16_t* indices, int indexCount) override;
    void DrawSubmesh(const ChannelAssigns& channels, uint32_t firstByte, int indexCount, int topology,
                     uint32_t firstVertex, int vertexCount) override;
    void DrawIndexArray(const ChannelAssigns& channels, const uint16_t* indices, int indexCount, int topology,
                        uint32_t firstVertex, uint32_t endVertex, int vertexCount) override;
    void RebuildBuffers() override;
    using VBO::LockVertexStream;
    bool LockVertexStream(VertexStreamLock& outLock, int stream) override;
    void UnlockVertexStream(int stream) override;
    bool VertexBufferWasLost() const override;
    bool IndexBufferWasLost() const override;
    void AssignOptionByte(uint8_t value) override { m_NoCopy = value; }
    void AssignStreamMode(int stream, uint8_t mode) override;
    void AssignOptionFlag(bool dynamicIndices) override;
    int ReadMemorySize() const override;
    void ForgetDeviceBuffers() override;
    void NoOpHook20() override;
    void DeleteBuffers() override;

    ThreadedVBOHolder* GetHolder() const { return m_Holder; }
    // Null on a threaded client: only the worker touches the real VBO there.
    VBO* GetRealVBO() const { return m_RealVBO; }

private:
    GfxDeviceClient& m_Client;
    ThreadedVBOHolder* m_Holder;
    VBO* m_RealVBO = nullptr;
    uint8_t m_NoCopy = 0;
    uint8_t m_VertexLost = 0;
    uint8_t m_IndexLost = 0;
};

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}

    bool LockChunk(uint32_t channelMask, int vertexCount, int indexCount, int kind, void*& outVertices,
                   uint16_t*& outIndices) override;
    void UnlockChunk(int verticesWritten, int indicesWritten) override;
    void DrawLastChunk(const ChannelAssigns& channels) override;

    bool IsDrawable() const { return m_Drawable != 0; }
    // The bytes of one vertex of the channels in the mask.
    static int StrideForChannels(uint32_t channelMask);

private:
    GfxDeviceClient& m_Client;
    DynamicArray<uint8_t> m_Vertices{kMemGfxDevice};
    DynamicArray<uint16_t> m_Indices{kMemGfxDevice};
    bool m_LockedWithIndices = false;
    uint8_t m_Drawable = 0;
};
