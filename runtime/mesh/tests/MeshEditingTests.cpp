// Mesh editing: the setters' limits and messages, sub-mesh index ranges,
// triangle views, bounds, normals, skin, copies and the script gates.
#include "runtime/mesh/TriangleStrips.h"
#include "runtime/mesh/tests/MeshTestSupport.h"

#include <vector>

namespace
{
// Joins the messages with nothing between them, as each brings its own line end. The log is not
// emptied, so a later call on the same capture returns the earlier messages again.
std::string JoinedMessages(LogCapture& log)
{
    std::string out;
    for (const std::string& message : log.Messages())
        out += message;
    return out;
}
} // namespace

TEST_F(MeshTest, ANewMeshHasOneEmptySubMesh)
{
    Mesh* mesh = NewMesh();
    EXPECT_EQ(mesh->GetSubMeshCount(), 1);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_TRUE(mesh->IsReadable());
    EXPECT_EQ(mesh->GetLocalAABB(), AABB());
    // The first id is 1. This relies on no mesh from an earlier test still holding an id.
    EXPECT_EQ(mesh->GetInternalMeshID(), 1u);
}

TEST_F(MeshTest, VertexCountLimitsAndGrowth)
{
    Mesh* mesh = NewMesh();
    std::vector<Vector3f> positions(65536, Vector3f(1, 2, 3));
    {
        LogCapture log;
        // 65536 is refused as a whole and the mesh stays empty, not cut to the limit. 65535 is the
        // largest count accepted, above the 65000 that the message names.
        mesh->SetVertices(positions.data(), 65536);
        EXPECT_EQ(JoinedMessages(log), "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.\n");
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        mesh->SetVertices(positions.data(), 65535);
        EXPECT_EQ(mesh->GetVertexCount(), 65535u);
    }
    FillQuad(*mesh);
    // The first coordinate is not zero, so that a second set wrongly refilled from the first would
    // show at vertex 0 further down.
    const Vector2f uv[4] = { { 0.1f, 0.2f }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    mesh->SetUV(0, uv, 4);
    const ColorBytes colors[4] = {};
    mesh->SetColors32(colors, 4);
    const Vector2f uv2[4] = {};
    mesh->SetUV(1, uv2, 4);
    {
        LogCapture log;
        // The quad's triangles use vertex 3, so three vertices would leave an index without a
        // vertex. The call is refused and all four stay.
        mesh->SetVertices(positions.data(), 3);
        EXPECT_NE(JoinedMessages(log).find("Mesh.vertices is too small."), std::string::npos);
        EXPECT_EQ(mesh->GetVertexCount(), 4u);
    }
    // Growing: new vertices get white, uv (0, 0) and uv2 from uv.
    std::vector<Vector3f> six(6, Vector3f(0, 0, 0));
    mesh->SetVertices(six.data(), 6);
    std::vector<ColorBytes> gotColors;
    mesh->GetColors32(gotColors);
    EXPECT_EQ(gotColors[5], (ColorBytes{ 255, 255, 255, 255 }));
    // The existing vertices keep the zero colour they were given. White goes only to the added
    // ones.
    EXPECT_EQ(gotColors[0], (ColorBytes{ 0, 0, 0, 0 }));
    std::vector<Vector2f> gotUV2;
    mesh->GetUV(1, gotUV2);
    // Vertex 5 takes its second coordinate from its first, which is itself a new zero.
    EXPECT_EQ(gotUV2[5].x, 0.0f);
    // Vertex 0 keeps its own 0 and does not take the 0.1 of its first coordinates: the copying is
    // for added vertices only.
    EXPECT_EQ(gotUV2[0].x, 0.0f);

    // The same count twice leaves the bounds alone; a new count recalculates them.
    const AABB before = mesh->GetLocalAABB();
    std::vector<Vector3f> far(6, Vector3f(9, 9, 9));
    mesh->SetVertices(far.data(), 6);
    // All six points have moved to (9, 9, 9), yet the box is the old one. Code that moves vertices
    // without changing their number must recalculate the bounds itself.
    EXPECT_EQ(mesh->GetLocalAABB(), before);
    far.push_back(Vector3f(9, 9, 9));
    mesh->SetVertices(far.data(), 7);
    // Going from 6 to 7 vertices triggers the recalculation.
    EXPECT_EQ(mesh->GetLocalAABB().m_Center, Vector3f(9, 9, 9));
}

TEST_F(MeshTest, ChannelSettersAddRemoveAndRefuse)
{
    Mesh* mesh = NewMesh();
    FillQuad(*mesh);
    const Vector3f normals[4] = { { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 } };
    mesh->SetNormals(normals, 4);
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kVertexChannelNormal));
    struct Case
    {
        const char* name;
        // The lambdas capture nothing, so they convert to a plain function pointer and every
        // setter fits in one table.
        void (*set)(Mesh&);
        const char* message;
    };
    // The mesh has 4 vertices, and each count here differs from that, on either side: 5 tangents
    // are refused just like 3 normals.
    const Case cases[] = {
        { "normals", [](Mesh& m) { const Vector3f n[3] = {}; m.SetNormals(n, 3); }, "Mesh.normals is out of bounds." },
        { "tangents", [](Mesh& m) { const Vector4f t[5] = {}; m.SetTangents(t, 5); }, "Mesh.tangents is out of bounds." },
        { "uv", [](Mesh& m) { const Vector2f t[1] = {}; m.SetUV(0, t, 1); }, "Mesh.uv is out of bounds." },
        { "uv2", [](Mesh& m) { const Vector2f t[1] = {}; m.SetUV(1, t, 1); }, "Mesh.uv2 is out of bounds." },
        { "colors", [](Mesh& m) { const ColorRGBAf c[1] = {}; m.SetColors(c, 1); }, "Mesh.colors is out of bounds." },
        { "bone weights", [](Mesh& m) { BoneInfluence b[2] = {}; m.SetBoneWeights(b, 2); }, "Mesh.boneWeights is out of bounds." },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        LogCapture log;
        test.set(*mesh);
        EXPECT_NE(JoinedMessages(log).find(test.message), std::string::npos) << JoinedMessages(log);
        // A refused call must leave the old channel in place. This matters most for the normals
        // case, where the setter works on that very channel.
        EXPECT_TRUE(mesh->GetVertexData().HasChannel(kVertexChannelNormal));
    }
    // Null with a count of 0 is the request to remove a channel, in contrast to a wrong count,
    // which is an error.
    mesh->SetNormals(nullptr, 0);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kVertexChannelNormal));

    const ColorRGBAf colors[4] = { { 1.5f, 0.5f, -1.0f, 1.0f }, { NAN, 0, 0, 0 }, {}, {} };
    mesh->SetColors(colors, 4);
    std::vector<ColorBytes> bytes;
    mesh->GetColors32(bytes);
    // Components are clamped to 0 to 1, scaled by 255 and rounded: 1.5 gives 255, 0.5 gives 127.5
    // and so 128, and -1 gives 0.
    EXPECT_EQ(bytes[0], (ColorBytes{ 255, 128, 0, 255 }));
    // Not-a-number has no place in the range and must come out as 0.
    EXPECT_EQ(bytes[1], (ColorBytes{ 0, 0, 0, 0 }));
}

