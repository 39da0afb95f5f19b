// Batched drawing of mesh renderers: which runs become static batches,
// dynamic batches or single draws, and the limits that end a run.
#include "runtime/mesh/MeshRendererBatching.h"
#include "runtime/mesh/tests/MeshSceneFixture.h"
#include "runtime/render/BatchRenderer.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/serialize/BuildSettings.h"

#include <string>
#include <vector>

namespace
{
// Device calls in the order they arrive, one string a call. SetUp empties it, and the tests empty
// it again just before RenderMultiple, so comparing the whole vector checks the order and the
// absence of extra calls as well as the values.
std::vector<std::string> gBatchLog;
// The LOD fade the device holds at each draw (single, static or dynamic batch).
std::vector<float> gFadeAtDraw;

// The LOD fade shares the device's instance scale vector with the object scale and sits in z, so
// code that sets the scale could disturb it.
float DeviceFade() { return CurrentGfxDevice().GetBuiltinParamValues().GetInstanceScale().z; }

// %g drops trailing zeros, so 10.0f logs as "10" and 0.5f as "0.5"; std::to_string would give
// "10.000000" and the expected strings would have to follow.
std::string Num(float v)
{
    char text[32];
    snprintf(text, sizeof(text), "%g", v);
    return text;
}

// Logs a single draw and then forwards it, so the base class's own record of draws stays complete.
// The first number is a byte offset into 16-bit indices: a sub-mesh after three others' indices
// logs "draw 6 3".
class LoggingVBO : public UploadRecordingVBO
{
public:
    void DrawSubmesh(const ChannelAssigns& channels, uint32_t firstByte, int indexCount, int topology,
                     uint32_t firstVertex, int vertexCount) override
    {
        gBatchLog.push_back("draw " + std::to_string(firstByte) + " " + std::to_string(indexCount));
        gFadeAtDraw.push_back(DeviceFade());
        UploadRecordingVBO::DrawSubmesh(channels, firstByte, indexCount, topology, firstVertex, vertexCount);
    }
};

// Turns the calls RenderMultiple makes into log lines. The matrix and scale calls also go on to
// the base device, because later reads of its state must see them; the batch calls end here, so
// nothing is copied or drawn for them.
class BatchRecordingDevice : public MeshRecordingDevice
{
public:
    VBO* MakeVBO() override
    {
        auto* vbo = new LoggingVBO();
        made.push_back(vbo);
        return vbo;
    }
    void AssignWorldMatrixAndFlags(const float matrix[16], uint32_t flags) override
    {
        // Element 12 is the x translation. The tests place nodes at different x, so this number
        // tells which node a draw belongs to.
        gBatchLog.push_back("matrix " + Num(matrix[12]) + " flags " + std::to_string(flags));
        MeshRecordingDevice::AssignWorldMatrixAndFlags(matrix, flags);
    }
    void AssignScaleParam(float scale) override
    {
        gBatchLog.push_back("scale " + Num(scale));
        MeshRecordingDevice::AssignScaleParam(scale);
    }
    // Returning true accepts the batch, so the caller goes on to add sub-meshes and close it.
    bool OpenStaticBatch(const ChannelAssigns&, int topology) override
    {
        gBatchLog.push_back("open static " + std::to_string(topology));
        return true;
    }
    bool AddStaticBatchSubmesh(uint32_t firstVertex, uint32_t vertexCount, uint32_t indexOffset, const uint16_t*,
                               uint32_t indexCount) override
    {
        // The index offset is in bytes, unlike the vertex numbers and the index count: six indices
        // before a sub-mesh log as 12.
        gBatchLog.push_back("add static " + std::to_string(firstVertex) + " " + std::to_string(vertexCount) + " " +
                            std::to_string(indexOffset) + " " + std::to_string(indexCount));
        return true;
    }
    void CloseStaticBatch(VBO&, const float worldMatrix[16], uint32_t flags) override
    {
        gBatchLog.push_back("close static at " + Num(worldMatrix[12]) + " flags " + std::to_string(flags));
        // A closed batch counts as one draw however many sub-meshes it took, which is what the
        // expected draw counts of the fade test rest on.
        gFadeAtDraw.push_back(DeviceFade());
    }
    bool OpenDynamicBatch(const ChannelAssigns&, uint32_t mask, int maxVertices, int maxIndices, int topology) override
    {
        gBatchLog.push_back("open dynamic mask " + std::to_string(mask) + " vertices " + std::to_string(maxVertices) +
                            " indices " + std::to_string(maxIndices) + " topology " + std::to_string(topology));
        return true;
    }
    // Additions are counted instead of logged, so a batch of 218 meshes still gives three log
    // lines. The total appears when the batch closes.
    void AddDynamicBatchSubmesh(const float worldMatrix[16], const VertexData&, uint32_t, uint32_t, const uint16_t*,
                                uint32_t, uint32_t) override
    {
        ++dynamicAdds;
        lastDynamicAt = worldMatrix[12];
    }
    void CloseDynamicBatch(uint32_t flags) override
    {
        gBatchLog.push_back("close dynamic " + std::to_string(dynamicAdds) + " flags " + std::to_string(flags));
        gFadeAtDraw.push_back(DeviceFade());
        // Back to zero so that a second batch on the same device reports its own additions.
        dynamicAdds = 0;
    }
    int dynamicAdds = 0;
    float lastDynamicAt = 0;
};

// Binds the channels whose bits are set, each to its default slot, as a pass reading them would.
// Bit c stands for channel c: position and colour make mask 5, bits 0 and 2, the number seen in
// the dynamic batch lines.
ChannelAssigns Binding(uint32_t mask)
{
    ChannelAssigns channels;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (mask & (1u << c))
            channels.Bind(ShaderChannel(c), ShaderChannelBinding::DefaultSlotForChannel(ShaderChannel(c)));
    return channels;
}

// Scene fixture with the logging device and a real BuildSettings object in the global manager
// table, since the dynamic batching switch is read from there.
class MeshBatchingTest : public MeshSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        MeshSceneTest::AddStandIns(standIns);
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == 141; }),
                       standIns.end());
        RegisterClass_BuildSettings();
    }
    void SetUp() override
    {
        MeshSceneTest::SetUp();
        gBatchLog.clear();
        GlobalManagerTable::SetupClassIDs();
        m_Build = static_cast<BuildSettings*>(Object::CreateByClassID(kClassBuildSettings, 0, kMemManager, kCreateObjectDefault));
        // The defaults leave dynamic batching on, and the tests that never touch the switch depend
        // on it. As the object is made anew here, a test that turns the switch off does not affect
        // the next one.
        m_Build->ResetToDefaults();
        SetGlobalManagerSlot(kBuildSettingsSlot, m_Build);
    }
    void TearDown() override
    {
        // The slot is emptied before the scene comes down, so the table no longer points at the
        // settings object during the base teardown.
        SetGlobalManagerSlot(kBuildSettingsSlot, nullptr);
        MeshSceneTest::TearDown();
    }
    // The tests cast m_Device to BatchRecordingDevice without a check, which holds because the
    // fixture's device is made here.
    MeshRecordingDevice* MakeDevice() override { return QORTA_NEW(BatchRecordingDevice, kMemGfxDevice)(); }

    // A mesh of the vertex count (at x = 0 .. n-1) and the indices.
    Mesh* NewMesh(const char* name, int vertexCount, std::vector<uint32_t> indices, int topology = kPrimitiveTriangles)
    {
        Mesh* mesh = Mesh::CreateForScript();
        mesh->SetObjectName(name);
        std::vector<Vector3f> positions((size_t)vertexCount);
        for (int v = 0; v < vertexCount; ++v)
            positions[(size_t)v] = Vector3f((float)v, 0, 0);
        mesh->SetVertices(positions.data(), vertexCount);
        mesh->SetTrianglesFromScript(indices.data(), (int)indices.size(), 0, topology);
        return mesh;
    }
    // One entry of a render run. The matrix comes from x alone, not from the renderer's own
    // object, and the kind reappears in the log as the flags of a single draw.
    BatchEntry Node(MeshRenderer* renderer, float x, int subset = 0, int kind = 0)
    {
        BatchEntry node;
        node.worldMatrix = Matrix4x4f::FromTranslation(Vector3f(x, 0, 0));
        node.renderer = renderer;
        node.subsetIndex = subset;
        node.transformType = kind;
        return node;
    }

    BuildSettings* m_Build = nullptr;
};
} // namespace

