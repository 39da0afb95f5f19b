// The stored form of terrain data: an empty terrain against bytes assembled
// by hand, a full one through write, read and write again, the type tree's
// marks, and stored figures that disagree with each other.
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/terrain/tests/TerrainTestFixture.h"

#include <cmath>
#include <string>

namespace
{
// Appends the four in-memory bytes of each float with no count or padding, so callers can place
// the result straight after a Words run in an expected record.
std::string Floats(std::initializer_list<float> values)
{
    std::string bytes;
    for (float v : values)
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    return bytes;
}
} // namespace

// Spells out the whole record by hand, so a field that moves, changes size or loses its padding
// breaks the comparison even where a write and read would still agree with each other.
TEST_F(TerrainTest, AnEmptyTerrainStoresEveryRecordInOrder)
{
    TerrainData* terrain = NewTerrain(33);
    terrain->SetObjectName("hills");
    const std::string splats = Words({ 0, 0, 512, 512 });
    const std::string details = Words({ 0, 0, 0, 8, 0 }) + Floats({ 0.7f, 0.6f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f }) +
                                Words({ 0, 0, 0 });
    // A 33 by 33 terrain has 1089 samples of two bytes, 2178 in all; two zero bytes then pad the
    // array to 2180, a multiple of four.
    const std::string heights = Words({ 1089 }) + std::string(2178, '\0') + std::string(2, '\0');
    const std::string heightmap = heights + Words({ 5 }) + std::string(20, '\0') + Words({ 10 }) +
                                  std::string(40, '\0') + Words({ 0, 0, 33, 33, 1 }) + Floats({ 1, 1, 1 });
    // The name is its length, 5, then five letters and three bytes of padding. The explicit 8 is
    // needed because a plain literal would end at the first zero.
    const std::string expected = Words({ 5 }) + std::string("hills\0\0\0", 8) + splats + details + heightmap;
    EXPECT_EQ(WriteWithBody(*terrain), expected);
}

// Fills every database with values unlike the defaults before the round trip, since a field that
// is skipped on both write and read would otherwise go unnoticed.
TEST_F(TerrainTest, AFullTerrainReadsBackToTheSameBytes)
{
    TerrainData* terrain = NewTerrain(65);
    terrain->SetObjectName("full");
    Texture2D* grass = NewTexture(4, 4, [](int, int) { return ColorRGBA32(0, 200, 0, 255); });
    std::vector<SplatPrototype> splats(2);
    splats[0].texture = PPtr<Texture2D>(grass);
    splats[1].tileSize = Vector2f(7.5f, 3.0f);
    splats[1].tileOffset = Vector2f(1.0f, -2.0f);
    terrain->GetSplatDatabase().SetSplatPrototypes(splats);
    // Handing the alphamap texture to Keep lets the fixture destroy it at tear-down along with the
    // other objects.
    Keep(terrain->GetSplatDatabase().GetAlphamapTexture(0));

    DetailDatabase& details = terrain->GetDetailDatabase();
    details.GetDetailPrototypes().resize(3);
    details.GetDetailPrototypes()[2].renderMode = kDetailVertexLit;
    details.SetDetailResolution(16, 8);
    // One 8 by 8 block of non-zero densities covers exactly the first patch, so after the loop
    // that patch has to list all three layers.
    std::vector<int> densities(8 * 8, 3);
    for (int layer = 0; layer < 3; ++layer)
        details.SetLayers(0, 0, 8, 8, layer, densities.data());
    ASSERT_EQ(details.GetPatches()[0].layerIndices.size(), 3u);

    std::vector<TreePrototype> prototypes(1);
    prototypes[0].bendFactor = 0.25f;
    terrain->GetTreeDatabase().SetTreePrototypes(prototypes);
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0.0f, 0.75f);
    tree.color = ColorRGBA32(1, 2, 3, 4);
    tree.lightmapColor = ColorRGBA32(250, 251, 252, 253);
    terrain->GetTreeDatabase().AddTree(tree);
    tree.position = Vector3f(0.5f, 0.0f, 0.5f);
    terrain->GetTreeDatabase().AddTree(tree);
    std::vector<float> hill(65 * 65);
    // The sine is scaled to stay within 0 to 1: sample 0 is 0.5, and the rest swing around it.
    for (size_t k = 0; k < hill.size(); ++k)
        hill[k] = 0.5f + 0.5f * std::sin((float)k * 0.01f);
    terrain->GetHeightmap().SetHeights(0, 0, 65, 65, hill.data(), false);

    const std::string bytes = WriteWithBody(*terrain);
    // The tree records hold their colours as four bytes each.
    EXPECT_NE(bytes.find(std::string("\x01\x02\x03\x04\xfa\xfb\xfc\xfd", 8)), std::string::npos);

    // The copy starts at 33, not 65, so the sizes checked below can only come from the stored
    // bytes.
    TerrainData* copy = NewTerrain(33);
    // The count read must equal the full length; a reader that stopped early or ran over would
    // show here.
    EXPECT_EQ(ReadWithBody(*copy, bytes), bytes.size());
    EXPECT_EQ(WriteWithBody(*copy), bytes);
    EXPECT_EQ(copy->GetHeightmap().GetWidth(), 65);
    EXPECT_EQ(copy->GetTreeDatabase().GetInstances().size(), 2u);
    EXPECT_EQ(copy->GetSplatDatabase().GetSplatPrototypes()[1].tileOffset.y, -2.0f);
}

