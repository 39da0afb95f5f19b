// The mesh's stored form: plain and compressed round trips through our
// writer, the type tree, clones, and stored data that is refused.
#include "runtime/mesh/tests/MeshTestSupport.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/transfer/TypeTree.h"

#include <cmath>

namespace
{
// Two sub-meshes (a triangle and a quad), positions, normals, colours, uv,
// a skin with two bind poses and two blend-shape channels.
void FillRichMesh(Mesh& mesh)
{
    // The last position (2, 2, 2) sets the z range at 0 to 2. The bounds check after the
    // blend-shape delta and the tolerance in the compressed test both rest on these values, so
    // change them together.
    const Vector3f positions[5] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0.5f }, { 2, 2, 2 } };
    const Vector3f normals[5] = { { 0, 0, 1 }, { 0.6f, 0, -0.8f }, { 0, 1, 0 }, { 0, 0, -1 }, { 1, 0, 0 } };
    // The fourth colour has four different bytes, so a swap of channels on the way through the
    // stored form would show in the comparisons.
    const ColorBytes colors[5] = { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 }, { 9, 8, 7, 6 }, {} };
    const Vector2f uv[5] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0.5f, 0.5f } };
    mesh.SetVertices(positions, 5);
    mesh.SetNormals(normals, 5);
    mesh.SetColors32(colors, 5);
    mesh.SetUV(0, uv, 5);
    mesh.SetSubMeshCount(2, true);
    // Indices take two bytes each: the triangle fills bytes 0 to 5, the quad starts at byte 6, and
    // the whole buffer holds 7 indices in 14 bytes. The tests below count on these offsets.
    const uint32_t triangle[3] = { 0, 1, 2 };
    const uint32_t quad[4] = { 0, 1, 2, 3 };
    mesh.SetTrianglesFromScript(triangle, 3, 0, kPrimitiveTriangles);
    mesh.SetSubMeshIndices(quad, 4, 1, kPrimitiveQuads, kIndicesFromScript);
    Matrix4x4f poses[2];
    // The first pose keeps its default. The skin uses bones 0 and 1, so both poses are needed: a
    // mesh whose bones reach past its bind poses is refused on reading.
    poses[1].SetPosition(Vector3f(1, 2, 3));
    mesh.SetBindposes(poses, 2);
    BoneInfluence skin[5];
    for (int v = 0; v < 5; ++v)
    {
        skin[v].weight[0] = 0.5f, skin[v].weight[1] = 0.5f;
        skin[v].boneIndex[0] = 0, skin[v].boneIndex[1] = 1;
    }
    mesh.SetBoneWeights(skin, 5);
    // The blend shapes are filled in directly through this reference, not through setters of the
    // mesh, so the layout and the bounds have to be brought up to date afterwards.
    BlendShapeData& shapes = mesh.GetBlendShapeData();
    shapes.vertices.resize(2);
    shapes.vertices[0].vertex = Vector3f(0, 0, 3);
    // Vertex 4 is the last of the five and so the highest index a delta may name; index 5 is one
    // of the damaged cases below.
    shapes.vertices[1].index = 4;
    // Each shape takes one of the two delta vertices, the first from position 0 and the second
    // from position 1.
    shapes.shapes = { MeshBlendShape{ 0, 1, false, false }, MeshBlendShape{ 1, 1, true, false } };
    shapes.channels.resize(2);
    shapes.channels[0].name.Assign("smile", kMemGeometry);
    shapes.channels[0].frameIndex = 0, shapes.channels[0].frameCount = 1;
    shapes.channels[1].name.Assign("blink", kMemGeometry);
    // A number set by hand: the lookup by hash after the round trip finds the channel only if this
    // value was stored and read back, not worked out anew from the name.
    shapes.channels[1].nameHash = 77;
    // A channel's frames must lie inside the shapes: this one starts at shape 1 and has one frame,
    // which ends exactly at the two shapes there are.
    shapes.channels[1].frameIndex = 1, shapes.channels[1].frameCount = 1;
    shapes.fullWeights = { 100.0f, 50.0f };
    // Comes after the skin and the shapes because both decide the layout: with them, position and
    // normal go together into stream 0. The bounds likewise have to take in the deltas.
    mesh.RefreshVertexLayout();
    mesh.RecalculateBoundsAndNotify();
}

