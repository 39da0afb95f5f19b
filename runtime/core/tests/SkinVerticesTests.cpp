/*
 * Runs each SIMD skinning kernel on random data and compares its output with that of the reference
 * kernels, then holds the streaming kernels to the plain ones. The table kKernels drives most
 * tests: MakeInput turns one of its rows, a vertex count and a seed into bones, vertices and
 * influence records, and Skin runs a kernel over them into a buffer with guard bytes behind it.
 * Equal seeds give equal input, so a failing case can be repeated. Smaller tests fix the order of
 * the additions, the meaning of weights one and zero, and which combinations have a kernel at all.
 */
#include "runtime/core/math/simd/ReferenceKernels.h"
#include "runtime/core/math/simd/SkinVertices.h"
#include "runtime/core/tests/KernelTestData.h"

#include <cstring>
#include <vector>

using kerneltest::ExpectSameBytes;
using kerneltest::FloatSource;

namespace
{
// Small enough that the index formula in MakeInfluences wraps round within a few vertices, so
// bones are used again in changing combinations.
const int kBoneCount = 7;

struct KernelCase
{
    // Shown in the failure trace, since the loops run many kernels inside one test.
    const char* name;
    SkinVerticesKernel simd;
    int bones;
    bool normals, tangents;
    // Bytes from one vertex to the next; MakeInput multiplies it by the count to size the vertex
    // buffer.
    std::size_t stride;
};

// The order matters: each two-bone row stands three places after the one-bone row with the same
// attributes, and TwoBonesWeightedOneAndZeroEqualOneBone pairs them by position (0 with 3, 1 with
// 4, 2 with 5).
const KernelCase kKernels[] = {
    {"Skin1BoneP", Skin1BoneP, 1, false, false, kSkinStrideP},
    {"Skin1BonePN", Skin1BonePN, 1, true, false, kSkinStridePN},
    {"Skin1BonePNT", Skin1BonePNT, 1, true, true, kSkinStridePNT},
    {"Skin2BonesP", Skin2BonesP, 2, false, false, kSkinStrideP},
    {"Skin2BonesPN", Skin2BonesPN, 2, true, false, kSkinStridePN},
    {"Skin2BonesPNT", Skin2BonesPNT, 2, true, true, kSkinStridePNT},
    {"Skin4BonesP", Skin4BonesP, 4, false, false, kSkinStrideP},
    {"Skin4BonesPN", Skin4BonesPN, 4, true, false, kSkinStridePN},
    {"Skin4BonesPNT", Skin4BonesPNT, 4, true, true, kSkinStridePNT},
};

// Influence records of any width as raw bytes: weights first, then indices.
std::vector<std::uint8_t> MakeInfluences(int bones, int count, FloatSource& source)
{
    std::vector<std::uint8_t> bytes;
    for (int v = 0; v < count; ++v)
    {
        // One-bone records carry no weight, just the index. A record is therefore 4 bytes for one
        // bone, 16 for two and 32 for four.
        if (bones > 1)
            for (int b = 0; b < bones; ++b)
            {
                // The weights are not normalised to a sum of one. Comparing two kernels needs the
                // same input on both sides, not a sensible pose.
                const float w = source.Next();
                bytes.insert(bytes.end(), (const std::uint8_t*)&w, (const std::uint8_t*)&w + 4);
            }
        for (int b = 0; b < bones; ++b)
        {
            // Stays within 0 to 6 and gives the bones of one vertex different indices: vertex 0
            // with four bones gets 0, 5, 3 and 1.
            const std::int32_t index = (v * 3 + b * 5) % kBoneCount;
            bytes.insert(bytes.end(), (const std::uint8_t*)&index, (const std::uint8_t*)&index + 4);
        }
    }
    return bytes;
}

// Random bones, vertices of the case's stride and influence records.
struct SkinInput
{
    std::vector<Matrix4x4f> bones;
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint8_t> influences;
};

SkinInput MakeInput(const KernelCase& k, int count, std::uint32_t seed)
{
    // One source feeds matrices, vertices and weights in this order; drawing them in another order
    // changes the data that a seed stands for.
    FloatSource source(seed);
    SkinInput input{std::vector<Matrix4x4f>(kBoneCount), std::vector<std::uint8_t>(k.stride * count), {}};
    for (Matrix4x4f& b : input.bones)
        b = source.NextMatrix();
    source.Fill(input.vertices);
    input.influences = MakeInfluences(k.bones, count, source);
    return input;
}

std::vector<std::uint8_t> Skin(SkinVerticesKernel kernel, const std::vector<Matrix4x4f>& bones, const std::vector<std::uint8_t>& vertices,
                               const std::vector<std::uint8_t>& influences)
{
    // The 16 extra bytes are a guard: a kernel that writes past the last vertex changes some of
    // the 0xCD values.
    std::vector<std::uint8_t> out(vertices.size() + 16, 0xCD);
    // The kernel gets an end pointer for the vertices but no length for the influences, so there
    // must be one record for each vertex.
    kernel(bones.data(), vertices.data(), vertices.data() + vertices.size(), influences.data(), out.data());
    return out;
}
}

