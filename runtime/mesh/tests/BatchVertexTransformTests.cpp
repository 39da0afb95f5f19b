// Vertex transforms of dynamic batches: which layouts take a vector kernel,
// what each path writes, and a sub-mesh range read from the split layout.
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/mesh/BatchVertexTransform.h"
#include "runtime/mesh/VertexData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// One interleaved stream: offsets in the order the channels are listed.
struct Layout
{
    std::vector<int> channels;
    std::vector<int> offsets;
    uint32_t stride;
};

// Indexed by channel number: position 12 bytes, normal 12, colour 4, uv 8, uv2 8, tangent 16. Each
// size is a multiple of four, which FilledVertices relies on.
const uint32_t kBytes[6] = {12, 12, 4, 8, 8, 16};

// Packs the listed channels back to back in list order: {0, 2, 3} lands at bytes 0, 12 and 16. The
// sources point into data without owning it, so the vector must outlive them and keep its storage.
// Channels not in the list stay as BatchVertexSources constructs them.
BatchVertexSources SourcesFor(const std::vector<uint8_t>& data, const std::vector<int>& channels, uint32_t stride)
{
    BatchVertexSources sources;
    uint32_t offset = 0;
    for (int c : channels)
    {
        sources.channels[c].address = data.data() + offset;
        sources.channels[c].stride = stride;
        offset += kBytes[c];
    }
    return sources;
}

// Gives the stride SourcesFor needs for the same list, with no padding: {0, 1, 3, 4, 5} is 12 + 12
// + 8 + 8 + 16 = 56.
uint32_t StrideOf(const std::vector<int>& channels)
{
    uint32_t stride = 0;
    for (int c : channels)
        stride += kBytes[c];
    return stride;
}

// Fills each four-byte word with a float from 0.25 to 1.75, repeating after seven words. The total
// size must be a multiple of four, or the last memcpy would run past the vector. Colour words hold
// float bits too, so whole vertices can be compared as finite floats.
std::vector<uint8_t> FilledVertices(uint32_t stride, uint32_t count)
{
    std::vector<uint8_t> data((size_t)stride * count);
    for (size_t i = 0; i < data.size(); i += 4)
    {
        const float value = 0.25f * float(i / 4 % 7 + 1);
        memcpy(&data[i], &value, 4);
    }
    return data;
}

float Length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
} // namespace

TEST(BatchVertexTransform, KernelChoiceFollowsTheLayout)
{
    struct Case
    {
        const char* name;
        std::vector<int> channels;
        bool severalStreams;
        int group;     // -1: the general loop
        // Four-byte words in the colour and uv channels: colour counts 1 and each uv 2, so uv with
        // uv2 gives 4. The count is expected even where no kernel fits.
        int copyWords;
        // Follows from the channel mask alone, so the second-stream case expects the same 36 bytes
        // as the first case.
        uint32_t packedSize;
    };
    const Case cases[] = {
        {"position, normal, colour, uv in one stream", {0, 1, 2, 3}, false, 1, 3, 36},
        {"position only", {0}, false, 0, 0, 12},
        {"position, normal, uv, uv2, tangent", {0, 1, 3, 4, 5}, false, 2, 4, 56},
        {"tangent without normal", {0, 2, 3, 5}, false, -1, 3, 40},
        {"colour and uv2 without uv", {0, 1, 2, 4}, false, -1, 3, 36},
        {"a channel in a second stream", {0, 1, 2, 3}, true, -1, 3, 36},
    };
    for (const Case& c : cases)
    {
        const uint32_t stride = StrideOf(c.channels);
        const std::vector<uint8_t> data = FilledVertices(stride, 2);
        // No case expects -1, so a call that left this unset would fail even for the position-only
        // layout, which expects 0.
        int copyWords = -1;
        EXPECT_EQ(SelectTransformKernelGroup(SourcesFor(data, c.channels, stride), c.severalStreams, copyWords), c.group)
            << c.name;
        EXPECT_EQ(copyWords, c.copyWords) << c.name;
        // The channel number is the bit number: {0, 2, 3, 5} gives 1 + 4 + 8 + 32 = 45, whose
        // packed size is 12 + 4 + 8 + 16 = 40.
        uint32_t mask = 0;
        for (int ch : c.channels)
            mask |= 1u << ch;
        EXPECT_EQ(PackedVertexSize(mask), c.packedSize) << c.name;
    }
}

