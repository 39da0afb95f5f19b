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
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/ImageSize.h"
#include "runtime/gfx/TextureCombiners.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/VertexChannel.h"
#include "runtime/gfx/metal/MetalClasses.h"
#include "runtime/gfx/metal/MetalVertexLayout.h"
#include "runtime/gfx/tests/MetalDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <memory>
#include <vector>

namespace
{
using MetalTexturesTest = MetalDeviceFixture;

// The stored format and size belong to the entry behind the id, so an upload that differs from
// them replaces the texture, while an equal one writes into the same object. The final pointer
// comparison is what tells reuse from replacement.
TEST_F(MetalTexturesTest, RGB24IsConvertedToRGBA8AndAnotherSizeMakesANewTexture)
{
    const int id = NewId();
    const uint8_t rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    m_Device->TransferTexture2D(id, kTexDim2D, rgb, 12, 2, 2, kTexFormatRGB24, 1, 0, 0, 0, 0);
    MTLTexture* texture = MetalTextures::NativeTexture(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelFormat(), MTLPixelFormatRGBA8Unorm);
    // Three source bytes become four: the colour bytes keep their order and alpha is filled with
    // 255.
    EXPECT_EQ(Bytes(texture), (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));

    // A larger upload under the same id must not refill the 2x2 texture.
    std::vector<uint8_t> big(4 * 4 * 4, 7);
    m_Device->TransferTexture2D(id, kTexDim2D, big.data(), 64, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    // The pointer is fetched again because the upload may have released the texture it named
    // before.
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
    // 64 bytes are more than any row below needs, so a refusal can only come from the region's
    // place and not from short data.
    const std::vector<uint8_t> patch(4 * 4 * 4, 9);
    struct Row
    {
        int x, y, width, height;
        bool written;
    };
    // The first region ends exactly at 4 and fits. The second ends at column 5 and the third at
    // row 5; neither may be cut down to the part inside. The last would overflow an int if x +
    // width were summed directly, and the wrapped result would look like a small, valid edge.
    const Row rows[] = {{2, 2, 2, 2, true}, {3, 0, 2, 1, false}, {0, 3, 1, 2, false}, {0x7FFFFFFF, 0, 1, 1, false}};
    for (const Row& row : rows)
    {
        // The texture is put back to zeros for each row, so a difference from base can only come
        // from that row's region.
        m_Device->TransferTexture2D(id, kTexDim2D, base.data(), 64, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
        m_Device->TransferTexture2DRegion(id, patch.data(), int(patch.size()), 0, row.x, row.y, row.width, row.height,
                                          kTexFormatRGBA32, 0);
        const std::vector<uint8_t> bytes = Bytes(MetalTextures::NativeTexture(id));
        EXPECT_EQ(bytes != base, row.written) << row.x << "," << row.y;
        // The layer has nothing to complain about either, so the refused regions were turned away
        // before they reached it.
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
    // Every level is filled with its own number, so one byte read back tells which source level
    // ended up there. Level 0 of the texture should hold 1, and its level 4, the 1 x 1 one, should
    // hold 5.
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

    // With a single 64 x 64 level there is no smaller one to start from, so the id gets a 1 x 1
    // placeholder and not an empty entry.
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

// Level and skip counts from files may run to 2^31: the skip still stops
// at the last level 8 wide, the levels at the chain's end, and a format
// whose levels have no bytes gets nothing.
TEST_F(MetalTexturesTest, LevelAndSkipCountsPastAnySizeStopAtTheChain)
{
    const int id = NewId();
    std::vector<uint8_t> chain;
    // Five levels, 16 down to 1, each filled with its number: (256 + 64 + 16 + 4 + 1) x 4 = 1364
    // bytes.
    for (int size = 16, level = 0; level < 5; size /= 2, ++level)
        chain.insert(chain.end(), size_t(size) * size * 4, uint8_t(level));
    // Both counts are the largest int. The skip goes from 16 to 8 and stops there, and the levels
    // 8, 4, 2 and 1 remain, so the texture has four and its first byte is 1.
    m_Device->TransferTexture2D(id, kTexDim2D, chain.data(), int(chain.size()), 16, 16, kTexFormatRGBA32, 0x7FFFFFFF,
                                0, 0x7FFFFFFF, 0, 0);
    MTLTexture* texture = MetalTextures::NativeTexture(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 8u);
    EXPECT_EQ(texture->mipmapLevelCount(), 4u);
    EXPECT_EQ(Bytes(texture)[0], 1);
    // For format 20 a level takes no bytes, so the data size alone would never end the count; the
    // chain does, as 1 x 1 x 1 is already the last level. The RGBA32 chain below ends after its
    // fifth level, with 1364 bytes used.
    EXPECT_EQ(MetalTextures::LevelsWithin(1, 1, 1, TextureFormat(20), 0x7FFFFFFF, 64), 1);
    EXPECT_EQ(MetalTextures::LevelsWithin(16, 16, 1, kTexFormatRGBA32, 0x7FFFFFFF, int64_t(chain.size())), 5);
    const int unassigned = NewId();
    // The same format through both upload paths, 2D and 3D: neither may create a texture for the
    // id.
    m_Device->TransferTexture2D(unassigned, kTexDim2D, chain.data(), 64, 1, 1, 20, 0x7FFFFFFF, 0, 0, 0, 0);
    m_Device->TransferTexture3D(unassigned, chain.data(), 64, 1, 1, 1, 20, 0x7FFFFFFF, 0);
    EXPECT_EQ(MetalTextures::NativeTexture(unassigned), nullptr);
}

// A sampler is looked up by the key kept in the texture's entry, so two textures with equal
// settings must get the same object. The third row also shows the anisotropy limits: 32 becomes
// 16, and 0 in the other rows becomes 1, the bounds Metal accepts.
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
    // Starting from an empty cache makes the size at the end count this test's samplers only.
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
        // The label carries the filter and the wrap mode but not the anisotropy, so that is
        // checked on its own.
        EXPECT_EQ(sa->label, row.label);
        EXPECT_EQ(sa->maxAnisotropy, row.maxAnisotropy) << row.label;
        EXPECT_EQ(sa->sAddress, row.address) << row.label;
        if (first != nullptr)
        {
            EXPECT_NE(sa, first);
        }
        // Moves on with every row, so each sampler is compared with the one of the row before. The
        // cache size of 3 after the loop covers the first against the last.
        first = sa;
    }
    EXPECT_EQ(cache.Size(), 3u);
}

// secondTexture has two uses: for a multisampled colour surface it is the single-sample resolve
// texture, and for depth format 2 it is a separate stencil texture. In both cases it has one
// sample and the surface's own size.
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
        // The two calls order their arguments differently: the colour one takes format then
        // dimension, the depth one dimension then format. Both are plain ints in the table here,
        // so a swap would not stand out.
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
        // The id leads to the main texture, for a multisampled surface too, and not to
        // secondTexture.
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
        // Releasing the surface also removes the id's entry. The id stays in the fixture's list,
        // so TearDown frees one that no longer has an entry.
        EXPECT_EQ(MetalTextures::Find(id), nullptr);
    }
    // With null arguments the call registers nothing and returns 0.
    EXPECT_EQ(MetalRegisterSurfaceTexture(nullptr, nullptr), 0);
}

// A 4 x 4 back buffer whose row r (texture row, top first) is filled with r.
class MetalReadBackTest : public MetalTexturesTest
{
protected:
    // Extends the base set-up, which has to run first because it makes the device that the surface
    // comes from.
    void SetUp() override
    {
        MetalTexturesTest::SetUp();
        RenderSurfaceMetal* made = reinterpret_cast<RenderSurfaceMetal*>(
            m_Device->MakeColorSurface(0, 4, 4, 1, 1, 7, kTexDim2D, 0));
        m_Surface = made;
        std::vector<uint8_t> rows(64);
        // The tens digit is the texture row and the units digit the channel: 21 is row 2, green.
        // All four pixels of a row are alike, so these values identify rows but not columns.
        for (int i = 0; i < 64; ++i)
            rows[size_t(i)] = uint8_t(i / 16 * 10 + i % 4);
        m_Surface->texture->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, rows.data(), 16);
        MetalPassState& pass = GetMetalPassState();
        // The pass state gets a copy of the record that points at the same texture. backBuffer is
        // set on the copy only; m_Surface remains the owner and is what gets released.
        pass.backBufferColor = *m_Surface;
        pass.backBufferColor.backBuffer = 1;
        m_Device->OpenFrame();
    }
    // Undoes SetUp in reverse. The copy goes first, since it points at the texture about to be
    // released, and the surface goes before the base TearDown, which destroys the device that
    // releases it.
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
    // The fill value 0xEE occurs in no expected result, so bytes that were never written can be
    // told apart from zeros.
    std::vector<uint8_t> two(8, 0xEE);
    // Row 0 counts from the bottom and is texture row 3, hence 30 to 33 for each of the two
    // pixels.
    ASSERT_TRUE(m_Device->CaptureScreenPixels(0, 0, 2, 1, two.data()));
    EXPECT_EQ(two, (std::vector<uint8_t>{30, 31, 32, 33, 30, 31, 32, 33}));