TEST(SkinVertices, EveryKernelAndCountMatchesTheReference)
{
    for (const KernelCase& k : kKernels)
        for (int count : kerneltest::kCounts)
        {
            SCOPED_TRACE(testing::Message() << k.name << ", count " << count);
            auto [bones, vertices, influences] = MakeInput(k, count, (std::uint32_t)(count * 17 + k.bones * 3 + (int)k.stride));

            const SkinVerticesKernel reference = ReferenceKernels::SelectSkinVerticesKernel(k.bones, k.normals, k.tangents);
            ASSERT_NE(nullptr, reference);
            const std::vector<std::uint8_t> expected = Skin(reference, bones, vertices, influences);
            const std::vector<std::uint8_t> actual = Skin(k.simd, bones, vertices, influences);
            // The size includes the guard, so a stray write by just one of the two kernels fails
            // here as well.
            ExpectSameBytes(expected.data(), actual.data(), expected.size());
            // The guard after the last vertex is untouched.
            EXPECT_EQ(0xCD, actual.back());
            EXPECT_EQ(0xCD, actual[vertices.size()]);

            // Skinning a buffer in place reads each vertex before writing it.
            std::vector<std::uint8_t> inPlace = vertices;
            // Source and destination are the same buffer; the untouched original stays in
            // vertices, and the expected bytes were made from it.
            k.simd(bones.data(), inPlace.data(), inPlace.data() + inPlace.size(), influences.data(), inPlace.data());
            ExpectSameBytes(expected.data(), inPlace.data(), inPlace.size());
        }
}

TEST(SkinVertices, TwoBonesWeightedOneAndZeroEqualOneBone)
{
    const KernelCase pairs[][2] = {{kKernels[0], kKernels[3]}, {kKernels[1], kKernels[4]}, {kKernels[2], kKernels[5]}};
    for (const auto& pair : pairs)
        for (int count : {1, 5})
        {
            SCOPED_TRACE(testing::Message() << pair[1].name << ", count " << count);
            FloatSource source((std::uint32_t)count);
            std::vector<Matrix4x4f> bones(kBoneCount);
            for (Matrix4x4f& b : bones)
                b = source.NextMatrix();
            std::vector<std::uint8_t> vertices(pair[0].stride * count);
            source.Fill(vertices);
            std::vector<std::int32_t> one(count);
            std::vector<BoneWeights2> two(count);
            for (int v = 0; v < count; ++v)
            {
                one[v] = v % kBoneCount;
                // The first bone is the one-bone kernel's bone at full weight. The second is the
                // next bone at weight zero, wrapping at the end: vertex 6 names bones 6 and 0.
                two[v] = BoneWeights2{{1.0f, 0.0f}, {one[v], (v + 1) % kBoneCount}};
            }
            std::vector<float> expected(vertices.size() / 4), actual(vertices.size() / 4);
            pair[0].simd(bones.data(), vertices.data(), vertices.data() + vertices.size(), one.data(), expected.data());
            pair[1].simd(bones.data(), vertices.data(), vertices.data() + vertices.size(), two.data(), actual.data());
            // Compared as floats, not bytes, so that 0.0 and -0.0 count as equal; blending in a
            // bone of weight zero may change the sign of a zero.
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(expected[i], actual[i]) << "float " << i;
        }
}

