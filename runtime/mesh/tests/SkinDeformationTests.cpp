// Vertex deformation of skin records: the byte copy, blend-shape frames and
// their weights, influence counts, the portable path for tangents without
// normals and for unpacked layouts, and the vector path equal to the portable
// loop bit for bit on random meshes of all nine kinds.
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/gfx/SkinRecord.h"
#include "runtime/mesh/MeshTypes.h"
#include "runtime/mesh/SkinDeformation.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
// One frame per entry of fullWeights, all in one channel; frame k moves
// vertex 0 by (k + 1) along x and its normal by 1 along y.
BlendShapeData OneChannel(const std::vector<float>& fullWeights)
{
    BlendShapeData data;
    MeshBlendShapeChannel channel;
    // Each frame owns one delta vertex, so frame k starts at entry k of data.vertices and the
    // channel spans as many frames as there are full weights. With { 50, 100 } frame 0 moves x by
    // 1 and is full at 50, frame 1 moves it by 2 and is full at 100.
    channel.frameIndex = 0;
    channel.frameCount = (int32_t)fullWeights.size();
    data.channels.push_back(channel);
    for (size_t k = 0; k < fullWeights.size(); ++k)
    {
        BlendShapeVertex delta;
        delta.vertex = Vector3f((float)(k + 1), 0, 0);
        delta.normal = Vector3f(0, 1, 0);
        delta.index = 0;
        data.vertices.push_back(delta);
        MeshBlendShape shape;
        shape.firstVertex = (uint32_t)k;
        shape.vertexCount = 1;
        shape.hasNormals = true;
        data.shapes.push_back(shape);
    }
    data.fullWeights = fullWeights;
    return data;
}

// Position-normal vertices, packed.
struct PNRecord
{
    std::vector<float> source;
    std::vector<float> destination;
    std::vector<float> weights;
    SkinRecord record;

    // The destination starts at -7, a value the tests never expect as output, so a float nobody
    // wrote stands out. The record points into the two vectors, so it holds only as long as they
    // keep their storage.
    explicit PNRecord(int vertices) : source((size_t)vertices * 6, 0.0f), destination((size_t)vertices * 6, -7.0f)
    {
        record.source = source.data();
        record.destination = destination.data();
        // Six floats make 24 bytes: the position at byte 0, the normal behind it at byte 12.
        record.sourceStride = record.destinationStride = 24;
        record.normalOffset = 12;
        record.hasNormals = true;
        record.vertexCount = vertices;
    }
};
} // namespace

TEST(SkinDeformation, NeitherBonesNorBlendShapesCopiesTheSourceBytes)
{
    // The record names no bones and no blend shapes. The source runs from 0 to 8.5 and never
    // equals the -7 fill, so matching bytes prove that all 18 floats were written.
    PNRecord r(3);
    for (size_t i = 0; i < r.source.size(); ++i)
        r.source[i] = (float)i * 0.5f;
    DeformSkinnedMesh(r.record);
    EXPECT_EQ(0, std::memcmp(r.source.data(), r.destination.data(), r.source.size() * sizeof(float)));
}

