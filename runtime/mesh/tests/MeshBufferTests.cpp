// Device buffers: made and filled only on change, what the device is told,
// the main-memory copies given up after upload, and the sub-mesh draws.
#include "runtime/mesh/MeshDrawing.h"
#include "runtime/mesh/tests/MeshTestSupport.h"

namespace
{
// The downcast is unchecked, so it holds only while the fixture's device hands out
// UploadRecordingVBO objects. Any other VBO here would be undefined behaviour.
UploadRecordingVBO* Recorded(VBO* vbo) { return static_cast<UploadRecordingVBO*>(vbo); }
} // namespace

TEST_F(MeshTest, BuffersUploadOnlyOnChange)
{
    Mesh* mesh = NewMesh();
    // A mesh without vertices and indices gets no buffer, so callers of PrepareVertexBuffer must
    // expect null.
    EXPECT_EQ(mesh->PrepareVertexBuffer(0), nullptr);
    FillQuad(*mesh);
    VBO* vbo = mesh->PrepareVertexBuffer(0);
    ASSERT_NE(vbo, nullptr);
    // The call with mask 0 has already uploaded the positions, so asking for them by name finds
    // nothing missing. The same buffer comes back and both counters stay at 1.
    EXPECT_EQ(mesh->PrepareVertexBuffer(kVertexMaskPosition), vbo);
    EXPECT_EQ(Recorded(vbo)->vertexUploads, 1);
    EXPECT_EQ(Recorded(vbo)->indexUploads, 1);
    EXPECT_EQ(Recorded(vbo)->lastIndices, (std::vector<uint16_t>{ 0, 1, 2, 0, 2, 3 }));

    // More channels than uploaded: another vertex upload, the same indices.
    const Vector2f uv[4] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    mesh->SetUV(0, uv, 4);
    // The mesh has first texture coordinates but no second ones. The upload describes UV2 with the
    // place of UV, while the mesh's own layout stays without the channel.
    mesh->PrepareVertexBuffer(kVertexMaskPosition | kVertexMaskUV2);
    EXPECT_EQ(Recorded(vbo)->vertexUploads, 2);
    EXPECT_EQ(Recorded(vbo)->indexUploads, 1);
    const VertexBufferData& upload = Recorded(vbo)->lastVertices;
    // Comparing the first four bytes of both channel descriptors is enough to show that UV2 points
    // at the UV data.
    EXPECT_EQ(memcmp(&upload.channels[kVertexChannelUV2], &upload.channels[kVertexChannelUV], 4), 0);
    EXPECT_EQ(upload.streams[0].channelMask, kVertexMaskPosition | kVertexMaskUV | kVertexMaskUV2);
    EXPECT_EQ(upload.vertexCount, 4);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kVertexChannelUV2));

    // Asking for colours gives the mesh itself a white colour channel.
    mesh->PrepareVertexBuffer(kVertexMaskColor);
    std::vector<ColorBytes> colors;
    mesh->GetColors32(colors);
    ASSERT_EQ(colors.size(), 4u);
    EXPECT_EQ(colors[3], (ColorBytes{ 255, 255, 255, 255 }));

    // Without indices the buffer is released.
    mesh->SetTrianglesFromScript(nullptr, 0, 0, kPrimitiveTriangles);
    // Emptying the only sub-mesh leaves no indices to draw, so the existing buffer is given back
    // and null returned. The count of 1 also shows that the null for the empty mesh released
    // nothing.
    EXPECT_EQ(mesh->PrepareVertexBuffer(0), nullptr);
    EXPECT_EQ(m_Device->released, 1);
}

TEST_F(MeshTest, UploadMeshDataDropsMainMemoryCopies)
{
    struct Case
    {
        const char* name;
        // The inputs: the two keep flags, and whether the mesh gets bone weights before the
        // upload.
        bool keepVertices, keepIndices, skinned;
        // What must remain after the upload: the vertex data, the indices and the shared device
        // buffer.
        bool vertexBlock, indices, buffer;
    };
    const Case cases[] = {
        { "no keep flags", false, false, false, false, false, true },
        { "keep both", true, true, false, true, true, true },
        { "keep indices", false, true, false, false, true, true },
        { "skinned: uploaded by its renderer", false, false, true, true, true, false },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Mesh* mesh = NewMesh();
        FillQuad(*mesh);
        mesh->SetKeepVertices(test.keepVertices);
        mesh->SetKeepIndices(test.keepIndices);
        if (test.skinned)
        {
            // Zeroed influences are enough, since having bone weights at all is what makes the
            // mesh skinned. Such a mesh gets no shared buffer and keeps both copies, even with
            // both keep flags off.
            BoneInfluence skin[4] = {};
            mesh->SetBoneWeights(skin, 4);
        }
        // Passing true also ends script access, whichever copies are kept.
        mesh->UploadMeshData(true);
        EXPECT_FALSE(mesh->IsReadable());
        EXPECT_EQ(mesh->HasVertexData(), test.vertexBlock);
        EXPECT_EQ(mesh->GetTotalIndexCount() != 0, test.indices);
        EXPECT_EQ(mesh->GetSharedVBO() != nullptr, test.buffer);
        if (VBO* vbo = mesh->GetSharedVBO())
        {
            // With the vertices dropped there is nothing left to upload from, so a request for
            // colours must be met by the buffer as it stands.
            EXPECT_EQ(mesh->PrepareVertexBuffer(kVertexMaskColor), vbo);
            DrawMeshSubset(ChannelAssigns(), *mesh, 0);
            EXPECT_EQ(Recorded(vbo)->draws.size(), 1u);
            // The source release follows the vertex flag alone: keeping only the indices still
            // counts one.
            EXPECT_EQ(Recorded(vbo)->sourceReleases, test.keepVertices ? 0 : 1);
            // White colours reach the device: added before the vertices were dropped.
            EXPECT_EQ(Recorded(vbo)->lastVertices.channels[kVertexChannelColor].dimension, 1);
        }
    }
}

