// Buffer rings, the device's chunked dynamic buffer and the scratch space it
// lends. Small chunks and client-memory drivers skip GL buffers altogether.
#include "runtime/gfx/gles/DynamicVBOGLES20.h"

#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/VertexChannel.h"
#include "runtime/gfx/gles/DeviceStateGLES.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"
#include "runtime/gfx/gles/VBOGLES20.h"

#include <GLES2/gl2ext.h>
#include <algorithm>
#include <cstring>

namespace
{
// Gets short-lived geometry to GL by one of two routes, settled when the dynamic buffer is
// constructed: client memory that GL reads at the draw, or rings of stream buffers. A chunk passes
// through LockChunk, which picks the memory, UnlockChunk, which uploads what was written and works
// out the channel pointers, and DrawLastChunk, which binds and draws it. AcquireScratch and
// FinishScratch lend the same rings and vertex scratch to other drawing code, so a chunk has to be
// drawn before such a loan is taken.
constexpr int kScratchAlignment = 32;
constexpr int kVertexScratchBytes = 8096;
constexpr int kIndexScratchBytes = 4096;
// Quads the static quad index buffer covers: every 16-bit vertex index of 4 x 16380 quads fits.
constexpr int kQuadIndexQuads = 16380;
// Six 16-bit indices a quad make 12 bytes, so the whole buffer takes 16380 * 12 = 196560 bytes.
constexpr int kQuadIndexBytes = kQuadIndexQuads * 12;

const void* TrackedDynamicVBOKey(uint32_t name)
{
    // The tracker is keyed by address, so a GL name is turned into one: name 5 becomes 0xC0000005.
    // Registering and unregistering must build the key the same way, or the entry is not found
    // again.
    return reinterpret_cast<const void*>(uintptr_t(name | 0xC0000000u));
}

int RoundUp(int value, int step)
{
    // Works for any positive step, not just powers of two: 1025 with step 1024 gives 2048 / 1024 =
    // 2 steps, hence 2048. An exact multiple stays as it is.
    return (value + step - 1) / step * step;
}

bool HasBufferMapping()
{
    // Both entry points are needed, since BeginFill maps and EndFill unmaps. The table pointer is
    // tested before its entries are read.
    return GetGfxCaps().hasMapBuffer && gActiveGlesExtensionTable != nullptr &&
           gActiveGlesExtensionTable->entries[kGlesMapBuffer] != nullptr &&
           gActiveGlesExtensionTable->entries[kGlesUnmapBuffer] != nullptr;
}

void GrowScratch(uint8_t*& scratch, int32_t& capacity, int bytes)
{
    if (scratch != nullptr && capacity >= bytes)
        return;
    // The old contents are not copied, and a pointer handed out earlier is invalid once the
    // scratch grows. A request that fits keeps the block, so the capacity does not shrink.
    if (scratch != nullptr)
        QORTA_FREE(kMemDynamicGeometry, scratch);
    scratch = static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(kMemDynamicGeometry, bytes, kScratchAlignment));
    capacity = bytes;
}

void FreeScratch(uint8_t*& scratch)
{
    if (scratch != nullptr)
        QORTA_FREE(kMemDynamicGeometry, scratch);
    scratch = nullptr;
}
} // namespace

StreamBufferRingGLES::StreamBufferRingGLES(uint32_t target, int bufferSize, int bufferCount, bool mapped)
    : m_Target(target), m_Count(bufferCount), m_Mapped(mapped)
{
    bufferSize = RoundUp(bufferSize, 8);
    // From here on a null m_Staging means that fills go straight into mapped memory. A ring that
    // asked for mapping on a driver without it gets staging memory and uploads from that instead.
    if (!(mapped && HasBufferMapping()))
    {
        m_Staging = static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(kMemDynamicGeometry, bufferSize, kScratchAlignment));
        // CreateBuffers uploads this block into each buffer of an unmapped ring, so it must hold
        // defined bytes before the first fill.
        std::memset(m_Staging, 0, (size_t)bufferSize);
        m_StagingCapacity = bufferSize;
    }
    m_Names = static_cast<uint32_t*>(QORTA_MALLOC(kMemDynamicGeometry, sizeof(uint32_t) * bufferCount));
    m_Sizes = static_cast<int32_t*>(QORTA_MALLOC(kMemDynamicGeometry, sizeof(int32_t) * bufferCount));
    for (int i = 0; i < bufferCount; ++i)
    {
        // Must be zero before CreateBuffers runs, which takes any other value for an old name and
        // unregisters it.
        m_Names[i] = 0;
        m_Sizes[i] = bufferSize;
    }
    CreateBuffers();
}