TEST(SkinDeformation, BlendShapeFramesApplyAtTheirWeights)
{
    // Expected x offset of vertex 0: frame k adds (k + 1) x its weight.
    struct Case
    {
        std::vector<float> fullWeights;
        float weight;
        float expectedX;
        float expectedNormalY;
    };
    const Case cases[] = {
        { { 100 }, 50, 0.5f, 0.5f },            // half the delta
        { { 100 }, 150, 1.0f, 1.0f },           // clamped to the full delta
        { { 50, 100 }, 75, 0.5f * 1 + 0.5f * 2, 1.0f },
        { { 50, 100 }, 40, 0.8f, 0.8f },        // frame 0 alone at 0.8
        { { 50, 100 }, 120, 2.0f, 1.0f },       // 1 - 1.4 skipped, frame 1 clamped to 1
        { { 100 }, 0.00005f, 0.0f, 0.0f },      // at or below 0.0001: ignored
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weight);
        const BlendShapeData data = OneChannel(c.fullWeights);
        PNRecord r(2);
        // The y of vertex 0. The shapes move x only, so it has to come through as 3.
        r.source[1] = 3.0f;
        // A single float matches blendCount 1. The record keeps its address, so it has to live
        // until the deformation is done.
        float weight = c.weight;
        r.record.blendCount = 1;
        r.record.blendWeights = &weight;
        r.record.blendShapes = &data;
        // At 75 between frames of 50 and 100 each frame counts half: x is 0.5 * 1 + 0.5 * 2 = 1.5.
        // The source normals are zero, so the normal's y at float 4 is the bare sum of the
        // weights; the expected 0.5 at weight 50 also shows that the result is not brought back to
        // unit length.
        DeformSkinnedMesh(r.record);
        EXPECT_FLOAT_EQ(r.destination[0], c.expectedX);
        EXPECT_FLOAT_EQ(r.destination[1], 3.0f);
        EXPECT_FLOAT_EQ(r.destination[4], c.expectedNormalY);
        // Vertex 1 has no delta.
        EXPECT_EQ(r.destination[6], 0.0f);
    }
}