TEST_F(MeshTest, SubMeshDrawsAreClampedToTheLastSubMesh)
{
    Mesh* mesh = NewMesh();
    FillQuad(*mesh);
    mesh->SetSubMeshCount(2, true);
    const uint32_t second[3] = { 1, 2, 3 };
    mesh->SetTrianglesFromScript(second, 3, 1, kPrimitiveTriangles);
    // Index 7 is past the end, so the last sub-mesh, 1, is drawn in its place.
    DrawMeshSubset(ChannelAssigns(), *mesh, 7);
    DrawMeshSubset(ChannelAssigns(), *mesh, 0);
    auto* vbo = Recorded(mesh->GetSharedVBO());
    ASSERT_EQ(vbo->draws.size(), 2u);
    // Each record holds first byte, index count, topology, first vertex and vertex count. The
    // quad's 6 indices take 2 bytes each, so the second sub-mesh starts at byte 12, and its
    // indices 1 to 3 span 3 vertices from vertex 1.
    EXPECT_EQ(vbo->draws[0], (std::vector<int>{ 12, 3, kPrimitiveTriangles, 1, 3 }));
    EXPECT_EQ(vbo->draws[1], (std::vector<int>{ 0, 6, kPrimitiveTriangles, 0, 4 }));
    mesh->SetSubMeshCount(0, true);
    // With no sub-meshes there is no last one to clamp to, so even index 0 must draw nothing.
    DrawVBOSubMesh(*vbo, *mesh, ChannelAssigns(), 0);
    EXPECT_EQ(vbo->draws.size(), 2u);
}

TEST_F(MeshTest, StreamCompressionFollowsTheDevicesHalfFloats)
{
    struct Case
    {
        int streamCompression;
        bool halfFloats;
        // The formats expected after the upload. With half floats the stored formats stay, while
        // without them even the byte normals of level 2 become full floats.
        int normalFormat;
        int uvFormat;
    };
    const Case cases[] = {
        { 1, true, kChannelFormatFloat16, kChannelFormatFloat16 },
        { 2, true, kChannelFormatByte, kChannelFormatFloat16 },
        { 1, false, kChannelFormatFloat, kChannelFormatFloat },
        { 2, false, kChannelFormatFloat, kChannelFormatFloat },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.streamCompression) + " half " + std::to_string(test.halfFloats));
        // The capability must be set before the upload, because that is when the stored formats
        // are converted.
        GetGfxCaps().hasVertexHalfFloats = test.halfFloats;
        // Reduced formats come from stored data: lay them out as a file holds them.
        Mesh* mesh = NewMesh();
        mesh->SetStreamCompression(test.streamCompression);
        VertexData& data = mesh->GetVertexData();
        data.Resize(1, kVertexMaskPosition | kVertexMaskNormal | kVertexMaskUV, kDefaultStreamLayout,
                    test.streamCompression == 1 ? kHalfChannelFormats : kByteNormalChannelFormats);
        int stride = 0;
        uint8_t* normal = data.GetChannel<uint8_t>(kVertexChannelNormal, stride);
        // Both encodings store a normal whose z reads back as 1. The half version fills four
        // components, 8 bytes, and the byte version four single bytes.
        if (test.streamCompression == 1)
        {
            const uint16_t halves[4] = { 0, 0, 0x3C00, 0 };
            memcpy(normal, halves, 8);
        }
        else
            normal[0] = 128, normal[1] = 128, normal[2] = 255, normal[3] = 255;
        const uint16_t uv[2] = { 0x3800, 0x3400 }; // 0.5, 0.25
        memcpy(data.GetChannel<uint8_t>(kVertexChannelUV, stride), uv, 4);

        LogCapture log;
        mesh->UploadMeshData(false);
        EXPECT_TRUE(log.Messages().empty());
        // The reference is to the mesh's own vertex data, so this shows that the conversion
        // happens in place and not just in what the device receives.
        EXPECT_EQ(data.GetChannel(kVertexChannelNormal).format, test.normalFormat);
        EXPECT_EQ(data.GetChannel(kVertexChannelUV).format, test.uvFormat);
        if (!test.halfFloats)
        {
            std::vector<Vector2f> uvs;
            mesh->GetUV(0, uvs);
            // Exact comparison is fine here, since 0.5 and 0.25 have exact values in both half and
            // full floats.
            EXPECT_EQ(uvs[0].x, 0.5f);
            EXPECT_EQ(uvs[0].y, 0.25f);
            std::vector<Vector3f> normals;
            mesh->GetNormals(normals);
            EXPECT_EQ(normals[0].z, 1.0f);
        }
    }
}
