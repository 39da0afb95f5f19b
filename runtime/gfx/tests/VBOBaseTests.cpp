// The vertex-buffer bases: the main-memory copy of BufferedVBO, stream locks,
// list membership, the channel table and quad expansion.
#include "runtime/gfx/VBO.h"
#include "runtime/gfx/VertexChannel.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// Tests the main-memory side of vertex buffers with a BufferedVBO subclass that has no GPU behind
// it. An upload records each stream's layout and then lets the base class copy the bytes into one
// block, where streams start at new offsets. TwoStreams supplies most of the input, and the tests
// read back offsets, sizes, pointers and lock states. Stream modes matter to the order of calls:
// they decide what a non-static copy keeps and which streams can be locked. The remaining tests
// cover list unlinking, quad expansion and the channel defaults.
class CopyingVBO : public BufferedVBO
{
public:
    void UploadVertexData(const VertexBufferData& data) override
    {
        // The source layout goes in before CopyAllStreams, which then replaces the offsets. A
        // stream at byte 100 of the source ends up at 112 in the copy.
        for (int s = 0; s < kVBOStreamCount; ++s)
            m_Streams[s] = VBOStream{data.streams[s].channelMask, data.streams[s].offset, data.streams[s].stride};
        CopyAllStreams(data);
    }
    // These overrides do nothing, so index uploads and draws leave no trace here and only the copy
    // can be observed.
    void UploadIndexData(const uint16_t*, int) override {}
    void DrawSubmesh(const ChannelAssigns&, uint32_t, int, int, uint32_t, int) override {}
    void DrawIndexArray(const ChannelAssigns&, const uint16_t*, int, int, uint32_t, uint32_t, int) override {}
    bool VertexBufferWasLost() const override { return false; }
    void DeleteBuffers() override {}
    // Makes the partial copy callable from a test. Unlike UploadVertexData it does not fill
    // m_Streams first.
    void CopyOnlyNonStatic(const VertexBufferData& data) { CopyNonStaticStreams(data); }
};

// Position in stream 0, colour in stream 1, one vertex count for both.
VertexBufferData TwoStreams(const uint8_t* bytes, int stride0, int stride1, int vertexCount)
{
    VertexBufferData data{};
    data.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    data.channels[kShaderChannelColor] = {1, 0, 2, 1};
    data.streams[0] = {1u << kShaderChannelVertex, 0, 0, 0, (uint8_t)stride0, 0};
    // The second stream follows the first without padding, so strides 25 and 9 with four vertices
    // put it at byte 100.
    data.streams[1] = {1u << kShaderChannelColor, (uint32_t)(stride0 * vertexCount), 0, 0, (uint8_t)stride1, 0};
    // The pointer is borrowed, so the bytes must outlive the upload that reads them.
    data.data = bytes;
    data.vertexCount = vertexCount;
    data.dataSize = (stride0 + stride1) * vertexCount;
    return data;
}

TEST(BufferedVBOTest, StreamsLayOutAtSixteenByteStepsAndReuseAnEqualBlock)
{
    std::vector<uint8_t> bytes(136);
    // Each byte holds its own index, so a stream copied from the wrong place cannot compare equal.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    CopyingVBO vbo;
    // 25 x 4 = 100 bytes and 9 x 4 = 36 bytes: offsets 0 and 112.
    VertexBufferData data = TwoStreams(bytes.data(), 25, 9, 4);
    vbo.UploadVertexData(data);
    EXPECT_EQ(0u, vbo.GetCopyStream(0).offset);
    EXPECT_EQ(112u, vbo.GetCopyStream(1).offset);
    // 100 bytes round up to 112 and 36 to 48, which makes 160. The allocation reported next is 16
    // bytes larger than the used size.
    EXPECT_EQ(160, vbo.GetUsedSize());
    EXPECT_EQ(176, vbo.ReadMemorySize());
    EXPECT_EQ(0, memcmp(vbo.GetStreamData(1), bytes.data() + 100, 36));
    EXPECT_EQ(0, memcmp(vbo.GetStreamData(0), bytes.data(), 100));

    const uint8_t* block = vbo.GetCopy();
    vbo.UploadVertexData(data);
    EXPECT_EQ(block, vbo.GetCopy()) << "same size keeps the block";
    vbo.UploadVertexData(TwoStreams(bytes.data(), 25, 9, 2));
    EXPECT_EQ(96 + 16, vbo.ReadMemorySize()) << "50 and 18 bytes: 64 + 32 used";
}

TEST(BufferedVBOTest, NonStaticCopyLeavesStaticStreamsOut)
{
    std::vector<uint8_t> bytes(136);
    CopyingVBO vbo;
    vbo.AssignStreamMode(1, kVBOStreamModeDynamic);
    vbo.CopyOnlyNonStatic(TwoStreams(bytes.data(), 25, 9, 4));
    // The static stream loses its channels, and the dynamic one moves to the front of the block,
    // where its 36 bytes take 48.
    EXPECT_EQ(0u, vbo.GetCopyStream(0).channelMask);
    EXPECT_EQ(0u, vbo.GetCopyStream(1).offset);
    EXPECT_EQ(48, vbo.GetUsedSize());
}

