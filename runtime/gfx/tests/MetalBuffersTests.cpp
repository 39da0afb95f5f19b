// The Metal device's vertex buffers, dynamic buffer, shared index buffer,
// vertex layouts and immediate mode, drawn through our Metal layer.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/metal/MetalBuffers.h"
#include "runtime/gfx/tests/MetalDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using MetalBuffersTest = MetalDeviceFixture;

// Drives the device's vertex buffers, shared index space, dynamic chunks, layout cache and
// immediate mode, then checks counters, buffer contents, recorded commands or pixels. Tests that
// draw call BeginFrame first, and read Draws or the returned pixels only after RunFrame has
// finished the frame. Buffers come from MakeVBO and go back through ReleaseVBO within the same
// test. The shared index buffer belongs to no single mesh, so its offset carries on from one draw
// to the next until a new buffer is made.
ChannelAssigns PositionBinding()
{
    ChannelAssigns binding;
    binding.Bind(kShaderChannelVertex, kVertexInputPosition);
    return binding;
}

// Positions only, in stream 0; stream 1 is named with stride 0.
struct PositionMesh
{
    // The record below points into this vector, so the mesh must outlive its uploads, and a copy
    // would still point at the original's floats.
    std::vector<float> positions;
    VertexBufferData data{};

    // Takes three floats per vertex at a stride of 12 bytes: nine floats give 36 bytes and 3
    // vertices.
    explicit PositionMesh(std::vector<float> xyz) : positions(std::move(xyz))
    {
        data.channels[kShaderChannelVertex] = VertexChannelRecord{0, 0, 0, 3};
        data.streams[0] = VertexStreamRecord{1, 0, 0, 0, 12, 0};
        data.streams[1] = VertexStreamRecord{2, 0, 0, 0, 0, 0};
        data.data = reinterpret_cast<const uint8_t*>(positions.data());
        data.dataSize = int32_t(positions.size() * 4);
        data.vertexCount = int32_t(positions.size() / 3);
    }
};

int CountLines(LogCapture& log, const std::string& text)
{
    // Only a line equal to the whole text counts, including its newline.
    int n = 0;
    for (const CapturedConsoleLine& line : log.Lines())
        n += line.text == text;
    return n;
}

TEST_F(MetalBuffersTest, AStreamOfStrideZeroHoldsNoBufferAndCannotBeLocked)
{
    VBO* vbo = m_Device->MakeVBO();
    PositionMesh mesh({0, 0, 0, 1, 0, 0, 0, 1, 0});
    vbo->UploadVertexData(mesh.data);
    VertexStreamLock lock{};
    EXPECT_TRUE(vbo->LockVertexStream(lock, 0));
    EXPECT_EQ(lock.stride, 12);
    EXPECT_EQ(lock.vertexCount, 3);
    {
        LogCapture log;
        EXPECT_FALSE(vbo->LockVertexStream(lock, 1));
        EXPECT_EQ(CountLines(log, "metal: attempt to map null vertex buffer\n"), 1);
    }
    // 3 vertices x 12 bytes; the stream of stride 0 adds nothing.
    EXPECT_EQ(vbo->ReadMemorySize(), 36);
    m_Device->ReleaseVBO(vbo);
}

// Vertices uploaded without data (a cloth's, written each frame) get their
// buffer all the same, and the lock hands it out for the caller to fill.
TEST_F(MetalBuffersTest, AStreamUploadedWithoutDataIsMadeForTheLockToFill)
{
    VBO* vbo = m_Device->MakeVBO();
    PositionMesh mesh({0, 0, 0, 1, 0, 0, 0, 1, 0});
    // Size, count and stride stay as they were; only the pointer is missing.
    mesh.data.data = nullptr;
    vbo->UploadVertexData(mesh.data);
    VertexStreamLock lock{};
    ASSERT_TRUE(vbo->LockVertexStream(lock, 0));
    ASSERT_NE(lock.data, nullptr);
    EXPECT_EQ(lock.stride, 12);
    EXPECT_EQ(lock.vertexCount, 3);
    std::memcpy(lock.data, mesh.positions.data(), 36);
    // Data given again, but too short for its stream, still makes no buffer.
    mesh.data.data = reinterpret_cast<const uint8_t*>(mesh.positions.data());
    // One byte less than the 3 x 12 = 36 the stream needs. The buffer from the first upload must
    // not remain lockable either.
    mesh.data.dataSize = 35;
    {
        LogCapture log;
        vbo->UploadVertexData(mesh.data);
        EXPECT_FALSE(vbo->LockVertexStream(lock, 0));
    }
    m_Device->ReleaseVBO(vbo);
}

