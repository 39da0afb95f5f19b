// Metal buffers, vertex buffers, the shared index buffer and vertex layouts.
#include "runtime/gfx/metal/MetalBuffers.h"

#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/core/log/Log.h"
#include "runtime/gfx/VertexChannel.h"
#include "runtime/gfx/metal/GfxDeviceMetal.h"
#include "runtime/gfx/metal/MetalClasses.h"
#include "runtime/gfx/metal/MetalPassState.h"
#include "runtime/gfx/metal/MetalTextures.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
// One buffer serves both quad conversion and DrawIndexArray, and is filled from front to back.
// AcquireSharedIndexSpace hands out room at the offset and AdvanceSharedIndexSpace claims it once
// the draw is encoded, so the room of an abandoned draw is used again.
MTLBuffer* gSharedIndexBuffer = nullptr;
uint32_t gSharedIndexCapacity = 0;
uint32_t gSharedIndexOffset = 0;

// Smallest capacity in bytes, enough for 16384 indices of 16 bits.
constexpr uint32_t kSharedIndexMinimum = 0x8000;
// Position takes bytes 0 to 11, normal 12 to 23, colour 24 to 27, and four 12-byte texture
// coordinate sets follow: 28 + 48 = 76.
constexpr int kImmediateVertexBytes = 76;
constexpr int kImmediateTexcoordSets = 4; // (s, t, r) sets in the immediate vertex record, from byte 28
// Half of a uint32 range: the doubled capacity of a growing buffer still fits.
constexpr uint64_t kMaxDynamicBytes = 0x40000000;
// The fields are stream, offset, format and dimension. Stream 4 lies past the four real streams
// and becomes buffer index 5, where the default values are read.
constexpr VertexChannelRecord kDefaultChannelRecord = {4, 0, 0, 4};

MTLRenderCommandEncoder* CurrentEncoder()
{
    return GetMetalPassState().encoder;
}

// Strides are packed one byte per stream with stream 0 lowest: 0x1820 means 32 bytes for stream 0
// and 24 for stream 1.
int StrideOfStream(uint32_t strides, int stream)
{
    return int((strides >> (8 * stream)) & 0xFF);
}
} // namespace

// ---- Buffer helpers ------------------------------------------------------------------

MTLBuffer* MetalCreateBuffer(const void* bytes, uint32_t length)
{
    MTLDevice* device = MetalResourceDevice();
    if (device == nullptr)
        return nullptr;
    // The caller owns the new buffer. Null bytes give a buffer of the wanted length for the caller
    // to fill afterwards.
    return bytes != nullptr ? device->newBufferWithBytes(bytes, length, 0) : device->newBufferWithLength(length, 0);
}

// Null stays null whatever the offset, so callers can test the result itself. The offset is not
// checked against the buffer's length.
uint8_t* MetalBufferContents(MTLBuffer* buffer, uint32_t offset)
{
    return buffer != nullptr ? static_cast<uint8_t*>(buffer->contents()) + offset : nullptr;
}

// Takes over the reference to the old buffer and returns the one to keep, so the caller must store
// the result in place of its old pointer. A buffer of exactly the same length is overwritten in
// place unless forceNew is set; otherwise a new one replaces it.
MTLBuffer* MetalUpdateBuffer(MTLBuffer* buffer, bool forceNew, const void* bytes, uint32_t length,
                             uint32_t* outLength)
{
    if (buffer != nullptr && buffer->length() == length && !forceNew)
    {
        if (bytes != nullptr)
            std::memcpy(buffer->contents(), bytes, length);
    }
    else
    {
        // If no buffer can be made, the old one is still released: the caller gets null and a
        // length of 0.
        MTLBuffer* made = MetalCreateBuffer(bytes, length);
        if (buffer != nullptr)
            buffer->release();
        buffer = made;
    }
    if (outLength != nullptr)
        *outLength = buffer != nullptr ? uint32_t(buffer->length()) : 0;
    return buffer;
}

uint8_t* AcquireSharedIndexSpace(int indexCount, uint32_t& outBytes)
{
    // A draw is given all the room its indices need: a fixed cap would let
    // a larger draw write and read past its reservation.
    const uint32_t bytes = uint32_t(std::max(indexCount, 0)) * 2;
    // A small request still gets a buffer of the minimum size: 100 indices need 200 bytes, but the
    // first buffer holds 32768.
    const uint32_t wanted = std::max(bytes, kSharedIndexMinimum);
    if (wanted > gSharedIndexCapacity || gSharedIndexBuffer == nullptr)
    {
        if (gSharedIndexBuffer != nullptr)
            gSharedIndexBuffer->release();
        // Capacity never shrinks here. A request larger than the whole buffer sets the new size,
        // and writing starts again at the front.
        gSharedIndexCapacity = std::max(wanted, gSharedIndexCapacity);
        gSharedIndexOffset = 0;
        gSharedIndexBuffer = MetalCreateBuffer(nullptr, gSharedIndexCapacity);
    }
    else if (gSharedIndexOffset + bytes > gSharedIndexCapacity)
    {
        // The old buffer may still be read by the GPU: never rewrite it.
        gSharedIndexBuffer->release();
        gSharedIndexOffset = 0;
        gSharedIndexBuffer = MetalCreateBuffer(nullptr, gSharedIndexCapacity);
    }
    outBytes = bytes;
    // The offset has not moved yet, so a second acquire before the advance would hand out the same
    // bytes. The caller fills them, encodes its draw and then advances.
    return MetalBufferContents(gSharedIndexBuffer, gSharedIndexOffset);
}