TEST(BatchVertexTransform, KernelAndGeneralLoopWriteTheSameLayout)
{
    // Under a rotation and translation (no scale) both paths agree on every
    // channel, so the kernel path's bytes are checked against the loop's.
    const std::vector<int> layouts[] = {{0, 1, 2, 3}, {0, 1, 3, 4, 5}, {0}, {0, 2}};
    Matrix4x4f m = Matrix4x4f::FromTranslation(Vector3f(1, 2, 3));
    // Takes (x, y, z) to (-y, x, z): (0.25, 0.5, 0.75) turns into (-0.5, 0.25, 0.75) and, once
    // translated, (0.5, 2.25, 3.75). The first column keeps length 1, so the general loop's
    // division leaves normals as the kernels produce them.
    m.Get(0, 0) = 0, m.Get(1, 0) = 1, m.Get(0, 1) = -1, m.Get(1, 1) = 0; // 90 degrees about z
    for (const std::vector<int>& channels : layouts)
    {
        const uint32_t stride = StrideOf(channels);
        const uint32_t count = 3;
        const std::vector<uint8_t> data = FilledVertices(stride, count);
        const BatchVertexSources sources = SourcesFor(data, channels, stride);
        int words = 0;
        // Without a kernel for the layout, the comparison below could set the general loop against
        // itself and prove nothing.
        ASSERT_GE(SelectTransformKernelGroup(sources, false, words), 0);
        // The spare word lies past the last packed vertex and stays out of the comparison: a and b
        // take only stride * count bytes.
        std::vector<uint8_t> kernel(stride * count + 4, 0xAB), loop(stride * count + 4, 0xAB);
        TransformVerticesDispatch(sources, kernel.data(), m, count, false);
        TransformVerticesGeneric(sources, loop.data(), m, count);
        std::vector<float> a(stride * count / 4), b(stride * count / 4);
        memcpy(a.data(), kernel.data(), a.size() * 4);
        memcpy(b.data(), loop.data(), b.size() * 4);
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], b[i], 1e-5f) << "channels " << channels.size() << " float " << i;
        // The first vertex's position is M applied to (0.25, 0.5, 0.75).
        EXPECT_FLOAT_EQ(a[0], 1 - 0.5f);
        EXPECT_FLOAT_EQ(a[1], 2 + 0.25f);
        EXPECT_FLOAT_EQ(a[2], 3 + 0.75f);
    }
}