TEST_F(MeshTest, ReducedStreamFormatsRefuseEditsWithAMessage)
{
    Mesh* mesh = NewMesh("reduced");
    FillQuad(*mesh);
    // Compression is switched on after the quad is filled, because setting vertices is one of the
    // edits it blocks.
    mesh->SetStreamCompression(1);
    // The same four zero vectors serve as positions or as normals. Their values don't matter,
    // since the edits are refused.
    const Vector3f normals[4] = {};
    struct Case
    {
        const char* name;
        void (*edit)(Mesh&, const Vector3f*);
        const char* call;
    };
    const Case cases[] = {
        { "vertices", [](Mesh& m, const Vector3f* p) { m.SetVertices(p, 4); }, "Setting Mesh.vertices" },
        { "normals", [](Mesh& m, const Vector3f* p) { m.SetNormals(p, 4); }, "Setting Mesh.normals" },
        { "recalculate", [](Mesh& m, const Vector3f*) { m.RecalculateNormals(); }, "RecalculateNormals()" },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        LogCapture log;
        test.edit(*mesh, normals);
        const std::string text = JoinedMessages(log);
        EXPECT_NE(text.find(test.call), std::string::npos) << text;
        EXPECT_NE(text.find("mesh 'reduced'"), std::string::npos) << text;
        // The quad has no normals to begin with, so neither setting nor recalculating them may
        // have added the channel.
        EXPECT_FALSE(mesh->GetVertexData().HasChannel(kVertexChannelNormal));
    }
}