TEST_F(MetalBuffersTest, SubmeshesDrawTheirIndicesAndQuadsAsTriangles)
{
    BeginFrame();
    VBO* vbo = m_Device->MakeVBO();
    PositionMesh mesh({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, -0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0,
                       -0.5f, 0.5f, 0});
    vbo->UploadVertexData(mesh.data);
    std::vector<uint16_t> indices(100, 0);
    vbo->UploadIndexData(indices.data(), 100);
    // An upload of 0 indices has to drop the 100 before it, or the draw below would still find
    // some.
    vbo->UploadIndexData(indices.data(), 0);
    m_Device->ClearFrameStats();
    vbo->DrawSubmesh(PositionBinding(), 0, 3, kVBOTriangles, 0, 8); // no indices: nothing
    EXPECT_EQ(m_Device->GetFrameStats().m_Counters.drawCalls, 0);

    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    vbo->UploadIndexData(quads, 8);
    vbo->DrawSubmesh(PositionBinding(), 0, 8, kVBOQuads, 0, 8);
    EXPECT_EQ(m_Device->GetFrameStats().m_Counters.drawCalls, 1);
    // Eight indices are two quads, counted as the four triangles they become.
    EXPECT_EQ(m_Device->GetFrameStats().m_Counters.triangles, 4);
    // A quad a b c d turns into a b c and a c d, so 8 indices grow to 12.
    const std::vector<uint16_t> want = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    // 12 indices x 2 bytes = 24. They sit at the start of the buffer because the draw without
    // indices took no space, and the offset then stands just behind them.
    EXPECT_EQ(std::memcmp(MetalBufferContents(SharedIndexBuffer(), 0), want.data(), 24), 0);
    EXPECT_EQ(SharedIndexOffset(), 24u);
    RunFrame();
    const std::vector<MetalCommand> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 12u);
    EXPECT_EQ(draws[0].value, uint32_t(MTLPrimitiveTypeTriangle));
    m_Device->ReleaseVBO(vbo);
}

TEST_F(MetalBuffersTest, TheSharedIndexSpaceReservesWhatADrawNeeds)
{
    struct Row
    {
        int indices;
        uint32_t bytes, capacity, offset;
    };
    // Each row reserves after the ones above it advanced by their bytes.
    const Row rows[] = {
        {10, 20, 32768, 0},          // fresh: the smallest buffer
        {16000, 32000, 32768, 20},   // fits behind the first
        {1000, 2000, 32768, 0},      // does not fit: a new buffer of the same size
        {70000, 140000, 140000, 0},  // past 64,000 indices: all of it, in a larger buffer
    };
    // The first row expects a fresh buffer, so one left by earlier draws has to go.
    ReleaseSharedIndexBuffer();
    for (const Row& row : rows)
    {
        uint32_t bytes = 0;
        // Held as a draw's command buffer would hold it, so a new buffer is
        // never made where the released one was.
        MTLBuffer* before = SharedIndexBuffer();
        if (before != nullptr)
            before->retain();
        // Reserving does not move the offset; only AdvanceSharedIndexSpace does. The second row
        // ends at 20 + 32000 = 32020, and 2000 more would pass 32768, so the third row starts a
        // new buffer.
        uint8_t* space = AcquireSharedIndexSpace(row.indices, bytes);
        ASSERT_NE(space, nullptr);
        EXPECT_EQ(bytes, row.bytes) << row.indices;
        EXPECT_EQ(SharedIndexCapacity(), row.capacity) << row.indices;
        EXPECT_EQ(SharedIndexOffset(), row.offset) << row.indices;
        EXPECT_GE(SharedIndexBuffer()->length(), SharedIndexOffset() + bytes);
        if (before != nullptr)
        {
            // A new buffer and an offset of 0 must go together: space behind earlier indices is
            // always in the same buffer.
            EXPECT_EQ(SharedIndexBuffer() != before, row.offset == 0) << row.indices;
            before->release();
        }
        AdvanceSharedIndexSpace(bytes);
    }
}

