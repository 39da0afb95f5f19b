// The navigation mesh asset: its stored form, what Create builds from the
// tile set (and refuses), and the height query's choice between the height
// mesh and the terrains recorded with the mesh.
#include "runtime/navigation/tests/NavMeshAssetFixture.h"

#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshTileFormat.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/transfer/ResourceImage.h"
#include "runtime/transfer/TypeTree.h"
#include "testing/FileTestSupport.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cstddef>
#include <cstring>

namespace
{
// Appends the in-memory bytes of the floats, four per value in host order, so three values give
// the 12 bytes of a stored position.
std::string Floats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float value : values)
        bytes.append(reinterpret_cast<const char*>(&value), 4);
    return bytes;
}

// Answers every terrain with one height and records what it was asked.
struct TerrainRecorder : ITerrainManager
{
    float height = 0.0f;
    std::vector<Vector3f> origins, points;
    bool GetInterpolatedHeight(Object*, const Vector3f& position, const Vector3f& point, float& out) override
    {
        origins.push_back(position);
        points.push_back(point);
        // The answer is a success whatever the point, so a test that installs this recorder never
        // sees a terrain miss.
        out = height;
        return true;
    }
};

// Swaps the global terrain manager for one scope. The destructor puts the earlier one back, also
// when a failed ASSERT leaves the test early; passing null runs the scope without a manager.
struct InstalledTerrains
{
    // The old manager is read in the initialiser, before the body overwrites the global.
    explicit InstalledTerrains(ITerrainManager* terrains) : previous(ITerrainManagerInstance())
    {
        SetITerrainManagerInstance(terrains);
    }
    ~InstalledTerrains() { SetITerrainManagerInstance(previous); }
    ITerrainManager* previous;
};

// Builds a single flat polygon at y 0. Radius, height and climb all differ (0.25, 1.5, 0.4), so a
// test that reads one of them back can't pass by picking up another.
NavMeshTileWriter FlatQuad(bool heightMesh)
{
    NavMeshTileWriter tile = TileAt(0, 0, 4.0f);
    tile.walkableRadius = 0.25f;
    tile.walkableHeight = 1.5f;
    tile.walkableClimb = 0.4f;
    tile.heightMesh = heightMesh;
    tile.AddQuadGrid(1, 1, 0.0f, [](int, int) { return false; });
    return tile;
}
} // namespace

TEST_F(NavMeshAssetTest, StoresTheBlobThenTheHeightmapsAgainstHandAssembledBytes)
{
    NavMesh* asset = NewTestObject<NavMesh>(kClassNavMesh);
    asset->SetObjectName("nav");
    const uint8_t blob[5] = {1, 2, 3, 4, 5};
    asset->SetData(blob, sizeof(blob));
    HeightmapData heightmap;
    heightmap.position = Vector3f(1.0f, 2.0f, 3.0f);
    asset->Heightmaps().push_back(heightmap);

    SerializedFileWriter writer;
    const std::string body = writer.WriteBody(*asset);
    // The name is its length and "nav" padded to four bytes; the blob is its count and five bytes
    // padded with three zeros; then come one heightmap, its position and two zero words for the
    // unset terrain reference. The string literals carry explicit lengths because they contain
    // zero bytes.
    const std::string expected = Words({3}) + std::string("nav\0", 4) + Words({5}) + std::string("\1\2\3\4\5\0\0\0", 8) +
                                 Words({1}) + Floats({1.0f, 2.0f, 3.0f}) + Words({0, 0});
    EXPECT_EQ(body, expected);

    NavMesh* loaded = NewTestObject<NavMesh>(kClassNavMesh);
    // The returned count has to match the whole body, so a reader that stops early or runs on
    // fails here even if the fields look right.
    EXPECT_EQ(ReadWithBody(*loaded, body), body.size());
    EXPECT_EQ(loaded->GetData(), std::vector<uint8_t>(blob, blob + 5));
    ASSERT_EQ(loaded->Heightmaps().size(), 1u);
    EXPECT_EQ(loaded->Heightmaps()[0].position.z, 3.0f);

    TypeTree root;
    BuildObjectLayout(*asset, root, 0);
    const TypeTree* data = TypeTree::FindByPath(root, "m_MeshData");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_Type, "vector");
    const TypeTree* position = TypeTree::FindByPath(root, "m_Heightmaps.Array.data.position");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->m_Type, "Vector3f");
    // Only this one bit is compared; other flags may be set on the node.
    EXPECT_EQ(position->m_MetaFlag & 0x200000u, 0x200000u);
    const TypeTree* terrain = TypeTree::FindByPath(root, "m_Heightmaps.Array.data.terrainData");
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->m_Type, "PPtr<Object>");
}