TEST_F(MeshTest, SubMeshIndicesStayPacked)
{
    Mesh* mesh = NewMesh();
    std::vector<Vector3f> positions(10, Vector3f(0, 0, 0));
    mesh->SetVertices(positions.data(), 10);
    mesh->SetSubMeshCount(3, true);
    const uint32_t three[3] = { 0, 1, 2 }, six[6] = { 3, 4, 5, 3, 5, 6 };
    for (int s = 0; s < 3; ++s)
        ASSERT_TRUE(mesh->SetTrianglesFromScript(three, 3, s, kPrimitiveTriangles));
    // Three 16-bit indices take 6 bytes, so the third sub-mesh starts at byte 12.
    EXPECT_EQ(mesh->GetSubMesh(2).firstByte, 12u);
    ASSERT_TRUE(mesh->SetTrianglesFromScript(six, 6, 1, kPrimitiveTriangles));
    // The middle sub-mesh now takes 12 bytes, which pushes the third to 6 + 12 = 18. Its start and
    // its indices must move together, or it would read its neighbour's data.
    EXPECT_EQ(mesh->GetSubMesh(2).firstByte, 18u);
    EXPECT_EQ(mesh->GetSubMesh(1).firstVertex, 3u);
    // The range runs from the lowest index used, 3, to the highest, 6: 4 vertices, although 6
    // indices refer to them.
    EXPECT_EQ(mesh->GetSubMesh(1).vertexCount, 4u);
    std::vector<uint32_t> indices;
    mesh->GetIndices(indices, 2);
    // The third sub-mesh still reads its own indices after the move.
    EXPECT_EQ(indices, (std::vector<uint32_t>{ 0, 1, 2 }));

    struct Case
    {
        const char* name;
        const uint32_t* indices;
        int count;
        int subMesh;
        int topology;
        bool accepted;
        const char* message;
    };
    // The mesh has 10 vertices, so index 10 is the first one out of bounds.
    const uint32_t seven[7] = { 0, 1, 2, 3, 4, 5, 6 }, outside[3] = { 0, 1, 10 };
    // The multiple of 3 is demanded of triangles only: the same 7 indices pass as lines. The null
    // case has a count of 3, as null with 0 is the valid way to empty a sub-mesh.
    const Case cases[] = {
        { "7 triangle indices", seven, 7, 0, kPrimitiveTriangles, false,
          "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3." },
        { "7 line indices", seven, 7, 0, kPrimitiveLines, true, nullptr },
        { "sub-mesh out of range", three, 3, 3, kPrimitiveTriangles, false,
          "Failed setting triangles. Submesh index is out of bounds." },
        { "index past the vertices", outside, 3, 0, kPrimitiveTriangles, false,
          "Failed setting triangles. Some indices are referencing out of bounds vertices." },
        { "no indices", nullptr, 3, 0, kPrimitiveTriangles, false, "failed setting triangles. triangles is NULL" },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        LogCapture log;
        EXPECT_EQ(mesh->SetSubMeshIndices(test.indices, test.count, test.subMesh, test.topology, kIndicesFromScript), test.accepted);
        // The whole text is compared, so a refused call must log this one message and an accepted
        // call none.
        EXPECT_EQ(JoinedMessages(log), test.message != nullptr ? std::string(test.message) + "\n" : "");
    }
    LogCapture log;
    // There is no separate error value: a bad sub-mesh index gives 0 and a message.
    EXPECT_EQ(mesh->GetTopology(3), 0);
    EXPECT_EQ(JoinedMessages(log), "Failed getting topology. Submesh index is out of bounds.\n");

    // A smaller count cuts the index buffer at the first removed sub-mesh.
    mesh->SetSubMeshCount(1, true);
    // The 7 left are the line indices that the table stored in sub-mesh 0. The refused calls after
    // them changed nothing.
    EXPECT_EQ(mesh->GetTotalIndexCount(), 7u);
}

