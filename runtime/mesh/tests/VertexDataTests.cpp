// Vertex data: layouts, rebuilds that keep values, format conversion and the
// stored form's checks.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/mesh/VertexData.h"
#include "runtime/mesh/tests/MeshTestSupport.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Exercises VertexData from the outside: expected layouts are compared as text, values are written
// through typed channel pointers and read back after a Resize, and stored forms are put together
// by hand and read through a BinaryReadTransfer. Offsets, StoredVertexData and ReadStored carry
// that work, so a test case is mostly a row of inputs and expected results. Each test builds its
// own objects and none relies on another having run. Channel pointers are fetched again after a
// Resize, because the block behind them may have been replaced.
std::string Offsets(const VertexData& data)
{
    // "1@0:12" reads as channel 1 in stream 0 at byte 12, and "s0=0/40" as stream 0 starting at
    // byte 0 with a stride of 40. Absent channels are skipped but unused streams are still
    // printed, so a stray offset in one of them fails the comparison.
    std::string out;
    for (int c = 0; c < kVertexChannelCount; ++c)
        if (data.HasChannel(c))
            out += std::to_string(c) + "@" + std::to_string(data.GetChannel(c).stream) + ":" +
                   std::to_string(data.GetChannel(c).offset) + " ";
    for (int s = 0; s < kVertexStreamCount; ++s)
        out += "s" + std::to_string(s) + "=" + std::to_string(data.GetStream(s).offset) + "/" +
               std::to_string(data.GetStream(s).stride) + " ";
    return out + "size " + std::to_string(data.GetDataSize());
}
} // namespace

TEST(VertexData, LayoutsPlaceChannelsInStreams)
{
    struct Case
    {
        const char* name;
        uint32_t mask;
        uint32_t count;
        const VertexStreamLayout* layout;
        const char* expected;
    };
    // In the split case stream 0 takes 3 * 40 = 120 bytes and stream 1 starts at the rounded-up
    // 128; its 3 * 20 bytes end at 188, so the tail is not padded. With no vertices the offsets
    // and strides are still worked out, and just the size is 0.
    const Case cases[] = {
        { "all channels, one stream", 0x3F, 10, &kDefaultStreamLayout,
          "0@0:0 1@0:12 2@0:24 3@0:28 4@0:36 5@0:44 s0=0/60 s1=0/0 s2=0/0 s3=0/0 size 600" },
        { "all channels, split", 0x3F, 3, &kSplitStreamLayout,
          "0@0:0 1@0:12 2@1:0 3@1:4 4@1:12 5@0:24 s0=0/40 s1=128/20 s2=0/0 s3=0/0 size 188" },
        { "no vertices", 0x3F, 0, &kSplitStreamLayout,
          "0@0:0 1@0:12 2@1:0 3@1:4 4@1:12 5@0:24 s0=0/40 s1=0/20 s2=0/0 s3=0/0 size 0" },
        { "bits outside the layout dropped", 0x7F, 1, &kDefaultStreamLayout,
          "0@0:0 1@0:12 2@0:24 3@0:28 4@0:36 5@0:44 s0=0/60 s1=0/0 s2=0/0 s3=0/0 size 60" },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        VertexData data;
        data.Resize(test.count, test.mask, *test.layout, kFullPrecisionChannelFormats);
        EXPECT_EQ(Offsets(data), test.expected);
        // Holds for the case with no vertices too: an empty layout still has a block, while a null
        // pointer is what a failed read leaves behind.
        EXPECT_NE(data.GetDataPtr(), nullptr);
        EXPECT_EQ(data.GetChannelMask(), test.mask & kVertexMaskAll);
    }
}

