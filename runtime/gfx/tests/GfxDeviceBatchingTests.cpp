// Batching through the recording device: static batches of strips and
// triangles, the counters per topology, the scratch buffer's limit, and
// dynamic batches of quads with their buffer modes.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/BatchIndices.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"

#include <gtest/gtest.h>
#include <numeric>

namespace
{
const ChannelAssigns& NoChannels()
{
    static const int storage = 0;
    return *reinterpret_cast<const ChannelAssigns*>(&storage);
}

const Matrix4x4f kIdentity;

TEST(BatchIndices, StripsAreJoinedByDegenerateIndices)
{
    uint16_t out[16] = {};
    uint32_t position = 0;
    const uint16_t first[] = {0, 1, 2, 3};
    const uint16_t second[] = {4, 5, 6};
    AppendStripIndices(out, position, first, 4, true);
    // The first strip fills four places. The second is joined by repeating the last index, 3, and
    // its own first, 4; then come 4, 5, 6. Three is odd, so 6 is repeated to keep the position
    // even and the winding of a following strip unchanged.
    AppendStripIndices(out, position, second, 3, true);
    EXPECT_EQ(4u + 2 + 3 + 1, position);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 6}), std::vector<uint16_t>(out, out + position));

    // With a negative offset every index moves down; the byte offset skips source indices.
    uint16_t moved[8] = {};
    const uint16_t source[] = {99, 10, 11, 12};
    // Two bytes skip the 99. The three indices are then moved from base 10 to base 4: 10 - 10 + 4
    // gives 4, and likewise 5 and 6.
    EXPECT_EQ(3u, AppendOffsetIndices(moved, source, 2, 3, 10, 4, false));
    EXPECT_EQ((std::vector<uint16_t>{4, 5, 6}), std::vector<uint16_t>(moved, moved + 3));
}

TEST(GfxDeviceStaticBatch, TwoStripsMakeOneDrawOfTenIndices)
{
    RecordingGfxDevice device;
    RecordingVBO vbo;
    const uint16_t first[] = {0, 1, 2, 3};
    const uint16_t second[] = {9, 4, 5, 6}; // the index offset skips the first
    ASSERT_TRUE(device.OpenStaticBatch(NoChannels(), kPrimitiveTriangleStrip));
    EXPECT_TRUE(device.AddStaticBatchSubmesh(0, 4, 0, first, 4));
    // The byte offset of 2 skips the leading 9. The indices 4, 5, 6 are already numbered for the
    // shared vertex buffer, so a static batch copies them without moving them.
    EXPECT_TRUE(device.AddStaticBatchSubmesh(4, 3, 2, second, 3));
    device.CloseStaticBatch(vbo, kIdentity.GetPtr(), 4);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 6}), vbo.drawnIndices);
    EXPECT_EQ(kPrimitiveTriangleStrip, vbo.drawnTopology);
    EXPECT_EQ(0u, vbo.drawnRange[0]);
    // The range's end is one past the last vertex: the second sub-mesh starts at 4 and has 3
    // vertices, which gives 7.
    EXPECT_EQ(7u, vbo.drawnRange[1]);
    EXPECT_EQ(7, vbo.drawnVertexCount);
    EXPECT_EQ(std::vector<std::string>{"normalization 0 mirrored 1"}, device.log);
    const GfxDeviceStats::Counters& counters = device.GetFrameStats().m_Counters;
    // One batched draw covers both sub-meshes, which are counted separately as batches. The plain
    // draw counter stays at 0, so a batch is not counted twice.
    EXPECT_EQ(1, counters.batchedDrawCalls);
    EXPECT_EQ(2, counters.batches);
    // Counted from the joined strip, degenerate triangles included: 10 indices make 10 - 2 = 8.
    EXPECT_EQ(8, counters.batchedTriangles);
    EXPECT_EQ(7, counters.batchedVertices);
    EXPECT_EQ(0, counters.drawCalls);
}

