// Texture2D: set-up limits, the device copies of sizes the device cannot
// take (scaled and padded), lightmap uploads, the master texture limit,
// readable and non-readable images, the stored form (with a stored image
// length that does not fit the texture refused), and textures made texel by
// texel.
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/tests/Texture2DTestSupport.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <cstring>

namespace texture2d_tests
{
using Texture2DTest = Texture2DFixture;

// Takes textures through set-up, upload, storing and loading, and judges them by their getters,
// the recorded transfers and the captured log. Gradient gives filled textures bytes that depend on
// position and channel, wrapping at 256, so a misplaced pixel shows: (99, 59) in channel 0 is 198
// + 177 = 375, stored as 119. The device's size restriction is set before a texture is made,
// because set-up already works out the device size and wrap mode. Where the device needs two
// copies, one send records the main ID first and the alternate second.
uint8_t Gradient(int x, int y, int b) { return (uint8_t)(x * 2 + y * 3 + b * 50); }

TEST_F(Texture2DTest, ResetFormatAndSizeRefusesSizesAndFormats)
{
    struct Case
    {
        int width, height;
        TextureFormat format;
        bool accepted;
        const char* message;
    };
    // The limit of 10000 is inclusive on each side, and 0 x 0 is accepted and still gets an image
    // pointer that is not null.
    const Case cases[] = {
        { 10000, 1, kTexFormatAlpha8, true, nullptr },
        { 1, 10000, kTexFormatAlpha8, true, nullptr },
        { 0, 0, kTexFormatRGBA32, true, nullptr },
        { 10001, 1, kTexFormatAlpha8, false, "Texture has out of range width / height" },
        { -1, 1, kTexFormatAlpha8, false, "Texture has out of range width / height" },
        { 1, -1, kTexFormatAlpha8, false, "Texture has out of range width / height" },
        { 1, 10001, kTexFormatAlpha8, false, "Texture has out of range width / height" },
        { 4, 4, 37, false, "TextureFormat is invalid!" },
        { 4, 4, 0, false, "TextureFormat is invalid!" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " format " + std::to_string(c.format));
        Texture2D* texture = Make();
        // Made anew for each case, so the count of messages below belongs to that case alone.
        LogCapture log;
        EXPECT_EQ(texture->ResetFormatAndSize(c.width, c.height, c.format, 0, 1, 0), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ(texture->ReadDataWidth(), c.width);
            EXPECT_NE(texture->GetRawImageData(), nullptr);
            EXPECT_TRUE(log.Messages().empty());
        }
        else
        {
            // A refused set-up leaves the new texture at width 0.
            EXPECT_EQ(texture->ReadDataWidth(), 0);
            // Fatal on a mismatch, because the next line indexes the first message.
            ASSERT_EQ(log.Messages().size(), 1u);
            EXPECT_NE(log.Messages()[0].find(c.message), std::string::npos);
        }
    }
}

TEST_F(Texture2DTest, ImageBlockHoldsEveryImageWithItsChainAndIsFilled)
{
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->ResetFormatAndSize(8, 4, kTexFormatRGBA32, kTexture2DMipMaps, 3, 0));
    // Four levels of 8 x 4, 4 x 2, 2 x 1 and 1 x 1 hold 32 + 8 + 2 + 1 = 43 pixels, or 172 bytes;
    // the three images together take 516.
    EXPECT_EQ(texture->GetCompleteImageSize(), FullMipChainByteSize(8, 4, kTexFormatRGBA32));
    EXPECT_EQ(texture->GetRawImageDataSize(), 3 * texture->GetCompleteImageSize());
    // The last byte of the third image shows that the fill reaches the end of the whole block, not
    // just the first image.
    EXPECT_EQ(texture->GetRawImageData()[texture->GetRawImageDataSize() - 1], 0xCD);
    EXPECT_EQ(texture->ReadDimension(), 2);
    EXPECT_EQ(texture->GetMipmapCount(), 4);
    EXPECT_TRUE(texture->IsPowerOfTwo());
    // Sizes whose block would overflow 32 bits are refused quietly.
    LogCapture log;
    // Both sides are within the limit, so the total decides: at 16 bytes a pixel one image takes
    // 1,600,000,000 bytes, which a signed 32-bit size can hold, but two take 3,200,000,000, which
    // it cannot.
    EXPECT_FALSE(texture->ResetFormatAndSize(10000, 10000, kTexFormatARGBFloat, 0, 2, 0));
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(Texture2DTest, RestrictedDeviceGetsScaledCopyAndPaddedAlternate)
{
    GetGfxCaps().npotLevel = 1;
    Texture2D* texture = MakeFilled(100, 60, kTexFormatRGBA32, true, Gradient);
    // Known before any upload: 100 goes up to 128 and 60 to 64.
    EXPECT_EQ(texture->GetGLWidth(), 128);
    EXPECT_EQ(texture->GetGLHeight(), 64);
    // MakeFilled wrote level 0 only, so the lower levels must be rebuilt before level 1 can be
    // compared below.
    texture->RegenerateMipsAndSend();

    ASSERT_EQ(m_Device->transfers.size(), 2u);
    // These references point into the transfer list and hold only until the next upload, which may
    // move its elements; the checks after the second send index the list again.
    const RecordedTransfer& scaled = m_Device->transfers[0];
    const RecordedTransfer& padded = m_Device->transfers[1];
    EXPECT_EQ(scaled.textureID, texture->GetTextureID());
    EXPECT_EQ(padded.textureID, texture->GetAlternateTextureID());
    EXPECT_EQ(texture->ReadSamplingTextureID(), texture->GetAlternateTextureID());
    for (const RecordedTransfer* t : { &scaled, &padded })
    {
        EXPECT_EQ(t->width, 128);
        EXPECT_EQ(t->height, 64);
        EXPECT_EQ(t->format, kTexFormatRGBA32);
        // The chain is that of the device size, 128 down to 1, not the 7 levels of the stored 100
        // x 60 image.
        EXPECT_EQ(t->mipCount, 8);
        EXPECT_EQ(t->flags, 1u);
    }
    // The padded copy: the image in its corner, the last column and row repeated.
    auto paddedAt = [&](int x, int y, int b) { return padded.bytes[((size_t)y * 128 + x) * 4 + b]; };
    // Two points lie inside the image besides its two corners' neighbours in the padding: x is
    // held at 99 and y at 59, so (127, 10) must equal (99, 10) and (127, 63) must equal (99, 59).
    for (auto [x, y] : { std::pair{ 0, 0 }, { 99, 59 }, { 50, 20 }, { 127, 10 }, { 30, 63 }, { 127, 63 } })
    {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(paddedAt(x, y, b), Gradient(std::min(x, 99), std::min(y, 59), b));
    }
    // Level 1 of the padded copy holds stored level 1 (50 x 30) in its corner.
    const uint8_t* stored1 = texture->GetRawImageData() + MipLevelByteOffset(100, 60, kTexFormatRGBA32, 1);
    // Level 1 is 64 pixels wide here but 50 in the stored image, so the two sides need different
    // row lengths: (63, 31) is pixel 31 * 64 + 63 = 2047 here and is compared with stored (49,
    // 29), pixel 29 * 50 + 49 = 1499.
    const uint8_t* padded1 = padded.bytes.data() + MipLevelByteOffset(128, 64, kTexFormatRGBA32, 1);
    for (auto [x, y] : { std::pair{ 0, 0 }, { 49, 29 }, { 63, 31 }, { 20, 31 } })
        EXPECT_EQ(padded1[((size_t)y * 64 + x) * 4], stored1[((size_t)std::min(y, 29) * 50 + std::min(x, 49)) * 4])
            << x << ", " << y;
    // The scaled copy spans the whole image: its corners are the image's corners.
    auto scaledAt = [&](int x, int y, int b) { return scaled.bytes[((size_t)y * 128 + x) * 4 + b]; };
    EXPECT_NEAR(scaledAt(0, 0, 0), Gradient(0, 0, 0), 2);
    // Scaling blends neighbours, so the match is only near. The corner suits this because no wrap
    // of the gradient is close: 119 has 117 to its left and 116 in the row before, whereas a blend
    // across 255 and 0 would be far off.
    EXPECT_NEAR(scaledAt(127, 63, 0), Gradient(99, 59, 0), 4);

    // A second upload is not a first one for either copy.
    texture->SendUnchanged();
    EXPECT_EQ(m_Device->transfers[2].flags, 0u);
    EXPECT_EQ(m_Device->transfers[3].flags, 0u);
}

TEST_F(Texture2DTest, LightmapFormatUploadsOnlyThePaddedCopy)
{
    GetGfxCaps().npotLevel = 1;
    Texture2D* texture = MakeFilled(100, 60, kTexFormatRGBA32, true, Gradient);
    // Set before the send, since the format decides both the usage value passed on and which copy
    // is made.
    texture->SetLightmapFormat(6);
    texture->SendUnchanged();
    ASSERT_EQ(m_Device->transfers.size(), 1u);
    const RecordedTransfer& t = m_Device->transfers[0];
    // The padded copy goes to the main ID here, where an ordinary texture would have its scaled
    // copy.
    EXPECT_EQ(t.textureID, texture->GetTextureID());
    EXPECT_EQ(t.usage, 6);
    // Pixel (127, 63) lies in the padding and repeats the image's last pixel exactly, which gives
    // 119.
    EXPECT_EQ(t.bytes[((size_t)63 * 128 + 127) * 4], Gradient(99, 59, 0));
    EXPECT_FALSE(texture->IsAlternateUploaded());
    // Texel size follows the padded device size, so one step is 1/128 across and 1/64 down rather
    // than 1/100 and 1/60.
    EXPECT_FLOAT_EQ(texture->GetTexelSize()[0], 1.0f / 128);
    EXPECT_FLOAT_EQ(texture->GetTexelSize()[1], 1.0f / 64);
}

TEST_F(Texture2DTest, CompressedTextureScalesIntoRGBA32AndPadsCompressed)
{
    GetGfxCaps().npotLevel = 1;
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->ResetFormatAndSize(100, 60, kTexFormatDXT1, kTexture2DMipMaps, 1, 0));
    // Gives the scaled copy defined blocks to decode; the test looks only at formats and sizes,
    // not at the colours.
    memset(texture->GetRawImageData(), 0, (size_t)texture->GetRawImageDataSize());
    texture->SendUnchanged();
    ASSERT_EQ(m_Device->transfers.size(), 2u);
    EXPECT_EQ(m_Device->transfers[0].format, kTexFormatRGBA32);
    // Both 100 and 60 are multiples of 4, so the padded copy can stay in DXT1, while scaling needs
    // single pixels and ends up in RGBA32.
    EXPECT_EQ(m_Device->transfers[1].format, kTexFormatDXT1);
    EXPECT_EQ(m_Device->transfers[1].width, 128);
}