StreamBufferRingGLES::~StreamBufferRingGLES()
{
    for (int i = 0; i < m_Count; ++i)
        if (m_Names[i] != 0)
            UnregisterTrackedAllocation(TrackedDynamicVBOKey(m_Names[i]));
    DeleteVertexBuffersGLES20(m_Count, m_Names);
    QORTA_FREE(kMemDynamicGeometry, m_Names);
    QORTA_FREE(kMemDynamicGeometry, m_Sizes);
    if (m_Staging != nullptr)
        QORTA_FREE(kMemDynamicGeometry, m_Staging);
}

void StreamBufferRingGLES::CreateBuffers()
{
    // Called again after a lost context: the old names are gone, not deleted.
    for (int i = 0; i < m_Count; ++i)
        if (m_Names[i] != 0)
            UnregisterTrackedAllocation(TrackedDynamicVBOKey(m_Names[i]));
    GL().glGenBuffers(m_Count, m_Names);
    // A mapped ring gets names only; its storage comes with the first fill. For the others,
    // reading m_Sizes[i] bytes of staging stays in bounds because BeginFill grows the staging to
    // each fill's size, provided EndFill is not given more bytes than BeginFill was.
    if (!m_Mapped)
    {
        for (int i = 0; i < m_Count; ++i)
        {
            BindVertexBufferGLES20(m_Target, m_Names[i]);
            GL().glBufferData(m_Target, m_Sizes[i], m_Staging, GL_STREAM_DRAW);
            RegisterTrackedAllocation(TrackedDynamicVBOKey(m_Names[i]), (size_t)m_Sizes[i], this, __FILE__, __LINE__);
        }
    }
    BindVertexBufferGLES20(m_Target, 0);
    m_Next = 0;
    m_Last = -1;
}

void* StreamBufferRingGLES::BeginFill(int bytes)
{
    // Kept so that EndFill(0) can stand for the whole reserved size.
    m_FillBytes = bytes;
    if (m_Staging != nullptr && m_StagingCapacity < bytes)
    {
        QORTA_FREE(kMemDynamicGeometry, m_Staging);
        m_StagingCapacity = RoundUp(bytes, 8);
        m_Staging = static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(kMemDynamicGeometry, m_StagingCapacity, kScratchAlignment));
    }
    if (!m_Mapped)
        return m_Staging;
    // A mapped ring works with its first buffer alone, whatever its count, and renews that
    // buffer's storage instead of moving on to another.
    BindVertexBufferGLES20(m_Target, m_Names[0]);
    if (HasBufferMapping() && m_Staging == nullptr)
    {
        // Orphaning gives fresh storage, so the GPU may go on reading the old one.
        GL().glBufferData(m_Target, bytes, nullptr, GL_STREAM_DRAW);
        auto map = gActiveGlesExtensionTable->Get<PFNGLMAPBUFFEROESPROC>(kGlesMapBuffer);
        return map(m_Target, GL_WRITE_ONLY_OES);
    }
    // Without mapping, the old storage is dropped by specifying an empty one; the data follows
    // from the staging memory in EndFill.
    GL().glBufferData(m_Target, 0, nullptr, GL_STREAM_DRAW);
    return m_Staging;
}

void StreamBufferRingGLES::EndFill(int bytes)
{
    if (bytes == 0)
        bytes = m_FillBytes;
    if (m_Mapped)
    {
        // Bound again because the caller may have bound another buffer while writing, and
        // unmapping or uploading acts on whatever the target holds.
        BindVertexBufferGLES20(m_Target, m_Names[0]);
        if (m_Staging == nullptr)
            gActiveGlesExtensionTable->Get<PFNGLUNMAPBUFFERPROC>(kGlesUnmapBuffer)(m_Target);
        else
            GL().glBufferData(m_Target, bytes, m_Staging, GL_STREAM_DRAW);
        BindVertexBufferGLES20(m_Target, 0);
        m_Next = m_Last = 0;
    }
    else
    {
        const int i = m_Next;
        // The ring moves on when a fill ends, not when it begins; in a ring of 32, slot 31 is
        // followed by slot 0.
        m_Next = i + 1 == m_Count ? 0 : i + 1;
        m_Last = i;
        BindVertexBufferGLES20(m_Target, m_Names[i]);
        // A slot of 8096 bytes given 9216 is respecified and recorded as 9216; a later 4096 then
        // goes in by glBufferSubData and the slot keeps its size. With respecifyBuffers set, that
        // later write respecifies too, and the record drops to 4096.
        if (m_Sizes[i] < bytes || GetGfxCaps().respecifyBuffers)
        {
            GL().glBufferData(m_Target, bytes, m_Staging, GL_STREAM_DRAW);
            m_Sizes[i] = bytes;
        }
        else
            GL().glBufferSubData(m_Target, 0, bytes, m_Staging);
        BindVertexBufferGLES20(m_Target, 0);
    }
    m_FillBytes = 0;
}