// c1.x = 1e8, c2.x = -1e8, translation x = 1 at (1, 1, 1): skinning adds the
// translation last, so it survives.
TEST(SkinVertices, TranslationIsAddedLast)
{
    // Floats near 1e8 are 8 apart, so 1e8 + 1 rounds back to 1e8. With the translation last the
    // sum is 0 + 1e8 - 1e8 + 1 = 1; added first, the 1 would be lost and the result would be 0.
    // Row 0 is enough, as only the x output is checked.
    std::vector<Matrix4x4f> bones(1);
    bones[0].Get(0, 0) = 0.0f;
    bones[0].Get(0, 1) = 1e8f;
    bones[0].Get(0, 2) = -1e8f;
    bones[0].Get(0, 3) = 1.0f;
    const float vertex[3] = {1.0f, 1.0f, 1.0f};
    const std::int32_t index = 0;
    float out[3];
    Skin1BoneP(bones.data(), vertex, vertex + 3, &index, out);
    EXPECT_EQ(1.0f, out[0]);
}

TEST(SkinVertices, KernelSelection)
{
    for (const KernelCase& k : kKernels)
        EXPECT_EQ(k.simd, SelectSkinVerticesKernel(k.bones, k.normals, k.tangents)) << k.name;
}

TEST(SkinVertices, NoKernelForOtherBoneCountsOrTangentsWithoutNormals)
{
    struct Case { int bones; bool normals, tangents; };
    const Case cases[] = {{4, false, true}, {1, false, true}, {3, true, false}, {0, false, false}, {-1, false, false}, {8, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bones << " bones, normals " << c.normals << ", tangents " << c.tangents);
        // The plain, streaming and reference selectors must refuse the same combinations; a null
        // result is how a caller learns that there is no kernel.
        EXPECT_EQ(nullptr, SelectSkinVerticesKernel(c.bones, c.normals, c.tangents));
        EXPECT_EQ(nullptr, SelectStreamingSkinVerticesKernel(c.bones, c.normals, c.tangents));
        EXPECT_EQ(nullptr, ReferenceKernels::SelectSkinVerticesKernel(c.bones, c.normals, c.tangents));
    }
}

// The streaming kernels against the plain ones: random vertices, odd and even
// counts, destinations at every 4-byte offset from a 16-byte boundary (the
// bytes around them untouched), and in place.
TEST(SkinVertices, StreamingKernelsWriteWhatThePlainOnesDo)
{
    const int counts[] = {1, 2, 3, 4, 5, 8, 13, 64, 257};
    for (const KernelCase& k : kKernels)
        for (int count : counts)
            for (std::size_t offset = 0; offset < 16; offset += 4)
            {
                SCOPED_TRACE(testing::Message() << k.name << ", count " << count << ", offset " << offset);
                const SkinVerticesKernel streaming = SelectStreamingSkinVerticesKernel(k.bones, k.normals, k.tangents);
                ASSERT_NE(nullptr, streaming);
                auto [bones, vertices, influences] = MakeInput(k, count, (std::uint32_t)(count * 31 + offset + k.stride));
                const std::vector<std::uint8_t> expected = Skin(k.simd, bones, vertices, influences);

                // Room for the largest case: 257 vertices of the PNT stride. Of the 64 spare bytes
                // 16 lie in front and the offset takes up to 12, which leaves at least 36 behind.
                // Being static, the buffer keeps its bytes between cases and must be refilled for
                // each.
                alignas(16) static std::uint8_t buffer[kSkinStridePNT * 257 + 64];
                std::memset(buffer, 0xCD, sizeof(buffer));
                std::uint8_t* out = buffer + 16 + offset;
                streaming(bones.data(), vertices.data(), vertices.data() + vertices.size(), influences.data(), out);
                ExpectSameBytes(expected.data(), out, vertices.size());
                for (std::size_t i = 0; i < sizeof(buffer); ++i)
                {
                    // Outside the output range every byte must still hold the fill value, which
                    // catches stores that were rounded out to a 16-byte boundary.
                    const bool written = buffer + i >= out && buffer + i < out + vertices.size();
                    ASSERT_TRUE(written || buffer[i] == 0xCD) << "byte " << i;
                }

                // The output has overwritten this range, so the source vertices are put back
                // before the in-place run.
                std::memcpy(out, vertices.data(), vertices.size());
                streaming(bones.data(), out, out + vertices.size(), influences.data(), out);
                ExpectSameBytes(expected.data(), out, vertices.size());
            }
}
