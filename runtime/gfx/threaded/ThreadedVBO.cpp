// Threaded vertex buffers: the main thread never maps a real buffer across
// threads; what it writes into the main-memory copy travels in the commands.
#include "runtime/gfx/threaded/ThreadedVBO.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/threaded/GfxCommandPayloads.h"
#include "runtime/gfx/threaded/GfxCommandStream.h"
#include "runtime/gfx/threaded/GfxCommands.h"
#include "runtime/gfx/threaded/GfxDeviceClient.h"

#include <cstring>

using namespace GfxStream;

// The holder stands in for the real buffer: its address goes into the commands, so the main thread
// can go on recording uploads and draws before the worker has made the buffer.
ThreadedVBO::ThreadedVBO(GfxDeviceClient& client) : m_Client(client)
{
    m_Holder = QORTA_NEW(ThreadedVBOHolder, kMemGfxDevice)();
    if (m_Client.WritesCommands())
    {
        // A list replaying this would make a buffer at every play.
        m_Client.GetCurrentRecordingContext().uncacheable = 1;
        StreamQueue& queue = m_Client.GetCurrentQueue();
        Write<int32_t>(queue, kGfxCmd_MakeVBO);
        Write(queue, m_Holder);
        queue.PublishWritePosition();
    }
    else
    {
        // Without a command stream the buffer exists at once. The release store pairs with the
        // read in Get(), and m_RealVBO lets the lost-buffer queries ask the buffer directly.
        m_RealVBO = RenderThreadGfxDevice().MakeVBO();
        m_Holder->vbo.store(m_RealVBO, std::memory_order_release);
    }
}

ThreadedVBO::~ThreadedVBO()
{
    if (m_Client.WritesCommands())
    {
        // The worker releases the real VBO and frees the holder: a list must
        // not replay that.
        m_Client.GetCurrentRecordingContext().uncacheable = 1;
        StreamQueue& queue = m_Client.GetCurrentQueue();
        Write<int32_t>(queue, kGfxCmd_ReleaseVBO);
        Write(queue, m_Holder);
        // Published at once, as the make is: nothing else may follow to
        // publish it, and until then the worker keeps the real buffer.
        queue.PublishWritePosition();
    }
    else
    {
        // The real buffer may be missing, but the holder is there in either case, so it is freed
        // outside the check and after its last use.
        if (VBO* real = m_Holder->Get())
            RenderThreadGfxDevice().ReleaseVBO(real);
        QORTA_DELETE(m_Holder, kMemGfxDevice);
    }
}

// The record goes first and the vertex bytes follow only if it has a data pointer, so the reading
// side has to decide by that same field whether a block comes next.
void ThreadedVBO::UploadVertexData(const VertexBufferData& data)
{
    if (m_Client.WritesCommands())
    {
        StreamQueue& queue = m_Client.GetCurrentQueue();
        Write<int32_t>(queue, kGfxCmd_VBO_UploadVertexData);
        Write(queue, m_Holder);
        Write(queue, data);
        if (data.data != nullptr)
            m_Client.WriteDataBlock(data.data, data.dataSize);
        // Must stay behind the block write: the source may be the buffer's own main-memory copy,
        // which is still being read until then.
        if (m_NoCopy)
            ReleaseSourceData();
        else
            CopyNonStaticStreams(data);
    }
    else if (VBO* real = m_Holder->Get())
    {
        real->UploadVertexData(data);
    }
    // A full upload makes the contents good again, so the lost mark goes down on either path.
    m_VertexLost = 0;
}

void ThreadedVBO::UploadIndexData(const uint16_t* indices, int indexCount)
{
    if (m_Client.WritesCommands())
    {
        const int count = indexCount > 0 ? indexCount : 0;
        StreamQueue& queue = m_Client.GetCurrentQueue();
        Write<int32_t>(queue, kGfxCmd_VBO_UploadIndexData);
        // Carries the count as the caller gave it plus a 0 or 1 for whether there were indices.
        // The block length is worked out apart from it: 300 indices make 600 bytes, a negative
        // count or a null pointer makes 0.
        Write(queue, GfxVBOUploadIndexPayload{m_Holder, indexCount, indices != nullptr ? 1 : 0});
        m_Client.WriteDataBlock(indices, indices != nullptr ? count * 2 : 0);
    }
    else if (VBO* real = m_Holder->Get())
    {
        real->UploadIndexData(indices, indexCount);
    }
    m_IndexLost = 0;
}

