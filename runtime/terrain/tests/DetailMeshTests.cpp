// Detail patch meshes: instance counts under the density setting and the
// dither, determinism per sample, the vertex cap and the billboard bounds.
#include "runtime/terrain/tests/TerrainTestFixture.h"

#include <cstring>
#include <vector>

namespace
{
// Indexed as [sample x][sample y]: the count test turns a vertex's second uv into these two
// indices. The values are expectations, so they must agree with the dither used when the mesh is
// built, or the half-density case fails.
const uint8_t kDither[8][8] = {
    { 1, 49, 13, 61, 4, 52, 16, 64 },  { 33, 17, 45, 29, 36, 20, 48, 32 }, { 9, 57, 5, 53, 12, 60, 8, 56 },
    { 41, 25, 37, 21, 44, 28, 40, 24 }, { 3, 51, 15, 63, 2, 50, 14, 62 },  { 35, 19, 47, 31, 34, 18, 46, 30 },
    { 11, 59, 7, 55, 10, 58, 6, 54 },  { 43, 27, 39, 23, 42, 26, 38, 22 },
};
const Vector3f kTerrainSize(64, 10, 64);

// The tests call NewDetails, then Paint, then Build. SetLayers refuses a layer index that has no
// prototype and a terrain of zero detail resolution, so painting has to come after NewDetails.
class DetailMeshTest : public TerrainTest
{
protected:
    // One 8 x 8 patch; prototype i draws a grass quad in the given mode.
    DetailDatabase& NewDetails(int renderMode, int grassLayers = 1)
    {
        m_Terrain = NewTerrain(33);
        DetailDatabase& details = m_Terrain->GetDetailDatabase();
        Texture2D* grass = NewTexture(4, 4, [](int, int) { return ColorRGBA32(0, 255, 0, 255); });
        std::vector<DetailPrototype> prototypes((size_t)grassLayers);
        for (DetailPrototype& prototype : prototypes)
        {
            prototype.prototypeTexture = PPtr<Texture2D>(grass);
            prototype.renderMode = renderMode;
        }
        details.GetDetailPrototypes() = prototypes;
        details.SetDetailResolution(8, 8);
        return details;
    }
    // Sets the density of a rectangle of samples, by default the whole patch. The value replaces
    // what was there: 5 painted over 2 leaves 5, not 7.
    void Paint(DetailDatabase& details, int layer, int value, int x = 0, int y = 0, int w = 8, int h = 8)
    {
        std::vector<int> values((size_t)w * h, value);
        details.SetLayers(x, y, w, h, layer, values.data());
    }
    // The prototypes are refreshed first because the mesh is made from their arrays, so a test may
    // edit them and mark them dirty just before. The result is null where the patch has no
    // instance in that mode, and callers must expect that.
    Mesh* Build(DetailDatabase& details, int mode, float density)
    {
        details.UpdateDetailPrototypesIfDirty();
        Mesh* mesh = details.BuildPatchMesh(0, 0, kTerrainSize, mode, density);
        if (mesh != nullptr)
            Keep(mesh);
        return mesh;
    }
    TerrainData* m_Terrain = nullptr;
};

struct Instance
{
    std::vector<uint8_t> bytes; // positions, colours and uvs of its vertices
};

// The bytes of each group of pv vertices.
std::vector<std::vector<uint8_t>> InstanceBytes(const Mesh& mesh, int pv)
{
    std::vector<Vector3f> positions;
    std::vector<ColorBytes> colors;
    std::vector<Vector2f> uvs, uvs2;
    mesh.GetVertexPositions(positions);
    mesh.GetColors32(colors);
    mesh.GetUV(0, uvs);
    mesh.GetUV(1, uvs2);
    std::vector<std::vector<uint8_t>> out;
    // With pv = 4, 20 vertices give the starts 0, 4, 8, 12 and 16, so five groups; a remainder
    // shorter than pv is left out. The positions alone bound the loop, so the colours and both uv
    // sets need one entry per vertex.
    for (size_t v = 0; v + pv <= positions.size(); v += pv)
    {
        std::vector<uint8_t> bytes;
        // Raw bytes make the later comparison exact to the bit, without a float tolerance.
        auto append = [&bytes](const void* data, size_t size) {
            const uint8_t* p = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), p, p + size);
        };
        append(&positions[v], sizeof(Vector3f) * pv);
        append(&colors[v], sizeof(ColorBytes) * pv);
        append(&uvs[v], sizeof(Vector2f) * pv);
        append(&uvs2[v], sizeof(Vector2f) * pv);
        out.push_back(bytes);
    }
    return out;
}
} // namespace