TEST(GfxDeviceStaticBatch, TrianglesCountedPerTopology)
{
    struct Case
    {
        int topology;
        int triangles; // for 12 indices
    };
    // For 12 indices: a triangle takes three; a quad takes four and counts as two triangles, so 3
    // quads give 6. Lines and points count primitives instead: 12 / 2 pairs, 12 - 1 strip
    // segments, 12 points.
    const Case cases[] = {
        {kPrimitiveTriangles, 4}, {kPrimitiveQuads, 6}, {kPrimitiveLines, 6},
        {kPrimitiveLineStrip, 11}, {kPrimitivePoints, 12},
    };
    std::vector<uint16_t> indices(12);
    std::iota(indices.begin(), indices.end(), 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.topology);
        RecordingGfxDevice device;
        RecordingVBO vbo;
        device.OpenStaticBatch(NoChannels(), c.topology);
        device.AddStaticBatchSubmesh(0, 12, 0, indices.data(), 12);
        device.CloseStaticBatch(vbo, kIdentity.GetPtr(), 0);
        // Quads also stay as four indices each here; a static batch does not expand them into
        // triangles as the dynamic one does.
        EXPECT_EQ(indices, vbo.drawnIndices);
        EXPECT_EQ(c.triangles, device.GetFrameStats().m_Counters.batchedTriangles);
    }
}

TEST(GfxDeviceStaticBatch, ASubmeshThatDoesNotFitIsLeftOutWithAnError)
{
    const int capacity = GfxDevice::MaxStaticBatchIndices();
    // The cases below are built from the capacity, so its value is pinned first. A changed limit
    // shows up here rather than as odd results further down.
    ASSERT_EQ(49152, capacity);
    std::vector<uint16_t> indices((size_t)capacity, 1);
    struct Case
    {
        const char* name;
        int topology;
        uint32_t firstCount;  // fits
        uint32_t secondCount; // does not, with the joins a strip adds
    };
    // 49149 + 6 is 49155, three past the limit of 49152. For the strip, 49148 + 4 would fit
    // exactly, but the two joining indices bring it to 49154.
    const Case cases[] = {
        {"triangles past the end", kPrimitiveTriangles, (uint32_t)capacity - 3, 6},
        // Four indices would fit; with the two joining indices they do not.
        {"strip whose joins pass the end", kPrimitiveTriangleStrip, (uint32_t)capacity - 4, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingGfxDevice device;
        RecordingVBO vbo;
        LogCapture capture;
        device.OpenStaticBatch(NoChannels(), c.topology);
        EXPECT_TRUE(device.AddStaticBatchSubmesh(0, 10, 0, indices.data(), c.firstCount));
        // The refusal is judged before anything is stored: the indices and vertex count of the
        // first sub-mesh remain as they were, and the batch can still be closed and drawn.
        EXPECT_FALSE(device.AddStaticBatchSubmesh(10, 10, 0, indices.data(), c.secondCount));
        device.CloseStaticBatch(vbo, kIdentity.GetPtr(), 0);
        EXPECT_EQ(1u, capture.Messages().size());
        EXPECT_EQ(c.firstCount, vbo.drawnIndices.size());
        // 10 and not 20: a refused sub-mesh must not widen the vertex range either.
        EXPECT_EQ(10, vbo.drawnVertexCount);
        EXPECT_EQ(1, device.GetFrameStats().m_Counters.batches);
    }
    // Exactly full is accepted.
    RecordingGfxDevice device;
    RecordingVBO vbo;
    device.OpenStaticBatch(NoChannels(), kPrimitiveTriangles);
    // The limit is inclusive: 49152 indices in a buffer of 49152. A triangle list is used because
    // it adds no joins.
    EXPECT_TRUE(device.AddStaticBatchSubmesh(0, 1, 0, indices.data(), (uint32_t)capacity));
}

TEST(GfxDeviceStaticBatch, HostileSubmeshRanges)
{
    struct Case
    {
        const char* name;
        int topology;
        uint32_t firstVertex;
        uint32_t vertexCount;
        uint32_t indexCount;
        bool accepted;
        std::vector<uint16_t> drawn; // after a first strip or list of {0, 1, 2}
    };
    // The first strip of 0, 1, 2 is padded to 0, 1, 2, 2. One more index, 7, adds the joins 2 and
    // 7, then 7 itself, then a padding 7. Two more, 7 and 8, add the joins and themselves but no
    // padding, since two is even. A strip of none adds nothing beyond the first one's padding. In
    // the last case 0xFFFFFFF0 + 0x20 would come out as 0x10 in 32 bits.
    const Case cases[] = {
        {"no indices", kPrimitiveTriangles, 3, 2, 0, true, {0, 1, 2}},
        {"strip of no indices adds no joins", kPrimitiveTriangleStrip, 3, 2, 0, true, {0, 1, 2, 2}},
        {"strip of one index", kPrimitiveTriangleStrip, 3, 1, 1, true, {0, 1, 2, 2, 2, 7, 7, 7}},
        {"strip of two indices", kPrimitiveTriangleStrip, 3, 2, 2, true, {0, 1, 2, 2, 2, 7, 7, 8}},
        // The end vertex would wrap past 32 bits and hide the vertices the draw needs.
        {"vertex range past 32 bits", kPrimitiveTriangles, 0xFFFFFFF0u, 0x20, 3, false, {0, 1, 2}},
    };
    const uint16_t first[] = {0, 1, 2};
    const uint16_t second[] = {7, 8, 9};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingGfxDevice device;
        RecordingVBO vbo;
        LogCapture capture;
        device.OpenStaticBatch(NoChannels(), c.topology);
        EXPECT_TRUE(device.AddStaticBatchSubmesh(0, 3, 0, first, 3));
        EXPECT_EQ(c.accepted, device.AddStaticBatchSubmesh(c.firstVertex, c.vertexCount, 0, second, c.indexCount));
        device.CloseStaticBatch(vbo, kIdentity.GetPtr(), 0);
        EXPECT_EQ(c.drawn, vbo.drawnIndices);
        EXPECT_EQ(c.accepted ? 0u : 1u, capture.Messages().size());
        if (!c.accepted)
        {
            // The range is still that of the first sub-mesh, vertices 0 to 3; the refused one has
            // touched neither end.
            EXPECT_EQ(0u, vbo.drawnRange[0]);
            EXPECT_EQ(3u, vbo.drawnRange[1]);
        }
    }
}