TEST_F(TerrainTest, TheTypeTreeMarksAlignedArraysAndPackedColours)
{
    TerrainData* terrain = NewTerrain(33);
    TypeTree root;
    LayoutTransfer layout(root, 0, terrain, sizeof(TerrainData));
    terrain->SerializeTypeTree(layout);
    EXPECT_EQ(root.m_Type, "TerrainData");
    struct Case
    {
        const char* path;
        const char* type;
        // Bits that must be set on the node; others may be set too. With 0 only the path and the
        // type are checked.
        uint32_t meta;
    };
    const Case cases[] = {
        { "m_SplatDatabase", "SplatDatabase", kMetaFlag1 },
        { "m_DetailDatabase", "DetailDatabase", kMetaFlag1 },
        { "m_Heightmap", "Heightmap", kMetaFlag1 },
        { "m_Heightmap.m_Heights", "vector", kAlignAfterFieldMeta },
        { "m_Heightmap.m_DefaultPhysicMaterial", "PPtr<PhysicMaterial>", 0 },
        { "m_Heightmap.m_Scale", "Vector3f", 0x200000 },
        { "m_DetailDatabase.WavingGrassTint", "ColorRGBA", 0 },
        { "m_SplatDatabase.m_AlphaTextures", "vector", 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTree* node = TypeTree::FindByPath(root, c.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_Type, c.type);
        EXPECT_EQ(node->m_MetaFlag & c.meta, c.meta);
    }
    // Tree colours are one packed four-byte value, and the path goes through the array's element
    // node to reach them.
    const TypeTree* color = TypeTree::FindByPath(root, "m_DetailDatabase.m_TreeInstances.Array.data.color");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->m_Version, 2);
    EXPECT_EQ(color->m_ByteSize, 4);
    const TypeTree* patchIndices = TypeTree::FindByPath(root, "m_DetailDatabase.m_Patches.Array.data.layerIndices");
    ASSERT_NE(patchIndices, nullptr);
    EXPECT_NE(patchIndices->m_MetaFlag & kAlignAfterFieldMeta, 0u);
    const TypeTree* prototype = TypeTree::FindByPath(root, "m_DetailDatabase.m_DetailPrototypes.Array.data");
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->m_Version, 2);
}