TEST_F(MeshBatchingTest, SubMeshesOfOneStaticBatchDrawAsOneBatch)
{
    Mesh* combined = NewMesh("combined", 9, {0, 1, 2});
    combined->SetSubMeshCount(3, true);
    const uint32_t second[3] = {3, 4, 5}, third[6] = {6, 7, 8, 6, 8, 7};
    combined->SetTrianglesFromScript(second, 3, 1, kPrimitiveTriangles);
    combined->SetTrianglesFromScript(third, 6, 2, kPrimitiveTriangles);
    Mesh* otherCombined = NewMesh("other", 3, {0, 1, 2});
    std::vector<BatchEntry> nodes;
    // Three renderers share the combined mesh, renderer i drawing sub-mesh i. The fourth node
    // below has the same kind but another mesh, which ends the run; being alone, it is drawn
    // singly.
    for (int i = 0; i < 3; ++i)
    {
        MeshRenderer* renderer = NewMeshObject("part", combined);
        renderer->AssignSubsetIndex(0, i);
        nodes.push_back(Node(renderer, 10, i, 4));
    }
    MeshRenderer* other = NewMeshObject("other part", otherCombined);
    other->AssignSubsetIndex(0, 0);
    nodes.push_back(Node(other, 20, 0, 4));
    const ChannelAssigns channels = Binding(kVertexMaskPosition);
    static_cast<BatchRecordingDevice*>(m_Device)->AssignScaleParam(0.5f);
    // Setting the scale has just logged a line of its own, which must not count as part of the
    // run.
    gBatchLog.clear();

    MeshRenderer::RenderMultiple(nodes.data(), nodes.size(), channels);
    // The third sub-mesh uses vertices 6 to 8 and follows 3 + 3 indices of two bytes, hence "add
    // static 6 3 12 6". The scale of 0.5 held before the run is set again for the single draw.
    EXPECT_EQ(gBatchLog, (std::vector<std::string>{"open static 0", "add static 0 3 0 3", "add static 3 3 6 3",
                                                    "add static 6 3 12 6", "close static at 10 flags 4",
                                                    "scale 0.5", "matrix 20 flags 4", "draw 0 3"}));

    // Without its main-memory indices the combined mesh is drawn node by node.
    combined->SetKeepIndices(false);
    combined->UploadMeshData(true);
    // A static batch is fed from the indices in main memory. If they were still here the nodes
    // would batch again, so this must hold before the second run means anything.
    ASSERT_TRUE(combined->GetIndexBuffer().empty());
    gBatchLog.clear();
    MeshRenderer::RenderMultiple(nodes.data(), 2, channels);
    EXPECT_EQ(gBatchLog, (std::vector<std::string>{"scale 0.5", "matrix 10 flags 4", "draw 0 3", "scale 0.5",
                                                    "matrix 10 flags 4", "draw 6 3"}));
}

