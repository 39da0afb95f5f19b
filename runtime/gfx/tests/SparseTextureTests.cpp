// SparseTexture: creation refusals and mip counts, tile bounds at every
// level, tile uploads and colour conversion, and the stored form.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/tests/TextureAssetTestSupport.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Sets up device capabilities under which creation succeeds, so each test can switch off just the
// one it examines. It also owns the textures the tests create.
class SparseTextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTextureAssetClasses();
        GetGfxCaps().hasSparseTextures = 1;
        for (int format : {kTexFormatAlpha8, kTexFormatRGB24, kTexFormatRGBA32, kTexFormatDXT5})
            GetGfxCaps().supportsTextureFormat[format] = 1;
        // Kept unsupported for the refusal row that asks for this format.
        GetGfxCaps().supportsTextureFormat[kTexFormatRGB565] = 0;
    }
    // Runs before the fixture's members are destroyed, so m_Scope still exists while the textures
    // go away.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectNoChecks(object);
    }
    // The fixture keeps the pointer and destroys the texture in TearDown, so a test must not
    // destroy it itself.
    SparseTexture* NewSparse()
    {
        SparseTexture* texture = NewAsset<SparseTexture>(kClassSparseTexture);
        m_Objects.push_back(texture);
        return texture;
    }
    // Returns the newest captured message without its final newline, or an empty text when nothing
    // was logged, so tests can compare whole messages.
    static std::string LastMessage(LogCapture& log)
    {
        const std::vector<std::string> messages = log.Messages();
        std::string last = messages.empty() ? std::string() : messages.back();
        if (!last.empty() && last.back() == '\n')
            last.pop_back();
        return last;
    }

    AssetDeviceScope m_Scope;
    std::vector<Object*> m_Objects;
};

TEST_F(SparseTextureTest, CreateRefusals)
{
    // Each row breaks a single condition and keeps the others valid, so the message shows which
    // check refused it.
    struct Case
    {
        int width, height, format;
        bool deviceHasSparse;
        const char* message;
    } cases[] = {
        {256, 256, 20, true, "Invalid texture format for SparseTexture"},
        {256, 256, kTexFormatRGBA32, false, "Sparse textures are not supported"},
        {0, 256, kTexFormatRGBA32, true, "SparseTexture has out of range width / height"},
        {256, 16385, kTexFormatRGBA32, true, "SparseTexture has out of range width / height"},
        {256, 256, kTexFormatRGB565, true, "SparseTexture format is not supported on this platform"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Set for each row, because the row without sparse support would otherwise affect those
        // after it.
        GetGfxCaps().hasSparseTextures = c.deviceHasSparse;
        LogCapture log;
        SparseTexture* texture = NewSparse();
        EXPECT_FALSE(texture->Create(c.width, c.height, c.format, 1, true));
        EXPECT_FALSE(texture->IsCreated());
        EXPECT_NE(LastMessage(log).find(c.message), std::string::npos) << LastMessage(log);
    }
}

TEST_F(SparseTextureTest, MipCounts)
{
    // A 1024 x 512 texture has 11 levels, since 1024 halves ten times before it reaches 1. Asking
    // for -1 gives the full chain, 0 is raised to 1, and 40 is cut down to 11.
    struct Case
    {
        int asked, expected;
    } cases[] = {{-1, 11}, {0, 1}, {4, 4}, {40, 11}};
    for (const Case& c : cases)
    {
        SparseTexture* texture = NewSparse();
        ASSERT_TRUE(texture->Create(1024, 512, kTexFormatRGBA32, c.asked, false));
        EXPECT_EQ(texture->ReadMipCount(), c.expected) << "asked " << c.asked;
        EXPECT_EQ(texture->GetColorSpace(), 1) << "not linear";
    }
}

TEST_F(SparseTextureTest, TileBoundsComeFromLevelZeroAtEveryLevel)
{
    // With 256-pixel tiles, 1000 x 600 needs 4 columns and 3 rows, as partly covered tiles count.
    // Tile 3,2 is thus the last valid one, and 4 and 3 are the first indices out of range.
    m_Scope.device->tile = SparseTextureTileSize{256, 256};
    SparseTexture* texture = NewSparse();
    ASSERT_TRUE(texture->Create(1000, 600, kTexFormatRGBA32, -1, true));
    EXPECT_EQ(texture->GetTileWidth(), 256);
    struct Case
    {
        int x, y;
        bool valid;
        const char* message;
    } cases[] = {
        {3, 2, true, ""},
        {4, 0, false, "Invalid tile X index for sparse texture tile upload"},
        {-1, 0, false, "Invalid tile X index for sparse texture tile upload"},
        {0, 3, false, "Invalid tile Y index for sparse texture tile upload"},
    };
    // The chain of a 1000-pixel side has 10 levels, 0 to 9. Level 9 is a single pixel, yet tile
    // 3,2 is still accepted there, because the bounds do not shrink with the level. Level 10,
    // tried below, is the first invalid one.
    for (int mip : {0, 5, 9})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "tile " << c.x << "," << c.y << " mip " << mip);
            LogCapture log;
            EXPECT_EQ(texture->CheckTile(c.x, c.y, mip), c.valid);
            if (!c.valid)
            {
                EXPECT_NE(LastMessage(log).find(c.message), std::string::npos);
            }
        }
    LogCapture log;
    EXPECT_FALSE(texture->CheckTile(0, 0, 10));
    EXPECT_NE(LastMessage(log).find("Invalid mip level for sparse texture tile upload"), std::string::npos);
}