DynamicGLES2VBO::DynamicGLES2VBO()
{
    const GfxCaps& caps = GetGfxCaps();
    // A non-null scratch pointer is what the chunk methods go by to choose client memory, so
    // allocating it here settles the route for this object.
    if (caps.clientMemoryVertices)
    {
        GrowScratch(m_VertexScratch, m_VertexScratchCapacity, kVertexScratchBytes);
        GrowScratch(m_IndexScratch, m_IndexScratchCapacity, kIndexScratchBytes);
        if (caps.clientMemoryIndices)
            return;
    }
    // One buffer for each target, renewed at each fill, replaces the cycling rings. The large
    // rings stay null, which makes the ring selectors return these whatever the size.
    if (caps.largeDynamicBufferRings)
    {
        m_SmallVertexRing = QORTA_NEW(StreamBufferRingGLES, kMemGfxDevice)(GL_ARRAY_BUFFER, 0x8000, 1, true);
        m_SmallIndexRing = QORTA_NEW(StreamBufferRingGLES, kMemGfxDevice)(GL_ELEMENT_ARRAY_BUFFER, 8096, 1, true);
        return;
    }
    // Unmapped rings overwrite buffers in place, so their count sets how many fills pass before
    // one is written again: 32 here, 16 for small indices.
    m_SmallVertexRing = QORTA_NEW(StreamBufferRingGLES, kMemGfxDevice)(GL_ARRAY_BUFFER, 8096, 32, false);
    m_SmallIndexRing = QORTA_NEW(StreamBufferRingGLES, kMemGfxDevice)(GL_ELEMENT_ARRAY_BUFFER, 4096, 16, false);
    m_LargeVertexRing = QORTA_NEW(StreamBufferRingGLES, kMemGfxDevice)(GL_ARRAY_BUFFER, 0x8000, 32, false);
    m_LargeIndexRing = QORTA_NEW(StreamBufferRingGLES, kMemGfxDevice)(GL_ELEMENT_ARRAY_BUFFER, 0x4000, 32, false);
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    FreeScratch(m_VertexScratch);
    FreeScratch(m_IndexScratch);
    FreeScratch(m_DrawIndexScratch);
    for (StreamBufferRingGLES* ring : {m_SmallVertexRing, m_LargeVertexRing, m_SmallIndexRing, m_LargeIndexRing})
        if (ring != nullptr)
            QORTA_DELETE(ring, kMemGfxDevice);
    if (m_QuadIndexBuffer != 0)
    {
        UnregisterTrackedAllocation(TrackedDynamicVBOKey(m_QuadIndexBuffer));
        DeleteVertexBuffersGLES20(1, &m_QuadIndexBuffer);
    }
    if (m_QuadIndices != nullptr)
        QORTA_FREE(kMemDynamicGeometry, m_QuadIndices);
}

StreamBufferRingGLES* DynamicGLES2VBO::SelectVertexRing(int bytes) const
{
    if (m_LargeVertexRing == nullptr)
        return m_SmallVertexRing;
    // With next buffers of 8096 and 32768 bytes, b is 16192: a request of 15360 stays in the small
    // ring and one of 16384 goes to the large. The second test turns to the large ring once the
    // small slot has grown: at 9216 bytes b is 18432, past 32768 / 2.
    const int b = 2 * m_SmallVertexRing->AllocatedSizeAtNext();
    return b < bytes || b >= m_LargeVertexRing->AllocatedSizeAtNext() / 2 ? m_LargeVertexRing : m_SmallVertexRing;
}

StreamBufferRingGLES* DynamicGLES2VBO::SelectIndexRing(int bytes) const
{
    if (m_LargeIndexRing == nullptr)
        return m_SmallIndexRing;
    const int b = 2 * m_SmallIndexRing->AllocatedSizeAtNext();
    return b < bytes || b >= m_LargeIndexRing->AllocatedSizeAtNext() / 2 ? m_LargeIndexRing : m_SmallIndexRing;
}