TEST_F(TerrainTest, StoredFiguresThatDisagreeGiveTheSmallestValidRecords)
{
    TerrainData* source = NewTerrain(33);
    const std::string good = WriteWithBody(*source);
    // Counts back from the end of the record: sample count 4, padded samples 2180, errors 4 + 20,
    // the next array 4 + 40, material reference 8, three figures 12, scale 12. This holds only
    // while the height map is stored last.
    const size_t heightmapStart = good.size() - (4 + 2180 + 24 + 44 + 8 + 12 + 12);
    struct Case
    {
        const char* what;
        size_t offset; // from the start of the height map record
        int32_t value;
    };
    // Offset of the width, just past the material reference; the height follows at + 4 and the
    // levels at + 8.
    const size_t figures = 4 + 2180 + 24 + 44 + 8;
    // Each case spoils one figure. A width of 65 would need 4225 samples where 1089 are stored,
    // and a width of 33 goes with one level.
    const Case cases[] = {
        { "width past the samples", figures, 65 },
        { "levels past the width", figures + 8, 3 },
        { "negative levels", figures + 8, -4 },
        { "levels far too many", figures + 8, 40 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        bytes.replace(heightmapStart + c.offset, 4, Words({ c.value }));
        // Starts at 65 so that a result of 33 proves the figures were rebuilt from the read and
        // not left over.
        TerrainData* loaded = NewTerrain(65);
        LogCapture log;
        ReadWithBody(*loaded, bytes);
        const Heightmap& map = loaded->GetHeightmap();
        EXPECT_EQ(map.GetWidth(), 33);
        EXPECT_EQ(map.GetLevels(), 1);
        EXPECT_EQ(map.GetSamples().size(), 33u * 33u);
        EXPECT_EQ(map.GetPrecomputedErrors().size(), 5u);
        // Column and row 40 lie beyond the last index, 32, of a 33-wide map.
        EXPECT_EQ(map.GetHeight(40, 40), 0.0f) << "queries stay inside the samples";
    }

    // A sample below zero and patch arrays of the wrong length are mended.
    std::string bytes = good;
    // Skips the four-byte count to reach the first sample; two 0xff bytes are -1 as a signed
    // 16-bit value, which must load as 0.
    bytes.replace(heightmapStart + 4, 2, std::string("\xff\xff", 2));
    bytes.replace(heightmapStart + 4 + 2180, 4, Words({ 4 }));
    TerrainData* loaded = NewTerrain(65);
    // Keeps the changed count of 4 and four of the five errors, then resumes after the original
    // 24-byte array. Dropping the fifth entry keeps the later fields in step with the reader.
    ReadWithBody(*loaded, bytes.substr(0, heightmapStart + 4 + 2180 + 4 + 16) +
                              bytes.substr(heightmapStart + 4 + 2180 + 24));
    EXPECT_EQ(loaded->GetHeightmap().GetRawSample(0, 0), 0);
    EXPECT_EQ(loaded->GetHeightmap().GetPrecomputedErrors().size(), 5u);

    // Detail patches that disagree with the patch count leave no patches.
    DetailDatabase& details = source->GetDetailDatabase();
    // A resolution of 16 in patches of 8 gives 2 patches per side, the 2 and 8 searched for below.
    details.SetDetailResolution(16, 8);
    std::string detailBytes = WriteWithBody(*source);
    const std::string countAndSamples = Words({ 0, 2, 8 });
    const size_t at = detailBytes.find(countAndSamples);
    ASSERT_NE(at, std::string::npos);
    // Steps over the leading 0 to the patch count; 3 per side no longer matches the patches stored
    // for 2.
    detailBytes.replace(at + 4, 4, Words({ 3 }));
    TerrainData* broken = NewTerrain(33);
    LogCapture log;
    ReadWithBody(*broken, detailBytes);
    EXPECT_EQ(broken->GetDetailDatabase().GetPatchCount(), 0);
    EXPECT_TRUE(broken->GetDetailDatabase().GetPatches().empty());
}