TEST_F(SparseTextureTest, TileBeforeCreationAndWithoutSparseSupport)
{
    SparseTexture* texture = NewSparse();
    {
        // Has its own scope so that this capture ends before the next one starts.
        LogCapture log;
        texture->UploadTile(0, 0, 0, nullptr, 0);
        EXPECT_EQ(LastMessage(log), "Uploading sparse texture tile before the texture is initialized!");
    }
    // Without device support the check fails silently, ahead of the complaint about a texture that
    // was not created.
    GetGfxCaps().hasSparseTextures = 0;
    LogCapture log;
    EXPECT_FALSE(texture->CheckTile(0, 0, 0));
    EXPECT_TRUE(log.Messages().empty()) << "no message without sparse textures";
}

TEST_F(SparseTextureTest, TileUploadsAndConversions)
{
    m_Scope.device->tile = SparseTextureTileSize{4, 4};
    SparseTexture* rgb = NewSparse();
    ASSERT_TRUE(rgb->Create(8, 8, kTexFormatRGB24, -1, true));
    // Drops what creation may have logged, so the comparison below sees only the uploads.
    m_Scope.device->log.clear();
    // Sixteen colours fill one 4 x 4 tile. RGB24 keeps three bytes of each, so the device gets 16
    // * 3 = 48 bytes in rows of 4 * 3 = 12.
    std::vector<ColorRGBA32> colors(16, ColorRGBA32(1, 2, 3, 4));
    rgb->UpdateTile(1, 1, 0, colors.data(), 16);
    // Mip 2 of an 8 x 8 texture is 2 x 2: one 2 x 2 tile of 3-byte pixels.
    rgb->UpdateTile(0, 0, 2, colors.data(), 4);
    // A null pointer with size 0 reaches the device and is not refused as too little data. The row
    // size is still that of a full tile.
    rgb->UploadTile(0, 0, 0, nullptr, 0);
    EXPECT_EQ(m_Scope.device->log, (std::vector<std::string>{"tile 1,1 mip 0 bytes 48 row 12",
                                                             "tile 0,0 mip 2 bytes 12 row 6",
                                                             "tile 0,0 mip 0 null 0 row 12"}));
    LogCapture log;
    m_Scope.device->log.clear();
    // One colour short of the 16 needed; the raw upload below is likewise one byte short of 48.
    // The device log must stay empty, so the size is checked before the device is called.
    rgb->UpdateTile(0, 0, 0, colors.data(), 15);
    EXPECT_EQ(LastMessage(log), "Not enough data passed for sparse texture tile upload");
    std::vector<uint8_t> shortBytes(47);
    rgb->UploadTile(0, 0, 0, shortBytes.data(), 47);
    EXPECT_EQ(LastMessage(log), "Not enough data passed for sparse texture tile upload");
    EXPECT_TRUE(m_Scope.device->log.empty());

    SparseTexture* compressed = NewSparse();
    ASSERT_TRUE(compressed->Create(8, 8, kTexFormatDXT5, 1, true));
    // Passes enough colours for a whole tile, so the refusal comes from the compressed format and
    // not from the amount of data.
    compressed->UpdateTile(0, 0, 0, colors.data(), 16);
    EXPECT_EQ(LastMessage(log), "Can't upload color data into a compressed sparse texture");
}

TEST_F(SparseTextureTest, LoadedTextureIsNotCreated)
{
    SparseTexture* source = NewSparse();
    // Uses a non-square size, a partial mip chain and linear colour, so swapped or defaulted
    // fields would show up in the copy.
    ASSERT_TRUE(source->Create(512, 256, kTexFormatAlpha8, 3, false));
    SparseTexture* copy = NewSparse();
    ReadWithBody(*copy, WriteWithBody(*source));
    EXPECT_EQ(copy->ReadDataWidth(), 512);
    EXPECT_EQ(copy->ReadMipCount(), 3);
    EXPECT_EQ(copy->GetFormat(), kTexFormatAlpha8);
    EXPECT_EQ(copy->GetColorSpace(), 1);
    // Loading restores the description only. The copy has the size, format and mip count but does
    // not count as created, although its source does.
    EXPECT_FALSE(copy->IsCreated());
}
} // namespace