TEST(GfxDeviceStaticBatch, SubmeshesThatFollowOneAnotherDrawFromTheUploadedIndices)
{
    // The buffer's indices: sub-mesh k holds 3 indices from byte 6k.
    std::vector<uint16_t> uploaded(12);
    // Each index holds its own position, so the drawn values show which part of the buffer was
    // read.
    std::iota(uploaded.begin(), uploaded.end(), 0);
    // Equal values at another address. Where the indices come from has to decide the path, not
    // what they contain.
    const std::vector<uint16_t> other = uploaded;
    struct Add
    {
        bool fromOther; // the same values from an array the buffer was not made from
        // Counted in bytes at two per index, so 6 is the fourth index and 18 the tenth.
        uint32_t firstByte;
        uint32_t count;
    };
    struct Case
    {
        const char* name;
        int topology;
        std::vector<Add> adds;
        // True when the draw can use a range of the buffer's own indices; false when the
        // sub-meshes had to be gathered in the scratch buffer.
        bool fromBuffer;
        uint32_t firstByte; // of the range drawn from the buffer
        std::vector<uint16_t> drawn;
    };
    // A run goes on while a sub-mesh starts where the previous one ended: 0 + 3 * 2 = 6, then 6 +
    // 3 * 2 = 12, and six more indices end at 24, the whole buffer. A jump forwards or backwards
    // ends it, and the sub-meshes already in the run must then be copied too, as 0 to 5 before 9,
    // 10, 11. Strips cannot use the buffer because it lacks the joining indices.
    const Case cases[] = {
        {"three in a row", kPrimitiveTriangles, {{false, 0, 3}, {false, 6, 3}, {false, 12, 6}}, true, 0,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"a run from the middle", kPrimitiveTriangles, {{false, 6, 3}, {false, 12, 3}}, true, 6, {3, 4, 5, 6, 7, 8}},
        {"an empty sub-mesh keeps the run", kPrimitiveTriangles, {{false, 0, 3}, {false, 6, 0}, {false, 6, 3}}, true, 0,
         {0, 1, 2, 3, 4, 5}},
        {"lines", kPrimitiveLines, {{false, 0, 2}, {false, 4, 2}}, true, 0, {0, 1, 2, 3}},
        {"a gap copies", kPrimitiveTriangles, {{false, 0, 3}, {false, 12, 3}}, false, 0, {0, 1, 2, 6, 7, 8}},
        {"backwards copies", kPrimitiveTriangles, {{false, 6, 3}, {false, 0, 3}}, false, 0, {3, 4, 5, 0, 1, 2}},
        {"a gap after a run copies all", kPrimitiveTriangles, {{false, 0, 3}, {false, 6, 3}, {false, 18, 3}}, false, 0,
         {0, 1, 2, 3, 4, 5, 9, 10, 11}},
        {"another array copies", kPrimitiveTriangles, {{true, 0, 3}, {true, 6, 3}}, false, 0, {0, 1, 2, 3, 4, 5}},
        {"strips are joined", kPrimitiveTriangleStrip, {{false, 0, 4}, {false, 8, 4}}, false, 0,
         {0, 1, 2, 3, 3, 4, 4, 5, 6, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingGfxDevice device;
        RecordingVBO vbo;
        // The device first sees this buffer in CloseStaticBatch. Until then it cannot know whether
        // the sub-meshes' indices are the buffer's own, so the adds must keep both ways open.
        vbo.UploadIndexData(uploaded.data(), int(uploaded.size()));
        ASSERT_TRUE(device.OpenStaticBatch(NoChannels(), c.topology));
        uint32_t firstVertex = 0;
        for (const Add& add : c.adds)
        {
            // Four vertices are claimed per sub-mesh whatever its indices refer to, so the
            // expected range depends only on the number of adds.
            EXPECT_TRUE(device.AddStaticBatchSubmesh(firstVertex, 4, add.firstByte,
                                                     add.fromOther ? other.data() : uploaded.data(), add.count));
            firstVertex += 4;
        }
        device.CloseStaticBatch(vbo, kIdentity.GetPtr(), 0);
        // Exactly one of the two ways of drawing is taken, and once: a copied batch must not draw
        // from the buffer as well.
        EXPECT_EQ(c.fromBuffer ? 1 : 0, vbo.rangeDraws);
        EXPECT_EQ(c.fromBuffer ? 0 : 1, vbo.arrayDraws);
        if (c.fromBuffer)
        {
            EXPECT_EQ(c.firstByte, vbo.drawnFirstByte);
        }
        EXPECT_EQ(c.drawn, vbo.drawnIndices);
        EXPECT_EQ(c.topology, vbo.drawnTopology);
        EXPECT_EQ(0u, vbo.drawnRange[0]);
        // A sub-mesh without indices still counts here: the case with an empty one makes three
        // adds, so the range ends at 12 and three batches are counted.
        EXPECT_EQ(4u * c.adds.size(), vbo.drawnRange[1]);
        EXPECT_EQ(int(4 * c.adds.size()), vbo.drawnVertexCount);
        const GfxDeviceStats::Counters& counters = device.GetFrameStats().m_Counters;
        EXPECT_EQ(1, counters.batchedDrawCalls);
        EXPECT_EQ(int(c.adds.size()), counters.batches);
    }
}

TEST(GfxDeviceStaticBatch, NothingIsAddedOrDrawnOutsideAnOpenBatch)
{
    const uint16_t indices[] = {0, 1, 2};
    {
        // A device that goes away takes the scratch buffer with it, open batch or not.
        RecordingGfxDevice replaced;
        replaced.OpenStaticBatch(NoChannels(), kPrimitiveTriangles);
        EXPECT_TRUE(replaced.AddStaticBatchSubmesh(0, 3, 0, indices, 3));
    }
    // Created after a device that went away with its batch open. It has to start with no open
    // batch, or the add below would be accepted.
    RecordingGfxDevice device;
    RecordingVBO vbo;
    LogCapture capture;
    EXPECT_FALSE(device.AddStaticBatchSubmesh(0, 3, 0, indices, 3));
    device.CloseStaticBatch(vbo, kIdentity.GetPtr(), 0);
    // -1 is what the buffer holds when nothing was drawn. The refused add and the refused close
    // log one message apiece, hence two below.
    EXPECT_EQ(-1, vbo.drawnTopology);
    EXPECT_EQ(0, device.GetFrameStats().m_Counters.batchedDrawCalls);
    EXPECT_EQ(2u, capture.Messages().size());
    // A closed batch refuses too.
    device.OpenStaticBatch(NoChannels(), kPrimitiveTriangles);
    // Closing an open batch to which nothing was added is allowed; what matters here is that the
    // state is closed again afterwards.
    device.CloseStaticBatch(vbo, kIdentity.GetPtr(), 0);
    EXPECT_FALSE(device.AddStaticBatchSubmesh(0, 3, 0, indices, 3));
}

class GfxDeviceDynamicBatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Writes one byte per vertex: the vertex's number, so placement shows.
        Registered<GfxMeshSlots>().TransformSubmeshVertices = [](void* destination, const Matrix4x4f&, const VertexData&,
                                                        uint32_t firstVertex, uint32_t vertexCount, uint32_t) {
            // The stride of 12 must match the vertex size the batch derives from the channel mask
            // 1 that these tests pass; with another mask the numbers would land in the wrong
            // vertices.
            for (uint32_t v = 0; v < vertexCount; ++v)
                static_cast<uint8_t*>(destination)[v * 12] = (uint8_t)(firstVertex + v);
            return (int)vertexCount;
        };
    }
    // The slot is process-wide, so it is emptied again and no later test transforms vertices with
    // this fixture's function.
    void TearDown() override { Registered<GfxMeshSlots>() = {}; }

    const VertexData& NoVertexData() { return *reinterpret_cast<const VertexData*>(&m_Storage); }
    int m_Storage = 0;
};