// Compares whole logs for triangle lists, strips and the switch turned off. Three quads ask for 3
// x 4 = 12 vertices and 3 x 6 = 18 indices. Two strips ask for 20 vertices but 24 indices, as
// strips need extra indices to join them into one.
TEST_F(MeshBatchingTest, SmallMeshesBecomeOneDynamicBatch)
{
    Mesh* quad = NewMesh("quad", 4, {0, 1, 2, 0, 2, 3});
    Mesh* strip = NewMesh("strip", 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, kPrimitiveTriangleStrip);
    std::vector<BatchEntry> quads, strips;
    for (int i = 0; i < 3; ++i)
        quads.push_back(Node(NewMeshObject("quad", quad), (float)i, 0, 1));
    for (int i = 0; i < 2; ++i)
        strips.push_back(Node(NewMeshObject("strip", strip), (float)i, 0, 0));
    const ChannelAssigns channels = Binding(kVertexMaskPosition | kVertexMaskColor);
    auto* device = static_cast<BatchRecordingDevice*>(m_Device);
    device->AssignScaleParam(0.5f);

    struct Case
    {
        const char* name;
        bool dynamicBatching;
        std::vector<BatchEntry>* nodes;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        // The pass reads colours: the meshes upload default ones. A
        // uniform-scale kind becomes non-uniform: the vertices are in world space.
        {"three quads", true, &quads, {"open dynamic mask 5 vertices 12 indices 18 topology 0", "scale 1", "close dynamic 3 flags 2"}},
        {"two strips count 10 + 1 + 10 + 3", true, &strips, {"open dynamic mask 5 vertices 20 indices 24 topology 1", "scale 1", "close dynamic 2 flags 0"}},
        {"batching off", false, &quads,
         {"scale 0.5", "matrix 0 flags 1", "draw 0 6", "scale 0.5", "matrix 1 flags 1", "draw 0 6", "scale 0.5",
          "matrix 2 flags 1", "draw 0 6"}},
    };
    for (const Case& c : cases)
    {
        m_Build->m_EnableDynamicBatching = c.dynamicBatching;
        // A dynamic batch leaves the device's scale at 1. Without this line the last case would
        // log "scale 1" before its draws instead of 0.5.
        device->AssignScaleParam(0.5f);
        gBatchLog.clear();
        MeshRenderer::RenderMultiple(c.nodes->data(), c.nodes->size(), channels);
        EXPECT_EQ(gBatchLog, c.log) << c.name;
    }
}

