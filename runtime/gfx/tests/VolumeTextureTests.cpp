// Texture3D: creation refusals, the data size of mip chains, pixel access by
// level, upload, the stored form, and stored image blocks whose length does
// not match the shape they claim.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/tests/TextureAssetTestSupport.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace
{
class VolumeTextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before each test body, ahead of the first NewAsset call.
        RegisterTextureAssetClasses();
        // The upload test sets this capability to 0, so it is set again here for every test.
        GetGfxCaps().has3DTextures = 1;
    }
    void TearDown() override
    {
        // gtest runs TearDown even when a failed ASSERT leaves the test body early, so textures
        // are released on that path too.
        for (Object* object : m_Objects)
            DestroyObjectNoChecks(object);
        m_Objects.clear();
    }
    // Each texture is recorded for TearDown to destroy; a test must not destroy one itself, or it
    // would be destroyed twice.
    Texture3D* NewVolume()
    {
        Texture3D* texture = NewAsset<Texture3D>(kClassTexture3D);
        m_Objects.push_back(texture);
        return texture;
    }
    // Matches a fragment anywhere in a message, so a test can name just the telling part of a
    // longer text.
    bool HasMessage(LogCapture& log, const std::string& text)
    {
        for (const std::string& message : log.Messages())
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the textures are
    // destroyed while the device scope still exists.
    AssetDeviceScope m_Scope;
    std::vector<Object*> m_Objects;
};

TEST_F(VolumeTextureTest, CreateRefusesWhatTheDeviceCannotHold)
{
    // Each row breaks one rule and meets those checked before it: 2048 is a power of two, so it
    // gets as far as the range check, and the format rows use a plain 4 x 4 x 4 shape. A side of 0
    // is reported as a non-power of two. The 1024 x 1024 x 512 row needs 2^31 bytes at 4 bytes a
    // pixel, one more than a signed 32-bit int can hold.
    struct Case
    {
        int width, height, depth, format;
        const char* message;
    } cases[] = {
        {64, 64, 48, kTexFormatARGB32, "Texture3D has non-power of two size"},
        {0, 4, 4, kTexFormatARGB32, "Texture3D has non-power of two size"},
        {2048, 16, 16, kTexFormatARGB32, "Texture3D has out of range width / height / depth"},
        {16, 16, 2048, kTexFormatARGB32, "Texture3D has out of range width / height / depth"},
        // Sides in range, but 2 GB of texels: past what the data size can count.
        {1024, 1024, 512, kTexFormatARGB32, "Texture3D has out of range width / height / depth"},
        {4, 4, 4, kTexFormatDXT1, "Invalid texture format for Texture3D"},
        {4, 4, 4, 20, "Invalid texture format for Texture3D"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.depth << " format " << c.format);
        // A new capture for each row keeps a message from an earlier row from satisfying this one.
        LogCapture log;
        Texture3D* texture = NewVolume();
        EXPECT_FALSE(texture->Create(c.width, c.height, c.depth, c.format, false));
        EXPECT_TRUE(HasMessage(log, c.message));
        EXPECT_EQ(texture->GetImageData(), nullptr);
    }
}