TEST_F(MeshTest, TriangleViewsOfTheTopologies)
{
    Mesh* mesh = NewMesh();
    std::vector<Vector3f> positions(8, Vector3f(0, 0, 0));
    mesh->SetVertices(positions.data(), 8);
    mesh->SetSubMeshCount(4, true);
    // The fifth quad index, 7, doesn't complete a quad and is ignored. The strip repeats vertex 2,
    // which makes two triangles without area.
    const uint32_t triangle[3] = { 0, 1, 2 }, quads[5] = { 0, 1, 2, 3, 7 }, strip[6] = { 0, 1, 2, 2, 3, 4 };
    const uint32_t lines[2] = { 4, 5 };
    mesh->SetTrianglesFromScript(triangle, 3, 0, kPrimitiveTriangles);
    mesh->SetSubMeshIndices(quads, 5, 1, kPrimitiveQuads, kIndicesFromScript);
    mesh->SetSubMeshIndices(strip, 6, 2, kPrimitiveTriangleStrip, kIndicesFromScript);
    mesh->SetSubMeshIndices(lines, 2, 3, kPrimitiveLines, kIndicesFromScript);
    std::vector<uint32_t> all;
    LogCapture log;
    mesh->GetTriangles(all);
    // The quad splits into (0, 1, 2) and (0, 2, 3). In the strip, the windows (1, 2, 2) and (2, 2,
    // 3) are dropped, and the last, (2, 3, 4), is at an odd place, so its first two corners are
    // swapped to keep the facing.
    EXPECT_EQ(all, (std::vector<uint32_t>{ 0, 1, 2, 0, 1, 2, 0, 2, 3, 0, 1, 2, 3, 2, 4 }));
    EXPECT_EQ(JoinedMessages(log), "Failed getting triangles. Submesh topology is lines or points.\n");
    // One triangle, two from the quad, four strip windows (6 - 2) and one line. Unlike the
    // triangle list, this count includes the strip's empty triangles.
    EXPECT_EQ(mesh->GetPrimitiveCount(), 1 + 2 + 4 + 1);
    uint32_t third[3];
    EXPECT_TRUE(mesh->GetTriangle(2, third));
    // Triangles are numbered across sub-meshes: 0 is the plain one, 1 and 2 are the quad's halves,
    // so number 2 is (0, 2, 3).
    EXPECT_EQ(third[2], 3u);
    // 1 + 2 + 2 = 5 triangles with area exist, so 4 is the last valid number.
    EXPECT_FALSE(mesh->GetTriangle(5, third));

    std::vector<uint32_t> out;
    EXPECT_FALSE(StripifyToSingleStrip(nullptr, 0, out));
    const uint32_t pair[6] = { 0, 1, 2, 2, 1, 3 };
    ASSERT_TRUE(StripifyToSingleStrip(pair, 6, out));
    std::vector<uint32_t> back;
    AppendStrip32AsTriangles(out.data(), (int)out.size(), back);
    // Only the size is compared, since the same two triangles can come back starting from another
    // corner.
    EXPECT_EQ(back.size(), 6u);
}