// The batch's vertex layout holds the channels the vertices are written
// with: a channel the pass reads but the meshes lack (normals here) is left
// out, and a missing second texture coordinate is the first, as in the
// meshes' own buffers.
TEST_F(MeshBatchingTest, ABatchLaysOutTheChannelsItsVerticesCarry)
{
    Mesh* plain = NewMesh("plain", 3, {0, 1, 2});
    Mesh* textured = NewMesh("textured", 3, {0, 1, 2});
    const Vector2f uv[3] = {{0, 0}, {1, 0}, {0, 1}};
    textured->SetUV(0, uv, 3);
    struct Case
    {
        Mesh* mesh;
        uint32_t passMask;
        const char* open;
    };
    // Both passes ask for normals and neither mesh has them. The plain mesh keeps position alone,
    // mask 1; the textured one keeps position and the second texture coordinate, 1 + 16 = 17,
    // although it was given the first coordinate alone. Two meshes of three vertices make 6.
    const Case cases[] = {
        {plain, kVertexMaskPosition | kVertexMaskNormal, "open dynamic mask 1 vertices 6 indices 6 topology 0"},
        {textured, kVertexMaskPosition | kVertexMaskNormal | kVertexMaskUV2,
         "open dynamic mask 17 vertices 6 indices 6 topology 0"},
    };
    for (const Case& c : cases)
    {
        const std::vector<BatchEntry> nodes = {Node(NewMeshObject("a", c.mesh), 1), Node(NewMeshObject("b", c.mesh), 2)};
        gBatchLog.clear();
        MeshRenderer::RenderMultiple(nodes.data(), nodes.size(), Binding(c.passMask));
        // Stops the test if nothing was logged, as the next line reads the first entry.
        ASSERT_FALSE(gBatchLog.empty());
        EXPECT_EQ(gBatchLog[0], c.open);
    }
}

// The batch sets the scale to 1 because its vertices are already in world space. The node left
// over is drawn with its own matrix, so it needs the 0.25 held before the run again.
TEST_F(MeshBatchingTest, ALeftoverNodeDrawsWithTheScaleHeldBefore)
{
    Mesh* small = NewMesh("small", 3, {0, 1, 2});
    // A sub-mesh's vertex range follows its indices, so index 300 stretches it over all 301
    // vertices, one more than a batch accepts. With indices 0, 1, 2 the range would be three
    // vertices.
    Mesh* large = NewMesh("large", 301, {0, 1, 300});
    const std::vector<BatchEntry> nodes = {Node(NewMeshObject("a", small), 1), Node(NewMeshObject("b", small), 2),
                                           Node(NewMeshObject("c", large), 3)};
    auto* device = static_cast<BatchRecordingDevice*>(m_Device);
    device->AssignScaleParam(0.25f);
    gBatchLog.clear();
    MeshRenderer::RenderMultiple(nodes.data(), nodes.size(), Binding(kVertexMaskPosition));
    EXPECT_EQ(gBatchLog, (std::vector<std::string>{"open dynamic mask 1 vertices 6 indices 6 topology 0", "scale 1",
                                                    "close dynamic 2 flags 0", "scale 0.25", "matrix 3 flags 0",
                                                    "draw 0 3"}));
}