// Called after the draw is encoded, because until then SharedIndexOffset must still give the start
// of that draw's indices.
void AdvanceSharedIndexSpace(uint32_t bytes)
{
    gSharedIndexOffset += bytes;
}

// Ask for the buffer and its offset after acquiring space, never before: the acquire may replace
// the buffer and reset the offset to 0.
MTLBuffer* SharedIndexBuffer() { return gSharedIndexBuffer; }
uint32_t SharedIndexOffset() { return gSharedIndexOffset; }
uint32_t SharedIndexCapacity() { return gSharedIndexCapacity; }

void ReleaseSharedIndexBuffer()
{
    if (gSharedIndexBuffer != nullptr)
        gSharedIndexBuffer->release();
    // With everything back at zero, the next acquire starts afresh with a new buffer.
    gSharedIndexBuffer = nullptr;
    gSharedIndexCapacity = 0;
    gSharedIndexOffset = 0;
}

// ---- Vertex layouts --------------------------------------------------------------------

bool MetalVertexLayoutCache::BindingLess::operator()(const BindingKey& a, const BindingKey& b) const
{
    if (a.strides != b.strides)
        return a.strides < b.strides;
    // Compares all bytes from targetMask up to the channel table, padding included. That works
    // because ForBinding clears the whole key before filling it.
    if (int c = std::memcmp(&a.targetMask, &b.targetMask, offsetof(BindingKey, channels) - offsetof(BindingKey, targetMask)))
        return c < 0;
    if (int c = std::memcmp(a.channels, b.channels, sizeof a.channels))
        return c < 0;
    if (a.groupA != b.groupA)
        return a.groupA < b.groupA;
    return int32_t(a.groupB) < int32_t(b.groupB);
}

// Each field that shapes an immediate layout takes part in the order. If one were left out, two
// different layouts would share a cache entry.
bool MetalVertexLayoutCache::ImmediateLess::operator()(const ImmediateKey& a, const ImmediateKey& b) const
{
    if (a.texcoordCount != b.texcoordCount)
        return a.texcoordCount < b.texcoordCount;
    if (a.channelMask != b.channelMask)
        return a.channelMask < b.channelMask;
    if (a.groupA != b.groupA)
        return a.groupA < b.groupA;
    if (a.groupB != b.groupB)
        return a.groupB < b.groupB;
    return a.texcoordUnits < b.texcoordUnits;
}

// The cache owns both the layouts and their descriptors, so pointers returned earlier by the For
// functions must not be used after this.
void MetalVertexLayoutCache::Clear()
{
    for (auto* map : {&m_Bindings})
        for (auto& entry : *map)
        {
            if (entry.second->descriptor != nullptr)
                entry.second->descriptor->release();
            delete entry.second;
        }
    for (auto& entry : m_Immediate)
    {
        if (entry.second->descriptor != nullptr)
            entry.second->descriptor->release();
        delete entry.second;
    }
    m_Bindings.clear();
    m_Immediate.clear();
}

namespace
{
// Bit n stands for texture unit n, so units 0 and 2 give 5. Group A units take the position as
// their coordinates and group B units the normal, which is why both masks are part of the cache
// keys.
uint32_t GroupMask(const GfxDeviceMetal& device, bool groupA)
{
    uint32_t mask = 0;
    for (int unit = 0; unit < GfxDeviceMetal::kMaxUnits; ++unit)
        if (groupA ? device.TexSlotUsesGenGroupA(unit) : device.TexSlotUsesGenGroupB(unit))
            mask |= 1u << unit;
    return mask;
}
} // namespace