TEST(BatchVertexTransform, ScaledNormalsFollowEachPathsRule)
{
    // Scale 2 on every axis: the kernels scale normals by the matrix, the
    // general loop divides by the first column's length.
    const std::vector<int> channels = {0, 1};
    const uint32_t stride = 24;
    std::vector<uint8_t> data(stride, 0);
    // Already of unit length, as 0.36 + 0.64 = 1, so any other length in the output comes from the
    // transform.
    const float normal[3] = {0.0f, 0.6f, 0.8f};
    memcpy(data.data() + 12, normal, 12);
    Matrix4x4f m;
    m.Get(0, 0) = m.Get(1, 1) = m.Get(2, 2) = 2.0f;
    const BatchVertexSources sources = SourcesFor(data, channels, stride);

    std::vector<float> kernel(7), loop(7);
    TransformVerticesDispatch(sources, kernel.data(), m, 1, false);
    // The sources are the same as for the kernel call; the last argument alone sends this call to
    // the general loop.
    TransformVerticesDispatch(sources, loop.data(), m, 1, true); // a second stream: the general loop
    // The packed normal starts at float 3, after the position. The kernel doubles it to (0, 1.2,
    // 1.6), of length 2; the loop then divides by the column length 2 and is back at (0, 0.6,
    // 0.8).
    EXPECT_NEAR(Length(&kernel[3]), 2.0f, 1e-6f);
    EXPECT_NEAR(Length(&loop[3]), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(loop[4], 0.6f);
}

TEST(BatchVertexTransform, NothingIsWrittenForNoVertices)
{
    const std::vector<int> channels = {0, 1, 2, 3};
    // One real vertex backs the sources, so the zero count is the only reason for the output to
    // stay untouched.
    const std::vector<uint8_t> data = FilledVertices(36, 1);
    std::vector<uint8_t> out(40, 0xCD);
    TransformVerticesGeneric(SourcesFor(data, channels, 36), out.data(), Matrix4x4f(), 0);
    TransformVerticesDispatch(SourcesFor(data, channels, 36), out.data(), Matrix4x4f(), 0, false);
    for (uint8_t byte : out)
        ASSERT_EQ(byte, 0xCD);
}

TEST(BatchVertexTransform, SubMeshVerticesFromTheSplitLayout)
{
    // Stream 0 holds position and normal, stream 1 colour and uv: the range
    // starting at vertex 2 comes out packed, moved by the matrix.
    const uint32_t mask = kVertexMaskPosition | kVertexMaskNormal | kVertexMaskColor | kVertexMaskUV;
    VertexData vertices;
    vertices.Resize(5, mask, kSplitStreamLayout, kFullPrecisionChannelFormats);
    // If both channels shared a stream, the test would pass without gathering a vertex from two
    // places.
    ASSERT_NE(vertices.GetChannel(kVertexChannelColor).stream, vertices.GetChannel(kVertexChannelPosition).stream);
    // Position x, the first colour byte and u all depend on i, so a wrong start vertex shows up:
    // vertex 2 carries 2, 20 and 1.0, vertex 3 carries 3, 30 and 1.5.
    for (uint32_t i = 0; i < 5; ++i)
    {
        int stride = 0;
        float* p = reinterpret_cast<float*>(vertices.GetChannelPointer(kVertexChannelPosition, stride) + i * stride);
        p[0] = (float)i, p[1] = 0, p[2] = 0;
        float* n = reinterpret_cast<float*>(vertices.GetChannelPointer(kVertexChannelNormal, stride) + i * stride);
        n[0] = 0, n[1] = 0, n[2] = 1;
        uint8_t* c = vertices.GetChannelPointer(kVertexChannelColor, stride) + i * stride;
        c[0] = (uint8_t)(10 * i), c[1] = 1, c[2] = 2, c[3] = 3;
        float* uv = reinterpret_cast<float*>(vertices.GetChannelPointer(kVertexChannelUV, stride) + i * stride);
        uv[0] = 0.5f * i, uv[1] = 1;
    }
    // A pure translation moves y from 0 to 10 but must leave the normal at (0, 0, 1).
    const Matrix4x4f m = Matrix4x4f::FromTranslation(Vector3f(0, 10, 0));
    std::vector<uint8_t> out(36 * 2 + 4);
    // The tangent is asked for but absent: it is left out of the vertices.
    EXPECT_EQ(TransformSubmeshVertices(out.data(), m, vertices, 2, 2, mask | kVertexMaskTangent), 2);
    for (uint32_t k = 0; k < 2; ++k)
    {
        // Floats 0 to 2 are the position, 3 to 5 the normal, 7 and 8 the uv. Float 6 holds the
        // four colour bytes, which are read through a byte pointer at offset 24 instead.
        float f[9];
        memcpy(f, out.data() + 36 * k, 36);
        const uint32_t i = 2 + k;
        EXPECT_FLOAT_EQ(f[0], (float)i) << i;
        EXPECT_FLOAT_EQ(f[1], 10.0f) << i;
        EXPECT_FLOAT_EQ(f[5], 1.0f) << i;
        const uint8_t* color = out.data() + 36 * k + 24;
        EXPECT_EQ(color[0], 10 * i) << i;
        EXPECT_EQ(color[3], 3) << i;
        EXPECT_FLOAT_EQ(f[7], 0.5f * i) << i;
        EXPECT_FLOAT_EQ(f[8], 1.0f) << i;
    }
    VertexData empty;
    EXPECT_EQ(TransformSubmeshVertices(out.data(), m, empty, 0, 2, mask), 0);
    // A range past the vertices writes nothing rather than read past them.
    std::fill(out.begin(), out.end(), 0xCD);
    // Vertices 4 and 5 are asked for, but the last one is 4: a partly valid range is refused as a
    // whole.
    EXPECT_EQ(TransformSubmeshVertices(out.data(), m, vertices, 4, 2, mask), 0);
    // In 32-bit arithmetic 0xFFFFFFFF + 2 wraps to 1, so a bounds check on the plain sum would
    // accept this range among 5 vertices.
    EXPECT_EQ(TransformSubmeshVertices(out.data(), m, vertices, 0xFFFFFFFFu, 2, mask), 0);
    for (uint8_t byte : out)
        ASSERT_EQ(byte, 0xCD);
}

TEST(BatchVertexTransform, AMissingSecondUVIsTheFirst)
{
    // The meshes' buffers give shaders the first coordinates as the second
    // when there is no second: batched vertices carry the same.
    const uint32_t mask = kVertexMaskPosition | kVertexMaskUV;
    VertexData vertices;
    vertices.Resize(2, mask, kSplitStreamLayout, kFullPrecisionChannelFormats);
    for (uint32_t i = 0; i < 2; ++i)
    {
        int stride = 0;
        float* uv = reinterpret_cast<float*>(vertices.GetChannelPointer(kVertexChannelUV, stride) + i * stride);
        uv[0] = 0.25f + i, uv[1] = 0.5f;
    }
    // Unlike an absent tangent, which is dropped, an absent uv2 keeps its place: 12 + 8 + 8 = 28
    // bytes, not 20.
    const uint32_t wanted = mask | kVertexMaskUV2;
    ASSERT_EQ(PackedVertexSize(wanted), 28u);
    std::vector<uint8_t> out(28 * 2 + 4);
    EXPECT_EQ(TransformSubmeshVertices(out.data(), Matrix4x4f(), vertices, 0, 2, wanted), 2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        // Floats 3 and 4 are the uv, 5 and 6 its copy. With u at 0.25 and 1.25, the copy must come
        // from the same vertex.
        float f[7];
        memcpy(f, out.data() + 28 * i, 28);
        EXPECT_FLOAT_EQ(f[3], 0.25f + i);
        EXPECT_FLOAT_EQ(f[5], 0.25f + i) << "second coordinates";
        EXPECT_FLOAT_EQ(f[6], 0.5f);
    }
}

TEST(BatchVertexTransform, SpriteVerticesTakeTheColourAndMovedIndices)
{
    // Each source vertex is a position and a uv with no colour; the colour argument is written
    // between them, which makes 24 packed bytes.
    const float sprite[2][5] = {{1, 2, 0, 0.25f, 0.75f}, {3, 4, 0, 1, 0}};
    const uint16_t indices[3] = {0, 1, 1};
    std::vector<uint8_t> vertices(24 * 2 + 4);
    uint16_t moved[3] = {};
    const uint32_t color = 0x80402010u;
    const Matrix4x4f m = Matrix4x4f::FromTranslation(Vector3f(10, 0, 0));
    TransformVerticesAndOffsetIndices(vertices.data(), moved, kVertexMaskPosition | kVertexMaskColor | kVertexMaskUV, m,
                                      sprite, 2, indices, 3, color, 65535);
    float position[3];
    // Byte 24 starts the second vertex, whose x of 3 moves by 10 to 13.
    memcpy(position, vertices.data() + 24, 12);
    EXPECT_FLOAT_EQ(position[0], 13.0f);
    uint32_t written;
    // Copied back into a uint32_t, so the check holds for either byte order.
    memcpy(&written, vertices.data() + 12, 4);
    EXPECT_EQ(written, color);
    float uv[2];
    memcpy(uv, vertices.data() + 16, 8);
    EXPECT_FLOAT_EQ(uv[0], 0.25f);
    EXPECT_FLOAT_EQ(uv[1], 0.75f);
    // 16-bit arithmetic: 0 + 65535 and 1 + 65535 wrap.
    EXPECT_EQ(moved[0], 65535);
    EXPECT_EQ(moved[1], 0);
}