bool DynamicGLES2VBO::LockChunk(uint32_t channelMask, int vertexCount, int indexCount, int kind, void*& outVertices,
                                uint16_t*& outIndices)
{
    m_ChunkLocked = 1;
    m_LastChunkTopology = kind;
    m_LastChunkChannels = channelMask;
    int stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (channelMask & (1u << c))
            stride += VertexChannelByteSize(ShaderChannel(c));
    // Channels are interleaved in ascending order with no padding, so the stride is the plain sum
    // of their sizes. Those sizes have to agree with kCounts and kTypes in DrawLastChunk.
    m_LastChunkStride = stride;
    outVertices = nullptr;
    outIndices = nullptr;
    // Set only once memory has been obtained, so after a failed lock UnlockChunk finds no room for
    // that data and clamps its count to zero.
    m_ReservedVertexBytes = 0;
    m_ReservedIndexBytes = 0;

    const int vertexBytes = DynamicChunkVertexBytes(stride, vertexCount);
    if (m_VertexScratch != nullptr)
    {
        GrowScratch(m_VertexScratch, m_VertexScratchCapacity, vertexBytes);
        m_CurrentVertexRing = nullptr;
        outVertices = m_VertexScratch;
    }
    else
    {
        m_CurrentVertexRing = SelectVertexRing(vertexBytes);
        outVertices = m_CurrentVertexRing->BeginFill(vertexBytes);
        if (outVertices == nullptr)
            return false;
    }
    m_ReservedVertexBytes = vertexBytes;

    m_CurrentIndexRing = nullptr;
    // Strips are drawn without indices and quads use the shared index buffer, so for both
    // outIndices stays null.
    if (indexCount != 0 && kind != kChunkStrip && kind != kChunkQuads)
    {
        const int indexBytes = RoundUp(indexCount * 2, 1024);
        if (m_IndexScratch != nullptr)
        {
            GrowScratch(m_IndexScratch, m_IndexScratchCapacity, indexBytes);
            outIndices = reinterpret_cast<uint16_t*>(m_IndexScratch);
        }
        else
        {
            m_CurrentIndexRing = SelectIndexRing(indexBytes);
            outIndices = static_cast<uint16_t*>(m_CurrentIndexRing->BeginFill(indexBytes));
            if (outIndices == nullptr)
                return false;
        }
        m_ReservedIndexBytes = indexBytes;
    }
    return true;
}

void DynamicGLES2VBO::UnlockChunk(int verticesWritten, int indicesWritten)
{
    m_ChunkLocked = 0;
    // A caller that claims more than it locked would have GL read past the
    // staging memory or the scratch; nothing locked, nothing drawn.
    const int vertexRoom = m_LastChunkStride > 0 ? m_ReservedVertexBytes / m_LastChunkStride : 0;
    // The limit is the rounded reservation, not the count asked for: 100 vertices of 16 bytes
    // reserve 2048 bytes, so up to 128 are accepted.
    verticesWritten = std::clamp(verticesWritten, 0, vertexRoom);
    indicesWritten = std::clamp(indicesWritten, 0, m_ReservedIndexBytes / 2);
    m_ReservedVertexBytes = m_ReservedIndexBytes = 0;
    m_LastChunkVertexCount = verticesWritten;
    m_LastChunkIndexCount = indicesWritten;
    if (m_VertexScratch == nullptr && m_CurrentVertexRing != nullptr)
        m_CurrentVertexRing->EndFill(verticesWritten * m_LastChunkStride);
    if (m_IndexScratch == nullptr && m_CurrentIndexRing != nullptr)
        m_CurrentIndexRing->EndFill(indicesWritten * 2);

    const int kind = m_LastChunkTopology;
    // An indexed kind needs both vertices and indices. Otherwise the channel mask is cleared,
    // which is how DrawLastChunk knows there is nothing to draw.
    if (verticesWritten != 0 && (indicesWritten != 0 || kind == kChunkStrip || kind == kChunkQuads))
    {
        // With a ring the scratch is null, so the positions come out as byte offsets into the
        // bound buffer; with client memory they are real addresses. Two channels of 12 and 4 bytes
        // start at 0 and 12 from that base.
        uintptr_t position = reinterpret_cast<uintptr_t>(m_VertexScratch);
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (m_LastChunkChannels & (1u << c))
            {
                m_ChannelPointers[c] = position;
                position += (uintptr_t)VertexChannelByteSize(ShaderChannel(c));
            }
            else
                m_ChannelPointers[c] = 0;
        }
    }
    else
        m_LastChunkChannels = 0;
}

