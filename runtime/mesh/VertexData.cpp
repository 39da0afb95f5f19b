// Vertex data layout, rebuilds and format conversion.
#include "runtime/mesh/VertexData.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"

#include <algorithm>

namespace
{
// Computes where each vertex channel lies in a single memory block and moves the data when that
// layout changes. ComputeLayout writes only the channel and stream records; Resize saves the old
// records, calls it, and then keeps, grows or replaces the block, with ConvertChannels carrying
// over the channels present on both sides. A replaced block is kept as a spare, so alternating
// layouts can reuse memory. Records, block and capacities describe each other and have to change
// together. The validity checks guard layouts that come from stored data.
const uint8_t kChannelFormatSizes[kChannelFormatCount] = { 4, 2, 4, 1 };
const char kUnsupportedConversion[] = "Unsupported conversion of vertex formats";

// 120 becomes 128, while 128 stays as it is.
inline uint32_t RoundUp16(uint32_t value) { return (value + 15u) & ~15u; }

// The size is a compile-time constant, so the copy can become plain moves, and memcpy puts no
// alignment demand on either pointer.
template<size_t N>
inline void CopyFixed(uint8_t* destination, const uint8_t* source) { memcpy(destination, source, N); }
} // namespace

// All channels interleave in stream 0; the other streams stay empty.
const VertexStreamLayout kDefaultStreamLayout = { { kVertexMaskAll, 0, 0, 0 } };
const VertexStreamLayout kSplitStreamLayout = {
    { kVertexMaskPosition | kVertexMaskNormal | kVertexMaskTangent, kVertexMaskColor | kVertexMaskUV | kVertexMaskUV2, 0, 0 }
};
// The entries follow the VertexChannel order, so tangent comes last. A colour is one component of
// 4 bytes. With all channels a vertex takes 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes.
const VertexChannelFormats kFullPrecisionChannelFormats = { { { kChannelFormatFloat, 3 }, { kChannelFormatFloat, 3 },
                                                              { kChannelFormatColor, 1 }, { kChannelFormatFloat, 2 },
                                                              { kChannelFormatFloat, 2 }, { kChannelFormatFloat, 4 } } };
// Four halves per normal make 8 bytes, so each channel stays a multiple of 4 bytes. A full vertex
// takes 40 bytes.
const VertexChannelFormats kHalfChannelFormats = { { { kChannelFormatFloat, 3 }, { kChannelFormatFloat16, 4 },
                                                     { kChannelFormatColor, 1 }, { kChannelFormatFloat16, 2 },
                                                     { kChannelFormatFloat16, 2 }, { kChannelFormatFloat16, 4 } } };
// Normal and tangent shrink to 4 bytes each, which brings a full vertex to 32 bytes.
const VertexChannelFormats kByteNormalChannelFormats = { { { kChannelFormatFloat, 3 }, { kChannelFormatByte, 4 },
                                                           { kChannelFormatColor, 1 }, { kChannelFormatFloat16, 2 },
                                                           { kChannelFormatFloat16, 2 }, { kChannelFormatByte, 4 } } };

int GetChannelFormatSize(int format)
{
    return format >= 0 && format < kChannelFormatCount ? kChannelFormatSizes[format] : 0;
}

