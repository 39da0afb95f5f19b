// VertexData: the per-vertex channels of one mesh in one block, interleaved
// into up to four streams. It decides where each channel of each vertex lies,
// in which format, how the block is rebuilt when count, channels, grouping or
// formats change, and how it is stored.
#pragma once

#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <cstring>
#include <vector>

enum VertexChannel
{
    kVertexChannelPosition = 0,
    kVertexChannelNormal = 1,
    kVertexChannelColor = 2,
    kVertexChannelUV = 3,
    kVertexChannelUV2 = 4,
    kVertexChannelTangent = 5,
    kVertexChannelCount = 6
};

enum : uint32_t
{
    kVertexMaskPosition = 1u << kVertexChannelPosition,
    kVertexMaskNormal = 1u << kVertexChannelNormal,
    kVertexMaskColor = 1u << kVertexChannelColor,
    kVertexMaskUV = 1u << kVertexChannelUV,
    kVertexMaskUV2 = 1u << kVertexChannelUV2,
    kVertexMaskTangent = 1u << kVertexChannelTangent,
    kVertexMaskAll = 0x3F
};

enum ChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
    kChannelFormatCount = 4
};

enum
{
    kVertexStreamCount = 4,
    kMaxVertexComponents = 4
};

// Bytes of one component of a format; formats outside the table give 0.
int GetChannelFormatSize(int format);

struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0; // 0: the channel is absent

    bool IsValid() const { return dimension != 0; }
    bool operator==(const ChannelInfo&) const = default;

    static const char* GetTypeString() { return "ChannelInfo"; }
    static constexpr size_t kMinStoredSize = 4;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream", kMetaFlag1);
        transfer.Transfer(offset, "offset", kMetaFlag1);
        transfer.Transfer(format, "format", kMetaFlag1);
        transfer.Transfer(dimension, "dimension", kMetaFlag1);
    }
};

struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint16_t frequency = 0;
    uint8_t stride = 0;
    uint8_t dividerOp = 0;

    bool operator==(const StreamInfo&) const = default;

    static const char* GetTypeString() { return "StreamInfo"; }
    static constexpr size_t kMinStoredSize = 12;
    // The stored order differs from the memory order.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(channelMask, "channelMask", kMetaFlag1);
        transfer.Transfer(offset, "offset", kMetaFlag1);
        transfer.Transfer(stride, "stride", kMetaFlag1);
        transfer.Transfer(dividerOp, "dividerOp", kMetaFlag1);
        transfer.Transfer(frequency, "frequency", kMetaFlag1);
    }
};

// Which channels go into which stream.
struct VertexStreamLayout
{
    uint32_t channelMasks[kVertexStreamCount];
};

struct VertexChannelFormat
{
    uint8_t format;
    uint8_t dimension;
};

// One (format, dimension) pair per channel.
struct VertexChannelFormats
{
    VertexChannelFormat channels[kVertexChannelCount];
};

extern const VertexStreamLayout kDefaultStreamLayout;
extern const VertexStreamLayout kSplitStreamLayout;
extern const VertexChannelFormats kFullPrecisionChannelFormats;
extern const VertexChannelFormats kHalfChannelFormats;
extern const VertexChannelFormats kByteNormalChannelFormats;

// Where the channels of a block are: the records that ConvertChannels reads.
struct VertexLayoutView
{
    const ChannelInfo* channels;
    const StreamInfo* streams;
};

// Exact widening of a 16-bit float.
float HalfToFloat(uint16_t half);