TEST_F(MeshBatchingTest, ARunStopsBeforeTheBatchWouldReach65536Vertices)
{
    // 218 meshes of 300 vertices hold 65400; the 219th would pass the limit.
    Mesh* mesh = NewMesh("three hundred", 300, {0, 1, 299});
    std::vector<BatchEntry> nodes;
    for (int i = 0; i < 219; ++i)
        nodes.push_back(Node(NewMeshObject("n", mesh), (float)i));
    auto* device = static_cast<BatchRecordingDevice*>(m_Device);
    device->AssignScaleParam(1.0f);
    gBatchLog.clear();
    MeshRenderer::RenderMultiple(nodes.data(), nodes.size(), Binding(kVertexMaskPosition));
    // 218 x 300 gives the 65400 vertices and 218 x 3 the 654 indices. A 219th mesh would make
    // 65700. The last node, at x 218, is then alone and goes out as a single draw.
    EXPECT_EQ(gBatchLog, (std::vector<std::string>{"open dynamic mask 1 vertices 65400 indices 654 topology 0",
                                                    "scale 1", "close dynamic 218 flags 0", "scale 1",
                                                    "matrix 218 flags 0", "draw 0 3"}));
}

// Stored sub-meshes carry their own vertex range: one that runs past the
// vertices, or whose indices leave it, is drawn singly instead of being
// copied into a batch.
TEST_F(MeshBatchingTest, StoredVertexRangesThatDoNotHoldAreDrawnSingly)
{
    struct Case
    {
        const char* name;
        uint32_t firstVertex, vertexCount;
    };
    // The mesh has four vertices and indices 0, 1, 2. A range from 2 with 100 vertices ends far
    // beyond the fourth; a range of vertices 0 and 1 is within the mesh but leaves out index 2.
    const Case cases[] = {{"range past the vertices", 2, 100}, {"indices outside the range", 0, 2}};
    for (const Case& c : cases)
    {
        // A new mesh for each case, so that neither the changed range nor a kept result of the
        // index check carries over to the next.
        Mesh* mesh = NewMesh("tri", 4, {0, 1, 2});
        // The range is written straight into the sub-mesh, because setting triangles would work
        // out a matching one from the indices.
        SubMesh& sub = const_cast<SubMesh&>(mesh->GetSubMesh(0));
        sub.firstVertex = c.firstVertex;
        sub.vertexCount = c.vertexCount;
        const std::vector<BatchEntry> nodes = {Node(NewMeshObject("a", mesh), 1), Node(NewMeshObject("b", mesh), 2)};
        auto* device = static_cast<BatchRecordingDevice*>(m_Device);
        device->AssignScaleParam(1.0f);
        gBatchLog.clear();
        MeshRenderer::RenderMultiple(nodes.data(), nodes.size(), Binding(kVertexMaskPosition));
        EXPECT_EQ(gBatchLog, (std::vector<std::string>{"scale 1", "matrix 1 flags 0", "draw 0 3", "scale 1",
                                                        "matrix 2 flags 0", "draw 0 3"}))
            << c.name;
    }
}

TEST_F(MeshBatchingTest, SubMeshesMayBatchWithin300VerticesAnd900Attributes)
{
    Mesh* mesh300 = NewMesh("300", 300, {0, 1, 2});
    Mesh* mesh301 = NewMesh("301", 301, {0, 1, 2});
    struct Case
    {
        Mesh* mesh;
        uint32_t mask;
        bool batches;
    };
    const uint32_t three = kVertexMaskPosition | kVertexMaskNormal | kVertexMaskUV;
    // Attributes are vertices times channels: 300 x 3 = 900 still fits and 300 x 4 = 1200 does
    // not. 301 vertices fail on the vertex limit even with one channel, where the attributes are
    // just 301.
    const Case cases[] = {{mesh300, three, true},
                          {mesh300, three | kVertexMaskColor, false},
                          {mesh301, kVertexMaskPosition, false},
                          {mesh300, kVertexMaskPosition, true}};
    for (const Case& c : cases)
        EXPECT_EQ(CanDynamicBatchSubMesh(*c.mesh, c.mask, c.mesh->GetVertexCount()), c.batches)
            << c.mesh->GetVertexCount() << " mask " << c.mask;
    // The same mesh, mask and vertex count passed in the last case above, so the refusal comes
    // from the compression alone.
    mesh300->SetStreamCompression(1);
    EXPECT_FALSE(CanDynamicBatchSubMesh(*mesh300, kVertexMaskPosition, 300)) << "reduced-precision streams";

    Mesh* noSubMeshes = NewMesh("empty", 3, {});
    noSubMeshes->SetSubMeshCount(0, true);
    // With no sub-meshes there is nothing to clamp to, and the result is an empty sub-mesh instead
    // of a read outside the list.
    const SubMesh none = GetSubMeshClamped(*noSubMeshes, 2);
    EXPECT_EQ(none.indexCount, 0u);
    EXPECT_EQ(GetSubMeshClamped(*mesh301, -1).indexCount, 3u) << "a negative index reads as the last sub-mesh";
}