    // Past the surface: what lies inside is read, the rest stays zero.
    std::vector<uint8_t> past(4 * 4 * 4, 0xEE);
    // Asks for columns and rows 2 to 5 of a 4 x 4 surface, so only a 2 x 2 corner exists. The
    // index is (row x 4 + column) x 4 + channel in the 4-wide result. The zeros outside replace
    // the 0xEE fill, so the call clears the part it cannot read.
    ASSERT_TRUE(m_Device->CaptureScreenPixels(2, 2, 4, 4, past.data()));
    EXPECT_EQ(past[1], 11);              // engine row 2 is texture row 1
    EXPECT_EQ(past[(1 * 4) * 4 + 1], 1); // engine row 3 is texture row 0
    EXPECT_EQ(past[(0 * 4 + 2) * 4 + 1], 0); // column 4 is outside
    EXPECT_EQ(past[(2 * 4) * 4 + 1], 0);     // row 4 is outside
}

// Read-backs come as 4-byte pixels: a target of another size of pixel
// (half floats here) reads nothing rather than rows of the wrong length.
TEST_F(MetalReadBackTest, ATargetOfWiderPixelsReadsNothing)
{
    // Render-texture format 2 takes 8 bytes a pixel, twice the size of the RGBA32 pixels in the
    // view below.
    RenderSurfaceBase* half = m_Device->MakeColorSurface(0, 4, 4, 1, 1, 2, kTexDim2D, 0);
    ASSERT_NE(reinterpret_cast<RenderSurfaceMetal*>(half)->texture, nullptr);
    m_Device->BindRenderTargets(1, &half, nullptr, 0, 0);
    std::vector<uint8_t> image(4 * 4 * 4, 0xEE);
    PixelBufferView view;
    PixelBufferView::Set(view, 4, 4, 16, kTexFormatRGBA32, image.data());
    // The result is true although nothing is written, so a caller cannot take true to mean that
    // pixels arrived; the untouched 0xEE bytes show it.
    EXPECT_TRUE(m_Device->ReadPixelsIntoTexture(view, 0, 0, 4, 4, 0, 0));
    EXPECT_EQ(image, std::vector<uint8_t>(64, 0xEE));
    // The pass state still points at this surface as its bound target, so the targets are reset
    // before the surface goes away.
    GetMetalPassState().targets = MetalTargetSet{};
    m_Device->ReleaseSurface(half);
}