TEST_F(DetailMeshTest, InstanceCountsFollowDensityAndDither)
{
    // On 64 samples, value 3 at density 1 gives 192 instances, so 768 vertices and 1152 indices;
    // the half case gives 32, so 128 and 192. At density 0 even 200 a sample gives nothing.
    struct Case { const char* name; int value; float density; int instances; };
    // d = 0.5 on density 1: one instance where the dither value is at least 33, half the samples.
    const Case cases[] = { { "d 1", 3, 1.0f, 3 * 64 }, { "d 0.5", 1, 0.5f, 32 }, { "d 0", 200, 0.0f, 0 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DetailDatabase& details = NewDetails(kDetailWaving);
        Paint(details, 0, c.value);
        Mesh* mesh = Build(details, kDetailWaving, c.density);
        if (c.instances == 0)
        {
            EXPECT_EQ(mesh, nullptr) << "no instance, no mesh";
            continue;
        }
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetVertexCount(), (uint32_t)c.instances * 4);
        EXPECT_EQ(mesh->GetTotalIndexCount(), (uint32_t)c.instances * 6);
        EXPECT_EQ(mesh->GetHideFlags(), kTerrainOwnedHideFlags);
        EXPECT_EQ(Build(details, kDetailVertexLit, c.density), nullptr) << "no prototype of that mode";
        if (c.density == 0.5f)
        {
            // Every instance stands on a sample whose dither value is 33 or more.
            std::vector<Vector2f> uvs2;
            mesh->GetUV(1, uvs2);
            // The second uv set gives the position in the patch as a fraction, so times 8 and
            // truncated it names the sample: 0.3 becomes 2.4, sample 2. The mask keeps a uv of
            // exactly 1, which gives 8, inside the table.
            for (const Vector2f& uv : uvs2)
                EXPECT_GE(kDither[(int)(uv.x * 8) & 7][(int)(uv.y * 8) & 7], 33) << uv.x << ", " << uv.y;
        }
    }
}

// A sample's instances must depend on that sample and not on how many were made before it. If
// placement drew from one running sequence, more instances at (0, 0) would shift those at (3, 2).
TEST_F(DetailMeshTest, SamePatchSameBytesAndOneSampleMovesOnlyItsOwn)
{
    DetailDatabase& details = NewDetails(kDetailWaving);
    Paint(details, 0, 2, 0, 0, 1, 1); // sample (0, 0)
    Paint(details, 0, 3, 3, 2, 1, 1); // sample (3, 2)
    const auto first = InstanceBytes(*Build(details, kDetailWaving, 1.0f), 4);
    const auto again = InstanceBytes(*Build(details, kDetailWaving, 1.0f), 4);
    // 2 + 3 instances in sample order: 0 and 1 belong to (0, 0), 2 to 4 belong to (3, 2).
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first, again);

    // 5 replaces 2, so the total becomes 5 + 3 = 8 and the second sample's instances start at 5
    // instead of 2.
    Paint(details, 0, 5, 0, 0, 1, 1);
    const auto changed = InstanceBytes(*Build(details, kDetailWaving, 1.0f), 4);
    ASSERT_EQ(changed.size(), 8u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(changed[i], first[i]) << "the changed sample keeps its first instances";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(changed[5 + i], first[2 + i]) << "the other sample's instance " << i << " did not move";
}