// Finds or builds the descriptor for a mesh binding. Slots 1 to 12 and 13 to 28 are two
// alternative numbering schemes; a single slot with a valid source in the first range selects the
// first scheme for the whole layout. The cache keeps ownership of the result.
const MetalVertexLayout* MetalVertexLayoutCache::ForBinding(const GfxDeviceMetal& device,
                                                            const ShaderChannelBinding& binding,
                                                            const VertexChannelRecord table[kShaderChannelCount],
                                                            uint32_t strides)
{
    BindingKey key;
    // Clears the padding as well, since BindingLess compares raw bytes. Without it, equal bindings
    // could fail to find each other and be built again.
    std::memset(&key, 0, sizeof key);
    key.strides = int32_t(strides);
    key.targetMask = binding.GetTargetMask();
    key.sourceMask = binding.GetSourceMask();
    for (int slot = 0; slot < kVertexInputSlotCount; ++slot)
        key.slots[slot] = int8_t(binding.GetSourceForSlot(slot));
    std::memcpy(key.channels, table, sizeof key.channels);
    key.groupA = GroupMask(device, true);
    key.groupB = GroupMask(device, false);
    if (auto found = m_Bindings.find(key); found != m_Bindings.end())
        return found->second;

    MTLVertexDescriptor* descriptor = NewMetalObject<MTLVertexDescriptor>(kMetalVertexDescriptor);
    // A failure is not cached, so the next draw with this key tries again.
    if (descriptor == nullptr)
        return nullptr;
    MetalVertexLayout* layout = new MetalVertexLayout();
    layout->descriptor = descriptor;
    bool firstScheme = false;
    for (int slot = 1; slot <= 12; ++slot)
        if (key.slots[slot] >= 0 && key.slots[slot] < kShaderChannelCount)
            firstScheme = true;
    bool usedStreams[4] = {};
    int nextIndex = 0;
    const int firstSlot = firstScheme ? 1 : 13, lastSlot = firstScheme ? 12 : 28;
    for (int slot = firstSlot; slot <= lastSlot; ++slot)
    {
        int source = -1;
        // Slots 5 to 12 are texture units 0 to 7, so slot 7 is unit 2. A generated unit gets an
        // attribute even if the binding does not target its slot, and group A wins when both
        // groups claim it.
        const bool generated = firstScheme && slot >= 5 && slot <= 12 &&
                               (((key.groupA >> (slot - 5)) & 1) || ((key.groupB >> (slot - 5)) & 1));
        if (generated)
            source = ((key.groupA >> (slot - 5)) & 1) ? kShaderChannelVertex : kShaderChannelNormal;
        else if (key.targetMask & (1u << slot))
            source = key.slots[slot];
        else
            continue;
        VertexChannelRecord record = source >= 0 && source < kShaderChannelCount ? table[source] : kDefaultChannelRecord;
        // A targeted slot whose channel is missing still needs an attribute, because the program
        // declares that input. It reads the constant default instead.
        if (source < 0 || source >= kShaderChannelCount || record.dimension == 0)
        {
            record = kDefaultChannelRecord;
            layout->readsDefaultValues = 1;
        }
        // The first scheme numbers attributes without gaps in slot order. The second keeps fixed
        // places: slot 15 is attribute 2 even if slot 14 is absent.
        const int index = firstScheme ? nextIndex++ : slot - 13;
        if (MTLVertexAttributeDescriptor* attribute = descriptor->attribute(uint32_t(index)))
        {
            attribute->setFormat(MetalVertexFormat(record.format, record.dimension));
            attribute->setOffset(record.offset);
            // Streams are moved up by one because buffer 0 holds the program's uniform block.
            // Streams 0 to 3 occupy buffers 1 to 4.
            attribute->setBufferIndex(uint32_t(record.stream) + 1);
        }
        // The default record's stream 4 is outside this array; its buffer gets a separate entry
        // below.
        if (record.stream < 4)
            usedStreams[record.stream] = true;
    }
    for (int stream = 0; stream < 4; ++stream)
        if (const int stride = StrideOfStream(strides, stream); stride != 0 && usedStreams[stream])
            if (MTLVertexBufferLayoutDescriptor* entry = descriptor->layout(uint32_t(stream + 1)))
            {
                entry->setStride(uint32_t(stride));
                entry->setStepFunction(MTLVertexStepFunctionPerVertex);
                entry->setStepRate(1);
            }
    // With a constant step function and a rate of 0, all vertices read the same 16 bytes, one
    // four-float value.
    if (layout->readsDefaultValues)
        if (MTLVertexBufferLayoutDescriptor* entry = descriptor->layout(5))
        {
            entry->setStride(16);
            entry->setStepFunction(MTLVertexStepFunctionConstant);
            entry->setStepRate(0);
        }
    m_Bindings.emplace(key, layout);
    return layout;
}

// Describes the interleaved vertex of a dynamic chunk: the channels present lie one after another
// in stream 0, in channel order. LockChunk adds up its stride by the same rule, and the two must
// stay in agreement or vertices would be read at wrong places.
const MetalVertexLayout* MetalVertexLayoutCache::ForChunk(const GfxDeviceMetal& device,
                                                          const ShaderChannelBinding& binding, uint32_t channelMask)
{
    VertexChannelRecord table[kShaderChannelCount] = {};
    int offset = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (!(channelMask & (1u << channel)))
            continue;
        // Channels not in the mask keep a dimension of 0, which ForBinding treats as missing and
        // replaces by the default.
        table[channel] = VertexChannelRecord{0, uint8_t(offset), uint8_t(DefaultChannelFormat(channel)),
                                             uint8_t(DefaultChannelDimension(channel))};
        offset += VertexChannelByteSize(ShaderChannel(channel));
    }
    return ForBinding(device, binding, table, uint32_t(offset) & 0xFF);
}