TEST_F(GfxDeviceDynamicBatch, QuadMeshOfEightVerticesWritesTwelveIndices)
{
    RecordingGfxDevice device;
    const uint16_t quads[] = {0, 1, 2, 3, 4, 5, 6, 7};
    // Room is asked for in the caller's terms, 16 vertices and 16 quad indices; the device
    // converts the index count before it locks.
    ASSERT_TRUE(device.OpenDynamicBatch(NoChannels(), 1, 16, 16, kPrimitiveQuads));
    EXPECT_EQ(6, device.dynamicVBO.lockedMode);
    EXPECT_EQ(24u, device.dynamicVBO.indices.size()); // 16 quad indices -> 24
    device.AddDynamicBatchSubmesh(kIdentity.GetPtr(), NoVertexData(), 0, 8, quads, 0, 8);
    device.CloseDynamicBatch(0);
    // A quad a, b, c, d becomes a, b, c and a, c, d, so eight indices turn into twelve. The 24
    // locked places have shrunk to the number really written.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), device.dynamicVBO.indices);
    EXPECT_EQ(8, device.dynamicVBO.unlockedVertices);
    EXPECT_EQ(1, device.dynamicVBO.draws);
    // Four triangles from two quads, counted once although their indices were rewritten.
    EXPECT_EQ(4, device.GetFrameStats().m_Counters.batchedTriangles);
}

