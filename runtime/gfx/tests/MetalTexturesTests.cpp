// The Metal device's textures, samplers, surfaces and read-backs over our
// Metal layer.
#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/metal/GfxDeviceMetal.h"
#include "runtime/gfx/metal/MetalCaps.h"
#include "runtime/gfx/metal/MetalPassState.h"
#include "runtime/gfx/metal/MetalTextures.h"
#include "runtime/gfx/tests/MetalDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using MetalTexturesTest = MetalDeviceFixture;

TEST_F(MetalTexturesTest, RGB24IsConvertedToRGBA8AndAnotherSizeMakesANewTexture)
{
    const int id = NewId();
    const uint8_t rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    m_Device->TransferTexture2D(id, kTexDim2D, rgb, 12, 2, 2, kTexFormatRGB24, 1, 0, 0, 0, 0);
    MTLTexture* texture = MetalTextures::NativeTexture(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelFormat(), MTLPixelFormatRGBA8Unorm);
    EXPECT_EQ(Bytes(texture), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));

    // A larger upload under the same id must not refill the 2x2 texture.
    std::vector<uint8_t> big(4 * 4 * 4, 7);
    m_Device->TransferTexture2D(id, kTexDim2D, big.data(), 64, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    texture = MetalTextures::NativeTexture(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 4u);
    EXPECT_EQ(Bytes(texture), big);
    // The same size again refills the texture it has.
    m_Device->TransferTexture2D(id, kTexDim2D, big.data(), 64, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    EXPECT_EQ(MetalTextures::NativeTexture(id), texture);
}

TEST_F(MetalTexturesTest, ARegionUploadPastTheTextureIsRefusedWhole)
{
    const int id = NewId();
    const std::vector<uint8_t> base(4 * 4 * 4, 0);
    m_Device->TransferTexture2D(id, kTexDim2D, base.data(), 64, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    const std::vector<uint8_t> patch(4 * 4 * 4, 9);
    struct Row
    {
        int x, y, width, height;
        bool written;
    };
    const Row rows[] = {{2, 2, 2, 2, true}, {3, 0, 2, 1, false}, {0, 3, 1, 2, false}, {0x7FFFFFFF, 0, 1, 1, false}};
    for (const Row& row : rows)
    {
        m_Device->TransferTexture2D(id, kTexDim2D, base.data(), 64, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
        m_Device->TransferTexture2DRegion(id, patch.data(), 0, 0, row.x, row.y, row.width, row.height,
                                          kTexFormatRGBA32, 0);
        const std::vector<uint8_t> bytes = Bytes(MetalTextures::NativeTexture(id));
        EXPECT_EQ(bytes != base, row.written) << row.x << "," << row.y;
        EXPECT_TRUE(MetalLayerErrors().empty()) << row.x << "," << row.y;
    }
}

TEST_F(MetalTexturesTest, LevelsPastTheMaximumSizeAreSkippedAndATooBigSmallestLevelGivesThePlaceholder)
{
    // The maximum is lowered so the levels stay small: 32 x 32 with 6 levels
    // and a maximum of 16 uploads from level 1 with 5 levels.
    GetGfxCaps().maxTextureSize = 16;
    const int id = NewId();
    std::vector<uint8_t> chain;
    for (int size = 32, level = 0; level < 6; size /= 2, ++level)
        chain.insert(chain.end(), size_t(size) * size * 4, uint8_t(level));
    m_Device->TransferTexture2D(id, kTexDim2D, chain.data(), int(chain.size()), 32, 32, kTexFormatRGBA32, 6, 0, 0, 0,
                                0);
    MTLTexture* texture = MetalTextures::NativeTexture(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 16u);
    EXPECT_EQ(texture->mipmapLevelCount(), 5u);
    EXPECT_EQ(Bytes(texture)[0], 1);
    EXPECT_EQ(Bytes(texture, 4)[0], 5);

    const int single = NewId();
    std::vector<uint8_t> one(64 * 64 * 4, 9);
    m_Device->TransferTexture2D(single, kTexDim2D, one.data(), int(one.size()), 64, 64, kTexFormatRGBA32, 1, 0, 0, 0,
                                0);
    texture = MetalTextures::NativeTexture(single);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 1u);
    // ARGB32 FF 80 80 FF is red 128, green 128, blue 255, alpha 255.
    EXPECT_EQ(Bytes(texture), (std::vector<uint8_t>{0x80, 0x80, 0xFF, 0xFF}));
}

TEST_F(MetalTexturesTest, EqualSamplingSettingsShareOneSampler)
{
    struct Row
    {
        int filter, wrap, anisotropy;
        const char* label;
        uint32_t maxAnisotropy;
        MTLSamplerAddressMode address;
    };
    const Row rows[] = {
        {1, 1, 0, "Sampler_flt1_wrap1", 1, MTLSamplerAddressModeClampToEdge},
        {1, 0, 0, "Sampler_flt1_wrap0", 1, MTLSamplerAddressModeRepeat},
        {2, 1, 32, "Sampler_flt2_wrap1", 16, MTLSamplerAddressModeClampToEdge},
    };
    MetalSamplerCache& cache = m_Device->Samplers();
    cache.Clear();
    const uint8_t pixel[4] = {};
    MTLSamplerState* first = nullptr;
    for (const Row& row : rows)
    {
        const int a = NewId(), b = NewId();
        for (int id : {a, b})
        {
            m_Device->TransferTexture2D(id, kTexDim2D, pixel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0, 0);
            m_Device->ApplyTextureParams(id, kTexDim2D, row.filter, row.wrap, row.anisotropy, false, 0);
        }
        MTLSamplerState* sa = cache.Get(MetalTextures::Find(a)->key);
        ASSERT_NE(sa, nullptr);
        EXPECT_EQ(cache.Get(MetalTextures::Find(b)->key), sa) << row.label;
        EXPECT_EQ(sa->label, row.label);
        EXPECT_EQ(sa->maxAnisotropy, row.maxAnisotropy) << row.label;
        EXPECT_EQ(sa->sAddress, row.address) << row.label;
        if (first != nullptr)
            EXPECT_NE(sa, first);
        first = sa;
    }
    EXPECT_EQ(cache.Size(), 3u);
}

TEST_F(MetalTexturesTest, SurfacesGetTheirTextures)
{
    struct Row
    {
        bool colour;
        int format; // render-texture format or depth format
        int samples;
        uint32_t pixelFormat, secondFormat;
        MTLTextureType type;
    };
    const Row rows[] = {
        {true, 0, 4, MTLPixelFormatBGRA8Unorm, MTLPixelFormatBGRA8Unorm, MTLTextureType2DMultisample},
        {true, 7, 1, MTLPixelFormatRGBA8Unorm, 0, MTLTextureType2D},
        {false, 1, 1, MTLPixelFormatDepth32Float, 0, MTLTextureType2D},
        {false, 2, 1, MTLPixelFormatDepth32Float, MTLPixelFormatStencil8, MTLTextureType2D},
    };
    for (const Row& row : rows)
    {
        const int id = NewId();
        RenderSurfaceBase* made = row.colour ? m_Device->MakeColorSurface(id, 8, 4, row.samples, 1, row.format,
                                                                          kTexDim2D, 0)
                                             : m_Device->MakeDepthSurface(id, 8, 4, row.samples, kTexDim2D,
                                                                          row.format, 0);
        RenderSurfaceMetal* surface = reinterpret_cast<RenderSurfaceMetal*>(made);
        ASSERT_NE(surface, nullptr);
        ASSERT_NE(surface->texture, nullptr);
        EXPECT_EQ(surface->texture->pixelFormat(), row.pixelFormat);
        EXPECT_EQ(surface->texture->textureType(), row.type);
        EXPECT_EQ(surface->texture->sampleCount(), uint32_t(row.samples));
        EXPECT_EQ(MetalTextures::NativeTexture(id), surface->texture);
        if (row.secondFormat == 0)
            EXPECT_EQ(surface->secondTexture, nullptr);
        else
        {
            ASSERT_NE(surface->secondTexture, nullptr);
            EXPECT_EQ(surface->secondTexture->pixelFormat(), row.secondFormat);
            EXPECT_EQ(surface->secondTexture->sampleCount(), 1u);
            EXPECT_EQ(surface->secondTexture->width(), 8u);
        }
        m_Device->ReleaseSurface(made);
        EXPECT_EQ(MetalTextures::Find(id), nullptr);
    }
    EXPECT_EQ(MetalRegisterSurfaceTexture(nullptr, nullptr), 0);
}

// A 4 x 4 back buffer whose row r (texture row, top first) is filled with r.
class MetalReadBackTest : public MetalTexturesTest
{
protected:
    void SetUp() override
    {
        MetalTexturesTest::SetUp();
        RenderSurfaceMetal* made = reinterpret_cast<RenderSurfaceMetal*>(
            m_Device->MakeColorSurface(0, 4, 4, 1, 1, 7, kTexDim2D, 0));
        m_Surface = made;
        std::vector<uint8_t> rows(64);
        for (int i = 0; i < 64; ++i)
            rows[size_t(i)] = uint8_t(i / 16 * 10 + i % 4);
        m_Surface->texture->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, rows.data(), 16);
        MetalPassState& pass = GetMetalPassState();
        pass.backBufferColor = *m_Surface;
        pass.backBufferColor.backBuffer = 1;
        m_Device->OpenFrame();
    }
    void TearDown() override
    {
        GetMetalPassState().backBufferColor = RenderSurfaceMetal{};
        m_Device->ReleaseSurface(reinterpret_cast<RenderSurfaceBase*>(m_Surface));
        MetalTexturesTest::TearDown();
    }
    RenderSurfaceMetal* m_Surface = nullptr;
};

TEST_F(MetalReadBackTest, CaptureReadsRowsFromTheBottomAndClipsToTheSurface)
{
    std::vector<uint8_t> two(8, 0xEE);
    ASSERT_TRUE(m_Device->CaptureScreenPixels(0, 0, 2, 1, two.data()));
    EXPECT_EQ(two, (std::vector<uint8_t>{30, 31, 32, 33, 30, 31, 32, 33}));

    // Past the surface: what lies inside is read, the rest stays zero.
    std::vector<uint8_t> past(4 * 4 * 4, 0xEE);
    ASSERT_TRUE(m_Device->CaptureScreenPixels(2, 2, 4, 4, past.data()));
    EXPECT_EQ(past[1], 11);              // engine row 2 is texture row 1
    EXPECT_EQ(past[(1 * 4) * 4 + 1], 1); // engine row 3 is texture row 0
    EXPECT_EQ(past[(0 * 4 + 2) * 4 + 1], 0); // column 4 is outside
    EXPECT_EQ(past[(2 * 4) * 4 + 1], 0);     // row 4 is outside
}

TEST_F(MetalReadBackTest, CopyIntoARenderTextureNeedsTheSameFormat)
{
    RenderSurfaceBase* target = reinterpret_cast<RenderSurfaceBase*>(m_Surface);
    m_Device->BindRenderTargets(1, &target, nullptr, 0, 0);
    const float none[4] = {0, 0, 0, 0};
    m_Device->ClearTargets(0, none, 1.0f, 0);
    RenderSurfaceMetal* other = reinterpret_cast<RenderSurfaceMetal*>(m_Device->MakeColorSurface(0, 4, 4, 1, 1, 0,
                                                                                                 kTexDim2D, 0));
    RenderSurfaceMetal* same = reinterpret_cast<RenderSurfaceMetal*>(m_Device->MakeColorSurface(0, 4, 4, 1, 1, 7,
                                                                                                kTexDim2D, 0));
    m_Device->CopyTargetIntoRenderTexture(reinterpret_cast<RenderSurfaceBase*>(other), nullptr, 0, 0, 4, 4);
    m_Device->ClearTargets(0, none, 1.0f, 0);
    m_Device->CopyTargetIntoRenderTexture(reinterpret_cast<RenderSurfaceBase*>(same), nullptr, 1, 1, 2, 2);
    MetalEndPass();
    MTLCommandBuffer* buffer = MetalTakeCommandBuffer();
    ASSERT_NE(buffer, nullptr);
    buffer->commit();
    buffer->waitUntilCompleted();
    buffer->release();
    EXPECT_EQ(Bytes(other->texture), std::vector<uint8_t>(64, 0));
    const std::vector<uint8_t> copied = Bytes(same->texture);
    EXPECT_EQ(copied[0], 10);            // texture row 1
    EXPECT_EQ(copied[4 * 4 + 4 + 1], 21); // (1, 1) of the copy is texture (2, 2)
    EXPECT_EQ(copied[2 * 4 + 1], 0);     // outside the 2 x 2 region
    m_Device->ReleaseSurface(reinterpret_cast<RenderSurfaceBase*>(other));
    m_Device->ReleaseSurface(reinterpret_cast<RenderSurfaceBase*>(same));
}
} // namespace
