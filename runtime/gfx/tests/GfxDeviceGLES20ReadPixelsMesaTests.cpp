// Reading the OpenGL ES 2.0 device's current target into a texture's image
// (GfxDevice::ReadPixelsIntoTexture), checked texel by texel on Mesa.
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/PixelBufferView.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
const uint8_t kUntouched = 0xCD;

struct Image
{
    std::vector<uint8_t> bytes;
    PixelBufferView view;
    int bytesPerPixel;

    Image(int width, int height, TextureFormat format)
        : bytes(size_t(TextureRowBytes(width, format)) * height, kUntouched), bytesPerPixel(TextureRowBytes(1, format))
    {
        PixelBufferView::Set(view, width, height, TextureRowBytes(width, format), format, bytes.data());
    }
    std::vector<uint8_t> Texel(int x, int y) const
    {
        const uint8_t* texel = &bytes[size_t(y) * view.rowBytes + size_t(x) * bytesPerPixel];
        return std::vector<uint8_t>(texel, texel + bytesPerPixel);
    }
};
} // namespace

class GfxDeviceGLES20ReadPixelsTest : public GfxDeviceGLES20Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES20Test::SetUp();
        RegisterImageBlitter();
    }
    void TearDown() override
    {
        Registered<ImageBlitterSlots>() = {};
        GfxDeviceGLES20Test::TearDown();
    }

    // Through the interface, as the texture code calls it.
    static bool ReadInto(const Image& image, int x, int y, int width, int height, int destX, int destY)
    {
        return CurrentGfxDevice().ReadPixelsIntoTexture(image.view, x, y, width, height, destX, destY);
    }
};

// Red everywhere, blue over the left half (x below 8): a 4 x 2 read from
// (6, 2) holds two blue columns, then two red ones, and lands at (3, 5) of an
// 8 x 8 image whose other texels keep their bytes.
TEST_F(GfxDeviceGLES20ReadPixelsTest, TheRectangleLandsAtTheDestinationInTheImagesFormat)
{
    struct Case
    {
        TextureFormat format;
        std::vector<uint8_t> blue, red;
    };
    const Case cases[] = {
        {kTexFormatRGBA32, {0, 0, 255, 255}, {255, 0, 0, 255}},
        {kTexFormatARGB32, {255, 0, 0, 255}, {255, 255, 0, 0}},
        {kTexFormatRGB24, {0, 0, 255}, {255, 0, 0}},
        {kTexFormatAlpha8, {255}, {255}},
        {kTexFormatRGB565, {0x1F, 0x00}, {0x00, 0xF8}},
    };
    Clear(1, 0, 0, 1);
    DrawQuad(-1, -1, 0, 1, 0, 0, 0, 1, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        Image image(8, 8, c.format);
        ASSERT_TRUE(ReadInto(image, 6, 2, 4, 2, 3, 5));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const bool inside = x >= 3 && x < 7 && y >= 5 && y < 7;
                const std::vector<uint8_t> expected = !inside ? std::vector<uint8_t>(image.bytesPerPixel, kUntouched)
                                                      : x < 5 ? c.blue
                                                              : c.red;
                EXPECT_EQ(expected, image.Texel(x, y)) << "texel " << x << ", " << y;
            }
    }
}

TEST_F(GfxDeviceGLES20ReadPixelsTest, ThePendingTargetIsReadAndTheBoundFramebufferComesBack)
{
    Clear(1, 0, 0, 1); // the back buffer
    RenderSurfaceBase* target = Device().MakeColorSurface(Device().MakeTextureID(), 4, 4, 1, 0, 0, kTexDim2D, 0);
    ASSERT_NE(nullptr, target);
    Device().BindRenderTargets(1, &target, nullptr, 0, -1);
    Clear(0, 1, 0, 1);
    const GLint renderTexture = GetInteger(GL_FRAMEBUFFER_BINDING);

    struct Case
    {
        const char* name;
        bool backBuffer; // selected before the read, not yet bound
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"the render texture, bound", false, {0, 255, 0, 255}},
        {"the back buffer, selected after it", true, {255, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.backBuffer)
        {
            RenderSurfaceBase* backBuffer = Device().ReadBackBufferColor();
            Device().BindRenderTargets(1, &backBuffer, Device().ReadBackBufferDepth(), 0, -1);
            EXPECT_EQ(renderTexture, GetInteger(GL_FRAMEBUFFER_BINDING)) << "switching is lazy";
        }
        Image image(2, 2, kTexFormatRGBA32);
        ASSERT_TRUE(ReadInto(image, 1, 1, 2, 2, 0, 0));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(c.expected, image.Texel(x, y)) << "texel " << x << ", " << y;
        EXPECT_EQ(c.backBuffer ? GLint(m_Framebuffer) : renderTexture, GetInteger(GL_FRAMEBUFFER_BINDING));
    }
    Device().ReleaseSurface(target);
}