TEST_F(GfxDeviceDynamicBatch, SubmeshesMoveToWhereTheirVerticesLand)
{
    RecordingGfxDevice device;
    // Two strips in one array. The second starts at byte 8, which is the fifth index, and refers
    // to lower vertices than the first.
    const uint16_t strip[] = {20, 21, 22, 23, 10, 11, 12};
    ASSERT_TRUE(device.OpenDynamicBatch(NoChannels(), 1, 16, 32, kPrimitiveTriangleStrip));
    device.AddDynamicBatchSubmesh(kIdentity.GetPtr(), NoVertexData(), 20, 4, strip, 0, 4);
    // Indices are rebased to where the vertices are put: the first strip maps 20 to 0, this one
    // maps 10 to 4, after the four vertices already there. The join is then 3, 4, and the odd
    // count of three repeats 6.
    device.AddDynamicBatchSubmesh(kIdentity.GetPtr(), NoVertexData(), 10, 3, strip, 8, 3);
    device.CloseDynamicBatch(0);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 6}), device.dynamicVBO.indices);
    const std::vector<uint8_t>& vertices = device.dynamicVBO.vertices;
    // Vertex 20 lies at the start of the chunk and vertex 10 in its fifth place, so the vertices
    // arrive in the order of the adds and agree with the rebased indices.
    EXPECT_EQ(20, vertices[0]);
    EXPECT_EQ(10, vertices[4 * 12]); // bytes per vertex of the position channel
    EXPECT_EQ(2, device.GetFrameStats().m_Counters.batches);
}

TEST_F(GfxDeviceDynamicBatch, BufferModePerTopology)
{
    struct Case
    {
        int topology;
        int mode;
    };
    // The mode is chosen when the chunk is locked, so opening the batch is enough and no sub-mesh
    // is added.
    for (const Case& c : {Case{kPrimitiveTriangles, 0}, Case{kPrimitiveTriangleStrip, 3}, Case{kPrimitiveQuads, 6},
                          Case{kPrimitiveLines, 4}, Case{kPrimitiveLineStrip, 0}, Case{kPrimitivePoints, 5}})
    {
        SCOPED_TRACE(c.topology);
        RecordingGfxDevice device;
        device.OpenDynamicBatch(NoChannels(), 1, 4, 8, c.topology);
        EXPECT_EQ(c.mode, device.dynamicVBO.lockedMode);
        device.CloseDynamicBatch(0);
    }
}