void DynamicGLES2VBO::DrawLastChunk(const ChannelAssigns& channels)
{
    if (m_LastChunkChannels == 0)
        return;
    const int kind = m_LastChunkTopology;
    const uint32_t vertexBuffer =
        m_VertexScratch != nullptr || m_CurrentVertexRing == nullptr ? 0 : m_CurrentVertexRing->CurrentBuffer();
    uint32_t indexBuffer = 0;
    const void* indices = nullptr;
    if (kind == kChunkQuads)
    {
        if (m_QuadIndexBuffer == 0)
        {
            // The client copy outlives the GL buffer, so after DropBuffers only the upload is
            // repeated.
            if (m_QuadIndices == nullptr)
            {
                m_QuadIndices = static_cast<uint16_t*>(QORTA_MALLOC(kMemDynamicGeometry, kQuadIndexBytes));
                uint16_t* out = m_QuadIndices;
                for (int q = 0; q < kQuadIndexQuads; ++q)
                {
                    const uint16_t v = uint16_t(q * 4);
                    // Two triangles sharing the diagonal from corner 0 to corner 2: quad 1 gives
                    // 5, 6, 4 and 6, 7, 4. The last quad ends at vertex 65519, still within 16
                    // bits.
                    const uint16_t quad[6] = {uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3), v};
                    std::memcpy(out, quad, sizeof(quad));
                    out += 6;
                }
            }
            GL().glGenBuffers(1, &m_QuadIndexBuffer);
            BindVertexBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
            GL().glBufferData(GL_ELEMENT_ARRAY_BUFFER, kQuadIndexBytes, m_QuadIndices, GL_STATIC_DRAW);
            RegisterTrackedAllocation(TrackedDynamicVBOKey(m_QuadIndexBuffer), kQuadIndexBytes, this, __FILE__, __LINE__);
        }
        indexBuffer = m_QuadIndexBuffer;
    }
    else
    {
        indexBuffer = m_CurrentIndexRing != nullptr ? m_CurrentIndexRing->CurrentBuffer() : 0;
        // An address when no index buffer is bound; with a ring the scratch is null, which GL
        // reads as offset 0 of the bound buffer.
        indices = m_IndexScratch;
    }

    BindVertexBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    BindVertexBufferGLES20(GL_ARRAY_BUFFER, vertexBuffer);
    GfxDevice& device = RenderThreadGfxDevice();
    if (DeviceStateGLES* state = gDeviceStateGLES)
    {
        static const int kTopologyForKind[7] = {0, 1, 0, 1, 3, 5, 0};
        // The table is indexed by chunk kind, so a new kind needs an entry here as well as a case
        // in the switch below.
        if (kind >= 0 && kind <= 6)
            SetCurrentTopology(*state, kTopologyForKind[kind]);
        // Written before PrepareDrawCall, so that whatever it derives from the state record fits
        // this chunk and not the one before.
        state->vertexColorsPresent = (m_LastChunkChannels & (1u << kShaderChannelColor)) != 0 ? 1 : 0;
    }
    device.PrepareDrawCall();

    static const int kCounts[kShaderChannelCount] = {3, 3, 4, 2, 2, 4};
    static const uint32_t kTypes[kShaderChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE,
                                                         GL_FLOAT, GL_FLOAT, GL_FLOAT};
    const void* pointers[kShaderChannelCount];
    int strides[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        pointers[c] = reinterpret_cast<const void*>(m_ChannelPointers[c]);
        strides[c] = m_LastChunkStride;
    }
    // The last argument holds the channels the shader wants but the chunk lacks: wanted 1101 and
    // present 0101 leave 1000. Their pointers are 0 and must not be read as data.
    SetupVertexAttribsGLES20(channels, pointers, strides, kCounts, kTypes,
                             channels.GetSourceMask() & ~m_LastChunkChannels);

    const int v = m_LastChunkVertexCount;
    const int n = m_LastChunkIndexCount;
    int primitives = 0;
    const uint64_t start = MonotonicTicks();
    switch (kind)
    {
        case kChunkStrip:
            GL().glDrawArrays(GL_TRIANGLE_STRIP, 0, v);
            primitives = v - 2;
            break;
        case kChunkQuads:
        {
            // Whole quads only: a trailing part of a quad would index vertices that were never written.
            // The shared index buffer ends where 16-bit indices do.
            const int quads = std::min(v / 4, kQuadIndexQuads);
            GL().glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_SHORT, nullptr);
            primitives = quads * 2;
            break;
        }
        case kChunkIndexedStrip:
            GL().glDrawElements(GL_TRIANGLE_STRIP, n, GL_UNSIGNED_SHORT, indices);
            primitives = n - 2;
            break;
        case kChunkLines:
            GL().glDrawElements(GL_LINES, n, GL_UNSIGNED_SHORT, indices);
            primitives = n / 2;
            break;
        case kChunkPoints:
            GL().glDrawElements(GL_POINTS, n, GL_UNSIGNED_SHORT, indices);
            primitives = n;
            break;
        case kChunkTriangles:
        case kChunkIndexedTriangles:
            GL().glDrawElements(GL_TRIANGLES, n, GL_UNSIGNED_SHORT, indices);
            primitives = n / 3;
            break;
        default: return;
    }
    GfxDeviceStats::Counters& counters = device.GetFrameStats().m_Counters;
    counters.drawTicks += MonotonicTicks() - start;
    counters.drawCalls += 1;
    counters.triangles += primitives;
    counters.trianglesSecond += primitives;
    counters.vertices += v;
}