float HalfToFloat(uint16_t half)
{
    uint32_t sign = (uint32_t)(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    // Infinity and NaN: the exponent becomes all ones in the float too, and the mantissa bits of a
    // NaN are kept.
    if (exponent == 0x1F)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // A subnormal half: normalise it into a normal float.
        int shift = 0;
        // Ends because the mantissa is not zero here. Half 0x0001 needs 10 shifts, so its exponent
        // is 113 - 10 = 103 and the value 2^-24.
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            ++shift;
        }
        // The leading one is implicit in a normal float and must not reach the mantissa bits.
        mantissa &= 0x3FFu;
        bits = sign | ((uint32_t)(113 - shift) << 23) | (mantissa << 13);
    }
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// Rewrites the records, counts and sizes but leaves the block alone. Until the caller has fitted
// the block, m_Data still holds bytes in the old layout, so whoever needs those must copy the old
// records first.
void VertexData::ComputeLayout(uint32_t channelMask, uint32_t vertexCount, const VertexStreamLayout& streamLayout,
                               const VertexChannelFormats& formats)
{
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint32_t runningOffset = 0;
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo{};
        // A requested channel that no stream of the layout names is dropped, and m_CurrentChannels
        // ends up without it.
        stream.channelMask = streamLayout.channelMasks[s] & channelMask;
        if (stream.channelMask == 0)
            continue;
        m_CurrentChannels |= stream.channelMask;
        uint32_t stride = 0;
        // Channels sit within a vertex in index order. In one full-precision stream the offsets
        // are 0, 12, 24, 28, 36 and 44.
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if ((stream.channelMask & (1u << c)) == 0)
                continue;
            ChannelInfo& channel = m_Channels[c];
            channel.stream = (uint8_t)s;
            channel.offset = (uint8_t)stride;
            channel.format = formats.channels[c].format;
            channel.dimension = formats.channels[c].dimension;
            stride += (uint32_t)GetChannelFormatSize(channel.format) * channel.dimension;
        }
        stream.stride = (uint8_t)stride;
        // Split full-precision streams have strides 40 and 20. With 3 vertices the first ends at
        // 120, the second starts at 128, and the data size is 188.
        stream.offset = RoundUp16(runningOffset);
        runningOffset = stream.offset + stride * vertexCount;
        m_VertexSize += stride;
    }
    // Records of absent channels are reset, so that dimension 0 marks them and Resize can compare
    // layouts record by record.
    for (int c = 0; c < kVertexChannelCount; ++c)
        if ((m_CurrentChannels & (1u << c)) == 0)
            m_Channels[c] = ChannelInfo{};
    m_DataSize = runningOffset;
}

// Sums in 64 bits and saturates, so a huge count cannot wrap round to a small size. This may be
// less than m_DataSize, which after a read is the stored block's length.
uint32_t VertexData::ComputeLayoutEnd() const
{
    uint64_t end = 0;
    for (const StreamInfo& stream : m_Streams)
        if (stream.channelMask != 0)
            end = std::max<uint64_t>(end, (uint64_t)stream.offset + (uint64_t)stream.stride * m_VertexCount);
    return end > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)end;
}

// Overwrites m_Data without freeing it, so the caller must have saved or released the old block.
// The 16 extra bytes are part of the capacity, and Resize adds the same 16 when it checks whether
// a block is large enough.
void VertexData::AllocateData(uint32_t size)
{
    m_Data = (uint8_t*)LabelAllocAligned((size_t)size + 16, 32, kMemVertexData, kAllocateOptionNone, __FILE__, __LINE__);
    m_Capacity = size + 16;
}

// Leaves the records, the vertex count and m_DataSize as they are: a read computes its layout
// first and then calls this to replace only the memory.
void VertexData::FreeData()
{
    if (m_Data != nullptr)
        LabelFree(m_Data, kMemVertexData);
    m_Data = nullptr;
    m_Capacity = 0;
    if (m_Spare != nullptr)
        LabelFree(m_Spare, kMemVertexData);
    m_Spare = nullptr;
    m_SpareCapacity = 0;
}

// Takes ownership of block, which is either stored or freed here. On equal capacities the spare
// already held stays.
void VertexData::KeepAsSpare(uint8_t* block, uint32_t capacity)
{
    // The larger of the two is kept.
    if (m_Spare != nullptr && m_SpareCapacity >= capacity)
    {
        LabelFree(block, kMemVertexData);
        return;
    }
    if (m_Spare != nullptr)
        LabelFree(m_Spare, kMemVertexData);
    m_Spare = block;
    m_SpareCapacity = capacity;
}