TEST_F(MetalBuffersTest, ALargeIndexArrayIsDrawnWhole)
{
    BeginFrame();
    VBO* vbo = m_Device->MakeVBO();
    PositionMesh mesh({-1, -1, 0, 1, -1, 0, 1, 1, 0});
    vbo->UploadVertexData(mesh.data);
    // 66000 is more than 16 bits can count and, at 132000 bytes, more than the smallest shared
    // buffer holds. The values repeat 0, 1, 2, so three vertices are enough.
    std::vector<uint16_t> indices(66000);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(i % 3);
    vbo->DrawIndexArray(PositionBinding(), indices.data(), int(indices.size()), kVBOTriangles, 0, 3, 3);
    EXPECT_EQ(std::memcmp(MetalBufferContents(SharedIndexBuffer(), 0), indices.data(), indices.size() * 2), 0);
    RunFrame();
    const std::vector<MetalCommand> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // One draw with the full count shows that the array was neither cut short nor split.
    EXPECT_EQ(draws[0].count, 66000u);
    m_Device->ReleaseVBO(vbo);
}

TEST_F(MetalBuffersTest, DynamicChunksReserveEightVerticesForCountZeroAndDrawNothingUnwritten)
{
    // Both sizes are small on purpose, so that the first lock has to grow the vertex buffer.
    DynamicMetalVBO dynamic(64, 64);
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    ASSERT_TRUE(dynamic.LockChunk(1, 0, 0, kChunkStrip, vertices, indices));
    EXPECT_NE(vertices, nullptr);
    // A count of 0 is treated as 8 vertices: 8 x 12 = 96 bytes exceed 64, and the new capacity is
    // twice that, 192.
    EXPECT_EQ(dynamic.VertexCapacity(), 2u * 8 * 12); // 8 x stride did not fit in 64 bytes
    // Unlocking with nothing written forgets the chunk's channels and leaves the write offset
    // alone, so the draw below has nothing to draw.
    dynamic.UnlockChunk(0, 0);
    EXPECT_EQ(dynamic.GetLastChunkChannels(), 0u);
    EXPECT_EQ(dynamic.VertexWriteOffset(), 0u);
    BeginFrame();
    m_Device->ClearFrameStats();
    dynamic.DrawLastChunk(PositionBinding());
    EXPECT_EQ(m_Device->GetFrameStats().m_Counters.drawCalls, 0);
    RunFrame();
}

TEST_F(MetalBuffersTest, AChunkTooLargeForABufferFailsToLock)
{
    DynamicMetalVBO dynamic(64, 64);
    struct Row
    {
        int vertices, indices, kind;
    };
    // 12-byte positions: 0x15555556 vertices wrap a 32-bit size to 8 bytes.
    const Row rows[] = {{0x15555556, 0, kChunkStrip}, {0x7FFFFFFF, 0, kChunkStrip}, {4, 0x7FFFFFFF, kChunkTriangles}};
    for (const Row& row : rows)
    {
        // Starts as a non-null value, so the null checked below must come from the failed lock.
        void* vertices = reinterpret_cast<void*>(1);
        uint16_t* indices = reinterpret_cast<uint16_t*>(1);
        EXPECT_FALSE(dynamic.LockChunk(1, row.vertices, row.indices, row.kind, vertices, indices)) << row.vertices;
        EXPECT_EQ(vertices, nullptr);
        EXPECT_EQ(indices, nullptr);
        EXPECT_EQ(dynamic.GetLastChunkChannels(), 0u);
    }
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    // A failed lock must leave the object usable: an ordinary chunk still locks afterwards.
    EXPECT_TRUE(dynamic.LockChunk(1, 4, 6, kChunkTriangles, vertices, indices));
    EXPECT_NE(vertices, nullptr);
    EXPECT_NE(indices, nullptr);
    dynamic.UnlockChunk(0, 0);
}

TEST_F(MetalBuffersTest, BindingsOneByteApartGetTwoDescriptors)
{
    MetalVertexLayoutCache& cache = m_Device->VertexLayouts();
    // Three floats of position fill bytes 0 to 11 and the colour's four bytes follow at 12, which
    // gives the stride of 16.
    VertexChannelRecord table[kShaderChannelCount] = {};
    table[kShaderChannelVertex] = VertexChannelRecord{0, 0, 0, 3};
    table[kShaderChannelColor] = VertexChannelRecord{0, 12, 2, 4};
    ShaderChannelBinding a;
    a.Bind(kShaderChannelVertex, kVertexInputPosition);
    a.Bind(kShaderChannelColor, kVertexInputColor);
    ShaderChannelBinding b = a;
    // Same channel, different vertex input: the two bindings differ in this one entry only, and
    // the cache must still tell them apart.
    b.Bind(kShaderChannelColor, kVertexInputNormal);
    // The cache belongs to the device and may already hold layouts, so only the growth is checked.
    const size_t before = cache.Size();
    const MetalVertexLayout* first = cache.ForBinding(*m_Device, a, table, 16);
    EXPECT_EQ(cache.ForBinding(*m_Device, a, table, 16), first);
    const MetalVertexLayout* second = cache.ForBinding(*m_Device, b, table, 16);
    EXPECT_NE(second, first);
    // Three lookups, but the repeated binding found its first layout again.
    EXPECT_EQ(cache.Size(), before + 2);
    // Position then colour, compacted, both from stream 0 (buffer 1).
    EXPECT_EQ(first->descriptor->attribute(1)->format(), uint32_t(MTLVertexFormatUChar4Normalized));
    EXPECT_EQ(first->descriptor->attribute(1)->offset(), 12u);
    EXPECT_EQ(first->descriptor->layout(1)->stride(), 16u);
    EXPECT_FALSE(first->readsDefaultValues);
    // A slot whose channel the mesh lacks reads the default values.
    table[kShaderChannelColor] = VertexChannelRecord{};
    EXPECT_TRUE(cache.ForBinding(*m_Device, a, table, 12)->readsDefaultValues);
}