TEST(VertexData, ShrinkingKeepsValuesAndChangingLayoutConverts)
{
    VertexData data;
    data.Resize(10, kVertexMaskPosition | kVertexMaskUV, kDefaultStreamLayout, kFullPrecisionChannelFormats);
    int stride = 0;
    float* positions = data.GetChannel<float>(kVertexChannelPosition, stride);
    // Position (3 floats) and uv (2 floats) are interleaved, so five floats per vertex written
    // from the position pointer fill both. Vertex 3 gets 30 to 34, with its uv in 33 and 34.
    for (int v = 0; v < 10; ++v)
        for (int k = 0; k < 5; ++k)
            positions[v * 5 + k] = (float)(v * 10 + k);
    data.Resize(4, data.GetChannelMask(), kDefaultStreamLayout, kFullPrecisionChannelFormats);
    positions = data.GetChannel<float>(kVertexChannelPosition, stride);
    EXPECT_EQ(positions[3 * 5 + 4], 34.0f);
    // Adding a colour moves uv; the kept channels keep their values.
    data.Resize(4, data.GetChannelMask() | kVertexMaskColor, kSplitStreamLayout, kFullPrecisionChannelFormats);
    float* uv = data.GetChannel<float>(kVertexChannelUV, stride);
    // In the split layout uv shares stream 1 with the 4-byte colour: 4 + 8 = 12 bytes, so the
    // checks below step three floats per vertex.
    EXPECT_EQ(stride, 12);
    EXPECT_EQ(uv[3 * 3 + 0], 33.0f);
    EXPECT_EQ(uv[3 * 3 + 1], 34.0f);
    EXPECT_EQ(data.GetChannel<float>(kVertexChannelPosition, stride)[3 * 3 + 2], 32.0f);
}

TEST(VertexData, ConversionsToFullPrecision)
{
    // Half normals (4 components) and byte tangents into full precision.
    VertexData reduced;
    reduced.Resize(1, kVertexMaskPosition | kVertexMaskNormal | kVertexMaskUV | kVertexMaskTangent, kDefaultStreamLayout,
                   kByteNormalChannelFormats);
    int stride = 0;
    uint8_t* tangent = reduced.GetChannel<uint8_t>(kVertexChannelTangent, stride);
    tangent[0] = 255, tangent[1] = 0, tangent[2] = 128, tangent[3] = 255;
    uint16_t* uv = reduced.GetChannel<uint16_t>(kVertexChannelUV, stride);
    uv[0] = 0x3C00; // 1
    uv[1] = 0x0001; // the smallest subnormal half
    reduced.Resize(1, reduced.GetChannelMask(), kDefaultStreamLayout, kFullPrecisionChannelFormats);
    const float* t = reduced.GetChannel<float>(kVertexChannelTangent, stride);
    EXPECT_EQ(t[0], 1.0f);
    EXPECT_EQ(t[1], -1.0f);
    // A byte b maps to 2 * b / 255 - 1: 255 gives 1, 0 gives -1, and 128 gives about 0.0039216, as
    // no byte lands exactly on zero.
    EXPECT_NEAR(t[2], 0.0039216f, 1e-6f);
    const float* u = reduced.GetChannel<float>(kVertexChannelUV, stride);
    EXPECT_EQ(u[0], 1.0f);
    // Fails if subnormal halves are flushed to zero instead of being scaled.
    EXPECT_EQ(u[1], std::ldexp(1.0f, -24));

    struct HalfCase
    {
        uint16_t half;
        float value;
    };
    // Every finite half fits a float exactly, so equality is the right check. For 0x3555 the
    // exponent gives 0.25 and the fraction 1 + 341/1024, which makes 0.333251953125.
    const HalfCase halves[] = { { 0x8000, -0.0f }, { 0x7C00, INFINITY }, { 0xC000, -2.0f }, { 0x3555, 0.333251953125f } };
    for (const HalfCase& test : halves)
        EXPECT_EQ(HalfToFloat(test.half), test.value) << test.half;
    // NaN never equals itself, and -0.0f compares equal to 0.0f, so these two need isnan and
    // signbit.
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
}

TEST(VertexData, ConvertingFloatToHalfIsRefusedPerChannel)
{
    VertexData full;
    full.Resize(2, kVertexMaskPosition | kVertexMaskUV, kDefaultStreamLayout, kFullPrecisionChannelFormats);
    LogCapture log;
    full.Resize(2, full.GetChannelMask(), kDefaultStreamLayout, kHalfChannelFormats);
    // Two channels and two vertices but a single message: the refusal is reported for the channel
    // that cannot be converted, not for each vertex.
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_NE(log.Messages()[0].find("Unsupported conversion of vertex formats"), std::string::npos);

    // The refused channel's bytes are cleared, never left as allocated.
    VertexData half;
    half.ComputeLayout(kVertexMaskPosition | kVertexMaskUV, 2, kDefaultStreamLayout, kHalfChannelFormats);
    // The 0xCD fill tells a cleared byte from one that was never written.
    std::vector<uint8_t> block(half.GetDataSize(), 0xCD);
    VertexData::ConvertChannels(2, kVertexMaskUV, full.GetLayoutView(), full.GetDataPtr(), half.GetLayoutView(), block.data());
    const size_t uvOffset = (size_t)half.GetChannel(kVertexChannelUV).offset;
    // Two half components make 4 bytes of uv per vertex; the stride steps over the position bytes,
    // which this conversion was not asked to touch.
    for (int v = 0; v < 2; ++v)
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(block[uvOffset + (size_t)v * half.GetStream(0).stride + (size_t)b], 0) << v << " " << b;
}