void VertexData::ClearKeepingBlock()
{
    uint8_t* block = m_Data;
    const uint32_t capacity = m_Capacity;
    uint8_t* spare = m_Spare;
    const uint32_t spareCapacity = m_SpareCapacity;
    // The blocks are hidden from MakeEmpty, which would free them through FreeData, and put back
    // afterwards.
    m_Data = m_Spare = nullptr;
    m_Capacity = m_SpareCapacity = 0;
    MakeEmpty();
    m_Data = block;
    m_Capacity = capacity;
    m_Spare = spare;
    m_SpareCapacity = spareCapacity;
}

void VertexData::MakeEmpty()
{
    FreeData();
    std::fill(m_Channels, m_Channels + kVertexChannelCount, ChannelInfo{});
    std::fill(m_Streams, m_Streams + kVertexStreamCount, StreamInfo{});
    m_VertexSize = m_CurrentChannels = m_VertexCount = m_DataSize = 0;
}

// Keeps the data of channels found in both layouts, for the vertices that remain. Nothing is
// written to added channels or added vertices, which are left for the caller to fill. The cases
// run from cheapest to dearest: same layout, nothing to carry over, spare block, new block.
void VertexData::Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamLayout& streamLayout,
                        const VertexChannelFormats& formats)
{
    ChannelInfo oldChannels[kVertexChannelCount];
    StreamInfo oldStreams[kVertexStreamCount];
    std::copy(m_Channels, m_Channels + kVertexChannelCount, oldChannels);
    std::copy(m_Streams, m_Streams + kVertexStreamCount, oldStreams);
    uint8_t* oldData = m_Data;
    uint32_t oldCount = m_VertexCount;
    uint32_t oldMask = m_CurrentChannels;

    ComputeLayout(channelMask, vertexCount, streamLayout, formats);

    // Stream offsets take part in the comparison. Growing a split layout from 3 to 4 vertices
    // moves its second stream from 128 to 160, so that counts as a new layout, while a single
    // stream stays at offset 0 for any count.
    bool sameLayout = std::equal(m_Channels, m_Channels + kVertexChannelCount, oldChannels) &&
                      std::equal(m_Streams, m_Streams + kVertexStreamCount, oldStreams);
    if (oldData != nullptr && sameLayout)
    {
        // Meshes rebuilt every frame shrink to 0 and grow again: a block that
        // is large enough stays, so its memory is not given back and touched anew.
        if ((uint64_t)m_DataSize + 16 > m_Capacity)
        {
            m_Data = (uint8_t*)LabelRealloc(oldData, (size_t)m_DataSize + 16, 32, kMemVertexData, kAllocateOptionNone,
                                            __FILE__, __LINE__);
            m_Capacity = m_DataSize + 16;
        }
        return;
    }
    const uint32_t oldCapacity = m_Capacity;
    // Zero when no vertex survives or no channel is common, as after ClearKeepingBlock.
    const uint32_t converted = std::min(oldCount, vertexCount) != 0 ? oldMask & m_CurrentChannels : 0;
    if (oldData != nullptr && converted == 0 && (uint64_t)m_DataSize + 16 <= oldCapacity)
        return; // nothing to carry over: the block serves the new layout as it is
    if (m_Spare != nullptr && (uint64_t)m_DataSize + 16 <= m_SpareCapacity)
    {
        m_Data = m_Spare;
        m_Capacity = m_SpareCapacity;
        // The spare is now the live block. Were it still listed as the spare, KeepAsSpare below
        // could free it.
        m_Spare = nullptr;
        m_SpareCapacity = 0;
    }
    else
    {
        m_Data = nullptr;
        AllocateData(m_DataSize);
    }
    if (oldData != nullptr)
    {
        // The old data is read through the saved records, as the members already describe the new
        // layout. Source and destination are separate blocks because vertices change place.
        ConvertChannels(std::min(oldCount, vertexCount), converted, VertexLayoutView{ oldChannels, oldStreams },
                        oldData, GetLayoutView(), m_Data);
        // Comes after the conversion, since this may free the old block.
        KeepAsSpare(oldData, oldCapacity);
    }
}