TEST_F(GfxDeviceDynamicBatch, ASubmeshPastTheLockedChunkIsLeftOut)
{
    RecordingGfxDevice device;
    const uint16_t triangles[] = {0, 1, 2, 0, 2, 3};
    LogCapture capture;
    ASSERT_TRUE(device.OpenDynamicBatch(NoChannels(), 1, 4, 6, kPrimitiveTriangles));
    device.AddDynamicBatchSubmesh(kIdentity.GetPtr(), NoVertexData(), 0, 4, triangles, 0, 6);
    // The first add used up all 4 vertices and 6 indices of the chunk, so this one has no room for
    // either. It is reported once and the first is still drawn.
    device.AddDynamicBatchSubmesh(kIdentity.GetPtr(), NoVertexData(), 0, 4, triangles, 0, 6);
    device.CloseDynamicBatch(0);
    EXPECT_EQ(1u, capture.Messages().size());
    EXPECT_EQ(6u, device.dynamicVBO.indices.size());
    EXPECT_EQ(1, device.GetFrameStats().m_Counters.batches);
}
TEST_F(GfxDeviceDynamicBatch, HostileSubmeshesStayInsideTheChunk)
{
    // A strip sub-mesh without indices leaves vertices but nothing to join to:
    // the next strip must not reach before the chunk for a joining index.
    {
        RecordingGfxDevice device;
        const uint16_t strip[] = {10, 11, 12};
        // Four index places are exactly enough for three indices and the padding one. Joining to
        // the empty strip would need two more and overrun the chunk.
        ASSERT_TRUE(device.OpenDynamicBatch(NoChannels(), 1, 16, 4, kPrimitiveTriangleStrip));
        device.AddDynamicBatchSubmesh(kIdentity.GetPtr(), NoVertexData(), 0, 4, strip, 0, 0);
        device.AddDynamicBatchSubmesh(kIdentity.GetPtr(), NoVertexData(), 10, 3, strip, 0, 3);
        device.CloseDynamicBatch(0);
        EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2}), device.dynamicVBO.indices);
        // The four vertices of the strip without indices are not kept: the second strip starts at
        // vertex 0 and only its three are counted.
        EXPECT_EQ(3, device.dynamicVBO.unlockedVertices);
    }
    // Quads of fewer than four indices are nothing to draw either.
    {
        RecordingGfxDevice device;
        const uint16_t quads[] = {0, 1, 2};
        ASSERT_TRUE(device.OpenDynamicBatch(NoChannels(), 1, 16, 8, kPrimitiveQuads));
        // Three indices make 3 / 4 = 0 whole quads. The sub-mesh is dropped before its vertices
        // are counted, which leaves the batch empty.
        device.AddDynamicBatchSubmesh(kIdentity.GetPtr(), NoVertexData(), 0, 3, quads, 0, 3);
        device.CloseDynamicBatch(0);
        EXPECT_TRUE(device.dynamicVBO.indices.empty());
        EXPECT_EQ(0, device.dynamicVBO.unlockedVertices);
    }
    // Counts that wrap 32 bits are refused, not written.
    {
        RecordingGfxDevice device;
        LogCapture capture;
        const uint16_t triangles[] = {0, 1, 2};
        ASSERT_TRUE(device.OpenDynamicBatch(NoChannels(), 1, 8, 8, kPrimitiveTriangles));
        device.AddDynamicBatchSubmesh(kIdentity.GetPtr(), NoVertexData(), 0, 3, triangles, 0, 3);
        // 3 used vertices plus 0xFFFFFFFF is 2 in 32 bits, which would seem to fit in the chunk of
        // 8; the check must not rely on the wrapped sum.
        device.AddDynamicBatchSubmesh(kIdentity.GetPtr(), NoVertexData(), 0, 0xFFFFFFFFu, triangles, 0, 3);
        // A negative vertex count here and a negative index count in the next call. Both return 1
        // and write nothing.
        EXPECT_EQ(1, device.AddDynamicBatchVertices(kIdentity.GetPtr(), triangles, -1, triangles, 3, 0));
        EXPECT_EQ(1, device.AddDynamicBatchVertices(kIdentity.GetPtr(), triangles, 1, triangles, -3, 0));
        device.CloseDynamicBatch(0);
        // One message for each of the three refused calls; the sub-mesh added before them keeps
        // its three vertices and three indices.
        EXPECT_EQ(3u, capture.Messages().size());
        EXPECT_EQ(3, device.dynamicVBO.unlockedVertices);
        EXPECT_EQ(3u, device.dynamicVBO.indices.size());
    }
}
} // namespace