TEST_F(MetalBuffersTest, ImmediateColoursTexcoordUnitsAndTheFlushPoint)
{
    m_Device->ImmModeBegin(0);
    // Values are clamped to 0..1 and rounded: 1.5 gives 255, -0.2 gives 0, and 0.5 x 255 = 127.5
    // gives 128.
    m_Device->ImmModeColor(1.5f, -0.2f, 0.5f, 1.0f);
    const uint8_t* color = m_Device->CurrentImmediateVertex().color;
    EXPECT_EQ(std::vector<int>(color, color + 4), (std::vector<int>{255, 0, 128, 255}));
    {
        LogCapture log;
        m_Device->ImmModeTexCoord(4, 1, 2, 3);
        EXPECT_TRUE(HasText(log, "Invalid unit for GL texcoord (got 4 but only 0..3 valid)"));
    }
    // The rejected call must not have written to any of the valid units.
    for (const auto& texcoord : m_Device->CurrentImmediateVertex().texcoords)
        EXPECT_EQ(texcoord[0], 0.0f);

    BeginFrame();
    m_Device->ClearFrameStats();
    // 2046 is 3 x 682, so the flush that follows does not split a group of three.
    for (int i = 0; i < 2046; ++i)
        m_Device->ImmModeVertex(float(i % 3) * 0.1f, float(i % 2) * 0.1f, 0);
    EXPECT_EQ(m_Device->ImmediateVertices().size(), 2046u); // the 2045th and 2046th calls did not flush
    // The 2047th vertex first draws the 2046 stored ones and is then stored alone, which leaves a
    // size of 1.
    m_Device->ImmModeVertex(0, 0, 0);
    EXPECT_EQ(m_Device->ImmediateVertices().size(), 1u);
    EXPECT_EQ(m_Device->GetFrameStats().m_Counters.drawCalls, 1);
    EXPECT_EQ(m_Device->GetFrameStats().m_Counters.vertices, 2046);
    m_Device->ImmModeEnd();
    EXPECT_TRUE(m_Device->ImmediateVertices().empty());
    RunFrame();
    // One draw from the flush and one from ImmModeEnd, which sends the single vertex that was
    // left.
    EXPECT_EQ(Draws().size(), 2u);
}
TEST_F(MetalBuffersTest, ImmediateFixedFunctionDrawsTakeTheirColoursWhenGiven)
{
    struct Case
    {
        const char* name;
        bool colorGiven;
        uint8_t expected[4];
    };
    // The case without a colour runs second, so it also shows that the colour given before does
    // not carry over into a new ImmModeBegin.
    const Case cases[] = {
        {"colour given: the vertices' colour", true, {255, 128, 0, 255}},
        {"no colour: the constant colour", false, {0, 0, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BeginFrame();
        // Set in both cases, so the first one proves that the vertices' colour wins over it.
        m_Device->ApplyConstantColor(ColorRGBAf(0, 0, 1, 1));
        m_Device->ImmModeBegin(0);
        if (c.colorGiven)
            m_Device->ImmModeColor(1.0f, 0.5f, 0.0f, 1.0f);
        // The three corners reach past the viewport, so this one triangle covers every pixel.
        m_Device->ImmModeVertex(-1, -1, 0);
        m_Device->ImmModeVertex(3, -1, 0);
        m_Device->ImmModeVertex(-1, 3, 0);
        m_Device->ImmModeEnd();
        const std::vector<uint8_t> pixels = RunFrame();
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(pixels[(8 * 16 + 8) * 4 + channel], c.expected[channel]) << "channel " << channel;
        m_Device->ReleaseSurface(reinterpret_cast<RenderSurfaceBase*>(m_Color));
        m_Device->ReleaseSurface(reinterpret_cast<RenderSurfaceBase*>(m_Depth));
        // Cleared after the release, so the next pass cannot pick up a released surface.
        m_Color = m_Depth = nullptr;
    }
}

// A coloured mesh under the depth test drawn with the fixed function, read
// back by CaptureScreenPixels (rows from the bottom): the quad's edges sit off
// pixel centres, so each pixel is wholly inside or outside.
TEST_F(MetalBuffersTest, AColouredMeshUnderTheDepthTestIsReadBackByCapture)
{
    const float blue[4] = {0, 0, 1, 1};
    BeginFrame(blue);
    // Makes the frame's own colour surface the back buffer, so that the capture reads what is
    // drawn here.
    GetMetalPassState().backBufferColor = *m_Color;
    GfxDepthStateDesc depth;
    // With Less, the green quad at 0.6 fails wherever red has already written 0.2. Without the
    // depth write, green would paint over red, since it comes later in the index list.
    depth.depthFunc = 2; // Less
    depth.depthWrite = 1;
    m_Device->ApplyDepthState(m_Device->MakeDepthState(depth));
    // 12 bytes of position and 4 of colour, 16 in all; the channel records below rely on the
    // colour starting at byte 12.
    struct Vertex
    {
        float pos[3];
        uint8_t color[4];
    };
    // A red quad over the left half and lower three quarters in front (z 0.2),
    // then a green one over everything behind it (z 0.6): green shows only
    // where red is not.
    const Vertex vertices[8] = {{{-1, -1, 0.2f}, {255, 0, 0, 255}},     {{0.03f, -1, 0.2f}, {255, 0, 0, 255}},
                                {{0.03f, 0.53f, 0.2f}, {255, 0, 0, 255}}, {{-1, 0.53f, 0.2f}, {255, 0, 0, 255}},
                                {{-1, -1, 0.6f}, {0, 255, 0, 255}},     {{1, -1, 0.6f}, {0, 255, 0, 255}},
                                {{1, 0.03f, 0.6f}, {0, 255, 0, 255}},   {{-1, 0.03f, 0.6f}, {0, 255, 0, 255}}};
    const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    VertexBufferData data{};
    data.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    data.channels[kShaderChannelColor] = {0, 12, 2, 1};
    // The mask has one bit for each channel that the stream carries.
    data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, 0, 0, sizeof(Vertex), 0};
    data.data = reinterpret_cast<const uint8_t*>(vertices);
    data.vertexCount = 8;
    data.dataSize = sizeof(vertices);
    VBO* vbo = m_Device->MakeVBO();
    vbo->UploadVertexData(data);
    vbo->UploadIndexData(indices, 12);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexInputPosition);
    channels.Bind(kShaderChannelColor, kVertexInputColor);
    vbo->DrawSubmesh(channels, 0, 12, kVBOTriangles, 0, 8);
    std::vector<uint8_t> pixels(16 * 16 * 4);
    // Called while the frame is still open, before RunFrame, so the capture itself has to bring in
    // the draws made so far.
    ASSERT_TRUE(m_Device->CaptureScreenPixels(0, 0, 16, 16, pixels.data()));
    const auto pixel = [&](int x, int y) {
        const uint8_t* p = &pixels[(size_t(y) * 16 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    struct Named
    {
        const char* name;
        int x, y;
        std::vector<int> rgba;
    };
    // An edge at 0.03 lies at 1.03 x 8 = 8.24 pixels, so column 7 (centre 7.5) is inside and
    // column 8 outside. Red's top edge at 0.53 lies at 12.24, which makes row 11 its last. Green
    // ends after row 7.
    const Named named[] = {
        {"red, bottom left", 1, 1, {255, 0, 0, 255}},      {"red, last column", 7, 11, {255, 0, 0, 255}},
        {"green, bottom right", 14, 1, {0, 255, 0, 255}},  {"green, last row", 8, 7, {0, 255, 0, 255}},
        {"blue above green", 14, 8, {0, 0, 255, 255}},     {"blue above red", 3, 12, {0, 0, 255, 255}},
    };
    for (const Named& n : named)
        EXPECT_EQ(pixel(n.x, n.y), n.rgba) << n.name;
    RunFrame();
    m_Device->ReleaseVBO(vbo);
    // The pass state outlives this test, so the copied surface must not stay in it.
    GetMetalPassState().backBufferColor = RenderSurfaceMetal{};
}
} // namespace