TEST(BufferedVBOTest, LocksOnlyNonStaticStreamsOfACopy)
{
    std::vector<uint8_t> bytes(136);
    CopyingVBO vbo;
    VertexStreamLock lock{};
    vbo.AssignStreamMode(1, kVBOStreamModeKeepsData);
    EXPECT_FALSE(vbo.LockVertexStream(lock, 1)) << "no copy yet";
    vbo.UploadVertexData(TwoStreams(bytes.data(), 25, 9, 4));
    EXPECT_FALSE(vbo.LockVertexStream(lock, 0)) << "mode 0";
    // A refused lock must leave the state untouched, or the stream would seem locked with nobody
    // to unlock it.
    EXPECT_EQ(0, vbo.ReadStreamState(0));
    ASSERT_TRUE(vbo.LockVertexStream(lock, 1));
    EXPECT_EQ(vbo.GetStreamData(1), lock.data);
    EXPECT_EQ(1u << kShaderChannelColor, lock.channelMask);
    EXPECT_EQ(9, lock.stride);
    EXPECT_EQ(4, lock.vertexCount);
    EXPECT_EQ(1, vbo.ReadStreamState(1));
    vbo.UnlockVertexStream(1);
    EXPECT_EQ(0, vbo.ReadStreamState(1));
    // Dropping the copy removes the memory a lock would point into, so the same stream that could
    // be locked before is now refused.
    vbo.ReleaseSourceData();
    EXPECT_EQ(0, vbo.ReadMemorySize());
    EXPECT_FALSE(vbo.LockVertexStream(lock, 1));
}

TEST(BufferedVBOTest, ChannelAddressesAndStreamModes)
{
    std::vector<uint8_t> bytes(136);
    CopyingVBO vbo;
    vbo.UploadVertexData(TwoStreams(bytes.data(), 25, 9, 4));
    int stride = -1;
    EXPECT_EQ(nullptr, vbo.GetChannelData(kShaderChannelNormal, stride));
    // An absent channel also resets the stride, replacing the -1 set above, so a caller does not
    // go on with an old value.
    EXPECT_EQ(0, stride);
    EXPECT_EQ(vbo.GetCopy() + 112, vbo.GetChannelData(kShaderChannelColor, stride));
    EXPECT_EQ(9, stride);

    // A corrupt stream index stays inside the four streams, as the offsets do.
    auto corrupt = std::make_unique<CopyingVBO>();
    VertexBufferData data = TwoStreams(bytes.data(), 25, 9, 4);
    data.channels[kShaderChannelColor].stream = 0xFD;
    corrupt->UploadVertexData(data);
    uint32_t offsets[kShaderChannelCount];
    int strides[kShaderChannelCount];
    corrupt->GetChannelOffsetsAndStrides(offsets, strides);
    // What matters is that both lookups resolve the bad index to the same stream. Which stream
    // that is stays unchecked.
    EXPECT_EQ(corrupt->GetCopy() + offsets[kShaderChannelColor], corrupt->GetChannelData(kShaderChannelColor, stride));
    EXPECT_EQ(strides[kShaderChannelColor], stride);

    // Mode 2 on a stream with no channels does not count.
    vbo.AssignStreamMode(2, kVBOStreamModeDynamic);
    EXPECT_FALSE(vbo.HasStreamWithMode(kVBOStreamModeDynamic));
    vbo.AssignStreamMode(1, kVBOStreamModeDynamic);
    EXPECT_TRUE(vbo.HasStreamWithMode(kVBOStreamModeDynamic));
}

TEST(VBOTest, DestructionLeavesTheListOnlyWhenLinked)
{
    VBOListNode sentinel;
    sentinel.m_ListPrev = sentinel.m_ListNext = &sentinel;
    // Never joins a list, so its destructor at the end of the test has to cope without neighbours.
    CopyingVBO unlinked;
    {
        CopyingVBO linked;
        // Joined by hand into a ring of two. Leaving the scope must close the ring around the
        // sentinel again.
        linked.m_ListPrev = linked.m_ListNext = &sentinel;
        sentinel.m_ListPrev = sentinel.m_ListNext = &linked;
    }
    EXPECT_EQ(&sentinel, sentinel.m_ListNext);
    EXPECT_EQ(&sentinel, sentinel.m_ListPrev);
}

TEST(VBOTest, QuadExpansionWritesWholeQuadsThatFit)
{
    const uint16_t quads[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    struct Case
    {
        // Capacity is in bytes and one expanded quad takes six 16-bit indices, or 12 bytes. 23
        // bytes hold one quad, 24 hold two, and a zero or negative capacity holds none.
        int capacity;
        int quadCount;
        int written;
    } const cases[] = {{23, 5, 6}, {0, 5, 0}, {-12, 5, 0}, {240, 2, 12}, {24, 5, 12}};
    for (const Case& c : cases)
    {
        uint16_t out[40];
        // The marker is not among the input indices, which stop at 19, so a write past the
        // returned end would be noticed.
        std::fill(std::begin(out), std::end(out), 0xFFFF);
        uint16_t* end = QuadIndicesToTriangles(out, c.capacity, quads, c.quadCount);
        EXPECT_EQ(c.written, end - out) << c.capacity << " bytes, " << c.quadCount << " quads";
        EXPECT_EQ(0xFFFF, out[c.written]) << "nothing past the end";
    }
    uint16_t out[12];
    QuadIndicesToTriangles(out, sizeof(out), quads + 4, 2);
    // A quad a, b, c, d becomes a, b, c and a, c, d: 4, 5, 6, 7 turns into 4, 5, 6, 4, 6, 7.
    EXPECT_EQ((std::vector<uint16_t>{4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}), std::vector<uint16_t>(out, out + 12));
}

TEST(VertexChannelTest, DefaultFormatsAndDimensions)
{
    // Both tables are indexed by channel number, so they need a new entry whenever
    // kShaderChannelCount grows.
    const int formats[] = {0, 0, 2, 0, 0, 0};
    const int dimensions[] = {3, 3, 1, 2, 2, 4};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        EXPECT_EQ(formats[c], DefaultChannelFormat(c)) << c;
        EXPECT_EQ(dimensions[c], DefaultChannelDimension(c)) << c;
    }
}
} // namespace