// A copy into a target of another pixel format is dropped, and one of the same format goes
// through. Both are recorded in one command buffer, so the second also shows that a refused copy
// does not upset what follows it.
TEST_F(MetalReadBackTest, CopyIntoARenderTextureNeedsTheSameFormat)
{
    RenderSurfaceBase* target = reinterpret_cast<RenderSurfaceBase*>(m_Surface);
    m_Device->BindRenderTargets(1, &target, nullptr, 0, 0);
    const float none[4] = {0, 0, 0, 0};
    // No flag bits are set, so nothing is cleared and the fixture's row values survive as the
    // source of the copies.
    m_Device->ClearTargets(0, none, 1.0f, 0);
    // Render-texture format 0 is BGRA8 while the bound source is RGBA8: the pixel size is equal
    // but the channel order is not, so matching sizes would not be enough of a check.
    RenderSurfaceMetal* other = reinterpret_cast<RenderSurfaceMetal*>(m_Device->MakeColorSurface(0, 4, 4, 1, 1, 0,
                                                                                                 kTexDim2D, 0));
    RenderSurfaceMetal* same = reinterpret_cast<RenderSurfaceMetal*>(m_Device->MakeColorSurface(0, 4, 4, 1, 1, 7,
                                                                                                kTexDim2D, 0));
    m_Device->CopyTargetIntoRenderTexture(reinterpret_cast<RenderSurfaceBase*>(other), nullptr, 0, 0, 4, 4);
    m_Device->ClearTargets(0, none, 1.0f, 0);
    // Copies columns 1 to 2 and rows 1 to 2 to the corner of the target. Counted from the bottom,
    // rows 1 and 2 of 4 are texture rows 2 and 1, so the region covers the same rows either way
    // and its top one is texture row 1.
    m_Device->CopyTargetIntoRenderTexture(reinterpret_cast<RenderSurfaceBase*>(same), nullptr, 1, 1, 2, 2);
    // The copies are only recorded so far. The pass must end and the buffer must be committed and
    // waited for before the bytes can be read.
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

// Reads a whole level back in the layout it is stored in, unlike the fixture's Bytes, which
// assumes 4 bytes a pixel. The caller gives the level's full byte size, and the row pitch follows
// from it, so the size must divide evenly by the number of rows.
std::vector<uint8_t> StoredBytes(MTLTexture* texture, size_t size, uint32_t level = 0)
{
    const uint32_t w = std::max(1u, texture->width() >> level), h = std::max(1u, texture->height() >> level);
    const bool pvrtc = texture->pixelFormat() >= 160 && texture->pixelFormat() <= 167;
    // A compressed level has one row per 4 lines of pixels, rounded up: ETC2 at 8 x 4 with 16
    // bytes is one row of 16, and 6 x 6 with 32 bytes is two rows of 16. The height is at least 1,
    // so the division below never sees zero rows.
    const uint32_t rows = MetalPixelFormatIsCompressed(texture->pixelFormat()) ? (h + 3) / 4 : h;
    std::vector<uint8_t> bytes(size);
    texture->getBytes(bytes.data(), pvrtc ? 0 : uint32_t(size / rows), MTLRegionMake2D(0, 0, w, h), level);
    return bytes;
}

// Looks for the text anywhere in the messages captured so far, so the capture has to be alive
// before the upload being checked.
bool UploadLogged(LogCapture& log, const char* text)
{
    for (const std::string& message : log.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

// Every texture format: the pixel format it gets, and the bytes the texture
// holds after an upload of known texels: the format's own, or the
// conversion worked out here from the two formats' channel layouts.
TEST_F(MetalTexturesTest, EveryTextureFormatUploadsToItsPixelFormat)
{
    // linear and srgb are the expected pixel format numbers for colour space 0 and 1. A format
    // without an sRGB twin has the same number in both.
    struct Case
    {
        TextureFormat format;
        int width, height;
        uint32_t linear, srgb;
        std::vector<uint8_t> data;
        std::vector<uint8_t> stored; // empty: the data itself
    };
    std::vector<Case> cases;
    const std::vector<uint8_t> sixteen = {0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB, 0xED, 0x0F};
    // ARGB4444 words (A 0xF000, R 0x0F00, G 0x00F0, B 0x000F) become RGBA4444
    // words (R 0xF000, G 0x0F00, B 0x00F0, A 0x000F).
    std::vector<uint8_t> rgba4444;
    for (size_t i = 0; i < sixteen.size(); i += 2)
    {
        // The bytes are little-endian: 0x21, 0x43 is the word 0x4321, with A 4, R 3, G 2, B 1.
        // Shifting the colour up and moving alpha to the bottom gives 0x3214, stored as 0x14,
        // 0x32.
        const uint16_t argb = uint16_t(sixteen[i] | sixteen[i + 1] << 8);
        const uint16_t rgba = uint16_t((argb & 0x0FFF) << 4 | argb >> 12);
        rgba4444.push_back(uint8_t(rgba));
        rgba4444.push_back(uint8_t(rgba >> 8));
    }
    cases.push_back({kTexFormatAlpha8, 2, 2, 1, 1, {1, 2, 3, 4}, {}});
    cases.push_back({kTexFormatARGB4444, 2, 2, 42, 42, sixteen, rgba4444});
    cases.push_back({kTexFormatRGBA4444, 2, 2, 42, 42, sixteen, {}});
    cases.push_back({kTexFormatRGB565, 2, 2, 40, 40, sixteen, {}});
    cases.push_back({kTexFormatR16, 2, 2, 20, 20, sixteen, {}});
    cases.push_back({kTexFormatRGB24, 2, 1, 70, 71, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}});
    cases.push_back({kTexFormatBGR24, 2, 1, 70, 71, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 255, 6, 5, 4, 255}});
    // ARGB32 starts each texel with its alpha byte, so the conversion moves that byte to the end:
    // 1, 2, 3, 4 becomes 2, 3, 4, 1.
    cases.push_back({kTexFormatARGB32, 2, 1, 70, 71, {1, 2, 3, 4, 5, 6, 7, 8}, {2, 3, 4, 1, 6, 7, 8, 5}});
    cases.push_back({kTexFormatRGBA32, 2, 1, 70, 71, {1, 2, 3, 4, 5, 6, 7, 8}, {}});
    cases.push_back({kTexFormatBGRA32, 2, 1, 80, 81, {1, 2, 3, 4, 5, 6, 7, 8}, {}});
    {
        std::vector<uint8_t> floats(2 * 16);
        // Two texels with a negative value, one above 1 and one beyond the half-float range, so
        // clamping or narrowing on the way would change the stored bytes.
        const float values[8] = {0.25f, -1.0f, 2.0f, 1.0f, 0.0f, 0.5f, 1e6f, 0.125f};
        std::memcpy(floats.data(), values, sizeof values);
        cases.push_back({kTexFormatARGBFloat, 2, 1, 125, 125, floats, {}});
    }
    // Makes block data with no repeats: 13 is odd, so i x 13 + 1 runs through 256 different bytes
    // before it starts over, and the largest case has 128. A block that is swapped or dropped
    // therefore shows up. The contents are only compared, never decoded.
    const auto block = [](int bytes) {
        std::vector<uint8_t> data(static_cast<size_t>(bytes));
        for (int i = 0; i < bytes; ++i)
            data[size_t(i)] = uint8_t(i * 13 + 1);
        return data;
    };
    cases.push_back({kTexFormatEAC_R, 4, 4, 170, 170, block(8), {}});
    cases.push_back({kTexFormatEAC_R_SIGNED, 4, 4, 172, 172, block(8), {}});
    cases.push_back({kTexFormatEAC_RG, 4, 4, 174, 174, block(16), {}});
    cases.push_back({kTexFormatEAC_RG_SIGNED, 4, 4, 176, 176, block(16), {}});
    cases.push_back({kTexFormatETC2_RGB, 8, 4, 180, 181, block(16), {}});
    cases.push_back({kTexFormatETC2_RGBA1, 4, 4, 182, 183, block(8), {}});
    // Two 16-byte blocks stacked vertically, so the upload has to step by a row of blocks; the 8 x
    // 4 ETC2 case above has its two blocks side by side.
    cases.push_back({kTexFormatETC2_RGBA8, 4, 8, 178, 179, block(32), {}});
    // PVRTC goes up whole, row pitch 0 (the layer refuses any other).
    cases.push_back({kTexFormatPVRTC_RGB2, 16, 8, 160, 161, block(32), {}});
    cases.push_back({kTexFormatPVRTC_RGBA2, 16, 8, 164, 165, block(32), {}});
    cases.push_back({kTexFormatPVRTC_RGB4, 8, 8, 162, 163, block(32), {}});
    cases.push_back({kTexFormatPVRTC_RGBA4, 16, 16, 166, 167, block(128), {}});
    for (const Case& c : cases)
        for (int colorSpace : {0, 1})
        {
            SCOPED_TRACE(::testing::Message() << "format " << int(c.format) << " colour space " << colorSpace);
            const int id = NewId();
            // Checks the table row itself against the engine's size rule, so a wrong size in a
            // case stops here and does not pass for an upload error.
            ASSERT_EQ(int(c.data.size()), ImageByteSizeForFormat(c.width, c.height, c.format));
            m_Device->TransferTexture2D(id, kTexDim2D, c.data.data(), int(c.data.size()), c.width, c.height, c.format,
                                        1, 0, 0, 0, colorSpace);
            MTLTexture* texture = MetalTextures::NativeTexture(id);
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->pixelFormat(), colorSpace == 1 ? c.srgb : c.linear);
            const std::vector<uint8_t>& want = c.stored.empty() ? c.data : c.stored;
            // The expected bytes are the same in both colour spaces: sRGB changes the pixel format
            // and leaves the stored data alone.
            EXPECT_EQ(StoredBytes(texture, want.size()), want);
            // The message operand is evaluated only when the expectation fails, so element 0 is
            // not touched while the list is empty.
            EXPECT_TRUE(MetalLayerErrors().empty()) << MetalLayerErrors()[0];
            // A reported error is dropped here so that it is not blamed on the next case as well.
            ClearMetalLayerErrors();
        }
}