const MetalVertexLayout* MetalVertexLayoutCache::ForImmediate(const GfxDeviceMetal& device, int texcoordCount,
                                                              uint32_t channelMask, uint32_t texcoordUnits)
{
    // A positive count selects consecutive sets and makes the unit mask meaningless. Clearing it
    // keeps equal layouts from being cached under several keys and selects the counted branch
    // below.
    if (texcoordCount > 0)
        texcoordUnits = 0;
    ImmediateKey key{texcoordCount, channelMask, GroupMask(device, true), int32_t(GroupMask(device, false)),
                     texcoordUnits & 0xFFu};
    if (auto found = m_Immediate.find(key); found != m_Immediate.end())
        return found->second;
    MTLVertexDescriptor* descriptor = NewMetalObject<MTLVertexDescriptor>(kMetalVertexDescriptor);
    if (descriptor == nullptr)
        return nullptr;
    MetalVertexLayout* layout = new MetalVertexLayout();
    layout->descriptor = descriptor;
    uint32_t index = 0;
    const auto add = [&](uint32_t format, uint32_t offset, uint32_t buffer) {
        // The index moves on even if no attribute object comes back, so later inputs keep their
        // numbers.
        if (MTLVertexAttributeDescriptor* attribute = descriptor->attribute(index++))
        {
            attribute->setFormat(format);
            attribute->setOffset(offset);
            attribute->setBufferIndex(buffer);
        }
    };
    // Attributes are numbered in the order of the mesh layouts (position,
    // colour, normal, texture coordinates), the order programs number their
    // inputs in; the vertex record keeps the normal before the colour.
    if (channelMask & 1)
        add(MTLVertexFormatFloat3, 0, 1);
    if (channelMask & 4)
        add(MTLVertexFormatUChar4Normalized, 24, 1);
    if (channelMask & 2)
        add(MTLVertexFormatFloat3, 12, 1);
    const uint32_t groupA = key.groupA, groupB = uint32_t(key.groupB);
    bool readsDefaults = false;
    if (key.texcoordUnits != 0)
    {
        // A translated program numbers its inputs in slot order, so each unit
        // it reads takes the next index and its own set: the two-set rule
        // below would hand a program reading unit 2 the set of unit 0, and
        // leave one reading units 0 and 2 without its last input. The record
        // holds four sets; later units read the default values.
        for (int unit = 0; unit < 8; ++unit)
        {
            if (!((key.texcoordUnits >> unit) & 1))
                continue;
            if (unit >= kImmediateTexcoordSets)
            {
                add(MTLVertexFormatFloat4, 0, 5);
                readsDefaults = true;
                continue;
            }
            // Group A reads the position at byte 0 and group B the normal at 12. Otherwise the
            // unit reads its own set: unit 2 starts at 28 + 24 = 52.
            const uint32_t offset = ((groupA >> unit) & 1)   ? 0u
                                    : ((groupB >> unit) & 1) ? 12u
                                                             : uint32_t(28 + 12 * unit);
            add(MTLVertexFormatFloat3, offset, 1);
        }
    }
    else
    {
        const int count = texcoordCount <= 0 ? 2 : std::min(texcoordCount, kImmediateTexcoordSets);
        for (int i = 0; i < count; ++i)
        {
            // Without a count, a set is kept only if it is generated or its channel bit is
            // present; a skipped set uses up no attribute index. With channel mask 16 and no
            // generated units, set 1 alone is added, at byte 40.
            if (texcoordCount <= 0 && !((groupA >> i) & 1) && !((channelMask >> (i + 3)) & 1) &&
                !((groupB >> i) & 1))
                continue;
            const uint32_t offset = ((groupA >> i) & 1) ? 0u : ((groupB >> i) & 1) ? 12u : uint32_t(28 + 12 * i);
            add(MTLVertexFormatFloat3, offset, 1);
        }
    }
    if (MTLVertexBufferLayoutDescriptor* entry = descriptor->layout(1))
    {
        // The stride is the full record size however few attributes are read, because callers
        // always supply whole records.
        entry->setStride(kImmediateVertexBytes);
        entry->setStepFunction(MTLVertexStepFunctionPerVertex);
        entry->setStepRate(1);
    }
    // Bit 5 asks for an input that has no place in the immediate record, so it is added last and
    // reads the default values.
    if (channelMask & 32)
    {
        add(MTLVertexFormatFloat4, 0, 5);
        readsDefaults = true;
    }
    if (readsDefaults)
    {
        if (MTLVertexBufferLayoutDescriptor* entry = descriptor->layout(5))
        {
            entry->setStride(16);
            entry->setStepFunction(MTLVertexStepFunctionConstant);
            entry->setStepRate(0);
        }
        layout->readsDefaultValues = 1;
    }
    m_Immediate.emplace(key, layout);
    return layout;
}

// ---- MetalVBO --------------------------------------------------------------------------

MetalVBO::~MetalVBO()
{
    DeleteBuffers();
}

// Pointers are set to null after the release, so a repeated call does no harm and later draws find
// no buffers.
void MetalVBO::DeleteBuffers()
{
    for (MTLBuffer*& buffer : m_StreamBuffers)
    {
        if (buffer != nullptr)
            buffer->release();
        buffer = nullptr;
    }
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->release();
    m_IndexBuffer = nullptr;
    m_IndexBytes = 0;
}

