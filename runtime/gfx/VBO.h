// The vertex-buffer interface the device base drives: the back ends and the
// threaded buffers implement it. Each VBO a device makes sits in the device's
// list (the links below), so that the device can rebuild or forget every
// buffer after a context loss.
#pragma once

#include <cstdint>

struct ChannelAssigns;

// A link of the device's circular VBO list; the list's sentinel is a bare node.
struct VBOListNode
{
    VBOListNode* m_ListPrev = nullptr;
    VBOListNode* m_ListNext = nullptr;
};

class VBO : public VBOListNode
{
public:
    virtual ~VBO() = default;

    // Write access to one vertex stream's memory; false when it cannot be had.
    virtual bool LockVertexStream(int stream, void*& outData) = 0;
    virtual void UnlockVertexStream(int stream) = 0;
    virtual void DrawIndexArray(const ChannelAssigns& channels, const uint16_t* indices, int indexCount, int topology,
                                uint32_t firstVertex, uint32_t endVertex, int vertexCount) = 0;
    virtual void RebuildBuffers() = 0;
    virtual void ForgetDeviceBuffers() = 0;
};

// The device's one buffer for geometry written every frame, filled a chunk at a time.
class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;

    // bufferMode says how the indices will be drawn (see the dynamic batch).
    virtual bool LockChunk(uint32_t channelMask, int vertexCount, int indexCount, int bufferMode, void*& outVertices,
                           uint16_t*& outIndices) = 0;
    virtual void UnlockChunk(int verticesWritten, int indicesWritten) = 0;
    virtual void DrawLastChunk(const ChannelAssigns& channels) = 0;
    virtual void DropBuffers() = 0;
};