class VertexData
{
public:
    VertexData() = default;
    ~VertexData() { FreeData(); }
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    void ComputeLayout(uint32_t channelMask, uint32_t vertexCount, const VertexStreamLayout& streamLayout,
                       const VertexChannelFormats& formats);
    void Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamLayout& streamLayout,
                const VertexChannelFormats& formats);
    bool StreamsFitLayout(const VertexStreamLayout& streamLayout) const;
    bool FormatsMatch(const VertexChannelFormats& formats) const;
    VertexStreamLayout GetStreamMasks() const;
    VertexChannelFormats GetChannelFormats() const;

    static void ConvertChannels(uint32_t vertexCount, uint32_t channelMask, VertexLayoutView source,
                                const uint8_t* sourceData, VertexLayoutView destination, uint8_t* destinationData);
    void CopyChannelsFrom(uint32_t vertexCount, uint32_t channelMask, const VertexData& source);
    void Swap(VertexData& other);
    // Frees the block and the kept spare.
    void FreeData();
    // No channels and no vertices; the block (and the spare) stay for the
    // layout that comes next (a mesh that a script clears and builds again
    // every frame allocates nothing once its blocks have grown).
    void ClearKeepingBlock();

    // Null when the channel is absent.
    uint8_t* GetChannelPointer(int channel, int& outStride) const;
    uint8_t* GetChannelEnd(int channel) const;
    template<class T>
    T* GetChannel(int channel, int& outStride) const { return reinterpret_cast<T*>(GetChannelPointer(channel, outStride)); }

    bool HasChannel(int channel) const { return m_Channels[channel].dimension != 0; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetDataPtr() const { return m_Data; }
    VertexLayoutView GetLayoutView() const { return VertexLayoutView{ m_Channels, m_Streams }; }

    // The bytes the layout needs: the end of the last stream.
    uint32_t ComputeLayoutEnd() const;
    // Stored formats and dimensions inside the tables, strides that fit a
    // byte, and a block that holds every stream of every vertex.
    bool IsConsistent() const;
    // Set by a read that refused the stored data (the vertex data is left empty).
    bool ReadFailed() const { return m_ReadFailed; }

    static const char* GetTypeString() { return "VertexData"; }
    static constexpr size_t kMinStoredSize = 20;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void AllocateData(uint32_t size);
    bool StoredLayoutValid() const;
    void MakeEmpty();

    ChannelInfo m_Channels[kVertexChannelCount];
    StreamInfo m_Streams[kVertexStreamCount];
    uint32_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
    // Bytes the block holds (at least m_DataSize + 16): a rebuild of the same
    // layout that needs no more keeps the block.
    uint32_t m_Capacity = 0;
    // A block kept from a change of layout (which needs the old and the new
    // block at once) for the next one: a rebuild that adds its channels one
    // by one goes back and forth between the two. Null for none.
    uint8_t* m_Spare = nullptr;
    uint32_t m_SpareCapacity = 0;
    bool m_ReadFailed = false;
    void KeepAsSpare(uint8_t* block, uint32_t capacity);
};

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", kMetaFlag1);
    transfer.Transfer(m_VertexCount, "m_VertexCount", kMetaFlag1);
    std::vector<ChannelInfo> channels(m_Channels, m_Channels + kVertexChannelCount);
    std::vector<StreamInfo> streams(m_Streams, m_Streams + kVertexStreamCount);
    transfer.Transfer(channels, "m_Channels", kMetaFlag1);
    transfer.Transfer(streams, "m_Streams", kMetaFlag1);

    if constexpr (TransferFunction::kIsReading)
    {
        m_ReadFailed = false;
        if (channels.size() == kVertexChannelCount)
            std::copy(channels.begin(), channels.end(), m_Channels);
        if (streams.size() == kVertexStreamCount)
            std::copy(streams.begin(), streams.end(), m_Streams);
        else
            std::fill(m_Streams, m_Streams + kVertexStreamCount, StreamInfo{});

        bool valid = StoredLayoutValid();
        if (valid)
        {
            VertexStreamLayout masks = GetStreamMasks();
            uint32_t all = masks.channelMasks[0] | masks.channelMasks[1] | masks.channelMasks[2] | masks.channelMasks[3];
            if (all != 0)
                ComputeLayout(all, m_VertexCount, masks, GetChannelFormats());
            else
                ComputeLayout(m_CurrentChannels, m_VertexCount, kDefaultStreamLayout, kFullPrecisionChannelFormats);
        }
        // The layout's own size bounds the block: a shorter stored block (or a
        // count past the object's end) is refused before anything is allocated.
        int32_t length = transfer.ReadRawBlockLength();
        uint64_t needed = valid ? (uint64_t)ComputeLayoutEnd() : 0;
        FreeData();
        if (!valid || (uint64_t)length < needed)
        {
            transfer.ReadRawBlock((size_t)length, nullptr);
            MakeEmpty();
            m_ReadFailed = true;
            return;
        }
        m_DataSize = (uint32_t)length;
        AllocateData(m_DataSize);
        transfer.ReadRawBlock((size_t)length, m_Data);
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        // A block already handed to the device and dropped is stored empty.
        uint32_t size = m_Data != nullptr ? m_DataSize : 0;
        transfer.WriteRawBlockLength((int32_t)size);
        transfer.WriteRawBlock(size, m_Data);
    }
    else if constexpr (TransferFunction::kIsDescribingLayout)
    {
        transfer.DescribeRawBytes("m_DataSize", kMetaFlag1);
        transfer.ClearRawBytesMark();
    }
}
