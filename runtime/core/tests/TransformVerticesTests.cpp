/*
 * Checks the vertex transform kernels against plain reference kernels, byte for byte, and against
 * results worked out by hand. MakeStream builds a source from a seed, and RunEntry sends it
 * through one kernel into a buffer with guard bytes at its end. Both kernels get the same source
 * and matrix, so any difference comes from the kernel. The hand-made cases pin down layout,
 * constants and order of addition, which a mere comparison would miss if both sides shared a
 * mistake.
 */
#include "runtime/core/math/simd/ReferenceKernels.h"
#include "runtime/core/math/simd/TransformVertices.h"
#include "runtime/core/tests/KernelTestData.h"

#include <vector>

using kerneltest::ExpectSameBytes;
using kerneltest::FloatSource;

namespace
{
const std::uint8_t kGuard = 0xCD;
// Room to catch a store of four floats where three belong: with a packed size of 12, such a store
// for the last vertex would end 4 bytes into the guard.
const std::size_t kGuardSize = 16;

// Source vertices laid out as position, normal (groups 1 and 2), the copied
// words, tangent (group 2), then whatever the stride leaves.
struct VertexStream
{
    std::vector<std::uint8_t> bytes;
    std::size_t copyOffset;
    std::size_t tangentOffset;
};

// For group 2 with five words, the words start at 24 and the tangent at 24 + 20 = 44, ending at
// 60. Below group 2 the tangent offset only marks the end of the copied words, as no tangent is
// laid out.
VertexStream MakeStream(int group, int copyWords, std::size_t stride, int count, std::uint32_t seed)
{
    VertexStream s;
    s.bytes.resize(stride * count);
    FloatSource(seed).Fill(s.bytes);
    s.copyOffset = group >= 1 ? 24 : 12;
    s.tangentOffset = s.copyOffset + 4 * copyWords;
    return s;
}

// Runs one entry into a guarded destination; the guard must survive.
std::vector<std::uint8_t> RunEntry(TransformVerticesKernel kernel, const VertexStream& s, const Matrix4x4f& m, std::size_t stride,
                                   std::size_t packed, int count)
{
    std::vector<std::uint8_t> out(packed * count + kGuardSize, kGuard);
    const std::uint8_t* base = s.bytes.data();
    // The end pointer, not a count, tells the kernel when to stop. Copied words and tangent get
    // pointers of their own into the first vertex, and one stride applies to all.
    kernel(base, base + stride * count, base + s.copyOffset, m, out.data(), stride, base + s.tangentOffset);
    for (std::size_t i = packed * count; i < out.size(); ++i)
        if (out[i] != kGuard)
        {
            ADD_FAILURE() << "written past the packed output at byte " << i;
            break;
        }
    // The guard is returned too, so callers comparing whole buffers compare it as well.
    return out;
}

std::vector<std::uint8_t> Floats(std::initializer_list<float> values)
{
    std::vector<std::uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}
}

TEST(TransformVertices, EveryEntryStrideAndCountMatchesTheReference)
{
    for (int entry = 0; entry < kTransformVerticesKernelCount; ++entry)
    {
        // Entries are ordered as 6 * group + words, so entry 17 is group 2 with five words.
        const int group = entry / 6, copyWords = entry % 6;
        const std::size_t packed = TransformVerticesPackedSize(group, copyWords);
        // The source has the same fields as the output, so the packed size is the smallest stride
        // without overlap. The larger ones leave gaps to skip; 64 still exceeds the largest packed
        // size, 60.
        for (std::size_t stride : {packed, packed + 4, packed + 12, (std::size_t)64})
            for (int count : kerneltest::kCounts)
            {
                SCOPED_TRACE(testing::Message() << "group " << group << ", " << copyWords << " words, stride " << stride << ", count " << count);
                const VertexStream s = MakeStream(group, copyWords, stride, count, (std::uint32_t)(entry * 131 + count));
                const Matrix4x4f m = FloatSource((std::uint32_t)entry).NextMatrix();
                const std::vector<std::uint8_t> expected = RunEntry(ReferenceKernels::TransformVerticesKernels[entry], s, m, stride, packed, count);
                const std::vector<std::uint8_t> actual = RunEntry(TransformVerticesKernels[entry], s, m, stride, packed, count);
                ExpectSameBytes(expected.data(), actual.data(), expected.size());
            }
    }
}