// Formats Metal has no pixel format for get 0, no texture and no layer
// call; the capabilities say so before any upload is tried.
TEST_F(MetalTexturesTest, FormatsWithoutAMetalPixelFormatGetNoTexture)
{
    const TextureFormat formats[] = {kTexFormatDXT1,       kTexFormatDXT3,        kTexFormatDXT5,
                                     kTexFormatETC1,       kTexFormatATC_RGB4,    kTexFormatATC_RGBA8,
                                     kTexFormatASTC_4x4,   kTexFormatASTC_12x12,  kTexFormatASTC_8x8_B};
    for (TextureFormat format : formats)
    {
        SCOPED_TRACE(int(format));
        EXPECT_EQ(MetalPixelFormatForTexture(format, false).pixelFormat, 0u);
        EXPECT_EQ(MetalPixelFormatForTexture(format, true).pixelFormat, 0u);
        // The capability table is indexed by the texture format itself and has to agree with the
        // pixel format lookup above.
        EXPECT_EQ(GetGfxCaps().supportsTextureFormat[format], 0);
        const int id = NewId();
        // The data has the exact size the format asks for, so only the format can be the cause of
        // the refusal.
        const std::vector<uint8_t> data(size_t(ImageByteSizeForFormat(8, 8, format)), 0x5A);
        m_Device->TransferTexture2D(id, kTexDim2D, data.data(), int(data.size()), 8, 8, format, 1, 0, 0, 0, 0);
        EXPECT_EQ(MetalTextures::NativeTexture(id), nullptr);
    }
}