namespace
{
struct VertexDataHolder
{
    VertexData data;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(data, "m_VertexData"); }
};

std::string Words(std::initializer_list<uint32_t> words)
{
    std::string out;
    // The length is passed explicitly, so zero bytes inside a word do not end the string.
    for (uint32_t word : words)
        out.append(reinterpret_cast<const char*>(&word), 4);
    return out;
}

// A stored vertex data: mask, count, 6 channels (4 bytes each), 4 streams (12 bytes each), then the block.
std::string StoredVertexData(uint32_t mask, uint32_t count, const uint8_t channels[6][4], const uint32_t streamMasks[4],
                             uint32_t blockSize)
{
    std::string out = Words({ mask, count, 6 });
    for (int c = 0; c < 6; ++c)
        out.append(reinterpret_cast<const char*>(channels[c]), 4);
    out += Words({ 4 });
    // Just the mask of a stream is filled in. The two words after it stay 0, and the reads below
    // must still arrive at the right layout.
    for (int s = 0; s < 4; ++s)
        out += Words({ streamMasks[s], 0, 0 });
    out += Words({ blockSize }) + std::string((blockSize + 3) & ~3u, '\x01');
    return out;
}

void ReadStored(const std::string& stored, VertexData& data)
{
    TestMemoryBlocks blocks(stored, 64);
    BinaryReadTransfer read(0);
    read.GetCursor().Begin(blocks.Reader(), 0, stored.size());
    read.Transfer(data, "m_VertexData");
}
} // namespace

TEST(VertexData, StoredLayoutsAreRecomputedAndCheckedBeforeAllocating)
{
    const uint8_t none[6][4] = {};
    // The four bytes of a channel are stream, offset, format and dimension; a dimension of 0 marks
    // the channel as absent.
    const uint8_t full[6][4] = { { 0, 0, 0, 3 }, { 0, 12, 0, 3 }, {}, { 0, 24, 0, 2 }, {}, {} };
    uint8_t badFormat[6][4] = { { 0, 0, 7, 3 } };
    uint8_t badDimension[6][4] = { { 0, 0, 0, 9 } };
    const uint32_t noStreams[4] = {};
    const uint32_t positionStream[4] = { 1, 0, 0, 0 };
    struct Case
    {
        const char* name;
        std::string stored;
        uint32_t mask;
        uint32_t dataSize;
        bool failed;
    };
    // Mask 0x0B is channels 0, 1 and 3: 12 + 12 + 8 = 32 bytes, so two vertices need 64 and a
    // block of 60 is refused. In the second case the stream mask names channel 0 alone, so two
    // vertices take 24 bytes although more channels are described.
    const Case cases[] = {
        { "stream masks 0: from the current channels", StoredVertexData(0x0B, 2, none, noStreams, 64), 0x0B, 64, false },
        { "recomputed from stored streams", StoredVertexData(0, 2, full, positionStream, 24), 0x01, 24, false },
        { "block shorter than the layout", StoredVertexData(0x0B, 2, none, noStreams, 60), 0, 0, true },
        { "unknown format", StoredVertexData(0, 1, badFormat, positionStream, 64), 0, 0, true },
        { "dimension above 4", StoredVertexData(0, 1, badDimension, positionStream, 64), 0, 0, true },
        { "stream names an absent channel", StoredVertexData(0, 1, none, positionStream, 64), 0, 0, true },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        VertexData data;
        ReadStored(test.stored, data);
        EXPECT_EQ(data.GetChannelMask(), test.mask);
        EXPECT_EQ(data.GetDataSize(), test.dataSize);
        EXPECT_EQ(data.ReadFailed(), test.failed);
        EXPECT_EQ(data.GetDataPtr() == nullptr, test.failed);
    }
}