TEST(TriangleStripConversion, StripsBecomeThirtyTwoBitLists)
{
    struct Case
    {
        std::vector<uint32_t> strip;
        std::vector<uint32_t> triangles;
    };
    // In the first strip the second window, (1, 2, 3), is at an odd place and comes out as (2, 1,
    // 3). Two indices are too few for a triangle and give an empty list.
    const Case cases[] = {
        { { 0, 1, 2, 3 }, { 0, 1, 2, 2, 1, 3 } },
        { { 0, 1, 2, 2, 3, 4 }, { 0, 1, 2, 3, 2, 4 } },
        { { 0, 1 }, {} },
    };
    for (const Case& c : cases)
    {
        const std::vector<uint16_t> strip16(c.strip.begin(), c.strip.end());
        // A strip of n indices gives at most n - 2 triangles, so 3n slots are always enough for
        // the converters, which write through a bare pointer. They return the number of indices
        // written, and the resize cuts off the unused 99s.
        std::vector<uint32_t> from32(c.strip.size() * 3, 99), from16(c.strip.size() * 3, 99);
        from32.resize(ConvertStrip32ToTriangles(c.strip.data(), (int)c.strip.size(), from32.data()));
        from16.resize(ConvertStrip16ToTriangles32(strip16.data(), (int)strip16.size(), from16.data()));
        EXPECT_EQ(from32, c.triangles);
        EXPECT_EQ(from16, c.triangles);
    }
    std::vector<int32_t> ints = { 4 };
    // Growing keeps the old values and puts the given one in each new slot.
    ResizeIntVector2(ints, 3, -1);
    EXPECT_EQ(ints, (std::vector<int32_t>{ 4, -1, -1 }));
    std::vector<int16_t> shorts = { 1, 2, 3 };
    ResizeShortVector(shorts, 1, 7);
    EXPECT_EQ(shorts, (std::vector<int16_t>{ 1 }));
    // A negative size counts as 0 and must not reach the vector, where it would turn into a huge
    // unsigned number.
    ResizeShortVector(shorts, -4, 7);
    EXPECT_TRUE(shorts.empty());
}

TEST_F(MeshTest, NormalsBoundsAndMessages)
{
    Mesh* mesh = NewMesh();
    NewUser(*mesh, "user");
    FillQuad(*mesh);
    // Emptied after the quad is filled, so that messages from building the mesh are not counted
    // below.
    MeshUserRecorder::Messages().clear();
    mesh->RecalculateNormals();
    std::vector<Vector3f> normals;
    mesh->GetNormals(normals);
    ASSERT_EQ(normals.size(), 4u);
    // The quad runs counter-clockwise in the xy plane, so its normal is +z.
    EXPECT_EQ(normals[0], Vector3f(0, 0, 1));
    mesh->RecalculateBoundsAndNotify();
    EXPECT_EQ(mesh->GetLocalAABB(), AABB(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0)));
    // The only sub-mesh uses all four vertices, so its box equals that of the mesh.
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB, mesh->GetLocalAABB());
    EXPECT_EQ(MeshUserRecorder::Messages(), (std::vector<std::string>{ "user OnDidModifyMesh", "user OnDidModifyMeshBounds" }));

    // Clearing keeps the layout when asked, the bind poses and bounds always.
    Matrix4x4f pose;
    mesh->SetBindposes(&pose, 1);
    // Passing true removes the vertices but not the channel layout, so a channel can be present
    // while the count is 0. One sub-mesh remains, as in a new mesh.
    mesh->Clear(true);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kVertexChannelNormal));
    EXPECT_EQ(mesh->GetBindposes().size(), 1u);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1);
    mesh->Clear(false);
    EXPECT_EQ(mesh->GetAvailableChannels(), 0u);
}