// Sizes reach the device from files and the command stream: data shorter
// than the levels it is said to hold is never read past. The first level
// missing refuses the upload with the error; later ones are dropped.
TEST_F(MetalTexturesTest, UploadsReadOnlyTheLevelsTheirDataHolds)
{
    struct Row
    {
        const char* name;
        TextureFormat format;
        int width, height, mipCount, dataSize;
        uint32_t levels; // 0: refused
    };
    // The sizes worked out: PVRTC 4 bpp at 8 x 8 takes 32 bytes, one more than given, and 2 bpp at
    // 32 x 32 takes 256. The third row holds 512 + 128 and nothing of the next level. RGBA32 uses
    // 256 + 64 + 16 = 336, and the 3 bytes left are short of the last level's 4. RGB24 is measured
    // by its source size, 4 x 4 x 3 = 48, and not by the 64 bytes it converts to.
    const Row rows[] = {
        {"PVRTC 4 bpp, one byte short of its first level", kTexFormatPVRTC_RGB4, 8, 8, 1, 31, 0},
        {"PVRTC 2 bpp, the size of its smallest level only", kTexFormatPVRTC_RGBA2, 32, 32, 2, 32, 0},
        {"PVRTC 4 bpp, two of four levels", kTexFormatPVRTC_RGBA4, 32, 32, 4, 512 + 128, 2},
        {"ETC2, a negative size", kTexFormatETC2_RGB, 8, 8, 1, -8, 0},
        {"RGBA32, three of four levels", kTexFormatRGBA32, 8, 8, 4, 256 + 64 + 16 + 3, 3},
        {"RGB24, converted, first level short", kTexFormatRGB24, 4, 4, 1, 47, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int id = NewId();
        // Exactly dataSize bytes, so a read past them is caught.
        std::unique_ptr<uint8_t[]> data(new uint8_t[size_t(std::max(row.dataSize, 1))]());
        // A new capture for each row, so an error logged for an earlier row cannot satisfy this
        // one.
        LogCapture log;
        m_Device->TransferTexture2D(id, kTexDim2D, data.get(), row.dataSize, row.width, row.height, row.format,
                                    row.mipCount, 0, 0, 0, 0);
        MTLTexture* texture = MetalTextures::NativeTexture(id);
        if (row.levels == 0)
        {
            EXPECT_EQ(texture, nullptr);
            // A refusal has to be reported as well, so that an id left without a texture can be
            // traced to its data.
            EXPECT_TRUE(UploadLogged(log, "bytes of data do not hold"));
        }
        else
        {
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->mipmapLevelCount(), row.levels);
        }
    }
    // A region upload whose data is short, and one of a block format
    // (Metal moves PVRTC whole; blocks cannot be counted in pixels), write nothing.
    const int id = NewId();
    const std::vector<uint8_t> base(8 * 8 * 4, 0);
    m_Device->TransferTexture2D(id, kTexDim2D, base.data(), int(base.size()), 8, 8, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    const std::vector<uint8_t> patch(64, 9);
    // A 4 x 4 RGBA32 region needs 64 bytes and is said to have 63. Nothing is written at all, not
    // even the three full rows.
    m_Device->TransferTexture2DRegion(id, patch.data(), 63, 0, 0, 0, 4, 4, kTexFormatRGBA32, 0);
    EXPECT_EQ(Bytes(MetalTextures::NativeTexture(id)), base);
    const int pvrtc = NewId();
    m_Device->TransferTexture2D(pvrtc, kTexDim2D, patch.data(), 32, 8, 8, kTexFormatPVRTC_RGB4, 1, 0, 0, 0, 0);
    m_Device->TransferTexture2DRegion(pvrtc, patch.data(), 32, 0, 0, 0, 8, 8, kTexFormatPVRTC_RGB4, 0);
    EXPECT_EQ(StoredBytes(MetalTextures::NativeTexture(pvrtc), 32), std::vector<uint8_t>(32, 9));
    EXPECT_TRUE(MetalLayerErrors().empty()) << MetalLayerErrors()[0];
}

// A 6 x 6 ETC2 level is stored as 18 bytes but Metal reads its 2 x 2 blocks
// (32): the upload must not read past the 18.
TEST_F(MetalTexturesTest, BlockLevelsShorterThanTheirBlocksAreNotReadPast)
{
    const int id = NewId();
    // Allocated at exactly 18 bytes (36 pixels at 4 bits), so a read of all four blocks would
    // leave the array.
    std::unique_ptr<uint8_t[]> data(new uint8_t[18]);
    for (int i = 0; i < 18; ++i)
        data[size_t(i)] = uint8_t(i + 1);
    m_Device->TransferTexture2D(id, kTexDim2D, data.get(), 18, 6, 6, kTexFormatETC2_RGB, 1, 0, 0, 0, 0);
    MTLTexture* texture = MetalTextures::NativeTexture(id);
    ASSERT_NE(texture, nullptr);
    std::vector<uint8_t> want(data.get(), data.get() + 18);
    // The 18 bytes fill two 8-byte blocks and the first 2 bytes of the third; whatever is left up
    // to 32 must come out as zeros.
    want.resize(32, 0);
    EXPECT_EQ(StoredBytes(texture, 32), want);
}

// 3D textures: every level's slices one after another in the data.
TEST_F(MetalTexturesTest, VolumeTexturesKeepTheirSlicesAndLevels)
{
    const int id = NewId();
    std::vector<uint8_t> data;
    // Level 0 is 2 x 2 x 2 texels, 32 bytes numbered 0 to 31: slice 0 is 0 to 15, slice 1 is 16 to
    // 31. The next four bytes are level 1, a single texel, because the depth halves along with the
    // width and height.
    for (int i = 0; i < 2 * 2 * 2 * 4; ++i)
        data.push_back(uint8_t(i));
    data.insert(data.end(), {200, 201, 202, 203});
    m_Device->TransferTexture3D(id, data.data(), int(data.size()), 2, 2, 2, kTexFormatRGBA32, 2, 0);
    MTLTexture* texture = MetalTextures::NativeTexture(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->textureType(), MTLTextureType3D);
    EXPECT_EQ(texture->depth(), 2u);
    std::vector<uint8_t> read(32);
    // Both slices are read in one call with a row pitch of 8 bytes (two texels), so a wrong slice
    // order or stride shows up in the comparison.
    texture->getBytes(read.data(), 8, MTLRegion{{0, 0, 0}, {2, 2, 2}}, 0);
    EXPECT_EQ(read, std::vector<uint8_t>(data.begin(), data.begin() + 32));
    std::vector<uint8_t> last(4);
    texture->getBytes(last.data(), 4, MTLRegion{{0, 0, 0}, {1, 1, 1}}, 1);
    EXPECT_EQ(last, (std::vector<uint8_t>{200, 201, 202, 203}));
    // ARGB32 slices are converted one by one.
    const int argb = NewId();
    // Two slices of one texel each. Both must come back with alpha moved to the end; converting
    // only the first slice would leave 5, 6, 7, 8 in the second.
    const uint8_t twoSlices[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    m_Device->TransferTexture3D(argb, twoSlices, 8, 1, 1, 2, kTexFormatARGB32, 1, 0);
    ASSERT_NE(MetalTextures::NativeTexture(argb), nullptr);
    std::vector<uint8_t> converted(8);
    MetalTextures::NativeTexture(argb)->getBytes(converted.data(), 4, MTLRegion{{0, 0, 0}, {1, 1, 2}}, 0);
    EXPECT_EQ(converted, (std::vector<uint8_t>{2, 3, 4, 1, 6, 7, 8, 5}));
}

// Every render-texture format's colour surface gets the format's pixel
// format (sRGB where it has one); those without one get no texture.
TEST_F(MetalTexturesTest, EveryRenderTextureFormatGetsItsPixelFormat)
{
    // Indexed by render-texture format, with the Metal pixel format as the value; 0 marks the
    // formats that have none (1, 3 and 10).
    const uint32_t linear[21] = {80, 0, 115, 0, 40, 42, 41, 70, 90, 92, 0, 125, 105, 65, 55, 25, 10, 123, 103, 53, 80};
    for (int format = 0; format <= 20; ++format)
        for (bool srgb : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "format " << format << (srgb ? " sRGB" : ""));
            uint32_t want = linear[format];
            // In these three cases the sRGB variant is the next number: 80 to 81, 70 to 71 and 10
            // to 11. The other formats keep their linear pixel format even when sRGB is asked for.
            if (srgb && (want == 80 || want == 70 || want == 10))
                ++want;
            EXPECT_EQ(MetalPixelFormatForRenderTexture(format, srgb), want);
            const int id = NewId();
            RenderSurfaceBase* made = m_Device->MakeColorSurface(id, 4, 4, 1, 1, format, kTexDim2D,
                                                                 srgb ? RenderSurfaceMetal::kFlagSRGB : 0);
            RenderSurfaceMetal* surface = reinterpret_cast<RenderSurfaceMetal*>(made);
            // The surface record exists even for a format without a pixel format. Callers have to
            // check its texture, and still have to release the surface.
            ASSERT_NE(surface, nullptr);
            if (want == 0)
                EXPECT_EQ(surface->texture, nullptr);
            else
            {
                ASSERT_NE(surface->texture, nullptr);
                EXPECT_EQ(surface->texture->pixelFormat(), want);
            }
            m_Device->ReleaseSurface(made);
            EXPECT_TRUE(MetalLayerErrors().empty()) << MetalLayerErrors()[0];
        }
}

// Textures uploaded through the device and drawn by its fixed-function
// program (the unit replaces the colour with the texture): each quadrant of
// the target shows its texel, as the format and its conversion define it.
TEST_F(MetalTexturesTest, UploadedFormatsDrawTheirTexels)
{
    struct Case
    {
        const char* name;
        TextureFormat format;
        int size;
        std::vector<uint8_t> data;
        uint8_t expected[4][4]; // top left, top right, bottom left, bottom right
        // Set where the layer is expected to report an error and draw magenta in place of the
        // texture.
        bool magenta;
    };
    // Widen 5-bit and 6-bit channels to 8 bits, rounded to the nearest value: 9 of 31 gives 74, 40
    // of 63 gives 162 and 17 of 31 gives 140.
    const auto five = [](uint32_t v) { return uint8_t((v * 255 + 15) / 31); };
    const auto six = [](uint32_t v) { return uint8_t((v * 255 + 31) / 63); };
    // ETC2: one individual-mode block, base 0xF/0x8/0x0, table 0, index 0 (+2).
    const std::vector<uint8_t> etc = {0xFF, 0x88, 0x00, 0, 0, 0, 0, 0};
    // A 4-bit channel widens by 17, so the 8 in 0xF800 becomes 136. In the ETC2 block the nibbles
    // F, 8 and 0 widen to 255, 136 and 0, and the modifier +2 gives 255 (clamped), 138 and 2, the
    // same in every quadrant.
    const std::vector<Case> cases = {
        {"RGB24 becomes RGBA8", kTexFormatRGB24, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30},
         {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {10, 20, 30, 255}}, false},
        // ARGB4444 words 0xF800 (A 15, R 8), 0x80F0, 0xF00F, 0x0FFF.
        {"ARGB4444 becomes RGBA4444", kTexFormatARGB4444, 2, {0x00, 0xF8, 0xF0, 0x80, 0x0F, 0xF0, 0xFF, 0x0F},
         {{136, 0, 0, 255}, {0, 255, 0, 136}, {0, 0, 255, 255}, {255, 255, 255, 0}}, false},
        // RGB565 words: pure red, pure green, pure blue, (9, 40, 17).
        {"RGB565", kTexFormatRGB565, 2, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x11, 0x4D},
         {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {five(9), six(40), five(17), 255}}, false},
        {"Alpha8 is alpha only", kTexFormatAlpha8, 2, {0, 85, 170, 255},
         {{0, 0, 0, 0}, {0, 0, 0, 85}, {0, 0, 0, 170}, {0, 0, 0, 255}}, false},
        {"ETC2 RGB", kTexFormatETC2_RGB, 4, etc,
         {{255, 138, 2, 255}, {255, 138, 2, 255}, {255, 138, 2, 255}, {255, 138, 2, 255}}, false},
        {"PVRTC cannot be sampled here", kTexFormatPVRTC_RGB4, 8, std::vector<uint8_t>(32, 0x33),
         {{255, 0, 255, 255}, {255, 0, 255, 255}, {255, 0, 255, 255}, {255, 0, 255, 255}}, true},
    };
    MetalVertexLayout layout;
    layout.descriptor = NewMetalObject<MTLVertexDescriptor>(kMetalVertexDescriptor);
    ASSERT_NE(layout.descriptor, nullptr);
    layout.descriptor->attribute(0)->setFormat(30); // float3 position
    layout.descriptor->attribute(0)->setBufferIndex(1);
    layout.descriptor->attribute(1)->setFormat(30); // float3 texture coordinates
    layout.descriptor->attribute(1)->setOffset(12);
    layout.descriptor->attribute(1)->setBufferIndex(1);
    // Two groups of three floats per vertex, 24 bytes, which matches a row of the vertices array
    // below.
    layout.descriptor->layout(1)->setStride(24);
    ShaderChannelBinding binding;
    binding.Bind(kShaderChannelVertex, kVertexInputPosition);
    binding.Bind(kShaderChannelTexCoord0, kVertexInputTexCoord0);
    // Two triangles over the target, uv (0, 0) at its top left.
    const float vertices[6][6] = {{-1, 1, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 0},  {-1, -1, 0, 0, 1, 0},
                                  {1, 1, 0, 1, 0, 0},  {1, -1, 0, 1, 1, 0}, {-1, -1, 0, 0, 1, 0}};
    ShaderTextureEnv envs[1];
    envs[0].colorCombiner = 1u << 24 | 1u << 16; // replace with the texture (source 1, operand colour)
    envs[0].alphaCombiner = envs[0].colorCombiner;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int id = NewId();
        m_Device->TransferTexture2D(id, kTexDim2D, c.data.data(), int(c.data.size()), c.size, c.size, c.format, 1, 0, 0,
                                    0, 0);
        ASSERT_NE(MetalTextures::NativeTexture(id), nullptr);
        // Wrap mode 1 clamps to the edge, so samples near the border do not pick up texels from
        // the opposite side.
        m_Device->ApplyTextureParams(id, kTexDim2D, 0, 1, 0, false, 0);
        // Makes a new colour and depth surface on each pass through the loop, which is why the end
        // of the loop releases both.
        BeginFrame();
        TextureCombinersHandle* set = m_Device->MakeTextureCombiners(1, envs, nullptr, false, false);
        ASSERT_NE(set, nullptr);
        TextureBindingRecord record{};
        record.textureID = id;
        record.flags = kTexDim2D | TextureBindingRecord::kIdentityMatrix;
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(record.matrix, identity, sizeof identity);
        const ColorRGBAf white(1, 1, 1, 1);
        m_Device->ApplyTextureCombinersFromClient(set, &record, &white);
        // Has to follow the texture and combiner calls, since it prepares the draw from the state
        // they set. The draw below goes straight to the encoder and relies on this having
        // succeeded.
        ASSERT_EQ(MetalPrepareDraw(*m_Device, &layout, binding), 1);
        MTLBuffer* buffer = m_MtlDevice->newBufferWithBytes(vertices, sizeof vertices, 0);
        MetalSetVertexStream(*m_Device, buffer, 0, 0);
        GetMetalPassState().encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 6);
        const std::vector<uint8_t> pixels = RunFrame();
        // Released only after RunFrame, which waits for the commands that read these vertices to
        // finish.
        buffer->release();
        m_Device->ReleaseTextureCombiners(set);
        // One x, y spot well inside each quadrant, in the order of the expected table. Row 0 of
        // the pixels is the top, so (3, 12) is the bottom left.
        const int spots[4][2] = {{3, 3}, {12, 3}, {3, 12}, {12, 12}};
        for (int i = 0; i < 4; ++i)
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_NEAR(pixels[size_t((spots[i][1] * 16 + spots[i][0]) * 4 + ch)], c.expected[i][ch], 1)
                    << "quadrant " << i << " channel " << ch;
        // Checked in both directions: the PVRTC case must report an error that names the format,
        // and the others must report none. The list is copied here and cleared below, because
        // TearDown expects it to be empty.
        const std::vector<std::string> errors = MetalLayerErrors();
        EXPECT_EQ(!errors.empty(), c.magenta);
        if (c.magenta && !errors.empty())
        {
            EXPECT_NE(errors[0].find("PVRTC"), std::string::npos) << errors[0];
        }
        ClearMetalLayerErrors();
        // The references make the assignment below reach the fixture's members and not copies of
        // the pointers. Without the nulls TearDown would release both surfaces a second time.
        for (RenderSurfaceMetal*& surface : {std::ref(m_Color), std::ref(m_Depth)})
        {
            m_Device->ReleaseSurface(reinterpret_cast<RenderSurfaceBase*>(surface));
            surface = nullptr;
        }
        // The pass state still holds pointers to the two surfaces just released.
        GetMetalPassState().targets = MetalTargetSet{};
    }
    // One descriptor serves all the cases, so it is released only after the loop.
    layout.descriptor->release();
}
} // namespace