void ThreadedVBO::DrawSubmesh(const ChannelAssigns& channels, uint32_t firstByte, int indexCount, int topology,
                              uint32_t firstVertex, int vertexCount)
{
    // Comes before the command number is written, because anything it puts into the queue must not
    // land in the middle of this command.
    m_Client.PrepareDrawCall();
    if (m_Client.WritesCommands())
    {
        StreamQueue& queue = m_Client.GetCurrentQueue();
        Write<int32_t>(queue, kGfxCmd_VBO_DrawSubmesh);
        Write(queue, GfxVBODrawSubmeshPayload{m_Holder, channels, firstByte, indexCount, topology, firstVertex,
                                              vertexCount});
        queue.PublishWritePosition();
    }
    else if (VBO* real = m_Holder->Get())
    {
        real->DrawSubmesh(channels, firstByte, indexCount, topology, firstVertex, vertexCount);
    }
}

void ThreadedVBO::DrawIndexArray(const ChannelAssigns& channels, const uint16_t* indices, int indexCount,
                                 int topology, uint32_t firstVertex, uint32_t endVertex, int vertexCount)
{
    m_Client.PrepareDrawCall();
    if (m_Client.WritesCommands())
    {
        // Here the count is cleaned up before it enters the payload, so null indices are sent as a
        // draw of 0 indices and the count matches the block length behind it.
        const int count = indexCount > 0 && indices != nullptr ? indexCount : 0;
        StreamQueue& queue = m_Client.GetCurrentQueue();
        Write<int32_t>(queue, kGfxCmd_VBO_DrawIndexArray);
        Write(queue, GfxVBODrawIndexArrayPayload{m_Holder, channels, count, topology, firstVertex, endVertex,
                                                 vertexCount});
        WriteChunkedBlock(queue, indices, count * 2);
    }
    else if (VBO* real = m_Holder->Get())
    {
        real->DrawIndexArray(channels, indices, indexCount, topology, firstVertex, endVertex, vertexCount);
    }
}

// Nothing is published here, so the worker may not see the command until a later call publishes
// the queue.
void ThreadedVBO::RebuildBuffers()
{
    if (m_Client.WritesCommands())
    {
        Write<int32_t>(m_Client.GetCurrentQueue(), kGfxCmd_VBO_RebuildBuffers);
        Write(m_Client.GetCurrentQueue(), m_Holder);
    }
    else if (VBO* real = m_Holder->Get())
    {
        real->RebuildBuffers();
    }
}

bool ThreadedVBO::LockVertexStream(VertexStreamLock& outLock, int stream)
{
    if (stream < 0 || stream >= kVBOStreamCount)
        return false;
    // Locks the main-memory copy; no command is written until UnlockVertexStream sends the
    // contents.
    if (m_Client.WritesCommands())
        return BufferedVBO::LockVertexStream(outLock, stream);
    VBO* real = m_Holder->Get();
    const bool locked = real != nullptr && real->LockVertexStream(outLock, stream);
    // Records the result, not the attempt: a missing buffer or a refused lock leaves the stream
    // marked as unlocked.
    m_StreamLocked[stream] = locked ? 1 : 0;
    return locked;
}