// Three layers over the cap at d = 0.7: the second stops short in
// generation where counting filled the patch, so the third (a triangle with
// twelve indices) would write past the counted index total.
TEST_F(DetailMeshTest, APatchPastTheCapStaysWithinItsCountedArrays)
{
    DetailDatabase& details = NewDetails(kDetailVertexLit, 2);
    Qorta::GameObject* prefab = NewObject("triangle");
    Mesh* triangle = Keep(Mesh::CreateForScript());
    const Vector3f positions[3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
    const Vector2f uvs[3] = { { 0, 0 }, { 1, 0 }, { 0, 1 } };
    // The same triangle four times, to get many indices from few vertices: twelve vertices are 18
    // indices as three grass quads, but 48 as four of these triangles.
    const uint32_t indices[12] = { 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2 };
    triangle->SetVertices(positions, 3);
    triangle->SetUV(0, uvs, 3);
    triangle->SetTrianglesFromScript(indices, 12, 0, kPrimitiveTriangles);
    Add<MeshFilter>(prefab, kClassMeshFilter)->SetSharedMesh(PPtr<Mesh>(triangle));
    MeshRenderer* renderer = Add<MeshRenderer>(prefab, kClassMeshRenderer);
    // One slot, since a prefab with two materials yields no mesh arrays.
    renderer->SetMaterialCount(1);
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(
                                     Keep(Qorta::Material::CreateEmpty(kInstantiateOrCreateFromCodeAwakeFromLoad))));
    DetailPrototype third;
    third.prototype = PPtr<Qorta::GameObject>(prefab);
    third.usePrototypeMesh = 1;
    third.renderMode = kDetailVertexLit;
    details.GetDetailPrototypes().push_back(third);
    // The list was changed through its reference, so the refresh has to be requested by hand.
    details.SetDetailPrototypesDirty();

    Paint(details, 0, 255);
    Paint(details, 1, 255, 0, 0, 7, 1);
    Paint(details, 2, 255);
    details.UpdateDetailPrototypesIfDirty();
    // Guards the set-up: with empty arrays the third layer would add nothing, and the checks below
    // would pass without testing it.
    ASSERT_EQ(details.GetDetailPrototypes()[2].meshData.triangles.size(), 12u);

    int counted = 0, countedIndices = 0;
    // Counting must use the same patch, mode and density as the build below. Its totals are upper
    // limits, hence the comparisons with "at most": generation may stop earlier than counting did.
    details.CountPatchVerticesAndIndices(details.GetPatches()[0], kDetailVertexLit, 0.7f, counted, countedIndices);
    EXPECT_LE(counted, DetailDatabase::kMaxDetailVerticesPerPatch);
    Mesh* mesh = Build(details, kDetailVertexLit, 0.7f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_LE((int)mesh->GetVertexCount(), counted);
    EXPECT_LE((int)mesh->GetTotalIndexCount(), countedIndices);
    std::vector<uint32_t> written;
    mesh->GetTriangles(written);
    for (uint32_t index : written)
        ASSERT_LT(index, mesh->GetVertexCount());
}

// A billboard's vertices share one point and carry their corner offsets in the tangents. A box
// around the positions alone would be flat, so the bounds must also take in the offsets.
TEST_F(DetailMeshTest, BillboardBoundsGrowByTheLargestQuad)
{
    DetailDatabase& details = NewDetails(kDetailBillboardWaving);
    details.GetDetailPrototypes()[0].minHeight = 3;
    details.GetDetailPrototypes()[0].maxHeight = 5;
    details.SetDetailPrototypesDirty();
    // A single instance, so the box of the points has no size and the extents checked below are
    // the growth alone.
    Paint(details, 0, 1, 5, 6, 1, 1);
    Mesh* mesh = Build(details, kDetailBillboardWaving, 1.0f);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    std::vector<Vector3f> positions;
    std::vector<Vector4f> tangents;
    mesh->GetVertexPositions(positions);
    mesh->GetTangents(tangents);
    ASSERT_EQ(tangents.size(), 4u);
    const Vector3f p = positions[0];
    for (const Vector3f& position : positions)
        EXPECT_EQ(position, p) << "every corner sits on the instance point";
    // Corner 1 gives the height and corner 2 half the width. With corner 0 at (-hw, 0), the quad
    // stands on its point and rises by h.
    const float h = tangents[1].y, hw = tangents[2].x;
    EXPECT_EQ(tangents[0].x, -hw);
    EXPECT_EQ(tangents[0].y, 0.0f);
    EXPECT_GT(h, 0.0f);
    // Sideways the box grows by the larger of the two. With h = 4 and hw = 1, the x and z extents
    // are 4, while y runs from p.y to p.y + 4: centre p.y + 2, extent 2.
    const float e = std::max(h, hw);
    const AABB& bounds = mesh->GetLocalAABB();
    EXPECT_FLOAT_EQ(bounds.m_Center.y, p.y + h / 2);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, h / 2);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, e);
    EXPECT_FLOAT_EQ(bounds.m_Extent.z, e);
    EXPECT_FLOAT_EQ(bounds.m_Center.x, p.x);
}

// Five full grass layers, each alone past the cap, at densities up to just
// below 1: the mesh stays within the cap and its counted arrays, and every
// index names one of its vertices.
TEST_F(DetailMeshTest, ManyFullLayersAtAnyDensityStayWithinTheCap)
{
    // Density 1 leaves no fraction for the dither, 0.9999 turns 255 into about 254.97, just short
    // of a whole count, and 0.01 turns it into 2.55.
    for (float d : { 1.0f, 0.9999f, 0.7f, 0.5f, 0.01f })
    {
        SCOPED_TRACE(d);
        DetailDatabase& details = NewDetails(kDetailVertexLit, 5);
        // At density 1 one layer asks for 255 * 64 = 16320 quads, or 65280 vertices, and the five
        // together for 326400.
        for (int layer = 0; layer < 5; ++layer)
            Paint(details, layer, 255);
        details.UpdateDetailPrototypesIfDirty();
        int counted = 0, countedIndices = 0;
        details.CountPatchVerticesAndIndices(details.GetPatches()[0], kDetailVertexLit, d, counted, countedIndices);
        Mesh* mesh = Build(details, kDetailVertexLit, d);
        ASSERT_NE(mesh, nullptr);
        EXPECT_LE(counted, DetailDatabase::kMaxDetailVerticesPerPatch);
        EXPECT_LE((int)mesh->GetVertexCount(), counted);
        EXPECT_LE((int)mesh->GetTotalIndexCount(), countedIndices);
        std::vector<uint32_t> written;
        mesh->GetTriangles(written);
        for (uint32_t index : written)
            ASSERT_LT(index, mesh->GetVertexCount());
    }
}