// Turns a getter that fills a vector into one that returns it, so two meshes can be compared
// inside a single EXPECT_EQ. T follows from the getter passed in.
template<class T>
std::vector<T> Channel(Mesh& mesh, void (Mesh::*get)(std::vector<T>&) const)
{
    std::vector<T> out;
    (mesh.*get)(out);
    return out;
}

// Appends the node and then its children, depth first, one line per node with two spaces per
// level. A version is printed only when it is not 1, so the root reads "Mesh Base v8" while most
// fields show no version.
void DumpLayout(const TypeTree& node, int depth, std::string& out)
{
    char line[256];
    // The width argument with an empty string makes the indentation. The temporary version string
    // lives until the end of the full statement, so its c_str() stays valid during the call.
    snprintf(line, sizeof(line), "%*s%s %s%s%s%s\n", depth * 2, "", node.m_Type.c_str(), node.m_Name.c_str(),
             node.m_Version != 1 ? (" v" + std::to_string(node.m_Version)).c_str() : "",
             (node.m_MetaFlag & 1) != 0 ? " m1" : "", (node.m_MetaFlag & kAlignAfterFieldMeta) != 0 ? " align" : "");
    out += line;
    for (const TypeTree& child : node.m_Children)
        DumpLayout(child, depth + 1, out);
}
} // namespace

TEST_F(MeshTest, PlainMeshRoundTripsThroughTheWriter)
{
    Mesh* source = NewMesh("rich");
    FillRichMesh(*source);
    const std::string stored = Write(*source);
    Mesh* copy = NewMesh("copy");
    Read(*copy, stored);
    // Awake runs before the second write, so the byte comparison also proves that awaking changes
    // nothing that is stored.
    copy->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(Write(*copy), stored);
    EXPECT_STREQ(copy->GetObjectName(), "rich");
    EXPECT_EQ(copy->GetSubMeshCount(), 2);
    EXPECT_EQ(copy->GetSubMesh(1).topology, kPrimitiveQuads);
    EXPECT_EQ(copy->GetSubMesh(1).firstByte, 6u);
    EXPECT_EQ(copy->GetSkin(), source->GetSkin());
    // Row 1, column 3 is the y of the translation (1, 2, 3).
    EXPECT_EQ(copy->GetBindposes()[1].Get(1, 3), 2.0f);
    EXPECT_EQ(copy->GetBlendShapeChannelCount(), 2);
    EXPECT_EQ(GetBlendShapeIndex(copy->GetBlendShapeData(), "blink"), 1);
    EXPECT_EQ(GetBlendShapeIndexByHash(copy->GetBlendShapeData(), 77), 1);
    // Skin and blend shapes put the deformed channels in stream 0.
    EXPECT_EQ(copy->GetVertexData().GetStream(0).channelMask, kVertexMaskPosition | kVertexMaskNormal);
    EXPECT_EQ(Channel(*copy, &Mesh::GetColors32), Channel(*source, &Mesh::GetColors32));
    // The blend-shape delta widens the bounds to z 3.
    EXPECT_EQ(copy->GetLocalAABB().GetMax().z, 3.0f);
}