// Formats whose levels are not whole 4 x 4 blocks (PVRTC, ASTC, ETC2 below a
// multiple of 4) cannot be padded by copying block rows: those rows would
// read past the level and write past the padded one. Their padded copy is blank.
TEST_F(Texture2DTest, PaddedCopiesOnlyBlockCopyWholeBlockLevels)
{
    struct Case
    {
        int size;
        TextureFormat format;
        int npotLevel;
    };
    // 6 is not a multiple of 4; 12 is, and 10 is a multiple of the 5 x 5 block, yet those two
    // formats are not laid out as rows of 4 x 4 blocks, so size alone does not allow the copy.
    for (const Case& c : { Case{ 6, kTexFormatETC2_RGB, 2 }, Case{ 12, kTexFormatPVRTC_RGB4, 0 },
                           Case{ 10, kTexFormatASTC_5x5, 0 } })
    {
        SCOPED_TRACE(c.format);
        GetGfxCaps().npotLevel = c.npotLevel;
        Texture2D* texture = Make();
        ASSERT_TRUE(texture->ResetFormatAndSize(c.size, c.size, c.format, 0, 1, 0));
        // The device is shared by the cases, so the list is emptied to keep the count and the
        // index 1 below valid.
        m_Device->transfers.clear();
        texture->SendUnchanged();
        ASSERT_EQ(m_Device->transfers.size(), 2u);
        const RecordedTransfer& padded = m_Device->transfers[1];
        EXPECT_EQ(padded.format, c.format);
        // The blank copy must still have the full length its format needs at the padded size.
        EXPECT_EQ((int)padded.bytes.size(), ImageByteSizeForFormat(padded.width, padded.height, c.format));
        for (uint8_t byte : padded.bytes)
            ASSERT_EQ(byte, 0);
    }
}

