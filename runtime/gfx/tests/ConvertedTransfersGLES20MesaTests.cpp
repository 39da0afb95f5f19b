// The OpenGL ES 2.0 device's converted uploads and read-backs on Mesa with the
// real image blitter joined: formats without a GL format (ARGB32, BGR24) reach
// the driver converted, whole textures, skipped levels, cube faces and
// regions alike, and read-backs into every image format the device knows
// come back right, also flipped and into rows wider than the read.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/PixelBufferView.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/tests/GlesSurfaceTestSupport.h"
#include "runtime/gfx/tests/MesaRequirement.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
// What a texel of a stored ARGB32 or BGR24 image reads back as from RGBA8.
std::vector<uint8_t> AsRGBA(TextureFormat format, const uint8_t* pixels, int count)
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < count; ++i)
    {
        if (format == kTexFormatARGB32)
        {
            const uint8_t* p = pixels + i * 4;
            rgba.insert(rgba.end(), {p[1], p[2], p[3], p[0]});
        }
        else
        {
            const uint8_t* p = pixels + i * 3;
            rgba.insert(rgba.end(), {p[2], p[1], p[0], 255});
        }
    }
    return rgba;
}

class ConvertedTransferMesaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QORTA_REQUIRE_GL_OR_SKIP(fixture.context.IsOpen(), "no OpenGL ES 2.0 context");
        RegisterImageBlitter();
        textureID = fixture.device.MakeTextureID();
    }
    void TearDown() override
    {
        Registered<ImageBlitterSlots>() = {};
        if (fixture.context.IsOpen())
            textures.FreeDeviceTexture(textureID);
    }

    GlesSurfaceFixture fixture;
    TexturesGLES20 textures;
    int textureID = 0;
};

const TextureFormat kConverted[] = {kTexFormatARGB32, kTexFormatBGR24};

// An odd-sized two-level chain: level 0 as it is, then level 1 alone (the
// first level skipped), which the device finds past level 0's stored bytes.
TEST_F(ConvertedTransferMesaTest, WholeLevelsArriveConvertedPixelForPixel)
{
    for (TextureFormat format : kConverted)
    {
        const std::vector<uint8_t> data =
            RandomBytes(ImageByteSizeForFormat(5, 3, format) + ImageByteSizeForFormat(2, 1, format), unsigned(format));
        textures.TransferTexture2D(textureID, 2, data.data(), 5, 3, format, 2, 0, 0);
        EXPECT_EQ(GLenum(GL_NO_ERROR), GL().glGetError()) << format;
        EXPECT_EQ(AsRGBA(format, data.data(), 5 * 3), fixture.ReadTexture(textureID, 5, 3)) << format;

        textures.TransferTexture2D(textureID, 2, data.data(), 5, 3, format, 2, 1, 0);
        const uint8_t* level1 = data.data() + ImageByteSizeForFormat(5, 3, format);
        EXPECT_EQ(AsRGBA(format, level1, 2), fixture.ReadTexture(textureID, 2, 1)) << format;
    }
}

TEST_F(ConvertedTransferMesaTest, CubeFacesArriveConverted)
{
    for (TextureFormat format : kConverted)
    {
        const int faceBytes = ImageByteSizeForFormat(3, 3, format);
        const std::vector<uint8_t> data = RandomBytes(size_t(faceBytes) * 6, unsigned(format) + 100);
        textures.TransferTextureCube(textureID, data.data(), faceBytes, 3, format, 1, 0);
        for (int face = 0; face < 6; ++face)
            EXPECT_EQ(AsRGBA(format, data.data() + face * faceBytes, 9),
                      fixture.ReadTexture(textureID, 3, 3, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face))
                << format << " face " << face;
    }
}

// A 3 x 2 region into a 5 x 4 texture of the same format: converted into its
// rectangle, every texel outside kept.
TEST_F(ConvertedTransferMesaTest, RegionsArriveConvertedInTheirRectangle)
{
    for (TextureFormat format : kConverted)
    {
        const std::vector<uint8_t> base = RandomBytes(ImageByteSizeForFormat(5, 4, format), unsigned(format) + 200);
        const std::vector<uint8_t> region = RandomBytes(ImageByteSizeForFormat(3, 2, format), unsigned(format) + 300);
        textures.TransferTexture2D(textureID, 2, base.data(), 5, 4, format, 1, 0, 0);
        textures.TransferTexture2DRegion(textureID, region.data(), 0, 1, 2, 3, 2, format, 0);
        EXPECT_EQ(GLenum(GL_NO_ERROR), GL().glGetError()) << format;

        std::vector<uint8_t> expected = AsRGBA(format, base.data(), 5 * 4);
        const std::vector<uint8_t> inside = AsRGBA(format, region.data(), 3 * 2);
        for (int y = 0; y < 2; ++y)
            std::copy_n(&inside[size_t(y) * 3 * 4], 3 * 4, &expected[(size_t(y + 2) * 5 + 1) * 4]);
        EXPECT_EQ(expected, fixture.ReadTexture(textureID, 5, 4)) << format;
    }
}