// Formats the device cannot write are refused with the image left as it was.
TEST_F(GfxDeviceGLES20ReadPixelsTest, OtherFormatsAreRefusedAndTheImageKeepsItsBytes)
{
    Clear(0, 1, 0, 1);
    for (TextureFormat format : {kTexFormatARGB4444, kTexFormatRGBA4444, kTexFormatBGRA32, kTexFormatARGBFloat})
    {
        SCOPED_TRACE(testing::Message() << "format " << format);
        Image image(4, 4, format);
        ASSERT_NE(nullptr, image.view.data);
        EXPECT_FALSE(ReadInto(image, 0, 0, 4, 4, 0, 0));
        EXPECT_EQ(std::vector<uint8_t>(image.bytes.size(), kUntouched), image.bytes);
        EXPECT_EQ(GLint(m_Framebuffer), GetInteger(GL_FRAMEBUFFER_BINDING));
    }
}

// Rectangles that do not fit: only the part inside both the image and the
// 16 x 16 target is read; texels of the rectangle that lie off the target
// come out as zero bytes in a converted image, never as leftover memory.
// The target is blue over x below 8 and red elsewhere.
TEST_F(GfxDeviceGLES20ReadPixelsTest, RectanglesThatDoNotFitWriteOnlyInsideTheImage)
{
    const std::vector<uint8_t> blue = {0, 0, 255}, red = {255, 0, 0}, zero = {0, 0, 0};
    const std::vector<uint8_t> untouched(3, kUntouched);
    struct Case
    {
        const char* name;
        int x, y, width, height, destX, destY;
        bool writes; // false: the image keeps every byte
    };
    const Case cases[] = {
        {"destination right of the image", 0, 0, 4, 4, 8, 0, false},
        {"destination below the image", 0, 0, 4, 4, 0, 8, false},
        {"negative destination", 0, 0, 4, 4, -1, 0, false},
        {"negative width", 0, 0, -4, 4, 0, 0, false},
        {"negative height", 0, 0, 4, -4, 0, 0, false},
        {"rectangle larger than the image", 6, 2, 12, 12, 5, 6, true},
        {"rectangle left of and below the target", -3, -2, 5, 4, 1, 1, true},
        {"rectangle right of the target", 14, 0, 6, 2, 0, 0, true},
    };
    Clear(1, 0, 0, 1);
    DrawQuad(-1, -1, 0, 1, 0, 0, 0, 1, 1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Leave recognisable bytes in freed memory, where a temporary could be
        // carved from.
        for (int round = 0; round < 4; ++round)
        {
            std::unique_ptr<uint8_t[]> stale(new uint8_t[size_t(20) * 20 * 4 + 4]);
            std::memset(stale.get(), 0xAB, size_t(20) * 20 * 4 + 4);
        }
        Image image(8, 8, kTexFormatRGB24);
        ASSERT_TRUE(ReadInto(image, c.x, c.y, c.width, c.height, c.destX, c.destY));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const bool inside = x >= c.destX && x < c.destX + c.width && y >= c.destY && y < c.destY + c.height;
                const int sx = c.x + x - c.destX, sy = c.y + y - c.destY;
                const bool onTarget = sx >= 0 && sx < kSize && sy >= 0 && sy < kSize;
                const std::vector<uint8_t>& expected = !c.writes || !inside ? untouched
                                                       : !onTarget          ? zero
                                                       : sx < kSize / 2     ? blue
                                                                            : red;
                EXPECT_EQ(expected, image.Texel(x, y)) << "texel " << x << ", " << y;
            }
    }
}