TEST(SkinDeformation, TwoInfluencesBlendTheirMatrices)
{
    // Bone 0 moves (1, 2, 3) to (5, 2, 3). Bone 1 turns it a quarter about z to (-2, 1, 3) and
    // lifts it to (-2, 9, 3). Weighted 0.25 and 0.75 that gives (-0.25, 7.25, 3).
    std::vector<Matrix4x4f> bones(2);
    bones[0] = Matrix4x4f::FromTranslation(Vector3f(4, 0, 0));
    bones[1] = Matrix4x4f::FromRotationTranslation(Vector3f(0, 8, 0), Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    BoneInfluence2 influence;
    influence.weight[0] = 0.25f, influence.weight[1] = 0.75f;
    influence.boneIndex[0] = 0, influence.boneIndex[1] = 1;
    PNRecord r(1);
    r.source = { 1, 2, 3, 0, 0, 1 };
    // Assigning a list to the vector may replace its storage, so the record's pointer is taken
    // again.
    r.record.source = r.source.data();
    r.record.bonesPerVertex = 2;
    r.record.influences = &influence;
    r.record.boneCount = 2;
    r.record.boneMatrices = bones.data();
    DeformSkinnedMesh(r.record);
    const Vector3f p(1, 2, 3);
    const Vector3f expected = bones[0].MultiplyPoint3(p) * 0.25f + bones[1].MultiplyPoint3(p) * 0.75f;
    EXPECT_NEAR(r.destination[0], expected.x, 1e-5f);
    EXPECT_NEAR(r.destination[1], expected.y, 1e-5f);
    EXPECT_NEAR(r.destination[2], expected.z, 1e-5f);
    EXPECT_NEAR(r.destination[5], 1.0f, 1e-6f); // the z normal turns with neither bone
}

TEST(SkinDeformation, TangentsWithoutNormalsTakeThePortablePathForPositionsOnly)
{
    // Position then tangent, 28 bytes a vertex.
    std::vector<float> source = { 1, 0, 0, 0, 1, 0, -1 };
    // The 9s mark what the deformation leaves untouched.
    std::vector<float> destination(7, 9.0f);
    const Matrix4x4f bone = Matrix4x4f::FromRotationTranslation(Vector3f(0, 0, 5), Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    const int32_t index = 0;
    SkinRecord record;
    record.source = source.data();
    record.destination = destination.data();
    record.sourceStride = record.destinationStride = 28;
    // The tangent's four floats follow the position directly, and hasNormals is left unset: this
    // combination is what the vector path turns down.
    record.tangentOffset = 12;
    record.hasTangents = true;
    record.vertexCount = 1;
    record.bonesPerVertex = 1;
    record.influences = &index;
    record.boneCount = 1;
    // The field wants a non-const pointer while the bone is const, so the deformation may only
    // read through it.
    record.boneMatrices = const_cast<Matrix4x4f*>(&bone);
    // False means the vector path declined the record; DeformSkinnedMesh then has to produce the
    // positions by the portable loop.
    EXPECT_FALSE(SkinVerticesNeon(record));
    DeformSkinnedMesh(record);
    // The quarter turn about z takes (1, 0, 0) to (0, 1, 0), and the translation adds 5 to z.
    EXPECT_NEAR(destination[0], 0.0f, 1e-6f);
    EXPECT_NEAR(destination[1], 1.0f, 1e-6f);
    EXPECT_NEAR(destination[2], 5.0f, 1e-6f);
    // The four tangent floats keep their fill: they are neither skinned nor copied from the
    // source.
    for (int i = 3; i < 7; ++i)
        EXPECT_EQ(destination[(size_t)i], 9.0f) << i;
}

TEST(SkinDeformation, ThreeBonesPerVertexSkinsNothing)
{
    const Matrix4x4f bone = Matrix4x4f::FromTranslation(Vector3f(1, 1, 1));
    const BoneInfluence influence{};
    PNRecord r(1);
    // Influence counts of 1, 2 and 4 are the ones skinned elsewhere in these tests. With 3 the
    // destination keeps its -7 fill, so there is no fallback to the byte copy that a record
    // without bones gets.
    r.record.bonesPerVertex = 3;
    r.record.influences = &influence;
    r.record.boneCount = 1;
    r.record.boneMatrices = const_cast<Matrix4x4f*>(&bone);
    DeformSkinnedMesh(r.record);
    for (float value : r.destination)
        EXPECT_EQ(value, -7.0f);
}

TEST(SkinDeformation, VectorPathEqualsThePortableLoopBitForBit)
{
    // The fixed seed lets a failing combination be run again with the same numbers.
    std::mt19937 random(57);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    // 37 leaves one vertex over in groups of two or four, so a loop working in such groups has to
    // get its remainder right too.
    const int kVertices = 37, kBones = 9;
    std::vector<Matrix4x4f> bones(kBones);
    // Every element is random, so these are not proper bone transforms. The test compares two
    // computations and needs no meaningful pose; for the same reason the weights below need not
    // add up to 1.
    for (Matrix4x4f& bone : bones)
        for (float& element : bone.m_Data)
            element = value(random);
    for (int bonesPerVertex : { 1, 2, 4 })
        for (int channels : { 0, 1, 2 }) // P, PN, PNT
        {
            SCOPED_TRACE(testing::Message() << bonesPerVertex << " bones, channels " << channels);
            // Position alone takes 3 floats, with a normal 6, with a four-float tangent 10, giving
            // strides of 12, 24 and 40 bytes.
            const int floats = channels == 0 ? 3 : channels == 1 ? 6 : 10;
            std::vector<float> source((size_t)(kVertices * floats));
            for (float& f : source)
                f = value(random);
            std::vector<BoneInfluence> four((size_t)kVertices);
            std::vector<BoneInfluence2> two((size_t)kVertices);
            std::vector<int32_t> one((size_t)kVertices);
            for (int v = 0; v < kVertices; ++v)
            {
                for (int k = 0; k < 4; ++k)
                {
                    four[(size_t)v].weight[k] = value(random);
                    // The largest index equals the last bone.
                    four[(size_t)v].boneIndex[k] = v == 0 ? kBones - 1 : (int32_t)(random() % kBones);
                }
                // The two-bone form takes the first two influences of the four, and the one-bone
                // form is a bare index without a weight.
                two[(size_t)v].weight[0] = four[(size_t)v].weight[0], two[(size_t)v].weight[1] = four[(size_t)v].weight[1];
                two[(size_t)v].boneIndex[0] = four[(size_t)v].boneIndex[0], two[(size_t)v].boneIndex[1] = four[(size_t)v].boneIndex[1];
                one[(size_t)v] = four[(size_t)v].boneIndex[0];
            }
            // The outputs start with different fills, so a float that both paths left unwritten
            // would still make the comparison fail.
            std::vector<float> vectorOut(source.size(), 0.0f), portableOut(source.size(), 1.0f);
            SkinRecord record;
            record.bonesPerVertex = bonesPerVertex;
            // The pointer is untyped: bonesPerVertex alone tells the skinning how to read the
            // entries, so the two must be changed together.
            record.influences = bonesPerVertex == 1 ? (const void*)one.data()
                                                    : bonesPerVertex == 2 ? (const void*)two.data() : (const void*)four.data();
            record.boneCount = kBones;
            record.boneMatrices = bones.data();
            record.source = source.data();
            record.sourceStride = record.destinationStride = floats * 4;
            record.hasNormals = channels >= 1;
            record.hasTangents = channels == 2;
            // Both offsets are set for every layout; the has flags say whether they apply.
            record.normalOffset = 12;
            record.tangentOffset = 24;
            record.vertexCount = kVertices;
            record.destination = vectorOut.data();
            // The vector path has to accept all nine packed layouts, or there would be nothing to
            // compare.
            ASSERT_TRUE(SkinVerticesNeon(record));
            record.destination = portableOut.data();
            SkinVerticesGeneric(record);
            // Comparing bytes is stricter than comparing floats, which would take 0 and -0 as
            // equal.
            ASSERT_EQ(0, std::memcmp(vectorOut.data(), portableOut.data(), source.size() * sizeof(float)));
        }
}

TEST(SkinDeformation, UnpackedLayoutsTakeThePortablePath)
{
    // Position, normal and a 4-byte colour in stream 0: 28 bytes a vertex.
    std::vector<float> source = { 1, 2, 3, 0, 1, 0, 0, 4, 5, 6, 1, 0, 0, 0 };
    std::vector<float> destination(source.size(), 0.0f);
    const Matrix4x4f bone = Matrix4x4f::FromTranslation(Vector3f(10, 0, 0));
    const int32_t indices[2] = { 0, 0 };
    SkinRecord record;
    record.source = source.data();
    record.destination = destination.data();
    // Position and normal fill only 24 of the 28 bytes, and this gap between vertices is what
    // makes the layout unpacked.
    record.sourceStride = record.destinationStride = 28;
    record.normalOffset = 12;
    record.hasNormals = true;
    record.vertexCount = 2;
    record.bonesPerVertex = 1;
    record.influences = indices;
    record.boneCount = 1;
    record.boneMatrices = const_cast<Matrix4x4f*>(&bone);
    EXPECT_FALSE(SkinVerticesNeon(record));
    DeformSkinnedMesh(record);
    // Both positions move by 10 in x: 1 becomes 11, and 4, at float 7 where vertex 1 starts,
    // becomes 14. Float 10 is the x of vertex 1's normal, which a translation must not move.
    EXPECT_EQ(destination[0], 11.0f);
    EXPECT_EQ(destination[7], 14.0f);
    EXPECT_EQ(destination[10], 1.0f);
}

TEST(SkinDeformation, RecordBufferHoldsMatricesThenWeights)
{
    SkinRecord record;
    record.boneCount = 3;
    record.blendCount = 2;
    // One allocation serves both arrays: the three matrices from its 64-byte aligned start, the
    // two weights right behind the third matrix.
    record.AllocateBuffer();
    ASSERT_NE(record.ownedBuffer, nullptr);
    EXPECT_EQ((uintptr_t)record.ownedBuffer % 64, 0u);
    EXPECT_EQ((void*)record.boneMatrices, record.ownedBuffer);
    EXPECT_EQ((void*)record.blendWeights, (void*)(record.boneMatrices + 3));
    // Releasing also clears the pointer. With both counts at 0 the next call allocates nothing, so
    // it stays null.
    record.ReleaseBuffer();
    EXPECT_EQ(record.ownedBuffer, nullptr);
    record.boneCount = record.blendCount = 0;
    record.AllocateBuffer();
    EXPECT_EQ(record.ownedBuffer, nullptr);
}