// Treats each stream on its own: an accepted one gets its buffer made or refilled, a rejected or
// empty one loses the buffer it had. The packed strides are rebuilt from zero, so they describe
// accepted streams only.
void MetalVBO::UploadVertexData(const VertexBufferData& data)
{
    m_StreamStrides = 0;
    for (int s = 0; s < kVBOStreamCount; ++s)
    {
        const VertexStreamRecord& record = data.streams[s];
        m_Streams[s] = VBOStream{record.channelMask, record.offset, record.stride};
        // The product is formed in 64 bits so the limit below sees the true size. A negative
        // vertex count is taken as 0, which drops the streams.
        const uint64_t size = uint64_t(record.stride) * uint64_t(std::max(data.vertexCount, 0));
        // A stream must lie inside the data it is read from. Without data the
        // buffer is only made, for the caller to fill through a lock (cloth
        // writes its vertices that way).
        const bool inside = data.data == nullptr ||
                            (data.dataSize >= 0 && uint64_t(record.offset) + size <= uint64_t(data.dataSize));
        if (size > 0 && size <= 0x7FFFFFFF && inside)
        {
            const uint8_t* bytes = data.data != nullptr ? data.data + record.offset : nullptr;
            m_StreamBuffers[s] = MetalUpdateBuffer(m_StreamBuffers[s], false, bytes, uint32_t(size));
            m_StreamStrides |= uint32_t(record.stride) << (8 * s);
        }
        else if (m_StreamBuffers[s] != nullptr)
        {
            m_StreamBuffers[s]->release();
            m_StreamBuffers[s] = nullptr;
        }
    }
    std::memcpy(m_Channels, data.channels, sizeof m_Channels);
    m_VertexCount = data.vertexCount;
}

// Null or empty input removes the index buffer. The zero byte count then makes DrawSubmesh return
// without a message.
void MetalVBO::UploadIndexData(const uint16_t* indices, int indexCount)
{
    if (indices != nullptr && indexCount > 0)
        m_IndexBuffer = MetalUpdateBuffer(m_IndexBuffer, false, indices, uint32_t(indexCount) * 2, &m_IndexBytes);
    else
    {
        if (m_IndexBuffer != nullptr)
            m_IndexBuffer->release();
        m_IndexBuffer = nullptr;
        m_IndexBytes = 0;
    }
}

// Binds the streams first, then finds the layout for the channels and strides of the last upload.
// The default values are bound only if that layout reads them. Callers encode their draw only when
// the result is 1.
int MetalVBO::BindForDraw(GfxDeviceMetal& device, const ShaderChannelBinding& binding)
{
    for (int s = 0; s < kVBOStreamCount; ++s)
        if (m_StreamBuffers[s] != nullptr)
            MetalSetVertexStream(device, m_StreamBuffers[s], 0, s);
    const MetalVertexLayout* layout = device.VertexLayouts().ForBinding(device, binding, m_Channels, m_StreamStrides);
    if (layout != nullptr && layout->readsDefaultValues)
        MetalBindDefaultVertexValues(device);
    return MetalPrepareDraw(device, layout, binding);
}

void MetalVBO::DrawSubmesh(const ChannelAssigns& channels, uint32_t firstByte, int indexCount, int topology,
                           uint32_t, int vertexCount)
{
    // A mesh without indices is treated as an ordinary empty draw and passes silently, unlike a
    // missing buffer, which is logged.
    if (m_IndexBytes == 0)
        return;
    if (m_StreamBuffers[0] == nullptr || m_IndexBuffer == nullptr)
    {
        PrintConsole("metal: VB or IB is null\n");
        return;
    }
    // Indices read past the uploaded ones would be garbage (or a fault).
    if (indexCount <= 0 || uint64_t(firstByte) + uint64_t(indexCount) * 2 > m_IndexBytes || (firstByte & 1))
        return;
    GfxDeviceMetal* device = MetalDrawDevice();
    if (device == nullptr || BindForDraw(*device, channels) != 1)
        return;
    MTLRenderCommandEncoder* encoder = CurrentEncoder();
    if (encoder == nullptr)
        return;
    const int primitiveType = MetalPrimitiveType(topology);
    if (primitiveType < 0)
        return;
    MTLBuffer* buffer = m_IndexBuffer;
    uint32_t offset = firstByte;
    int count = indexCount;
    uint32_t reserved = 0;
    // Metal has no quad primitive, so each quad is rewritten as two triangles in the shared index
    // buffer. Ten indices make 2 quads and thus 12 new indices, 24 bytes; the two left over are
    // dropped.
    if (topology == kVBOQuads)
    {
        const int quads = indexCount / 4;
        uint8_t* space = AcquireSharedIndexSpace(quads * 6, reserved);
        if (space == nullptr)
            return;
        QuadIndicesToTriangles(reinterpret_cast<uint16_t*>(space), int(reserved),
                               reinterpret_cast<const uint16_t*>(MetalBufferContents(m_IndexBuffer, firstByte)), quads);
        buffer = SharedIndexBuffer();
        offset = SharedIndexOffset();
        // Two bytes per index turn the reserved size back into a count. Fewer than four source
        // indices give 0, and nothing is drawn.
        count = int(reserved / 2);
        if (count == 0)
            return;
    }
    encoder->drawIndexedPrimitives(MTLPrimitiveType(primitiveType), uint32_t(count), MTLIndexTypeUInt16, buffer,
                                   offset);
    // Topologies other than quads reserved nothing, so this adds 0 for them.
    AdvanceSharedIndexSpace(reserved);
    device->CountMetalDraw(MetalPrimitiveCount(topology, indexCount), vertexCount);
}