void ThreadedVBO::UnlockVertexStream(int stream)
{
    if (stream < 0 || stream >= kVBOStreamCount)
        return;
    if (m_Client.WritesCommands())
    {
        BufferedVBO::UnlockVertexStream(stream);
        // The whole stream is sent, however little of it the caller changed: a stride of 24 with
        // 100 vertices gives 2400 bytes. With no copy in memory the size is 0 and the command goes
        // out with an empty block.
        const int size = m_Data != nullptr ? (int)m_CopyStreams[stream].stride * m_VertexCount : 0;
        StreamQueue& queue = m_Client.GetCurrentQueue();
        Write<int32_t>(queue, kGfxCmd_VBO_UnlockVertexStream);
        Write(queue, GfxVBOStreamPayload{m_Holder, stream, size});
        WriteChunkedBlock(queue, size > 0 ? GetStreamData(stream) : nullptr, size);
    }
    else if (VBO* real = m_Holder->Get())
    {
        real->UnlockVertexStream(stream);
    }
    m_StreamLocked[stream] = 0;
}

// Never waits for the worker. A buffer made directly is asked itself; otherwise the answer is the
// mark that ForgetDeviceBuffers or DeleteBuffers raises and the next upload clears.
bool ThreadedVBO::VertexBufferWasLost() const
{
    return m_RealVBO != nullptr ? m_RealVBO->VertexBufferWasLost() : m_VertexLost != 0;
}

bool ThreadedVBO::IndexBufferWasLost() const
{
    return m_RealVBO != nullptr ? m_RealVBO->IndexBufferWasLost() : m_IndexLost != 0;
}

void ThreadedVBO::AssignStreamMode(int stream, uint8_t mode)
{
    // An unchanged mode costs no command. The new mode is kept on this side as well, since
    // DeleteBuffers goes by it.
    if (stream < 0 || stream >= kVBOStreamCount || m_StreamModes[stream] == mode)
        return;
    m_StreamModes[stream] = mode;
    if (m_Client.WritesCommands())
    {
        Write<int32_t>(m_Client.GetCurrentQueue(), kGfxCmd_VBO_AssignStreamMode);
        // The payload is shared with UnlockVertexStream: its last field holds a byte count there
        // and the mode here.
        Write(m_Client.GetCurrentQueue(), GfxVBOStreamPayload{m_Holder, stream, mode});
    }
    else if (VBO* real = m_Holder->Get())
    {
        real->AssignStreamMode(stream, mode);
    }
}

void ThreadedVBO::AssignOptionFlag(bool dynamicIndices)
{
    if (m_DynamicIndices == dynamicIndices)
        return;
    m_DynamicIndices = dynamicIndices;
    if (m_Client.WritesCommands())
    {
        Write<int32_t>(m_Client.GetCurrentQueue(), kGfxCmd_VBO_AssignOptionFlag);
        Write(m_Client.GetCurrentQueue(), m_Holder);
        // Sent as a 32-bit 1 or 0 behind the holder, so the reader must take exactly four bytes
        // for it.
        Write<int32_t>(m_Client.GetCurrentQueue(), dynamicIndices ? 1 : 0);
    }
    else if (VBO* real = m_Holder->Get())
    {
        real->AssignOptionFlag(dynamicIndices);
    }
}

// On the main thread: the holder is read with the worker's release store.
int ThreadedVBO::ReadMemorySize() const
{
    VBO* real = m_Holder->Get();
    // The size is 0 as long as the worker has not yet made the buffer.
    return real != nullptr ? real->ReadMemorySize() : 0;
}

// Only raises the marks; the real buffer is not touched and no command is written.
void ThreadedVBO::ForgetDeviceBuffers()
{
    m_VertexLost = 1;
    m_IndexLost = 1;
}

void ThreadedVBO::NoOpHook20()
{
    if (m_Client.WritesCommands())
    {
        Write<int32_t>(m_Client.GetCurrentQueue(), kGfxCmd_VBO_NoOpHook20);
        Write(m_Client.GetCurrentQueue(), m_Holder);
    }
    else if (VBO* real = m_Holder->Get())
    {
        real->NoOpHook20();
    }
}

// Releases nothing itself. One dynamic stream is enough to mark the vertices as lost; the index
// mark stays as it is.
void ThreadedVBO::DeleteBuffers()
{
    for (uint8_t mode : m_StreamModes)
    {
        if (mode == kVBOStreamModeDynamic)
            m_VertexLost = 1;
    }
}