TEST(TransformVertices, FiveCopiedWordsPackEachGroup)
{
    // Positions are scaled and moved: 1 * 2 + 1, + 2 and + 3 give 3, 4, 5. Normal and tangent are
    // scaled but neither moved nor normalised, so (0, 1, 0) becomes (0, 2, 0), and the tangent's
    // fourth value stays -1.
    struct Case { int group; std::size_t packed; std::vector<std::uint8_t> source; std::vector<std::uint8_t> expected; };
    // Scale 2 and translation (1, 2, 3); the words 100-104 pass through unchanged.
    const Case cases[] = {
        {0, 32, Floats({1, 1, 1, 100, 101, 102, 103, 104}), Floats({3, 4, 5, 100, 101, 102, 103, 104})},
        {1, 44, Floats({1, 1, 1, 0, 1, 0, 100, 101, 102, 103, 104}), Floats({3, 4, 5, 0, 2, 0, 100, 101, 102, 103, 104})},
        {2, 60, Floats({1, 1, 1, 0, 1, 0, 100, 101, 102, 103, 104, 1, 0, 0, -1}),
         Floats({3, 4, 5, 0, 2, 0, 100, 101, 102, 103, 104, 2, 0, 0, -1})},
    };
    Matrix4x4f m;
    m.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    m.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "group " << c.group);
        EXPECT_EQ(c.packed, TransformVerticesPackedSize(c.group, 5));
        // Two vertices: the second must start exactly one packed size in.
        VertexStream s{c.source, c.group >= 1 ? 24u : 12u, c.group >= 1 ? 44u : 32u};
        s.bytes.insert(s.bytes.end(), c.source.begin(), c.source.end());
        const std::vector<std::uint8_t> out = RunEntry(TransformVerticesKernels[6 * c.group + 5], s, m, c.source.size(), c.packed, 2);
        ExpectSameBytes(c.expected.data(), out.data(), c.packed);
        ExpectSameBytes(c.expected.data(), out.data() + c.packed, c.packed);
    }
}

// T.x = 1, c1.x = 1e8, c2.x = -1e8 at (1, 1, 1): the vertex table adds the
// translation first and loses it; the sprite kernels pair c1 y with c2 z and keep it.
TEST(TransformVertices, PositionGroupingDiffersBetweenTableAndSprites)
{
    // Only the x row is set, because only the first output float is checked.
    Matrix4x4f m;
    m.Get(0, 0) = 0.0f;
    m.Get(0, 1) = 1e8f;
    m.Get(0, 2) = -1e8f;
    m.Get(0, 3) = 1.0f;
    const float vertex[5] = {1.0f, 1.0f, 1.0f, 0.5f, 0.25f};
    float out[13];
    // An end 3 floats on with a stride of 12 bytes means one vertex. Entry 0 copies no words and
    // has no tangent, so both pointers may be null.
    TransformVerticesKernels[0](vertex, vertex + 3, nullptr, m, out, 12, nullptr);
    // Floats near 1e8 are 8 apart, so 1 + 1e8 stays 1e8 and adding -1e8 leaves 0. Adding 1e8 and
    // -1e8 first gives 0, and the 1 survives.
    EXPECT_EQ(0.0f, out[0]);
    TransformSpriteVertices(vertex, vertex + 5, m, out, 0u);
    EXPECT_EQ(1.0f, out[0]);
}

TEST(TransformSpriteVertices, VariantsMatchTheReferenceAndCarryConstants)
{
    // The sizes add up from position 12, colour 4 and uv 8 for 24 bytes; a normal adds 12 for 36,
    // and a tangent 16 more for 52.
    struct Case { const char* name; TransformSpriteVerticesKernel simd, reference; std::size_t packed; };
    const Case cases[] = {
        {"P", TransformSpriteVertices, ReferenceKernels::TransformSpriteVerticesKernels[0], 24},
        {"N", TransformSpriteVerticesN, ReferenceKernels::TransformSpriteVerticesKernels[1], 36},
        {"NT", TransformSpriteVerticesNT, ReferenceKernels::TransformSpriteVerticesKernels[2], 52},
    };
    const std::uint32_t color = 0x80FF4020u;
    for (const Case& c : cases)
        for (int count : kerneltest::kCounts)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", count " << count);
            std::vector<std::uint8_t> source(kSpriteSourceStride * count);
            FloatSource((std::uint32_t)count).Fill(source);
            const Matrix4x4f m = FloatSource((std::uint32_t)count + 50).NextMatrix();
            // Both buffers start out identical, guard included, so the full comparison also
            // reveals a write past the last vertex.
            std::vector<std::uint8_t> expected(c.packed * count + kGuardSize, kGuard), actual = expected;
            c.reference(source.data(), source.data() + source.size(), m, expected.data(), color);
            c.simd(source.data(), source.data() + source.size(), m, actual.data(), color);
            ExpectSameBytes(expected.data(), actual.data(), expected.size());
        }

    // With the identity: normal (0, 0, -1), tangent (1, 0, 0, -1), colour and uv as given.
    const float vertex[5] = {1.0f, 2.0f, 3.0f, 0.5f, 0.25f};
    float out[13];
    TransformSpriteVerticesNT(vertex, vertex + 5, Matrix4x4f::Identity(), out, color);
    std::uint32_t writtenColor;
    // The colour is stored as raw bits in a float slot, so it is copied out and compared as an
    // integer.
    std::memcpy(&writtenColor, &out[6], 4);
    EXPECT_EQ(color, writtenColor);
    // The source holds just position and uv, so normal and tangent come from the kernel. Slot 6 is
    // compared with itself, since the colour was already checked bit by bit.
    const float expected[13] = {1, 2, 3, 0, 0, -1, out[6], 0.5f, 0.25f, 1, 0, 0, -1};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(expected[i], out[i]) << "float " << i;
}