void MetalVBO::DrawIndexArray(const ChannelAssigns& channels, const uint16_t* indices, int indexCount, int topology,
                              uint32_t, uint32_t, int vertexCount)
{
    if (m_StreamBuffers[0] == nullptr)
    {
        PrintConsole("metal: VB is null\n");
        return;
    }
    if (indices == nullptr || indexCount <= 0)
        return;
    uint32_t reserved = 0;
    // The room is filled before binding but claimed only at the end. If one of the returns below
    // is taken, the next draw simply writes over it.
    uint8_t* space = AcquireSharedIndexSpace(indexCount, reserved);
    if (space == nullptr)
        return;
    // reserved is exactly two bytes per index, the full size of the caller's array.
    std::memcpy(space, indices, reserved);
    GfxDeviceMetal* device = MetalDrawDevice();
    if (device == nullptr || BindForDraw(*device, channels) != 1)
        return;
    MTLRenderCommandEncoder* encoder = CurrentEncoder();
    const int primitiveType = MetalPrimitiveType(topology);
    if (encoder == nullptr || primitiveType < 0)
        return;
    encoder->drawIndexedPrimitives(MTLPrimitiveType(primitiveType), uint32_t(indexCount), MTLIndexTypeUInt16,
                                   SharedIndexBuffer(), SharedIndexOffset());
    device->CountMetalDraw(MetalPrimitiveCount(topology, indexCount), vertexCount);
    AdvanceSharedIndexSpace(reserved);
}

bool MetalVBO::LockVertexStream(VertexStreamLock& outLock, int stream)
{
    if (stream < 0 || stream >= kVBOStreamCount || m_StreamBuffers[stream] == nullptr)
    {
        PrintConsole("metal: attempt to map null vertex buffer\n");
        return false;
    }
    // This is the buffer's own memory, not a copy: what the caller writes is what draws read.
    // Mask, stride and vertex count are those of the last upload.
    outLock.data = m_StreamBuffers[stream]->contents();
    outLock.channelMask = m_Streams[stream].channelMask;
    outLock.stride = int32_t(m_Streams[stream].stride);
    outLock.vertexCount = m_VertexCount;
    return true;
}

int MetalVBO::ReadMemorySize() const
{
    int total = 0;
    // Streams that were dropped have a zero stride and add nothing. With 100 vertices, strides of
    // 32 and 24 and 600 index bytes, the total is 3200 + 2400 + 600 = 6200.
    for (int s = 0; s < kVBOStreamCount; ++s)
        total += StrideOfStream(m_StreamStrides, s) * m_VertexCount;
    return total + int(m_IndexBytes);
}

// ---- DynamicMetalVBO -------------------------------------------------------------------

DynamicMetalVBO::DynamicMetalVBO(uint32_t vertexCapacity, uint32_t indexCapacity)
    : m_VertexCapacity(vertexCapacity), m_IndexCapacity(indexCapacity)
{
    // Either buffer may be null if it cannot be made now; ReserveDynamicSpace tries again when
    // room is needed.
    m_VertexBuffer = MetalCreateBuffer(nullptr, vertexCapacity);
    m_IndexBuffer = MetalCreateBuffer(nullptr, indexCapacity);
}

DynamicMetalVBO::~DynamicMetalVBO()
{
    for (MTLBuffer* buffer : {m_VertexBuffer, m_IndexBuffer, m_QuadIndexBuffer})
        if (buffer != nullptr)
            buffer->release();
}

namespace
{
// Room for bytes at the write offset of a dynamic buffer: when they do not fit
// (or there is no buffer), a new one of at least twice the request is made and
// writing starts at its front. False when no buffer could be made.
bool ReserveDynamicSpace(MTLBuffer*& buffer, uint32_t& capacity, uint32_t& offset, uint32_t bytes)
{
    // The sum is taken in 64 bits so it cannot wrap. With capacity 1000 and offset 900, a request
    // for 200 bytes gets a fresh buffer of 1000 and starts at 0.
    if (buffer == nullptr || uint64_t(capacity) < uint64_t(offset) + bytes)
    {
        // Capacity grows only if the request alone exceeds it: 3000 bytes against 1000 make it
        // 6000. The doubling stays within 32 bits as long as requests respect kMaxDynamicBytes.
        if (capacity < bytes)
            capacity = 2 * bytes;
        if (buffer != nullptr)
            buffer->release();
        buffer = MetalCreateBuffer(nullptr, capacity);
        offset = 0;
    }
    return buffer != nullptr;
}
} // namespace