TEST_F(MeshTest, CompressedMeshTakesItsDataFromThePackedForm)
{
    Mesh* source = NewMesh("rich");
    FillRichMesh(*source);
    source->SetMeshCompression(2);
    const std::string stored = Write(*source);
    // Written as an in-memory copy, the same source keeps its full data in spite of its
    // compression level, which gives the larger size to compare with.
    EXPECT_LT(stored.size(), Write(*source, kTransferInMemoryCopy).size());
    Mesh* copy = NewMesh("copy");
    Read(*copy, stored);
    EXPECT_EQ(copy->GetIndexBuffer(), source->GetIndexBuffer());
    EXPECT_EQ(copy->GetSkin().size(), 5u);
    // Weights are packed in 31ths: 0.5 * 31 = 15.5 is cut to 15 for the first bone, and the second
    // gets the remaining 16. The half therefore comes back as 16/31, not as 0.5.
    EXPECT_FLOAT_EQ(copy->GetSkin()[4].weight[1], 16.0f / 31.0f);
    EXPECT_EQ(copy->GetSkin()[4].boneIndex[1], 1);
    EXPECT_EQ(copy->GetBlendShapeChannelCount(), 2);
    // The bounds must match exactly although the positions are only near: they are not worked out
    // again from the rounded positions.
    EXPECT_EQ(copy->GetLocalAABB(), source->GetLocalAABB());
    std::vector<Vector3f> positions = Channel(*copy, &Mesh::GetVertexPositions);
    std::vector<Vector3f> normals = Channel(*copy, &Mesh::GetNormals);
    ASSERT_EQ(positions.size(), 5u);
    // One step of a 16-bit value spread over the range 0 to 2 is 2/65535, so the position may be
    // off by no more than that.
    EXPECT_NEAR(positions[3].z, 0.5f, 2.0f / 65535.0f);
    EXPECT_NEAR(normals[1].x, 0.6f, 0.01f);
    EXPECT_NEAR(normals[1].z, -0.8f, 0.01f);
    EXPECT_EQ(Channel(*copy, &Mesh::GetColors32), Channel(*source, &Mesh::GetColors32));

    // A clone keeps the exact data whatever the level.
    Mesh* clone = NewMesh("clone");
    CloneObjectDataViaMemory(*source, *clone);
    EXPECT_EQ(Channel(*clone, &Mesh::GetVertexPositions), Channel(*source, &Mesh::GetVertexPositions));
    EXPECT_EQ(Channel(*clone, &Mesh::GetNormals), Channel(*source, &Mesh::GetNormals));
}

// The weights of a vertex add up to 31, and that sum tells the decoder where the vertex ends. When
// three weights have not reached 31, the fourth is not stored but follows as the rest, while its
// bone still is.
TEST_F(MeshTest, SkinWeightsEncodeIn31ths)
{
    struct Case
    {
        BoneInfluence influence;
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
        // Expected weight[3] after decoding; zero when the sum reaches 31 before the fourth
        // influence.
        float decodedLast;
    };
    // Two halves give 15 and 16. Four quarters give 7 each (7.75 cut down), so 21 after three, and
    // the fourth decodes as 31 - 21 = 10. A full weight is a single 31 with a single bone.
    const Case cases[] = {
        { { { 0.5f, 0.5f, 0, 0 }, { 3, 7, 0, 0 } }, { 15, 16 }, { 3, 7 }, 0.0f },
        { { { 0.25f, 0.25f, 0.25f, 0.25f }, { 1, 2, 3, 4 } }, { 7, 7, 7 }, { 1, 2, 3, 4 }, 10.0f / 31.0f },
        { { { 1.0f, 0, 0, 0 }, { 5, 0, 0, 0 } }, { 31 }, { 5 }, 0.0f },
    };
    for (const Case& test : cases)
    {
        std::vector<uint32_t> weights, bones;
        EncodeSkin(&test.influence, 1, weights, bones);
        EXPECT_EQ(weights, test.weights);
        EXPECT_EQ(bones, test.bones);
        BoneInfluence decoded;
        ASSERT_TRUE(DecodeSkin(weights, bones, &decoded, 1));
        EXPECT_FLOAT_EQ(decoded.weight[3], test.decodedLast);
        EXPECT_EQ(decoded.boneIndex[0], test.influence.boneIndex[0]);
    }
    // 7 + 7 = 14 is short of 31 and only two weights are there, so the vertex asks for a third
    // that the list doesn't have. Decoding has to report failure.
    std::vector<uint32_t> weights = { 7, 7 }, bones = { 1, 2 };
    BoneInfluence decoded;
    EXPECT_FALSE(DecodeSkin(weights, bones, &decoded, 1));
}