// A mesh cleared and built again channel by channel, as a script does every
// frame, goes back and forth between its block and its spare: each round
// reads back exactly what it set, at growing, shrinking and equal counts.
TEST_F(MeshTest, ClearedAndRebuiltChannelByChannelKeepsWhatEachRoundSets)
{
    Mesh* mesh = NewMesh();
    // The steps cover growing (4 to 9, 3 to 12), an equal count (9 to 9) and shrinking (9 to 3, 12
    // to 5).
    const int counts[] = { 4, 9, 9, 3, 12, 5 };
    for (int round = 0; round < 6; ++round)
    {
        const int count = counts[round];
        std::vector<Vector3f> positions;
        std::vector<Vector2f> uv;
        std::vector<ColorBytes> colors;
        for (int i = 0; i < count; ++i)
        {
            // The round number is part of every position, coordinate and colour, so data left over
            // from an earlier round can't pass for the current one.
            positions.emplace_back(float(round), float(i), 1.0f);
            uv.emplace_back(0.5f * float(i), float(round));
            colors.push_back(ColorBytes{ uint8_t(i), uint8_t(round), 7, 255 });
        }
        mesh->Clear(false);
        EXPECT_EQ(mesh->GetAvailableChannels(), 0u) << round;
        EXPECT_EQ(mesh->GetVertexCount(), 0u) << round;
        // Positions come first because they fix the vertex count, and the other setters refuse any
        // count that differs from it.
        mesh->SetVertices(positions.data(), count);
        mesh->SetUV(0, uv.data(), count);
        mesh->SetColors32(colors.data(), count);
        std::vector<Vector3f> gotPositions;
        std::vector<Vector2f> gotUV;
        std::vector<ColorBytes> gotColors;
        mesh->GetVertexPositions(gotPositions);
        mesh->GetUV(0, gotUV);
        mesh->GetColors32(gotColors);
        EXPECT_EQ(gotPositions, positions) << round;
        EXPECT_EQ(gotUV, uv) << round;
        EXPECT_EQ(gotColors, colors) << round;
        EXPECT_TRUE(mesh->GetVertexData().IsConsistent()) << round;
    }
}

TEST_F(MeshTest, SkinningCaches)
{
    Mesh* mesh = NewMesh();
    FillQuad(*mesh);
    BoneInfluence skin[4];
    // The weights cover a plain reduction, a vertex whose weights are all 0, and a bone index, 9,
    // whose weight is 0. Vertex 2 keeps the default influence.
    skin[0] = BoneInfluence{ { 0.6f, 0.2f, 0.2f, 0 }, { 0, 1, 2, 0 } };
    skin[1] = BoneInfluence{ { 0, 0, 0, 0 }, { 3, 1, 0, 0 } };
    skin[3] = BoneInfluence{ { 1, 0, 0, 0 }, { 0, 0, 0, 9 } };
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 4));
    // Bone weights don't alter the vertex layout: positions stay alone in stream 0 and stream 1
    // stays empty.
    EXPECT_EQ(mesh->GetVertexData().GetStream(1).channelMask, 0u);
    EXPECT_EQ(mesh->GetVertexData().GetStream(0).channelMask, kVertexMaskPosition);
    const auto* two = static_cast<const BoneInfluence2*>(mesh->GetBoneInfluences(2));
    // The two strongest weights, 0.6 and 0.2, are scaled to sum to 1: 0.6 / 0.8 = 0.75 and 0.2 /
    // 0.8 = 0.25.
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.75f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 0.25f);
    // Weights summing to 0 reduce to the first bone alone.
    EXPECT_EQ(two[1].weight[0], 1.0f);
    EXPECT_EQ(two[1].weight[1], 0.0f);
    // The number of bones asked for decides the element type behind the pointer. For 1 it is a
    // bare bone index per vertex, so casting to the wrong type would misread the cache.
    EXPECT_EQ(static_cast<const int32_t*>(mesh->GetBoneInfluences(1))[1], 3);
    // Three bones per vertex is not a supported form, so there is no cache to return.
    EXPECT_EQ(mesh->GetBoneInfluences(3), nullptr);
    // The highest index counts even where its weight is 0: the 9 comes from vertex 3's unused last
    // slot.
    EXPECT_EQ(mesh->GetMaxBoneIndex(), 9);

    std::vector<Matrix4x4f> poses(4);
    poses[1].SetPosition(Vector3f(10, 0, 0));
    mesh->SetBindposes(poses.data(), 4);
    // Each box holds the vertices a bone really moves, taken through its bind pose. Bone 1 has
    // vertex 0 at the origin, which its pose carries to x = 10.
    const std::vector<MinMaxAABB>& bounds = mesh->GetBoneBounds();
    ASSERT_EQ(bounds.size(), 4u);
    EXPECT_EQ(bounds[1].m_Min, Vector3f(10, 0, 0));
    EXPECT_EQ(bounds[0].m_Max, Vector3f(0, 1, 0));
    // Bone 3 appears only at vertex 1 with weight 0, so no vertex enters its box, which stays
    // inverted with min above max. Users of these boxes must check for that.
    EXPECT_GT(bounds[3].m_Min.x, bounds[3].m_Max.x);

    ASSERT_TRUE(mesh->SetBoneWeights(nullptr, 0));
    EXPECT_EQ(mesh->GetVertexData().GetStream(0).channelMask, kVertexMaskPosition);
    // Removing the weights must drop the caches too, or they would describe a skin the mesh no
    // longer has.
    EXPECT_EQ(mesh->GetBoneInfluences(4), nullptr);
}

