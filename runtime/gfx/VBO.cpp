// The vertex-buffer bases: the VBO list link and defaults, the main-memory
// copy of BufferedVBO, and quad expansion.
#include "runtime/gfx/VBO.h"

#include "runtime/core/memory/MemoryManager.h"

#include <cstring>

namespace
{
// Keeps a main-memory copy of selected vertex streams, packed one after another in a single
// aligned block. CopyVertexData lays out the block and fills it, and the lock and channel getters
// then compute their pointers from the copied stream and channel records, so these are meaningful
// only after a copy. The stream modes held by the base class decide which streams are copied and
// which may be locked. Quad expansion at the end is independent of all this.
constexpr int kCopyAlignment = 32;
// Room past the used bytes, so streams rounded up to 16 can be read whole.
constexpr int kCopySlack = 16;

// Gives the next multiple of 16 for non-negative values: 60 becomes 64, and 64 stays 64.
int RoundUp16(int value)
{
    return (value + 15) & ~15;
}
} // namespace

VBO::VBO()
{
    std::memset(m_Streams, 0, sizeof(m_Streams));
    std::memset(m_StreamModes, 0, sizeof(m_StreamModes));
    std::memset(m_StreamLocked, 0, sizeof(m_StreamLocked));
    m_OptionByte = 0;
    m_DynamicIndices = false;
}

VBO::~VBO()
{
    // A null next pointer means the buffer is in no list. A linked one must have both neighbours,
    // as both are written through below.
    if (m_ListNext == nullptr)
        return;
    m_ListPrev->m_ListNext = m_ListNext;
    m_ListNext->m_ListPrev = m_ListPrev;
    m_ListPrev = m_ListNext = nullptr;
}

BufferedVBO::BufferedVBO()
{
    // Zeroed channel records have dimension 0, so GetChannelData returns null until a copy is
    // made.
    std::memset(m_CopyChannels, 0, sizeof(m_CopyChannels));
    std::memset(m_CopyStreams, 0, sizeof(m_CopyStreams));
}

BufferedVBO::~BufferedVBO()
{
    ReleaseSourceData();
}

// Works in two passes: the first assigns each chosen stream its offset in the packed block, which
// gives the total size, and the second copies the bytes. With 5 vertices and strides 12 and 8, the
// streams start at 0 and 64, 112 bytes are used and 128 are allocated.
void BufferedVBO::CopyVertexData(const VertexBufferData& source, const bool copyForMode[4])
{
    std::memcpy(m_CopyChannels, source.channels, sizeof(m_CopyChannels));
    bool copied[kVBOStreamCount] = {};
    int used = 0;
    for (int s = 0; s < kVBOStreamCount; ++s)
    {
        const VertexStreamRecord& from = source.streams[s];
        if (copyForMode[m_StreamModes[s] & 3] && from.channelMask != 0)
        {
            m_CopyStreams[s] = from;
            m_CopyStreams[s].offset = (uint32_t)used;
            used = RoundUp16(used + from.stride * source.vertexCount);
            copied[s] = true;
        }
        else
            std::memset(&m_CopyStreams[s], 0, sizeof(m_CopyStreams[s]));
    }
    // Any difference in size, smaller or larger, replaces the block; an equal size reuses it, and
    // pointers handed out earlier then stay valid.
    if (used + kCopySlack != m_AllocatedSize)
    {
        ReleaseSourceData();
        m_Data = static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(kMemVertexData, used + kCopySlack, kCopyAlignment));
        m_AllocatedSize = used + kCopySlack;
    }
    m_UsedSize = used;
    m_VertexCount = source.vertexCount;
    // Without source bytes the layout and the block are still set up, but nothing is written into
    // the block.
    if (source.data == nullptr)
        return;
    for (int s = 0; s < kVBOStreamCount; ++s)
        if (copied[s])
            std::memcpy(m_Data + m_CopyStreams[s].offset, source.data + source.streams[s].offset,
                        (size_t)m_CopyStreams[s].stride * source.vertexCount);
}