TEST_F(MeshTest, CompressionPacksOnlyWhatTheMeshHas)
{
    Mesh* mesh = NewMesh("uv2 only");
    FillQuad(*mesh);
    const Vector2f uv2[4] = {};
    mesh->SetUV(1, uv2, 4);
    const Vector4f tangents[4] = { { 1, 0, 0, -1 }, { 1, 0, 0, 1 }, { 0, 1, 0, -1 }, { 0, 0, 1, 1 } };
    mesh->SetTangents(tangents, 4);
    CompressedMesh compressed;
    // Starts capturing before the mesh is packed, so the one message expected comes from
    // CompressMesh.
    LogCapture log;
    CompressMesh(compressed, *mesh, 3);
    ASSERT_EQ(log.Messages().size(), 1u);
    // The text is searched for letter by letter, so a change to the message's wording has to be
    // made here too.
    EXPECT_NE(log.Messages()[0].find("Mesh compression doesn't work on Meshes wich only have a UV1 channel"), std::string::npos);
    EXPECT_EQ(compressed.m_UV.m_NumItems, 0u);
    EXPECT_EQ(compressed.m_Vertices.m_BitSize, 10);
    EXPECT_EQ(compressed.m_Tangents.m_BitSize, 6);
    Mesh* back = NewMesh("back");
    ASSERT_TRUE(DecompressMesh(compressed, *back));
    std::vector<Vector4f> restored = Channel(*back, &Mesh::GetTangents);
    ASSERT_EQ(restored.size(), 4u);
    // The w of a tangent is a sign, and it is compared exactly although the tangents are packed in
    // only 6 bits.
    EXPECT_EQ(restored[0].w, -1.0f);
    EXPECT_EQ(restored[1].w, 1.0f);
    EXPECT_FALSE(back->GetVertexData().HasChannel(kVertexChannelUV2));

    // Levels above 3 pack as level 3; a largest index of 1000 takes 10 bits.
    const Vector3f many[1001] = {};
    // Index 1000 needs 1001 vertices, so the vertices grow before the new triangle is set.
    mesh->SetVertices(many, 1001);
    // Nine bits reach 511 and ten reach 1023, hence 10 bits for 1000.
    const uint32_t indices[3] = { 0, 1000, 2 };
    mesh->SetTrianglesFromScript(indices, 3, 0, kPrimitiveTriangles);
    // Packs into the object used before, so the sizes checked next must replace those of the quad.
    CompressMesh(compressed, *mesh, 9);
    EXPECT_EQ(compressed.m_Vertices.m_BitSize, 10);
    EXPECT_EQ(compressed.m_Triangles.m_BitSize, 10);
}

TEST_F(MeshTest, TypeTreeOfTheStoredForm)
{
    Mesh* mesh = NewMesh();
    TypeTree root;
    BuildObjectLayout(*mesh, root, 0);
    std::string text;
    DumpLayout(root, 0, text);
    // rfind with position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(text.rfind("Mesh Base v8\n  string m_Name m1", 0), 0u) << text;
    const char* expectedOrder[] = { "vector m_SubMeshes m1", "SubMesh data v2 m1", "BlendShapeData m_Shapes m1",
                                    "vector m_BindPose m1", "Matrix4x4f data m1", "vector m_BoneNameHashes m1",
                                    "unsigned int m_RootBoneNameHash m1", "UInt8 m_MeshCompression m1",
                                    "UInt8 m_StreamCompression m1", "bool m_IsReadable m1", "bool m_KeepVertices m1",
                                    "bool m_KeepIndices m1 align", "vector m_IndexBuffer m1 align",
                                    "vector m_Skin m1", "BoneInfluence data m1", "VertexData m_VertexData m1 align",
                                    "TypelessData m_DataSize m1 align", "CompressedMesh m_CompressedMesh m1",
                                    "PackedBitVector m_Vertices m1", "AABB m_LocalAABB m1", "int m_MeshUsageFlags m1" };
    size_t at = 0;
    for (const char* field : expectedOrder)
    {
        // The search goes on from the previous match, so the fields must come in this order, but
        // other lines may stand between them.
        size_t found = text.find(std::string(field), at);
        ASSERT_NE(found, std::string::npos) << field << "\n" << text;
        at = found;
    }
    // Flags given to a field pass to everything below it.
    const char* subMesh = "      SubMesh data v2 m1\n"
                          "        unsigned int firstByte m1\n"
                          "        unsigned int indexCount m1\n"
                          "        int topology m1\n"
                          "        unsigned int firstVertex m1\n"
                          "        unsigned int vertexCount m1\n"
                          "        AABB localAABB m1\n"
                          "          Vector3f m_Center m1\n";
    // Matched as one unbroken block with its indentation: no field may be added, moved or nested
    // differently. The six leading spaces put the element at depth 3, below the root, the vector
    // and its Array.
    EXPECT_NE(text.find(subMesh), std::string::npos) << text;
    const char* vertexData = "  VertexData m_VertexData m1 align\n"
                             "    unsigned int m_CurrentChannels m1\n"
                             "    unsigned int m_VertexCount m1\n"
                             "    vector m_Channels m1\n"
                             "      Array Array m1\n"
                             "        int size m1\n"
                             "        ChannelInfo data m1\n"
                             "          UInt8 stream m1\n"
                             "          UInt8 offset m1\n"
                             "          UInt8 format m1\n"
                             "          UInt8 dimension m1\n"
                             "    vector m_Streams m1\n"
                             "      Array Array m1\n"
                             "        int size m1\n"
                             "        StreamInfo data m1\n"
                             "          unsigned int channelMask m1\n"
                             "          unsigned int offset m1\n"
                             "          UInt8 stride m1\n"
                             "          UInt8 dividerOp m1\n"
                             "          UInt16 frequency m1\n"
                             "    TypelessData m_DataSize m1 align\n"
                             "      int size m1\n"
                             "      UInt8 data m1\n";
    EXPECT_NE(text.find(vertexData), std::string::npos) << text;
    const char* floatVector = "    PackedBitVector m_Vertices m1\n"
                              "      unsigned int m_NumItems m1\n"
                              "      float m_Range m1\n"
                              "      float m_Start m1\n"
                              "      vector m_Data m1 align\n"
                              "        Array Array m1\n"
                              "          int size m1\n"
                              "          UInt8 data m1\n"
                              "      UInt8 m_BitSize m1 align\n";
    EXPECT_NE(text.find(floatVector), std::string::npos) << text;
}