// Opens a chunk. The caller fills the returned memory, reports what it wrote through UnlockChunk
// and then calls DrawLastChunk. A failed lock leaves both pointers null and the channel mask 0,
// which turns DrawLastChunk into a no-op.
bool DynamicMetalVBO::LockChunk(uint32_t channelMask, int vertexCount, int indexCount, int kind, void*& outVertices,
                                uint16_t*& outIndices)
{
    m_ChunkLocked = 1;
    m_LastChunkTopology = kind;
    m_LastChunkChannels = channelMask;
    int stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (channelMask & (1u << channel))
            stride += VertexChannelByteSize(ShaderChannel(channel));
    m_LastChunkStride = stride;
    // Rounds up to the next multiple of 64, so 70 becomes 128 and 128 stays.
    m_VertexOffset = (m_VertexOffset + 63) & ~63u;
    outVertices = nullptr;
    outIndices = nullptr;
    // Sizes past what a buffer can hold would wrap into a small one that the
    // caller then writes past: such a lock fails.
    const uint64_t bytes64 = uint64_t(stride) * uint64_t(vertexCount > 0 ? vertexCount : 8);
    const uint64_t indexBytes64 = 2u * uint64_t(std::max(indexCount, 0));
    if (bytes64 > kMaxDynamicBytes || indexBytes64 > kMaxDynamicBytes)
    {
        m_LastChunkChannels = 0;
        return false;
    }
    // A buffer that could not be made is a failed lock, not a null pointer
    // handed out as a success.
    if (!ReserveDynamicSpace(m_VertexBuffer, m_VertexCapacity, m_VertexOffset, uint32_t(bytes64)))
    {
        m_LastChunkChannels = 0;
        return false;
    }
    outVertices = MetalBufferContents(m_VertexBuffer, m_VertexOffset);
    // Kept apart from the write offset, which UnlockChunk moves past the chunk before it is drawn.
    // It is taken after the reservation because that may have restarted at 0.
    m_ChunkVertexOffset = m_VertexOffset;
    // Plain strips are drawn without indices and quads use the prepared quad buffer, so neither
    // needs index space. The index pointer stays null for them.
    if (indexCount <= 0 || kind == kChunkStrip || kind == kChunkQuads)
        return true;
    if (!ReserveDynamicSpace(m_IndexBuffer, m_IndexCapacity, m_IndexOffset, uint32_t(indexBytes64)))
    {
        outVertices = nullptr;
        m_LastChunkChannels = 0;
        return false;
    }
    outIndices = reinterpret_cast<uint16_t*>(MetalBufferContents(m_IndexBuffer, m_IndexOffset));
    m_ChunkIndexOffset = m_IndexOffset;
    return true;
}

// Claims only what was really written, so a caller may reserve more than it uses. If nothing
// drawable was written, the offsets stay where they are and the mask is cleared, so the chunk is
// not drawn.
void DynamicMetalVBO::UnlockChunk(int verticesWritten, int indicesWritten)
{
    m_ChunkLocked = 0;
    m_LastChunkVertexCount = verticesWritten;
    m_LastChunkIndexCount = indicesWritten;
    const int kind = m_LastChunkTopology;
    if (verticesWritten > 0 && (indicesWritten > 0 || kind == kChunkStrip || kind == kChunkQuads))
    {
        m_VertexOffset += uint32_t(verticesWritten) * uint32_t(m_LastChunkStride);
        m_IndexOffset += 2u * uint32_t(std::max(indicesWritten, 0));
    }
    else
        m_LastChunkChannels = 0;
}

void DynamicMetalVBO::EnsureQuadIndexBuffer()
{
    if (m_QuadIndexBuffer != nullptr)
        return;
    // This many quads use vertices 0 to 65519, which still fit 16-bit indices.
    constexpr int kQuads = 16380;
    std::vector<uint16_t> indices(size_t(kQuads) * 6);
    for (int k = 0; k < kQuads; ++k)
    {
        const uint16_t a = uint16_t(4 * k);
        // Quad 1 starts at vertex 4 and becomes 5, 6, 4 and 6, 7, 4: two triangles that share the
        // edge from the first corner to the third.
        const uint16_t six[6] = {uint16_t(a + 1), uint16_t(a + 2), a, uint16_t(a + 2), uint16_t(a + 3), a};
        std::copy(six, six + 6, indices.begin() + ptrdiff_t(k) * 6);
    }
    m_QuadIndexBuffer = MetalUpdateBuffer(m_QuadIndexBuffer, false, indices.data(), uint32_t(indices.size() * 2));
}