// A subset test per stream: position alone fits the split layout, but a UV channel in stream 0
// does not.
bool VertexData::StreamsFitLayout(const VertexStreamLayout& streamLayout) const
{
    for (int s = 0; s < kVertexStreamCount; ++s)
        if ((m_Streams[s].channelMask & ~streamLayout.channelMasks[s]) != 0)
            return false;
    return true;
}

bool VertexData::FormatsMatch(const VertexChannelFormats& formats) const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        // Absent channels are not compared, so data without channels matches any formats.
        if (channel.dimension != 0 &&
            (channel.format != formats.channels[c].format || channel.dimension != formats.channels[c].dimension))
            return false;
    }
    return true;
}

// Returns a copy, so the masks can be passed to ComputeLayout while it overwrites the streams they
// came from.
VertexStreamLayout VertexData::GetStreamMasks() const
{
    VertexStreamLayout layout;
    for (int s = 0; s < kVertexStreamCount; ++s)
        layout.channelMasks[s] = m_Streams[s].channelMask;
    return layout;
}

// Absent channels come back with dimension 0, so a layout that adds a channel has to take its
// format from elsewhere.
VertexChannelFormats VertexData::GetChannelFormats() const
{
    VertexChannelFormats formats;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        bool present = m_Channels[c].dimension != 0;
        formats.channels[c] = VertexChannelFormat{ present ? m_Channels[c].format : (uint8_t)0, m_Channels[c].dimension };
    }
    return formats;
}

// Works one channel at a time, stepping through both blocks by their own strides. The channels in
// the mask must be present on both sides, and both blocks must hold vertexCount vertices.
void VertexData::ConvertChannels(uint32_t vertexCount, uint32_t channelMask, VertexLayoutView source,
                                 const uint8_t* sourceData, VertexLayoutView destination, uint8_t* destinationData)
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& from = source.channels[c];
        const ChannelInfo& to = destination.channels[c];
        const StreamInfo& fromStream = source.streams[from.stream];
        const StreamInfo& toStream = destination.streams[to.stream];
        const uint8_t* src = sourceData + fromStream.offset + from.offset;
        uint8_t* dst = destinationData + toStream.offset + to.offset;
        uint32_t srcStride = fromStream.stride;
        uint32_t dstStride = toStream.stride;
        if (from.format == to.format)
        {
            // Equal formats of different dimensions copy the smaller.
            uint32_t bytes = (uint32_t)GetChannelFormatSize(from.format) * std::min(from.dimension, to.dimension);
            // The usual sizes, such as a colour (4), a float UV (8) and a float position (12), get
            // loops with a fixed-size copy.
            if (bytes == 4)
                for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
                    CopyFixed<4>(dst, src);
            else if (bytes == 8)
                for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
                    CopyFixed<8>(dst, src);
            else if (bytes == 12)
                for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
                    CopyFixed<12>(dst, src);
            else
                for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
                    memcpy(dst, src, bytes);
            continue;
        }
        // Only widening to float is supported. Narrowing, such as float to half, ends in the error
        // below.
        if (to.format == kChannelFormatFloat && (from.format == kChannelFormatFloat16 || from.format == kChannelFormatByte))
        {
            int common = std::min(from.dimension, to.dimension);
            for (uint32_t v = 0; v < vertexCount; ++v, src += srcStride, dst += dstStride)
            {
                // Components the source lacks are written as 0: two halves widened to four floats
                // give x, y, 0, 0.
                float values[kMaxVertexComponents] = {};
                for (int i = 0; i < common; ++i)
                {
                    if (from.format == kChannelFormatFloat16)
                    {
                        uint16_t half;
                        memcpy(&half, src + 2 * i, 2);
                        values[i] = HalfToFloat(half);
                    }
                    else
                        values[i] = src[i] / 255.0f * 2.0f - 1.0f;
                }
                // Copied through a local array, as dst need not be aligned for float.
                memcpy(dst, values, sizeof(float) * std::min<int>(to.dimension, kMaxVertexComponents));
            }
            continue;
        }
        // The channel is refused; its bytes are cleared rather than left as
        // the allocator gave them, which getters and uploads would pass on.
        LogString(kLogModeError, kUnsupportedConversion);
        const uint32_t bytes = (uint32_t)GetChannelFormatSize(to.format) * to.dimension;
        for (uint32_t v = 0; v < vertexCount; ++v, dst += dstStride)
            memset(dst, 0, bytes);
    }
}