TEST_F(MeshTest, DamagedStoredDataLeavesTheMeshEmpty)
{
    Mesh* source = NewMesh("rich");
    FillRichMesh(*source);
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*damage)(Mesh&);
        const char* reason;
    };
    // Each damage breaks one rule of the rich mesh with its 5 vertices and 14 index bytes. For
    // example, 90 indices from byte 6 would end at 6 + 180 = 186. First byte 1 ends at 1 + 8 = 9,
    // still inside, so only its oddness is refused. The const_casts write past the setters.
    const Case cases[] = {
        { "index past the vertices", [](Mesh& m) { const_cast<std::vector<uint8_t>&>(m.GetIndexBuffer())[0] = 200; }, "index is not below" },
        { "sub-mesh past the buffer", [](Mesh& m) { const_cast<SubMesh&>(m.GetSubMesh(1)).indexCount = 90; }, "reaches past" },
        { "odd first byte", [](Mesh& m) { const_cast<SubMesh&>(m.GetSubMesh(1)).firstByte = 1; }, "odd byte" },
        { "unknown topology", [](Mesh& m) { const_cast<SubMesh&>(m.GetSubMesh(0)).topology = 6; }, "unknown topology" },
        { "bone past the bind poses", [](Mesh& m) { m.SetBindposes(nullptr, 0); }, "bind-pose count" },
        { "blend frame past the shapes", [](Mesh& m) { m.GetBlendShapeData().channels[1].frameCount = 5; }, "blend shapes" },
        { "blend vertex past the vertices", [](Mesh& m) { m.GetBlendShapeData().vertices[0].index = 5; }, "blend shapes" },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Mesh* damaged = NewMesh("damaged");
        // The damage goes into a clone, so every case starts from the same intact source.
        CloneObjectDataViaMemory(*source, *damaged);
        test.damage(*damaged);
        const std::string stored = Write(*damaged);
        Mesh* read = NewMesh("read");
        // Captures from after the write, so the first message is the one the read gives.
        LogCapture log;
        Read(*read, stored);
        ASSERT_FALSE(log.Messages().empty());
        EXPECT_NE(log.Messages()[0].find("is left empty"), std::string::npos) << log.Messages()[0];
        EXPECT_NE(log.Messages()[0].find(test.reason), std::string::npos) << log.Messages()[0];
        // One bad part empties the whole mesh: no vertices, indices or primitives are kept, and no
        // vertex buffer is handed out for drawing.
        EXPECT_EQ(read->GetVertexCount(), 0u);
        EXPECT_EQ(read->GetTotalIndexCount(), 0u);
        EXPECT_EQ(read->GetPrimitiveCount(), 0);
        EXPECT_EQ(read->PrepareVertexBuffer(kVertexMaskPosition), nullptr);
    }
}