void BufferedVBO::CopyAllStreams(const VertexBufferData& source)
{
    static const bool kAll[4] = {true, true, true, false};
    CopyVertexData(source, kAll);
}

void BufferedVBO::CopyNonStaticStreams(const VertexBufferData& source)
{
    static const bool kNonStatic[4] = {false, true, true, false};
    CopyVertexData(source, kNonStatic);
}

// Hands out a pointer straight into the copy, so a later copy of a different size invalidates it.
// The stream index is not range-checked.
bool BufferedVBO::LockVertexStream(VertexStreamLock& outLock, int stream)
{
    if (m_StreamModes[stream] == kVBOStreamModeStatic || m_Data == nullptr)
        return false;
    outLock.data = GetStreamData(stream);
    outLock.channelMask = m_CopyStreams[stream].channelMask;
    outLock.stride = m_CopyStreams[stream].stride;
    outLock.vertexCount = m_VertexCount;
    m_StreamLocked[stream] = 1;
    return true;
}

void BufferedVBO::UnlockVertexStream(int stream)
{
    m_StreamLocked[stream] = 0;
}

void BufferedVBO::ReleaseSourceData()
{
    if (m_Data != nullptr)
        QORTA_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
    // Zeroing the size together with the pointer makes the next CopyVertexData allocate again,
    // since its total is at least kCopySlack.
    m_AllocatedSize = 0;
}

uint8_t* BufferedVBO::GetChannelData(int channel, int& outStride) const
{
    const VertexChannelRecord& record = m_CopyChannels[channel];
    if (record.dimension == 0)
    {
        outStride = 0;
        return nullptr;
    }
    // The record comes from stored mesh data: only the low two bits name a
    // stream, as everywhere else a channel's stream is looked up.
    const VertexStreamRecord& stream = m_CopyStreams[record.stream & 3];
    outStride = stream.stride;
    return m_Data + stream.offset + record.offset;
}

void BufferedVBO::GetAllChannelData(uint8_t* outData[kShaderChannelCount], int outStrides[kShaderChannelCount]) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
        outData[c] = GetChannelData(c, outStrides[c]);
}

// Offsets count from the start of the copied block. There is no dimension test as in
// GetChannelData, so an absent channel also reports its stream's stride.
void BufferedVBO::GetChannelOffsetsAndStrides(uint32_t outOffsets[kShaderChannelCount],
                                              int outStrides[kShaderChannelCount]) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const VertexStreamRecord& stream = m_CopyStreams[m_CopyChannels[c].stream & 3];
        outOffsets[c] = stream.offset + m_CopyChannels[c].offset;
        outStrides[c] = stream.stride;
    }
}

bool BufferedVBO::HasStreamWithMode(uint8_t mode) const
{
    for (int s = 0; s < kVBOStreamCount; ++s)
        if (m_Streams[s].channelMask != 0 && m_StreamModes[s] == mode)
            return true;
    return false;
}

uint16_t* QuadIndicesToTriangles(uint16_t* destination, int capacityBytes, const uint16_t* quads, int quadCount)
{
    // A quad becomes six 16-bit indices, or 12 bytes, and only whole quads are written: 100 bytes
    // hold 8 quads, so a quadCount of 10 is cut to 8.
    int n = capacityBytes / 12;
    if (quadCount < n)
        n = quadCount;
    // Corners 0, 1, 2, 3 become the triangles 0, 1, 2 and 0, 2, 3, which share a diagonal and keep
    // the winding.
    for (int q = 0; q < n; ++q, quads += 4)
    {
        *destination++ = quads[0];
        *destination++ = quads[1];
        *destination++ = quads[2];
        *destination++ = quads[0];
        *destination++ = quads[2];
        *destination++ = quads[3];
    }
    // Points just past the last index written, so the caller can tell how many quads fitted.
    return destination;
}