TEST_F(VolumeTextureTest, MipChainSizesAndLevelOffsets)
{
    Texture3D* texture = NewVolume();
    ASSERT_TRUE(texture->Create(4, 4, 4, kTexFormatARGB32, true));
    // Sides go 4, 2, 1, which makes three levels.
    EXPECT_EQ(texture->ReadMipCount(), 3);
    // The levels hold 64, 8 and 1 pixels, 73 in all, so 292 bytes at 4 bytes each.
    EXPECT_EQ(texture->GetDataSize(), 4u * (64 + 8 + 1));
    EXPECT_EQ(Texture3DDataSize(1, 4, 4, 4, kTexFormatARGB32), 256);
    // Each side halves on its own and stops at 1: 4x2x1, then 2x1x1, then 1x1x1, giving 8 + 2 + 1
    // = 11 bytes.
    EXPECT_EQ(Texture3DDataSize(3, 4, 2, 1, kTexFormatAlpha8), 8 + 2 + 1);
    EXPECT_EQ(texture->GetImageData()[0], 0xCD) << "a new block is filled with 0xCD";
    // Texel size is one over the side: 1 / 4.
    EXPECT_FLOAT_EQ(texture->GetTexelSize()[0], 0.25f);

    // Level 1 is 2 x 2 x 2 pixels right after level 0's 256 bytes.
    std::vector<ColorRGBAf> colors(8, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    texture->SetPixels((int)colors.size(), colors.data(), 1);
    const uint8_t* data = texture->GetImageData();
    EXPECT_EQ(data[255], 0xCD) << "level 0 untouched";
    // Alpha comes first in memory for this format, so opaque red is 255, 255, 0, 0.
    const uint8_t argbRed[4] = {255, 255, 0, 0};
    for (int pixel = 0; pixel < 8; ++pixel)
        EXPECT_EQ(memcmp(data + 256 + pixel * 4, argbRed, 4), 0) << "pixel " << pixel;
    // Level 1 takes 8 pixels of 4 bytes, so byte 288 is the first byte of level 2.
    EXPECT_EQ(data[256 + 32], 0xCD) << "level 2 untouched";

    std::vector<ColorRGBAf> read(8);
    ASSERT_TRUE(texture->GetPixels(read.data(), 1));
    // Pixel 7 is the last one of level 1, so the read has to cover the whole level.
    EXPECT_FLOAT_EQ(read[7].r, 1.0f);
    EXPECT_FLOAT_EQ(read[7].g, 0.0f);
}

TEST_F(VolumeTextureTest, PixelAccessRefusals)
{
    Texture3D* texture = NewVolume();
    ColorRGBAf color;
    {
        LogCapture log;
        // Nothing has been created yet, so even level 0 is refused.
        EXPECT_FALSE(texture->GetPixels(&color, 0));
        EXPECT_TRUE(HasMessage(log, "Texture has no data"));
    }
    ASSERT_TRUE(texture->Create(2, 2, 2, kTexFormatRGBA32, false));
    // Without mips level 0 is the only one, and these two values lie just on either side of it.
    for (int level : {-1, 1})
    {
        LogCapture log;
        texture->SetPixels(1, &color, level);
        EXPECT_FALSE(texture->GetPixels(&color, level));
        EXPECT_TRUE(HasMessage(log, "Invalid mip level")) << "level " << level;
    }
    EXPECT_TRUE(texture->GetPixels(nullptr, 0)) << "a null output reads nothing";
}

TEST_F(VolumeTextureTest, UploadsOnlyOnDevicesWithVolumeTextures)
{
    Texture3D* texture = NewVolume();
    ASSERT_TRUE(texture->Create(4, 2, 2, kTexFormatAlpha8, false));
    // Cleared only after Create has succeeded, so the refusal below comes from the upload and not
    // from a missing image.
    GetGfxCaps().has3DTextures = 0;
    EXPECT_FALSE(texture->UploadToDevice(false));
    EXPECT_FALSE(texture->IsUploaded());

    GetGfxCaps().has3DTextures = 1;
    // Emptied so that the first entry afterwards belongs to Apply.
    m_Scope.device->log.clear();
    texture->Apply(false);
    EXPECT_TRUE(texture->IsUploaded());
    ASSERT_FALSE(m_Scope.device->log.empty());
    // 4 x 2 x 2 pixels at one byte each make the 16 bytes.
    EXPECT_EQ(m_Scope.device->log[0],
              "3d " + std::to_string(texture->GetTextureID()) + " 4x2x2 format 1 mips 1 bytes 16");
    EXPECT_EQ(TextureIDMap::Find(texture->GetTextureID()), texture);

    m_Scope.device->log.clear();
    texture->DropDeviceCopy(false);
    // The whole log is compared, so dropping the copy must make exactly one device call.
    EXPECT_EQ(m_Scope.device->log, std::vector<std::string>{"free " + std::to_string(texture->GetTextureID())});
    EXPECT_FALSE(texture->IsUploaded());
    EXPECT_NE(texture->GetImageData(), nullptr) << "the image stays in memory";
}

TEST_F(VolumeTextureTest, StoredFormRoundTrips)
{
    Texture3D* source = NewVolume();
    ASSERT_TRUE(source->Create(2, 2, 2, kTexFormatAlpha8, false));
    // The bytes run 0, 10, up to 70, all different, so a shifted or reordered block would show.
    for (int i = 0; i < 8; ++i)
        source->GetImageData()[i] = (uint8_t)(i * 10);
    const std::string bytes = WriteWithBody(*source);

    // Create is never called on the copy: its shape and its image both come from the stored bytes.
    Texture3D* copy = NewVolume();
    ReadWithBody(*copy, bytes);
    // Must stop the test on null, since memcmp below reads through this pointer.
    ASSERT_NE(copy->GetImageData(), nullptr);
    EXPECT_EQ(copy->GetDataSize(), 8u);
    EXPECT_EQ(copy->GetDepth(), 2);
    EXPECT_EQ(memcmp(copy->GetImageData(), source->GetImageData(), 8), 0);
}

// A block whose length differs from what the shape gives would be read past
// its end by pixel reads and the upload: the texture keeps no image.
TEST_F(VolumeTextureTest, StoredBlockOfTheWrongLengthIsDropped)
{
    Texture3D* source = NewVolume();
    ASSERT_TRUE(source->Create(4, 4, 4, kTexFormatARGB32, false));
    std::string bytes = WriteWithBody(*source);
    // The empty name is one count word; the width follows it.
    const int32_t widerWidth = 8;
    // The stored block still holds 4 x 4 x 4 x 4 = 256 bytes, while a width of 8 now claims 512.
    memcpy(&bytes[4], &widerWidth, 4);

    LogCapture log;
    Texture3D* copy = NewVolume();
    ReadWithBody(*copy, bytes);
    EXPECT_EQ(copy->GetImageData(), nullptr);
    // The size drops to 0 along with the pointer, so the two stay in agreement.
    EXPECT_EQ(copy->GetDataSize(), 0u);
    EXPECT_TRUE(HasMessage(log, "keeps no image"));
    ColorRGBAf color;
    EXPECT_FALSE(copy->GetPixels(&color, 0));
    // Woken after loading it sends no block: the device would read none.
    m_Scope.device->log.clear();
    copy->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_FALSE(copy->IsUploaded());
    EXPECT_TRUE(m_Scope.device->log.empty());

    // A block of length 0 (no image kept) is valid and logs nothing.
    Texture3D* empty = NewVolume();
    empty->Create(2, 2, 2, kTexFormatARGB32, false);
    Texture3D* stored = NewVolume();
    std::string emptyBytes = WriteWithBody(*empty);
    const int32_t zero = 0;
    // The image is the last 32 bytes (2 x 2 x 2 pixels of 4 bytes) and its length word sits just
    // before it. The offset counts from the full size, so this write has to come before the resize
    // that cuts the image off.
    memcpy(&emptyBytes[emptyBytes.size() - 32 - 4], &zero, 4);
    emptyBytes.resize(emptyBytes.size() - 32);
    LogCapture quiet;
    ReadWithBody(*stored, emptyBytes);
    EXPECT_EQ(stored->GetImageData(), nullptr);
    EXPECT_FALSE(HasMessage(quiet, "keeps no image"));
    stored->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_FALSE(stored->IsUploaded());
    // The device log was last cleared before the first AwakeAfterLoad, so this covers both
    // wake-ups.
    EXPECT_TRUE(m_Scope.device->log.empty());
}
} // namespace