void DynamicMetalVBO::DrawLastChunk(const ChannelAssigns& channels)
{
    if (m_LastChunkChannels == 0)
        return;
    GfxDeviceMetal* device = MetalDrawDevice();
    if (device == nullptr)
        return;
    // The stream is bound at the chunk's own start, so indices count from 0 in each chunk. This is
    // what lets one prepared quad buffer serve them all.
    MetalSetVertexStream(*device, m_VertexBuffer, m_ChunkVertexOffset, 0);
    const MetalVertexLayout* layout = device->VertexLayouts().ForChunk(*device, channels, m_LastChunkChannels);
    if (layout != nullptr && layout->readsDefaultValues)
        MetalBindDefaultVertexValues(*device);
    if (MetalPrepareDraw(*device, layout, channels) != 1)
        return;
    MTLRenderCommandEncoder* encoder = CurrentEncoder();
    if (encoder == nullptr)
        return;
    const int vertices = m_LastChunkVertexCount, indices = m_LastChunkIndexCount;
    int primitives = 0;
    const auto indexed = [&](MTLPrimitiveType type) {
        encoder->drawIndexedPrimitives(type, uint32_t(indices), MTLIndexTypeUInt16, m_IndexBuffer, m_ChunkIndexOffset);
    };
    switch (m_LastChunkTopology)
    {
    case kChunkStrip:
        encoder->drawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, uint32_t(vertices));
        // In a strip, each vertex after the first two completes one triangle.
        primitives = vertices - 2;
        break;
    case kChunkQuads:
    {
        // The quad buffer holds 16,380 quads; more would read past it.
        const int quads = std::min(vertices / 4, 16380);
        EnsureQuadIndexBuffer();
        encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, uint32_t(quads * 6), MTLIndexTypeUInt16,
                                       m_QuadIndexBuffer, 0);
        primitives = quads * 2;
        break;
    }
    case kChunkIndexedStrip:
        indexed(MTLPrimitiveTypeTriangleStrip);
        primitives = indices - 2;
        break;
    case kChunkLines:
        indexed(MTLPrimitiveTypeLine);
        primitives = indices / 2;
        break;
    case kChunkPoints:
        indexed(MTLPrimitiveTypePoint);
        primitives = indices;
        break;
    case kChunkTriangles:
    case kChunkIndexedTriangles:
        indexed(MTLPrimitiveTypeTriangle);
        primitives = indices / 3;
        break;
    default:
        indexed(MTLPrimitiveTypeTriangle);
        break;
    }
    device->CountMetalDraw(primitives, vertices);
}

// Copies finished vertex records into the dynamic vertex buffer and draws them at once, with no
// lock. It overwrites the stride and vertex offset remembered for the last chunk, so a chunk that
// is still waiting must be drawn before this is called.
void DynamicMetalVBO::DrawImmediate(int primitive, int texcoordCount, const ShaderChannelBinding& binding,
                                    int vertexCount, const void* vertices)
{
    if (vertexCount <= 0 || vertices == nullptr)
        return;
    m_LastChunkStride = kImmediateVertexBytes;
    m_VertexOffset = (m_VertexOffset + 63) & ~63u;
    const uint32_t bytes = uint32_t(vertexCount) * kImmediateVertexBytes;
    if (!ReserveDynamicSpace(m_VertexBuffer, m_VertexCapacity, m_VertexOffset, bytes))
        return;
    std::memcpy(MetalBufferContents(m_VertexBuffer, m_VertexOffset), vertices, bytes);
    m_ChunkVertexOffset = m_VertexOffset;
    // The room is claimed before the draw is prepared, so it stays used up even if one of the
    // returns below is taken.
    m_VertexOffset += bytes;
    GfxDeviceMetal* device = MetalDrawDevice();
    if (device == nullptr)
        return;
    MetalSetVertexStream(*device, m_VertexBuffer, m_ChunkVertexOffset, 0);
    // Without fixed-function sets the program's own texture-coordinate
    // inputs (slots 5-12, unit by unit) say which sets it reads.
    const uint32_t texcoordUnits =
        texcoordCount <= 0 ? (binding.GetTargetMask() >> kVertexInputTexCoord0) & 0xFFu : 0u;
    const MetalVertexLayout* layout = device->VertexLayouts().ForImmediate(*device, texcoordCount,
                                                                           binding.GetSourceMask(), texcoordUnits);
    if (layout != nullptr && layout->readsDefaultValues)
        MetalBindDefaultVertexValues(*device);
    if (MetalPrepareDraw(*device, layout, binding) != 1)
        return;
    MTLRenderCommandEncoder* encoder = CurrentEncoder();
    if (encoder == nullptr)
        return;
    int primitives = 0;
    // The values 0 to 3 mean triangles, strip, quads and lines. Another value encodes no draw and
    // counts no primitives.
    switch (primitive)
    {
    case 0:
        encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, uint32_t(vertexCount));
        primitives = vertexCount / 3;
        break;
    case 1:
        encoder->drawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, uint32_t(vertexCount));
        primitives = vertexCount - 2;
        break;
    case 2:
    {
        // Leftover vertices are dropped, so 10 vertices draw 2 quads. The cap keeps the draw
        // inside the prepared index buffer.
        const int quads = std::min(vertexCount / 4, 16380);
        EnsureQuadIndexBuffer();
        encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, uint32_t(quads * 6), MTLIndexTypeUInt16,
                                       m_QuadIndexBuffer, 0);
        primitives = vertexCount / 2;
        break;
    }
    case 3:
        encoder->drawPrimitives(MTLPrimitiveTypeLine, 0, uint32_t(vertexCount));
        primitives = vertexCount / 2;
        break;
    default:
        break;
    }
    device->CountMetalDraw(primitives, vertexCount);
}