TEST_F(MeshTest, TransformedCopyAndIdsAndDeletion)
{
    Mesh* mesh = NewMesh("source");
    FillQuad(*mesh);
    const Vector3f normals[4] = { { 1, 1, 0 }, { 1, 1, 0 }, { 1, 1, 0 }, { 1, 1, 0 } };
    mesh->SetNormals(normals, 4);
    Mesh* copy = Mesh::CreateForEngine();
    Matrix4x4f scale;
    scale.Get(1, 1) = 2.0f;
    copy->CopyTransformed(*mesh, scale);
    std::vector<Vector3f> positions, copiedNormals;
    copy->GetVertexPositions(positions);
    copy->GetNormals(copiedNormals);
    EXPECT_EQ(positions[2], Vector3f(1, 2, 0));
    // The inverse transpose halves y before renormalising.
    EXPECT_NEAR(copiedNormals[0].x, 2.0f / std::sqrt(5.0f), 1e-6f);
    EXPECT_EQ(copy->GetIndexBuffer(), mesh->GetIndexBuffer());
    // The box is taken over from the source and not recalculated, although the copy is twice as
    // tall.
    EXPECT_EQ(copy->GetLocalAABB(), mesh->GetLocalAABB());

    // Ids: 1, 2, 3 ... with a freed id reused first.
    Mesh* third = NewMesh("third");
    EXPECT_EQ(mesh->GetInternalMeshID(), 1u);
    EXPECT_EQ(copy->GetInternalMeshID(), 2u);
    EXPECT_EQ(third->GetInternalMeshID(), 3u);
    MeshUserRecorder* a = NewUser(*mesh, "a");
    MeshUserRecorder* b = NewUser(*mesh, "b");
    MeshUserRecorder::Messages().clear();
    // Destroying the mesh tells its users in the order they were attached and unlinks their nodes,
    // so that none keeps a link into a dead object.
    DestroyObjectNoChecks(mesh);
    EXPECT_EQ(MeshUserRecorder::Messages(), (std::vector<std::string>{ "a OnDidModifyMeshDelete", "b OnDidModifyMeshDelete" }));
    EXPECT_FALSE(a->node.IsLinked());
    EXPECT_FALSE(b->node.IsLinked());
    // Ids 2 and 3 are still in use, so the new mesh gets the freed 1 and not 4.
    EXPECT_EQ(NewMesh()->GetInternalMeshID(), 1u);
}