void VertexData::CopyChannelsFrom(uint32_t vertexCount, uint32_t channelMask, const VertexData& source)
{
    ConvertChannels(vertexCount, channelMask, source.GetLayoutView(), source.m_Data, GetLayoutView(), m_Data);
}

// Each capacity must travel with its block, because later rebuilds trust it when they decide
// whether the block is large enough.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_Capacity, other.m_Capacity);
    std::swap(m_Spare, other.m_Spare);
    std::swap(m_SpareCapacity, other.m_SpareCapacity);
    std::swap(m_ReadFailed, other.m_ReadFailed);
}

uint8_t* VertexData::GetChannelPointer(int channel, int& outStride) const
{
    const ChannelInfo& info = m_Channels[channel];
    if (info.dimension == 0 || m_Data == nullptr)
    {
        outStride = 0;
        return nullptr;
    }
    const StreamInfo& stream = m_Streams[info.stream];
    outStride = stream.stride;
    return m_Data + stream.offset + info.offset;
}

// The stop value for a loop that starts at the channel pointer and steps by stride. For offset 12,
// stride 40 and 3 vertices it lies at byte 132 of the stream, past the stream's 120 bytes, so it
// is for comparing only.
uint8_t* VertexData::GetChannelEnd(int channel) const
{
    int stride = 0;
    uint8_t* first = GetChannelPointer(channel, stride);
    return first != nullptr ? first + (size_t)m_VertexCount * stride : nullptr;
}

// Has to pass before ComputeLayout runs on stored records. At most 4 components of 4 bytes in 6
// channels keep a stride within 96, which fits its byte. The count limit works out at 22369621
// vertices, since 96 times that is just under 2^31.
bool VertexData::StoredLayoutValid() const
{
    // Formats and dimensions index tables and size strides: only the stored
    // values the tables know are taken.
    for (const ChannelInfo& channel : m_Channels)
        if (channel.dimension != 0 && (channel.format >= kChannelFormatCount || channel.dimension > kMaxVertexComponents))
            return false;
    for (int s = 0; s < kVertexStreamCount; ++s)
        if ((m_Streams[s].channelMask & ~kVertexMaskAll) != 0)
            return false;
    if ((m_CurrentChannels & ~kVertexMaskAll) != 0)
        return false;
    // Offsets are 32-bit: no count whose largest possible layout leaves that range.
    if ((uint64_t)m_VertexCount * kVertexChannelCount * kMaxVertexComponents * 4 > 0x7FFFFFFFu)
        return false;
    // A stream mask naming a channel whose stored record is absent would lay
    // out a channel of dimension 0 that readers then take as present.
    for (int s = 0; s < kVertexStreamCount; ++s)
        for (int c = 0; c < kVertexChannelCount; ++c)
            if ((m_Streams[s].channelMask & (1u << c)) != 0 && m_Channels[c].dimension == 0)
                return false;
    return true;
}

bool VertexData::IsConsistent() const
{
    if (!StoredLayoutValid())
        return false;
    // A missing block is accepted only when there are no vertices or no channels to hold.
    if (m_VertexCount > 0 && m_CurrentChannels != 0 && m_Data == nullptr)
        return false;
    return m_Data == nullptr || ComputeLayoutEnd() <= m_DataSize;
}