TEST_F(Texture2DTest, NonPowerOfTwoWithoutMipMapsClampsOnRestrictedDevices)
{
    struct Case
    {
        int npotLevel, width;
        bool mipMaps;
        int wrap;
    };
    // Wrap becomes 1 only when three things meet: a restricted device, a side that is not a power
    // of two and no mip maps. Each later case changes one of them from the first and keeps 0.
    for (const Case& c : { Case{ 1, 100, false, 1 }, Case{ 1, 128, false, 0 }, Case{ 1, 100, true, 0 },
                           Case{ 2, 100, false, 0 } })
    {
        GetGfxCaps().npotLevel = c.npotLevel;
        Texture2D* texture = Make();
        ASSERT_TRUE(texture->ResetFormatAndSize(c.width, 32, kTexFormatAlpha8, c.mipMaps ? kTexture2DMipMaps : 0, 1, 0));
        EXPECT_EQ(texture->GetSettings().m_WrapMode, c.wrap) << c.npotLevel << " " << c.width << " " << c.mipMaps;
    }
}

TEST_F(Texture2DTest, MasterTextureLimitSkipsTopLevels)
{
    Texture2D* mipMapped = MakeFilled(256, 256, kTexFormatAlpha8, true, Gradient);
    Texture2D* single = MakeFilled(256, 256, kTexFormatAlpha8, false, Gradient);
    // Set after both textures exist and before they are sent: the limit is read at upload, and the
    // count of two below shows that setting it sent nothing itself.
    SetMasterTextureLimit(2, false);
    mipMapped->SendUnchanged();
    single->SendUnchanged();
    ASSERT_EQ(m_Device->transfers.size(), 2u);
    EXPECT_EQ(m_Device->transfers[0].mipSkip, 2);
    // The count stays at the full 9 levels of 256 x 256; the skip is passed beside it, so with 2
    // the first level used is 64 x 64.
    EXPECT_EQ(m_Device->transfers[0].mipCount, 9);
    // A texture with a single level has nothing lower to fall back on, so its skip stays 0.
    EXPECT_EQ(m_Device->transfers[1].mipSkip, 0);
}