// Stored sub-meshes may overlap or come out of order; editing such a mesh
// must leave every sub-mesh's range inside the index buffer.
TEST_F(MeshTest, EditsOfOverlappingStoredSubMeshesStayInsideTheIndexBuffer)
{
    struct Range
    {
        uint32_t firstByte, indexCount;
    };
    struct Case
    {
        const char* name;
        Range stored[2];
        void (*edit)(Mesh&);
    };
    // The quad has 6 indices, or 12 bytes. In the first case sub-mesh 1 starts at byte 6 while
    // sub-mesh 0 runs to byte 12, so cutting the buffer at byte 6 without shortening sub-mesh 0
    // would leave it reaching past the end. The others put three indices where the ranges share
    // bytes.
    const Case cases[] = {
        { "count cut at a sub-mesh inside the first", { { 0, 6 }, { 6, 3 } },
          [](Mesh& m) { m.SetSubMeshCount(1, true); } },
        { "indices set before an enclosing sub-mesh", { { 0, 3 }, { 0, 6 } },
          [](Mesh& m) {
              const uint32_t three[3] = { 0, 1, 2 };
              m.SetTrianglesFromScript(three, 3, 0, kPrimitiveTriangles);
          } },
        { "indices shrunk under an overlapping sub-mesh", { { 0, 6 }, { 6, 3 } },
          [](Mesh& m) {
              const uint32_t three[3] = { 0, 1, 2 };
              m.SetTrianglesFromScript(three, 3, 0, kPrimitiveTriangles);
          } },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Mesh* source = NewMesh("overlapping");
        FillQuad(*source);
        source->SetSubMeshCount(2, false);
        for (int s = 0; s < 2; ++s)
        {
            // Written directly into the sub-mesh, since the overlap is meant to reach the stored
            // form just as the case gives it.
            SubMesh& subMesh = const_cast<SubMesh&>(source->GetSubMesh(s));
            subMesh.firstByte = test.stored[s].firstByte;
            subMesh.indexCount = test.stored[s].indexCount;
        }
        Mesh* read = NewMesh("read");
        Read(*read, Write(*source));
        ASSERT_EQ(read->GetSubMeshCount(), 2);
        // The count is that of the buffer, 6, not the sum over the sub-meshes, which is 9 in each
        // case. It also shows that the read accepted the overlap instead of emptying the mesh.
        ASSERT_EQ(read->GetTotalIndexCount(), 6u);
        test.edit(*read);
        for (int s = 0; s < read->GetSubMeshCount(); ++s)
        {
            const SubMesh& subMesh = read->GetSubMesh(s);
            // Summed in 64 bits, so a huge range can't wrap round and pass as a small one.
            EXPECT_LE((uint64_t)subMesh.firstByte + subMesh.indexCount * 2ull, read->GetIndexBuffer().size()) << s;
        }
        std::vector<uint32_t> triangles;
        // Walks the edited ranges once as a reader would; the result itself is not compared.
        read->GetTriangles(triangles);
    }
}

// A refused vertex block is reported once: the awake after the read finds the
// emptied mesh sound, and so do later edits and awakes.
TEST_F(MeshTest, ARefusedVertexBlockIsReportedOnce)
{
    Mesh* source = NewMesh("damaged");
    FillQuad(*source);
    VertexChannelFormats unknown = kFullPrecisionChannelFormats;
    // Only this copy of the format table is changed. The layout made from it gives the position
    // channel a format the reader refuses.
    unknown.channels[kVertexChannelPosition].format = 7;
    source->GetVertexData().ComputeLayout(kVertexMaskPosition, 4, kDefaultStreamLayout, unknown);
    const std::string stored = Write(*source);

    Mesh* read = NewMesh("read");
    // One capture spans the read, both awakes and the refill, so the later count of 1 means that
    // none of them added a message.
    LogCapture log;
    Read(*read, stored);
    read->AwakeAfterLoad(kDidLoadFromDisk);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_NE(log.Messages()[0].find("is left empty"), std::string::npos) << log.Messages()[0];

    // The emptied mesh must be usable again: it takes new data, awakes quietly and keeps its four
    // vertices.
    FillQuad(*read);
    read->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(read->GetVertexCount(), 4u);
}