// Adds up the byte sizes of the channels in the mask. Channels 0, 1 and 3 give 12 + 12 + 8 = 32,
// all six give 60, and bits above the sixth are ignored.
int ThreadedDynamicVBO::StrideForChannels(uint32_t channelMask)
{
    static const int kChannelSizes[6] = {12, 12, 4, 8, 8, 16};
    int stride = 0;
    for (int channel = 0; channel < 6; ++channel)
    {
        if (channelMask & (1u << channel))
            stride += kChannelSizes[channel];
    }
    return stride;
}

// Hands out memory owned by this object, and nothing reaches the queue before UnlockChunk. The
// pointers hold only until the next lock, which may resize the arrays and move them.
bool ThreadedDynamicVBO::LockChunk(uint32_t channelMask, int vertexCount, int indexCount, int kind,
                                   void*& outVertices, uint16_t*& outIndices)
{
    m_ChunkLocked = 1;
    m_LastChunkTopology = kind;
    m_LastChunkChannels = channelMask;
    m_LastChunkStride = StrideForChannels(channelMask);
    m_Vertices.resize((size_t)(vertexCount > 0 ? vertexCount : 0) * (size_t)m_LastChunkStride);
    m_Indices.resize((size_t)(indexCount > 0 ? indexCount : 0));
    // Remembered because 0 indices written means an empty chunk only if indices were asked for.
    m_LockedWithIndices = indexCount > 0;
    outVertices = m_Vertices.data();
    outIndices = indexCount > 0 ? m_Indices.data() : nullptr;
    return true;
}

void ThreadedDynamicVBO::UnlockChunk(int verticesWritten, int indicesWritten)
{
    m_ChunkLocked = 0;
    // Four vertices and 0 indices are drawable if the chunk was locked without indices, but not if
    // it was locked with them. An empty chunk sends nothing and turns DrawLastChunk into a no-op.
    if (verticesWritten <= 0 || (m_LockedWithIndices && indicesWritten <= 0))
    {
        m_Drawable = 0;
        return;
    }
    // Never more than was locked.
    const int maxVertices = m_LastChunkStride > 0 ? (int)(m_Vertices.size() / (size_t)m_LastChunkStride) : 0;
    // With 100 vertices of 32 bytes locked, a report of 120 is cut to 100, so the block below
    // cannot read past the array.
    const int vertexCount = verticesWritten < maxVertices ? verticesWritten : maxVertices;
    const int lockedIndices = m_LockedWithIndices ? (int)m_Indices.size() : 0;
    const int indexCount = indicesWritten < lockedIndices ? indicesWritten : lockedIndices;
    m_Drawable = 1;
    m_LastChunkVertexCount = vertexCount;
    m_LastChunkIndexCount = indexCount;
    StreamQueue& queue = m_Client.GetCurrentQueue();
    Write<int32_t>(queue, kGfxCmd_DynamicVBO_UnlockChunk);
    Write(queue, GfxDynamicChunkPayload{m_LastChunkChannels, m_LastChunkStride, vertexCount, indexCount,
                                        m_LastChunkTopology});
    WriteChunkedBlock(queue, m_Vertices.data(), vertexCount * m_LastChunkStride);
    // The index block is left out when there are none; the reader can tell from the index count in
    // the payload.
    if (indexCount > 0)
        WriteChunkedBlock(queue, m_Indices.data(), indexCount * 2);
    queue.PublishWritePosition();
}

void ThreadedDynamicVBO::DrawLastChunk(const ChannelAssigns& channels)
{
    if (!m_Drawable)
        return;
    m_Client.PrepareDrawCall();
    StreamQueue& queue = m_Client.GetCurrentQueue();
    Write<int32_t>(queue, kGfxCmd_DynamicVBO_DrawLastChunk);
    // The command names no chunk: it relies on the chunk command sent before it in the queue. The
    // drawable mark stays up, so the same chunk can be drawn again with other channels.
    Write(queue, channels);
    queue.PublishWritePosition();
}