TEST_F(Texture2DTest, NonReadableTextureDropsItsImageAfterUploadAndStoresLengthZero)
{
    Texture2D* texture = MakeFilled(4, 4, kTexFormatRGBA32, false, Gradient);
    texture->SetIsReadable(false);
    // The image goes away as part of this send; making the texture non-readable comes first.
    texture->SendUnchanged();
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_EQ(texture->GetCompleteImageSize(), 0);

    const std::string stored = WriteWithBody(*texture);
    Texture2D* loaded = Make();
    LogCapture log;
    ReadWithBody(*loaded, stored);
    // A stored length of zero is a valid form and loads without a message, keeping the size fields
    // but no image.
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(loaded->GetRawImageData(), nullptr);
    EXPECT_EQ(loaded->ReadDataWidth(), 4);

    // Its upload has nothing to send.
    loaded->SendUnchanged();
    // The same capture as above, which was empty after the load, so this one message comes from
    // the upload.
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_NE(log.Messages()[0].find("No Texture memory available to upload"), std::string::npos);
}

TEST_F(Texture2DTest, StoredFormRoundTripsImageAndFields)
{
    Texture2D* texture = MakeFilled(8, 4, kTexFormatRGB24, true, Gradient);
    // Fills the levels below 0, so the comparison of the whole chain later works on real mip data.
    texture->RegenerateMipLevels();
    texture->AccessSettings().m_FilterMode = 2;
    const std::string stored = WriteWithBody(*texture);
    // Fields, 16 settings bytes, lightmap format, colour space, then the length.
    const size_t lengthAt = stored.size() - 4 - (size_t)((texture->GetRawImageDataSize() + 3) & ~3);
    int32_t length = 0;
    memcpy(&length, stored.data() + lengthAt, 4);
    EXPECT_EQ(length, texture->GetRawImageDataSize());

    // Even at this level the loaded 8 x 4 texture keeps its own size on the device, since both
    // sides are powers of two.
    GetGfxCaps().npotLevel = 0;
    Texture2D* loaded = Make();
    // The count read must include the padding after the image, or whatever followed in a stream
    // would be read from the wrong place.
    EXPECT_EQ(ReadWithBody(*loaded, stored), stored.size());
    ASSERT_NE(loaded->GetRawImageData(), nullptr);
    EXPECT_EQ(0, memcmp(loaded->GetRawImageData(), texture->GetRawImageData(), (size_t)length));
    EXPECT_EQ(loaded->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_TRUE(loaded->IncludesMipLevels());
    EXPECT_EQ(loaded->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(loaded->GetGLWidth(), 8);
    EXPECT_FLOAT_EQ(loaded->GetTexelSize()[1], 0.25f);
}

// A stored length that is not what the fields give would let every upload
// and pixel read address bytes past the block: the image is not kept.
TEST_F(Texture2DTest, StoredImageLengthMustFitTheTexture)
{
    Texture2D* texture = MakeFilled(4, 4, kTexFormatRGBA32, false, Gradient);
    const std::string good = WriteWithBody(*texture);
    struct Case
    {
        const char* name;
        int completeImageSizeDelta;
        int imageCount;
    };
    // The stored length stays 64 throughout while the fields give 48 x 1, 64 x 2 and 64 x 0 bytes,
    // so both too much and too little stored data are refused.
    for (const Case& c : { Case{ "short complete size", -16, 1 }, Case{ "two images claimed", 0, 2 },
                           Case{ "no images", 0, 0 } })
    {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        // m_CompleteImageSize is the third field after the name, m_ImageCount follows the three flags.
        const size_t nameBytes = good.size() - 4 - 64 - (4 * 3 + 4 + 4) - 16 - 8 - 4 - 4;
        int32_t completeSize = 64 + c.completeImageSizeDelta;
        memcpy(&bytes[nameBytes + 8], &completeSize, 4);
        memcpy(&bytes[nameBytes + 20], &c.imageCount, 4);
        Texture2D* loaded = Make();
        LogCapture log;
        ReadWithBody(*loaded, bytes);
        EXPECT_EQ(loaded->GetRawImageData(), nullptr);
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_NE(log.Messages()[0].find("stores 64 bytes of image data"), std::string::npos) << log.Messages()[0];
        // With the image refused, later reads must fail by returning false instead of working from
        // the size fields, which still describe a 4 x 4 texture.
        EXPECT_FALSE(loaded->CopyImageOut(PixelBufferView(), 0));
        PixelBufferView view;
        EXPECT_FALSE(loaded->GetPixelView(view, 0, 0));
    }
}

TEST_F(Texture2DTest, DeviceCopiesAreFreedAndRestored)
{
    // Makes the 100 x 60 texture need an alternate copy, so both IDs take part in freeing and
    // restoring.
    GetGfxCaps().npotLevel = 1;
    Texture2D* texture = MakeFilled(100, 60, kTexFormatAlpha8, true, Gradient);
    texture->SendUnchanged();
    const int id = texture->GetTextureID(), alternate = texture->GetAlternateTextureID();
    texture->DropDeviceCopy(false);
    // Order matters in this comparison: the main copy is freed first, then the alternate.
    EXPECT_EQ(m_Device->freed, (std::vector<int>{ id, alternate }));
    EXPECT_FALSE(texture->IsUploaded());
    texture->RestoreDeviceCopy();
    ASSERT_EQ(m_Device->transfers.size(), 4u);
    // Both copies are sent again, giving four transfers in all, and the flag is 1 as on a first
    // upload because the device no longer holds the texture.
    EXPECT_EQ(m_Device->transfers[2].flags, 1u);

    // A texture whose device copy is the only one keeps it unless forced.
    texture->SetDeviceCopyOnly(true);
    texture->DropDeviceCopy(false);
    EXPECT_TRUE(texture->IsUploaded());
    texture->DropDeviceCopy(true);
    EXPECT_FALSE(texture->IsUploaded());
}

TEST_F(Texture2DTest, QueuedTexturesUploadOnTheMainThread)
{
    Texture2D* a = MakeFilled(4, 4, kTexFormatAlpha8, false, Gradient);
    Texture2D* b = MakeFilled(4, 4, kTexFormatAlpha8, false, Gradient);
    Texture2D* gone = MakeFilled(4, 4, kTexFormatAlpha8, false, Gradient);
    // The doomed texture is queued between the other two, so its removal must not disturb their
    // order.
    a->AwakeOnLoadingThread();
    gone->AwakeOnLoadingThread();
    b->AwakeOnLoadingThread();
    // Taken off the fixture's list because the test destroys it on the next line, while it is
    // still queued.
    Forget(gone);
    DestroyObjectNoChecks(gone);
    Texture2D::UploadQueuedTextures();
    ASSERT_EQ(m_Device->transfers.size(), 2u);
    EXPECT_EQ(m_Device->transfers[0].textureID, a->GetTextureID());
    EXPECT_EQ(m_Device->transfers[1].textureID, b->GetTextureID());
    // An awake of a threaded load does not upload a second time.
    a->AwakeAfterLoad(kDidLoadThreaded);
    EXPECT_EQ(m_Device->transfers.size(), 2u);
    // The first call emptied the queue, so a second one sends nothing.
    Texture2D::UploadQueuedTextures();
    EXPECT_EQ(m_Device->transfers.size(), 2u);
}

TEST_F(Texture2DTest, CreateTextureWithPixelsVisitsRowsFromTheBottom)
{
    // Static so that the callback can reach it without a capture; it therefore outlives the test
    // and is cleared before use.
    static std::vector<std::pair<int, int>> visits;
    visits.clear();
    Texture2D* texture = CreateTextureWithPixels(
        3, 2, kTexFormatRGBA32,
        [](Texture2D*, uint8_t* texel, int x, int y, int width, int height) {
            visits.emplace_back(x, y);
            // Stores the position in the first byte and the size in the next two, so one look at
            // the upload checks both: the last texel, (2, 1), gives 21.
            texel[0] = (uint8_t)(x * 10 + y), texel[1] = (uint8_t)width, texel[2] = (uint8_t)height, texel[3] = 255;
        },
        false);
    // This texture did not come from Make, so it must be added by hand for TearDown to destroy it.
    m_Objects.push_back(texture);
    EXPECT_EQ(visits, (std::vector<std::pair<int, int>>{ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 0, 1 }, { 1, 1 }, { 2, 1 } }));
    EXPECT_EQ(texture->GetHideFlags(), 13);
    EXPECT_EQ(texture->GetSettings().m_Aniso, 0);
    ASSERT_EQ(m_Device->transfers.size(), 1u);
    const std::vector<uint8_t>& bytes = m_Device->transfers[0].bytes;
    // Row 1, column 2 of a 3-wide image is texel 5, byte 20, so row 0 comes first in the uploaded
    // bytes as well.
    EXPECT_EQ(bytes[(1 * 3 + 2) * 4], 21);
    EXPECT_EQ(bytes[1], 3);

    Texture2D* mipMapped = CreateTextureWithPixels(
        4, 4, kTexFormatAlpha8, [](Texture2D*, uint8_t* texel, int, int, int, int) { *texel = 200; }, true);
    m_Objects.push_back(mipMapped);
    // The chain was built before the upload: the last level holds the texel value too.
    EXPECT_EQ(m_Device->transfers[1].bytes.back(), 200);
}
} // namespace texture2d_tests