// Reads a 5 x 3 target filled with known RGBA texels into images of each
// format the device reads into, then flips them: each must hold the texels
// converted, rows reversed, and nothing written past the read's rows.
TEST_F(ConvertedTransferMesaTest, ReadBacksConvertAndFlipPixelForPixel)
{
    LogCapture log; // releasing the still current target warns
    const int width = 5, height = 3;
    RenderSurfaceBase* target = RenderTargetsGLES20::MakeColorSurface(nullptr, fixture.device.MakeTextureID(), 0,
                                                                       width, height, 2, 0, 0, 1);
    ASSERT_NE(nullptr, target);
    RenderTargetsGLES20::SetRenderTargets(1, &target, nullptr, 0, -1);
    RenderTargetsGLES20::ApplyPendingRenderTargets();

    // 565-exact channel values, so rounding and truncating conversions agree.
    std::mt19937 random(7);
    std::vector<uint8_t> texels(size_t(width) * height * 4);
    for (size_t i = 0; i < texels.size(); i += 4)
    {
        const uint8_t r = uint8_t(random() & 31), g = uint8_t(random() & 63), b = uint8_t(random() & 31);
        texels[i] = uint8_t(r << 3 | r >> 2);
        texels[i + 1] = uint8_t(g << 2 | g >> 4);
        texels[i + 2] = uint8_t(b << 3 | b >> 2);
        texels[i + 3] = uint8_t(random());
    }
    GL().glBindTexture(GL_TEXTURE_2D, GLuint(TextureIdMap::Find(target->textureID)));
    GL().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GL().glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());

    struct Case
    {
        TextureFormat format;
        int padding; // bytes past each row of the image
    } cases[] = {{kTexFormatRGBA32, 0}, {kTexFormatRGBA32, 8}, {kTexFormatARGB32, 0}, {kTexFormatARGB32, 4},
                 {kTexFormatRGB24, 0},  {kTexFormatRGB24, 3},  {kTexFormatRGB565, 2}, {kTexFormatAlpha8, 0},
                 {kTexFormatAlpha8, 5}};
    for (const Case& c : cases)
    {
        const int bpp = TextureRowBytes(1, c.format);
        const int rowBytes = width * bpp + c.padding;
        std::vector<uint8_t> pixels(size_t(rowBytes) * (height + 1), 0xCD); // one guard row
        PixelBufferView image;
        PixelBufferView::Set(image, width, height, rowBytes, c.format, pixels.data());
        ASSERT_TRUE(RenderTargetsGLES20::ReadPixelsIntoImage(image, 0, 0, width, height, 0, 0)) << c.format;
        PixelBufferView::FlipVertically(image);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint8_t* t = &texels[(size_t(height - 1 - y) * width + x) * 4];
                std::vector<uint8_t> expected;
                switch (c.format)
                {
                case kTexFormatRGBA32: expected = {t[0], t[1], t[2], t[3]}; break;
                case kTexFormatARGB32: expected = {t[3], t[0], t[1], t[2]}; break;
                case kTexFormatRGB24: expected = {t[0], t[1], t[2]}; break;
                case kTexFormatRGB565:
                {
                    const uint16_t v = uint16_t((t[0] >> 3) << 11 | (t[1] >> 2) << 5 | t[2] >> 3);
                    expected = {uint8_t(v), uint8_t(v >> 8)};
                    break;
                }
                default: expected = {t[3]}; break;
                }
                const uint8_t* at = &pixels[size_t(y) * rowBytes + size_t(x) * bpp];
                EXPECT_EQ(expected, std::vector<uint8_t>(at, at + bpp))
                    << "format " << c.format << " padding " << c.padding << " at " << x << ", " << y;
            }
        for (int y = 0; y <= height; ++y)
        {
            const size_t rowEnd = y < height ? size_t(width) * bpp : 0;
            for (size_t i = rowEnd; i < size_t(rowBytes); ++i)
                EXPECT_EQ(0xCD, pixels[size_t(y) * rowBytes + i])
                    << "format " << c.format << " padding " << c.padding << " row " << y << " byte " << i;
        }
    }
    RenderTargetsGLES20::DestroySurface(target);
}
} // namespace