// The render loop sets an object's LOD fade beside its scale; every draw of
// the run, batched or single, sees that fade and the scale it should.
TEST_F(MeshBatchingTest, EveryDrawOfARunKeepsTheLODFade)
{
    Mesh* small = NewMesh("small", 3, {0, 1, 2});
    Mesh* large = NewMesh("large", 301, {0, 1, 300});
    Mesh* combined = NewMesh("combined", 6, {0, 1, 2});
    combined->SetSubMeshCount(2, true);
    const uint32_t second[3] = {3, 4, 5};
    combined->SetTrianglesFromScript(second, 3, 1, kPrimitiveTriangles);
    MeshRenderer* firstPart = NewMeshObject("part 0", combined);
    MeshRenderer* secondPart = NewMeshObject("part 1", combined);
    firstPart->AssignSubsetIndex(0, 0);
    secondPart->AssignSubsetIndex(0, 1);
    struct Case
    {
        const char* name;
        std::vector<BatchEntry> nodes;
        // Entries expected in gFadeAtDraw: the two small meshes make one batch and the large one a
        // single draw, giving 2; the two static parts make 1.
        size_t draws;
    };
    const Case cases[] = {
        {"dynamic batch and a leftover",
         {Node(NewMeshObject("a", small), 1), Node(NewMeshObject("b", small), 2), Node(NewMeshObject("c", large), 3)},
         2},
        {"static batch", {Node(firstPart, 0, 0, 4), Node(secondPart, 0, 1, 4)}, 1},
    };
    auto* device = static_cast<BatchRecordingDevice*>(m_Device);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device->AssignScaleParam(0.5f);
        // In the first case the run sets the scale to 1 for the batch and back to 0.5 for the
        // leftover. Neither change may touch the fade stored beside it.
        device->GetBuiltinParamValues().SetInstanceLODFade(0.25f);
        gFadeAtDraw.clear();
        MeshRenderer::RenderMultiple(c.nodes.data(), c.nodes.size(), Binding(kVertexMaskPosition));
        // Comparing with a vector of c.draws equal values checks the number of draws and the fade
        // at each in one step; the next line checks that the fade also outlasts the run.
        EXPECT_EQ(gFadeAtDraw, std::vector<float>(c.draws, 0.25f));
        EXPECT_EQ(device->GetBuiltinParamValues().GetInstanceScale().z, 0.25f);
    }
}

// The index range check is made once per change of the indices: bytes
// changed behind the mesh's back keep the kept answer until the indices are
// marked for upload (as every edit does), and a change of the stored range
// brings a new one.
TEST_F(MeshBatchingTest, TheIndexRangeCheckIsKeptUntilTheIndicesChange)
{
    Mesh* mesh = NewMesh("quad", 4, {0, 1, 2, 0, 2, 3});
    EXPECT_TRUE(mesh->SubMeshIndicesInRange(0));
    EXPECT_TRUE(mesh->SubMeshIndicesInRange(-1)) << "no sub-mesh, nothing read";
    uint16_t* bytes = reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(mesh->GetIndexBuffer().data()));
    // Overwrites the last index, 3, with 9 directly in the buffer, so the mesh has no way to
    // notice the change.
    bytes[5] = 9;
    EXPECT_TRUE(mesh->SubMeshIndicesInRange(0)) << "not scanned again";
    mesh->MarkDataDirty(0, true);
    EXPECT_FALSE(mesh->SubMeshIndicesInRange(0)) << "index 9 of 4 vertices";
    const uint32_t inside[3] = {0, 1, 3};
    mesh->SetTrianglesFromScript(inside, 3, 0, kPrimitiveTriangles);
    EXPECT_TRUE(mesh->SubMeshIndicesInRange(0));
    SubMesh& sub = const_cast<SubMesh&>(mesh->GetSubMesh(0));
    // Leaves vertices 0 and 1 in the range while the indices still use 3. Nothing is marked for
    // upload here, so the new answer shows that the kept one is tied to the stored range as well
    // as to the indices.
    sub.vertexCount = 2;
    EXPECT_FALSE(mesh->SubMeshIndicesInRange(0)) << "index 3 is outside the shrunk range";
}