void DynamicGLES2VBO::DropBuffers()
{
    // Needs the new context to be current, since CreateBuffers generates names and uploads at
    // once.
    for (StreamBufferRingGLES* ring : {m_SmallVertexRing, m_LargeVertexRing, m_SmallIndexRing, m_LargeIndexRing})
        if (ring != nullptr)
            ring->CreateBuffers();
    // The old name died with the context; the next quad chunk makes a new one.
    if (m_QuadIndexBuffer != 0)
        UnregisterTrackedAllocation(TrackedDynamicVBOKey(m_QuadIndexBuffer));
    m_QuadIndexBuffer = 0;
}

void* DynamicGLES2VBO::AcquireScratch(uint32_t target, int bytes, bool forceRing)
{
    // FinishScratch repeats this test, so both calls of a loan must be given the same forceRing.
    if (GetGfxCaps().clientMemoryVertices && !forceRing)
    {
        if (target == GL_ELEMENT_ARRAY_BUFFER)
        {
            GrowScratch(m_DrawIndexScratch, m_DrawIndexScratchCapacity, bytes);
            return m_DrawIndexScratch;
        }
        // This is the block chunks are written to, so a loan overwrites or frees the last chunk's
        // vertices. Draw indices have a scratch of their own.
        GrowScratch(m_VertexScratch, m_VertexScratchCapacity, bytes);
        return m_VertexScratch;
    }
    if (target == GL_ARRAY_BUFFER)
        m_ScratchRing = SelectVertexRing(bytes);
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        m_ScratchRing = SelectIndexRing(bytes);
    // Null when the constructor made no rings, as with client memory for both vertices and
    // indices, or when mapping fails. Only one ring loan can be open at a time, because
    // m_ScratchRing holds just one.
    return m_ScratchRing != nullptr ? m_ScratchRing->BeginFill(bytes) : nullptr;
}

uint32_t DynamicGLES2VBO::FinishScratch(int bytes, bool forceRing)
{
    // Zero tells the caller that no buffer holds the data and the pointer from AcquireScratch is
    // to be used itself.
    if ((GetGfxCaps().clientMemoryVertices && !forceRing) || m_ScratchRing == nullptr)
        return 0;
    m_ScratchRing->EndFill(bytes);
    const uint32_t buffer = m_ScratchRing->CurrentBuffer();
    m_ScratchRing = nullptr;
    return buffer;
}

int DynamicChunkVertexBytes(int stride, int vertexCount)
{
    // A count of zero reserves room for 8 vertices: a stride of 24 gives 192 bytes, rounded up to
    // 1024.
    return RoundUp(stride * (vertexCount != 0 ? vertexCount : 8), 1024);
}

DynamicGLES2VBO& DeviceDynamicVBOGLES20()
{
    // The cast is unchecked, so this may be called only while the render thread's device is one
    // whose dynamic buffer is a DynamicGLES2VBO.
    return static_cast<DynamicGLES2VBO&>(RenderThreadGfxDevice().AccessDynamicVBO());
}

void* AcquireDynamicScratch(uint32_t target, int bytes, bool forceRing)
{
    return DeviceDynamicVBOGLES20().AcquireScratch(target, bytes, forceRing);
}

uint32_t FinishDynamicScratch(int bytes, bool forceRing)
{
    return DeviceDynamicVBOGLES20().FinishScratch(bytes, forceRing);
}