TEST_F(NavMeshAssetTest, ResourceImageArraysStayInsideTheImage)
{
    TemporaryFolder folder;
    // The image is 20 bytes: four filler bytes at 0, a position at 4 and a zero reference word at
    // 16. One heightmap record is therefore 16 bytes and fits exactly at offset 4.
    std::string imageBytes = std::string("\7\7\7\7", 4) + Floats({4.0f, 5.0f, 6.0f}) + Words({0});
    folder.WriteFile("level0.res", imageBytes);
    ResourceImage image(folder / "level0.res", false);
    struct Case
    {
        const char* name;
        int32_t blobCount, blobOffset, mapCount, mapOffset;
        size_t blobSize, mapSize;
    };
    // A blob of 4 at offset 18 would end at 22, past 20, and the heightmaps after it are not read
    // either, although their record would fit. Two records at offset 4 would end at 36, so they
    // are dropped while the 2-byte blob read before them stays.
    const Case cases[] = {
        {"inside", 4, 0, 1, 4, 4, 1},
        {"blob past the end: the read stops", 4, 18, 1, 4, 0, 0},
        {"records past the end", 2, 0, 2, 4, 2, 0},
        {"negative offset", 1, -1, 1, -4, 0, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The body holds only counts and offsets; the elements themselves come from the selected
        // image.
        const std::string body = Words({test.blobCount, test.blobOffset, test.mapCount, test.mapOffset});
        TestMemoryBlocks blocks(body, 16);
        BinaryReadTransfer read(0);
        read.GetCursor().Begin(blocks.Reader(), 0, body.size());
        read.GetCursor().SetResourceImages(nullptr, &image, nullptr);
        read.GetCursor().SelectResourceImage(kResourceImage);
        NavMesh* asset = NewTestObject<NavMesh>(kClassNavMesh);
        LogCapture log;
        asset->TransferMeshArrays(read);
        EXPECT_EQ(asset->GetData().size(), test.blobSize);
        ASSERT_EQ(asset->Heightmaps().size(), test.mapSize);
        if (test.mapSize == 1)
        {
            // The middle float of the image, which shows that the offset was counted from the
            // start of the image and not of the body.
            EXPECT_EQ(asset->Heightmaps()[0].position.y, 5.0f);
        }
    }
}

TEST_F(NavMeshAssetTest, CreateBuildsOrRefusesTheMesh)
{
    {
        SCOPED_TRACE("empty blob: no mesh and nothing said");
        LogCapture log;
        NavMesh* asset = NewAsset("");
        EXPECT_EQ(asset->GetInternalNavMesh(), nullptr);
        EXPECT_EQ(asset->GetInternalNavMeshQuery(), nullptr);
        EXPECT_TRUE(Errors(log).empty());
    }
    {
        SCOPED_TRACE("bad magic");
        std::string blob = SetOf(FlatQuad(false));
        // Flipping one bit of the first byte is enough to make the set unrecognisable while its
        // size and tiles stay intact.
        blob[0] ^= 1;
        LogCapture log;
        NavMesh* asset = NewAsset(blob);
        EXPECT_EQ(asset->GetInternalNavMesh(), nullptr);
        EXPECT_EQ(asset->GetInternalNavMeshQuery(), nullptr);
        // The whole list is compared, so a second console line would fail the test as well.
        EXPECT_EQ(Errors(log), std::vector<std::string>{"Creating NavMesh failed"});
    }
    {
        SCOPED_TRACE("a set without tiles: no mesh, silently");
        NavMeshSetWriter set;
        LogCapture log;
        NavMesh* asset = NewAsset(set.Build());
        EXPECT_EQ(asset->GetInternalNavMesh(), nullptr);
        EXPECT_TRUE(Errors(log).empty());
    }
    {
        SCOPED_TRACE("first slot empty: unit extents, no height query");
        NavMeshSetWriter set;
        set.tileWidth = set.tileHeight = 4.0f;
        set.maxTiles = 4;
        set.maxPolys = 64;
        NavMeshTileWriter tile = FlatQuad(true);
        // The second reference is salt 1 (bit 8) and slot 1 (bit 6, just above the six polygon
        // bits). Slot 0 gets an empty record, so the set has a tile but not in the slot the
        // extents are taken from.
        set.records = {{0, ""}, {(1u << 8) | (1u << 6), tile.Build()}};
        NavMesh* asset = NewAsset(set.Build());
        ASSERT_NE(asset->GetInternalNavMeshQuery(), nullptr);
        EXPECT_NE(asset->GetInternalNavMesh()->getTile(1)->header, nullptr);
        EXPECT_EQ(asset->GetQueryExtents(), Vector3f(1.0f, 1.0f, 1.0f));
        // The tile in slot 1 does have the height-mesh bit; it does not count, because slot 0 has
        // no header to read.
        EXPECT_EQ(asset->GetHeightMeshQuery(), nullptr);
    }
    {
        SCOPED_TRACE("extents from the first tile");
        NavMesh* asset = NewAsset(SetOf(FlatQuad(false)));
        ASSERT_NE(asset->GetInternalNavMeshQuery(), nullptr);
        // The walkable radius serves for x and z, the walkable height for y.
        EXPECT_EQ(asset->GetQueryExtents(), Vector3f(0.25f, 1.5f, 0.25f));
    }
}

// Runs the four combinations of header bit and heightmap list. Either one alone brings up the
// height query; only a plain tile with an empty list goes without.
TEST_F(NavMeshAssetTest, HeightQueryFollowsTheHeaderBitAndTheHeightmaps)
{
    struct Case
    {
        bool heightMesh;
        int heightmaps;
        bool query;
    };
    const Case cases[] = {{false, 0, false}, {false, 2, true}, {true, 0, true}, {true, 2, true}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.heightMesh << " " << test.heightmaps);
        NavMesh* asset = NewTestObject<NavMesh>(kClassNavMesh);
        const std::string blob = SetOf(FlatQuad(test.heightMesh));
        asset->SetData(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
        // The list has to be filled before Create, which decides there whether a height query is
        // needed.
        asset->Heightmaps().resize((size_t)test.heightmaps);
        asset->Create();
        ASSERT_NE(asset->GetInternalNavMeshQuery(), nullptr);
        ASSERT_EQ(asset->GetHeightMeshQuery() != nullptr, test.query);
        if (test.query)
        {
            // Compares addresses: the query points at the asset's own list rather than a copy, so
            // the asset must outlive it.
            EXPECT_EQ(asset->GetHeightMeshQuery()->Heightmaps(), &asset->Heightmaps());
            // 1.05 times the tile's climb of 0.4, that is 0.42.
            EXPECT_FLOAT_EQ(asset->GetHeightMeshQuery()->VerticalOffset(), 1.05f * 0.4f);
        }
    }
}

TEST_F(NavMeshAssetTest, RecreatingKeepsTheNavigationBytes)
{
    NavMesh* asset = NewTestObject<NavMesh>(kClassNavMesh);
    const std::string blob = SetOf(FlatQuad(true));
    asset->SetData(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
    asset->Heightmaps().resize(1);
    asset->Create();
    ASSERT_NE(asset->GetHeightMeshQuery(), nullptr);
    // Taken after the first Create, so the count covers what one built mesh holds. Two more calls
    // must release as much as they allocate, or the total would drift from this value.
    const size_t held = dtAllocatedBytes();
    asset->Create();
    asset->Create();
    EXPECT_EQ(dtAllocatedBytes(), held);
    ASSERT_NE(asset->GetHeightMeshQuery(), nullptr);
    EXPECT_EQ(asset->GetHeightMeshQuery()->Heightmaps(), &asset->Heightmaps());
    asset->Destroy();
    // Destroy has to give memory back, which also shows that the counter above really tracks this
    // asset.
    EXPECT_LT(dtAllocatedBytes(), held);
    EXPECT_EQ(asset->GetInternalNavMesh(), nullptr);
}

TEST_F(NavMeshAssetTest, HeightComesFromTheNearerOfMeshAndTerrain)
{
    // The flat floor's detail fan lies at y 0; the terrain answers a fixed
    // height. Asked at y 0 the sample point is raised to 1.05 x climb.
    NavMesh* asset = NewTestObject<NavMesh>(kClassNavMesh);
    // The header bit is off here; the height query exists only because the heightmap list is not
    // empty.
    const std::string blob = SetOf(FlatQuad(false));
    asset->SetData(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
    // Any live object will do as terrain data: the reference only has to resolve, and the recorder
    // ignores the object it is given.
    Object* terrainObject = NewTestObject<NavMesh>(kClassNavMesh);
    HeightmapData heightmap;
    heightmap.position = Vector3f(7.0f, 8.0f, 9.0f);
    heightmap.terrainData = PPtr<Object>(terrainObject);
    // The second entry has no terrain reference. It must be skipped, which is why one recorded
    // origin is expected below and not two.
    asset->Heightmaps() = {heightmap, HeightmapData()};
    asset->Create();
    ASSERT_NE(asset->GetHeightMeshQuery(), nullptr);
    // The base reference of the tile names its polygon 0, here the only quad.
    const dtPolyRef poly = asset->GetInternalNavMesh()->getPolyRefBase(asset->GetInternalNavMesh()->getTile(0));
    const float raised = 0.0f + 1.05f * 0.4f;

    struct Case
    {
        const char* name;
        bool terrains;
        float terrainHeight;
        float expected;
    };
    // Distances are measured from the raised point at 0.42. Terrain at 0.5 is 0.08 away and beats
    // the mesh, which is 0.42 away; terrain at 1.0 is 0.58 away and loses. The tie uses twice the
    // raised height, so both distances come out exactly equal in floating point.
    const Case cases[] = {
        {"no terrain manager: the mesh", false, 0.0f, 0.0f},
        {"terrain nearer", true, 0.5f, 0.5f},
        {"mesh nearer", true, 1.0f, 0.0f},
        {"tie goes to the terrain", true, 2.0f * raised, 2.0f * raised},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Declared before the installer, so it is destroyed after it and the global never points
        // at a dead recorder.
        TerrainRecorder recorder;
        recorder.height = test.terrainHeight;
        InstalledTerrains installed(test.terrains ? &recorder : nullptr);
        const float pos[3] = {2.0f, 0.0f, 1.0f};
        float height = -1.0f;
        EXPECT_TRUE(dtStatusSucceed(asset->GetInternalNavMeshQuery()->getPolyHeight(poly, pos, &height)));
        EXPECT_EQ(height, test.expected);
        if (test.terrains)
        {
            // Only the reference that resolves is asked, with its origin and the raised point.
            ASSERT_EQ(recorder.origins.size(), 1u);
            EXPECT_EQ(recorder.origins[0], heightmap.position);
            EXPECT_EQ(recorder.points[0].y, raised);
        }
    }

    // Off the height mesh with no terrain: the position's own height, failure.
    const float beside[3] = {9.0f, 3.0f, 9.0f};
    float height = -1.0f;
    const dtMeshTile* tile = asset->GetInternalNavMesh()->getTile(0);
    EXPECT_TRUE(dtStatusFailed(asset->GetHeightMeshQuery()->getHeight(tile, tile->polys, beside, &height)));
    EXPECT_EQ(height, 3.0f);
}

TEST_F(NavMeshAssetTest, HeightMeshReadsStayInsideAHostileTilesDetailRecords)
{
    // A tile flagged as height-mesh backed is not held to its detail records
    // when it is added; the height query must check them itself.
    const std::string plain = FlatQuad(false).Build();
    dtMeshHeader header;
    memcpy(&header, plain.data(), sizeof(header));
    ASSERT_EQ(header.detailMeshCount, 1);
    // Walks the tile's blocks in stored order: header, vertices of 12 bytes, polygons, links, then
    // the detail records. The detail vertices and the detail triangles follow, which gives the
    // second offset.
    const size_t detailAt = sizeof(dtMeshHeader) + 12 * (size_t)header.vertCount + sizeof(dtPoly) * (size_t)header.polyCount +
                            sizeof(dtLink) * (size_t)header.maxLinkCount;
    const size_t trisAt = detailAt + sizeof(dtPolyDetail) * (size_t)header.detailMeshCount + 12 * (size_t)header.detailVertCount;
    struct Case
    {
        const char* name;
        uint32_t vertBase, triBase;
        uint16_t vertCount, triCount, firstIndex;
    };
    // Each case breaks one bound. A base of 1 << 30 is chosen to be large: times 8 bytes a
    // triangle it is 2^33, which would wrap to 0 in 32-bit arithmetic and look valid. Index 4 is
    // the first one past the quad's own corners 0 to 3, so it reaches for a detail vertex; index
    // 200 lies beyond both.
    const Case cases[] = {
        {"triangles past the table", 0, 1u << 30, 0, 1, 0},
        {"too many triangles", 0, 0, 0, 4000, 0},
        {"detail vertices past the table", 1u << 30, 0, 1, 1, 4},
        {"index past the polygon and its detail vertices", 0, 0, 0, 1, 200},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::string tile = plain;
        // Without this bit the tile would be checked when it is added, and the broken record would
        // not get as far as the height query.
        tile[offsetof(dtMeshHeader, flags)] |= (char)kDtTileFlagHeightMesh;
        dtPolyDetail detail;
        // The record is copied out, changed and copied back, because a byte string promises no
        // alignment for the struct.
        memcpy(&detail, tile.data() + detailAt, sizeof(detail));
        detail.vertBase = test.vertBase;
        detail.triBase = test.triBase;
        detail.vertCount = test.vertCount;
        detail.triCount = test.triCount;
        memcpy(&tile[detailAt], &detail, sizeof(detail));
        // Overwrites just the first corner of the first triangle; the other two keep their values.
        memcpy(&tile[trisAt], &test.firstIndex, sizeof(uint16_t));
        NavMeshSetWriter set;
        set.tileWidth = set.tileHeight = 4.0f;
        set.maxTiles = 4;
        set.maxPolys = 64;
        set.records = {{1u << 8, tile}};
        NavMesh* asset = NewAsset(set.Build());
        // This asset has no heightmaps, so the query owes its existence to the header bit, and no
        // terrain can answer in place of the mesh.
        ASSERT_NE(asset->GetHeightMeshQuery(), nullptr);
        const dtMeshTile* meshTile = asset->GetInternalNavMesh()->getTile(0);
        const float pos[3] = {2.0f, 0.0f, 1.0f};
        float height = -1.0f;
        EXPECT_TRUE(dtStatusFailed(asset->GetHeightMeshQuery()->getHeight(meshTile, meshTile->polys, pos, &height)));
        // On failure the height is the position's own y, here 0, and not the -1 it started with.
        EXPECT_EQ(height, 0.0f);
    }
}
