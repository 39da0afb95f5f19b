// The Metal layer alone: raw command buffers executed on Mesa, read back with
// getBytes against hand values; misuse recorded as layer errors; reference
// counts and completion.
#include "platform/gpu/metal/MetalExecutor.h"
#include "platform/gpu/metal/MetalLayer.h"
#include "platform/gpu/PngFrameWriter.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
// Every test in this fixture gets its own device and queue, and the live-object count is compared
// at its end. So a test has to release what it creates, including what the layer's factory calls
// return, or TearDown reports a leak.
class MetalLayerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Mesa reads these when its driver loads, so they are set before the suite makes its first
        // device. The first forces the software rasteriser, the second limits llvmpipe to two
        // threads.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "2", 1);
    }
    void SetUp() override
    {
        // Work still queued from an earlier test could record errors, so the layer is idle before
        // the list is cleared. In the other order such an error would count against this test.
        MetalLayerWaitIdle();
        ClearMetalLayerErrors();
        m_Device = MTLCreateSystemDefaultDevice();
        m_Queue = m_Device->newCommandQueue();
        // The baseline is taken after the device and queue exist, so both are part of the count.
        // TearDown has to compare before it releases them.
        m_LiveAtStart = NSObject::LiveObjectCount();
    }
    void TearDown() override
    {
        // A committed buffer can outlive the test's own reference until the layer has run it, so
        // counting before the wait could report objects that are merely still in use.
        MetalLayerWaitIdle();
        EXPECT_EQ(NSObject::LiveObjectCount(), m_LiveAtStart) << "objects leaked by the test or the layer";
        m_Queue->release();
        m_Device->release();
        ClearMetalLayerErrors();
    }

    // Returns a reference the caller must release, or nullptr where the layer refuses the
    // description.
    MTLTexture* NewTexture(MTLPixelFormat format, uint32_t w, uint32_t h, uint32_t samples = 1, bool mips = false,
                           MTLTextureType type = MTLTextureType2D)
    {
        // Unlike Cocoa's autoreleased convenience constructor, this one hands over an owned
        // descriptor, hence the release once the texture is made.
        MTLTextureDescriptor* desc = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, w, h, mips);
        desc->setSampleCount(samples);
        desc->setTextureType(type);
        MTLTexture* texture = m_Device->newTextureWithDescriptor(desc);
        desc->release();
        return texture;
    }

    // An empty pass of that descriptor, committed and waited for.
    void RunDescriptor(MTLRenderPassDescriptor* pass)
    {
        // The encoder has to be ended before it is released and before the buffer is committed;
        // releasing it open is one of the misuses tested below. Waiting here lets callers read the
        // textures back straight away.
        MTLCommandBuffer* buffer = m_Queue->commandBuffer();
        MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass);
        ASSERT_NE(encoder, nullptr);
        encoder->endEncoding();
        encoder->release();
        buffer->commit();
        buffer->waitUntilCompleted();
        buffer->release();
    }

    // One pass on `color` (and an optional resolve target), committed and
    // waited for.
    void RunPass(MTLTexture* color, MTLLoadAction load, MTLStoreAction store, MTLClearColor clear,
                 MTLTexture* resolve = nullptr, uint32_t slice = 0, uint32_t level = 0)
    {
        // Slice and level select the cube face and mip level of the colour attachment that the
        // pass writes. A null resolve leaves the attachment without a resolve target.
        MTLRenderPassDescriptor* pass = new MTLRenderPassDescriptor();
        MTLRenderPassColorAttachmentDescriptor* attachment = pass->colorAttachment(0);
        attachment->setTexture(color);
        attachment->setResolveTexture(resolve);
        attachment->setLoadAction(load);
        attachment->setStoreAction(store);
        attachment->setClearColor(clear);
        attachment->setSlice(slice);
        attachment->setLevel(level);
        RunDescriptor(pass);
        pass->release();
    }

    // Reads one pixel as four bytes, so the texture needs a format of four bytes a pixel. The
    // bytes come in storage order: a BGRA texture gives blue first.
    static std::vector<uint8_t> Pixel(const MTLTexture* texture, uint32_t x, uint32_t y, uint32_t level = 0,
                                      uint32_t slice = 0)
    {
        std::vector<uint8_t> pixel(4);
        texture->getBytes(pixel.data(), 4, MTLRegionMake2D(x, y, 1, 1), level, slice);
        return pixel;
    }

    // One step of tolerance allows for either rounding of a half: 0.5 * 255 is 127.5, which may be
    // stored as 127 or 128. The function returns void because ASSERT_EQ leaves by a plain return.
    static void ExpectNear(const std::vector<uint8_t>& got, std::vector<int> want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(int(got[i]), want[i], 1) << "channel " << i;
    }

    // Both are owned by the fixture: created in SetUp, released in TearDown after the leak check,
    // the queue before its device.
    MTLDevice* m_Device = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
    // Live objects with the device and queue already counted; the same number must be reached
    // again when the test ends.
    int m_LiveAtStart = 0;
};

TEST_F(MetalLayerTest, ClassLookupAnswersTheDescriptorClassesOnly)
{
    // A framework bundle would know many more classes; these are the ones this layer has to answer
    // by name.
    const char* names[] = {"MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
                           "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor",
                           "MTLRenderPassAttachmentDescriptor", "MTLRenderPassColorAttachmentDescriptor",
                           "MTLRenderPassDepthAttachmentDescriptor", "MTLRenderPassStencilAttachmentDescriptor",
                           "MTLSamplerDescriptor", "MTLVertexDescriptor", "MTLVertexAttributeDescriptor",
                           "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor"};
    for (const char* name : names)
    {
        // The class must carry the name it was asked for, and alloc must hand over exactly one
        // reference, which is released here to keep the leak count level.
        const MTLClass* cls = MetalLayerFrameworkBundle()->classNamed(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_STREQ(cls->name(), name);
        NSObject* object = cls->alloc();
        EXPECT_EQ(object->retainCount(), 1);
        object->release();
    }
    // A class that is no descriptor, the root class, an empty name and a name in the wrong case
    // are each unknown. The last shows that the match is case-sensitive. An unknown name answers
    // null and records no layer error.
    for (const char* name : {"MTLDevice", "NSObject", "", "mtlrenderpassdescriptor"})
        EXPECT_EQ(MetalLayerFrameworkBundle()->classNamed(name), nullptr) << name;
    EXPECT_EQ(MetalLayerFrameworkBundle()->classNamed(nullptr), nullptr);
    EXPECT_TRUE(MetalLayerErrors().empty());
}

TEST_F(MetalLayerTest, LoadActionsGiveTheirPixels)
{
    // The clear colour is (0.25, 0.5, 0.75, 1). Times 255 that is 63.75, 127.5, 191.25 and 255, so
    // RGBA storage holds about 64, 128, 191, 255. BGRA storage holds the same colour with the
    // first and third bytes exchanged: 191, 128, 64, 255.
    struct Case
    {
        const char* name;
        MTLPixelFormat format;
        MTLLoadAction load;
        std::vector<int> want; // storage order of the format
    };
    // The stored bytes before the pass are (10, 20, 30, 40).
    const Case cases[] = {
        {"clear", MTLPixelFormatRGBA8Unorm, MTLLoadActionClear, {64, 128, 191, 255}},
        {"clear into BGRA storage", MTLPixelFormatBGRA8Unorm, MTLLoadActionClear, {191, 128, 64, 255}},
        {"load keeps the stored bytes", MTLPixelFormatRGBA8Unorm, MTLLoadActionLoad, {10, 20, 30, 40}},
        {"load of BGRA keeps them too", MTLPixelFormatBGRA8Unorm, MTLLoadActionLoad, {10, 20, 30, 40}},
        {"dont-care fills magenta", MTLPixelFormatRGBA8Unorm, MTLLoadActionDontCare, {255, 0, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MTLTexture* texture = NewTexture(c.format, 8, 4);
        ASSERT_NE(texture, nullptr);
        // 8 x 4 pixels of 4 bytes make 128 bytes, uploaded in rows of 32. The four values differ,
        // so a swapped channel would show.
        std::vector<uint8_t> before(8 * 4 * 4);
        for (size_t i = 0; i < before.size(); i += 4)
            before[i] = 10, before[i + 1] = 20, before[i + 2] = 30, before[i + 3] = 40;
        texture->replaceRegion(MTLRegionMake2D(0, 0, 8, 4), 0, before.data(), 8 * 4);
        // The clear colour is passed in every case, so the load and dont-care rows also show that
        // it has no effect there.
        RunPass(texture, c.load, MTLStoreActionStore, MTLClearColor{0.25, 0.5, 0.75, 1.0});
        // Opposite corners are read, (0, 0) and (7, 3), so a pass that covered only part of the
        // texture would be noticed.
        ExpectNear(Pixel(texture, 0, 0), c.want);
        ExpectNear(Pixel(texture, 7, 3), c.want);
        texture->release();
    }
    EXPECT_TRUE(MetalLayerErrors().empty());
}

TEST_F(MetalLayerTest, StoreResolveSliceAndLevelLandWhereTheyAreNamed)
{
    // A dont-care store leaves the stored bytes as they were.
    MTLTexture* kept = NewTexture(MTLPixelFormatRGBA8Unorm, 4, 4);
    // A new texture reads as zeros. The pass clears to white, so a clear that was stored after all
    // would read 255 instead of 0.
    RunPass(kept, MTLLoadActionClear, MTLStoreActionDontCare, MTLClearColor{1, 1, 1, 1});
    ExpectNear(Pixel(kept, 1, 1), {0, 0, 0, 0});
    kept->release();

    // A multisampled clear reaches the resolve texture.
    MTLTexture* msaa = NewTexture(MTLPixelFormatRGBA8Unorm, 4, 4, 4);
    // The resolve target has one sample a pixel and the size of the four-sample source. Only this
    // texture is read back, since the clear has to arrive here.
    MTLTexture* resolve = NewTexture(MTLPixelFormatRGBA8Unorm, 4, 4);
    ASSERT_NE(msaa, nullptr);
    RunPass(msaa, MTLLoadActionClear, MTLStoreActionMultisampleResolve, MTLClearColor{0, 1, 0, 1}, resolve);
    ExpectNear(Pixel(resolve, 3, 3), {0, 255, 0, 255});
    msaa->release();
    resolve->release();

    // A cube face and a mip level: only that face and level change.
    MTLTexture* cube = NewTexture(MTLPixelFormatRGBA8Unorm, 4, 4, 1, true, MTLTextureTypeCube);
    ASSERT_NE(cube, nullptr);
    // The pass names face 3 and level 1. Level 1 of a 4 x 4 texture is 2 x 2, so pixel (1, 1) is
    // its last one. The reads after it take the neighbouring face at the same level and the same
    // face at level 0, which must both still be zero.
    RunPass(cube, MTLLoadActionClear, MTLStoreActionStore, MTLClearColor{0, 0, 1, 1}, nullptr, 3, 1);
    ExpectNear(Pixel(cube, 1, 1, 1, 3), {0, 0, 255, 255});
    ExpectNear(Pixel(cube, 1, 1, 1, 2), {0, 0, 0, 0});
    ExpectNear(Pixel(cube, 1, 1, 0, 3), {0, 0, 0, 0});
    cube->release();
    EXPECT_TRUE(MetalLayerErrors().empty());
}

TEST_F(MetalLayerTest, DepthAndStencilAttachmentsRunBesideColour)
{
    // One colour texture serves both cases, while the depth texture is made anew for each format.
    MTLTexture* color = NewTexture(MTLPixelFormatRGBA8Unorm, 4, 4);
    struct Case
    {
        const char* name;
        MTLPixelFormat depthFormat;
        bool stencilToo;
    };
    const Case cases[] = {{"depth", MTLPixelFormatDepth32Float, false},
                          {"packed depth and stencil", MTLPixelFormatDepth32Float_Stencil8, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MTLTexture* depth = NewTexture(c.depthFormat, 4, 4);
        ASSERT_NE(depth, nullptr);
        MTLRenderPassDescriptor* pass = new MTLRenderPassDescriptor();
        pass->colorAttachment(0)->setTexture(color);
        pass->colorAttachment(0)->setLoadAction(MTLLoadActionClear);
        pass->colorAttachment(0)->setStoreAction(MTLStoreActionStore);
        pass->colorAttachment(0)->setClearColor(MTLClearColor{1, 0, 0, 1});
        pass->depthAttachment()->setTexture(depth);
        pass->depthAttachment()->setLoadAction(MTLLoadActionClear);
        // The clear depth is not a number, and the stencil value further down, 0x1FF (511), needs
        // nine bits where the attachment has eight. Neither may raise a layer error or disturb the
        // colour clear; what ends up in the depth and stencil storage is not checked.
        pass->depthAttachment()->setClearDepth(std::nan(""));
        if (c.stencilToo)
        {
            // The packed format holds both planes in one texture, so the same texture is set on
            // the depth and the stencil attachment.
            pass->stencilAttachment()->setTexture(depth);
            pass->stencilAttachment()->setLoadAction(MTLLoadActionClear);
            pass->stencilAttachment()->setClearStencil(0x1FF);
        }
        RunDescriptor(pass);
        pass->release();
        depth->release();
        ExpectNear(Pixel(color, 2, 2), {255, 0, 0, 255});
    }
    color->release();
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(MetalLayerErrors().empty()) << MetalLayerErrors().front();
}

TEST_F(MetalLayerTest, GeneratedMipmapsAverageTheLevelAbove)
{
    // A 2 x 2 texture with mipmaps has two levels, 2 x 2 and 1 x 1.
    MTLTexture* texture = NewTexture(MTLPixelFormatRGBA8Unorm, 2, 2, 1, true);
    ASSERT_EQ(texture->mipmapLevelCount(), 2u);
    // Red, green and blue are each 200 in two of the four texels and 0 in the other two, so each
    // averages to 400 / 4 = 100. Alpha is 255 throughout and stays so.
    const uint8_t texels[16] = {200, 0, 0, 255, 0, 200, 0, 255, 0, 0, 200, 255, 200, 200, 200, 255};
    texture->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 0, texels, 8);
    MTLCommandBuffer* buffer = m_Queue->commandBuffer();
    MTLBlitCommandEncoder* blit = buffer->blitCommandEncoder();
    blit->generateMipmapsForTexture(texture);
    blit->endEncoding();
    blit->release();
    buffer->commit();
    buffer->waitUntilCompleted();
    buffer->release();
    ExpectNear(Pixel(texture, 0, 0, 1), {100, 100, 100, 255});
    texture->release();
    EXPECT_TRUE(MetalLayerErrors().empty());
}

TEST_F(MetalLayerTest, MisuseIsALayerErrorNotACrash)
{
    // The objects made here are captured by reference in the cases below, so they are released
    // only after the loop has run them all.
    MTLTexture* texture = NewTexture(MTLPixelFormatRGBA8Unorm, 4, 4);
    MTLBuffer* constants = m_Device->newBufferWithLength(64, 0);
    // Block formats Metal neither renders to nor makes mipmaps of.
    MTLTexture* pvrtc = NewTexture(MTLPixelFormatPVRTC_RGBA_4BPP, 32, 32, 1, true);
    MTLTexture* etc = NewTexture(MTLPixelFormatETC2_RGB8, 8, 8, 1, true);
    MTLRenderPassDescriptor* pass = new MTLRenderPassDescriptor();
    pass->colorAttachment(0)->setTexture(texture);
    // Each misuse gets a fresh, uncommitted command buffer. The error is a part of the text
    // expected in the last error recorded, not the whole message.
    struct Case
    {
        const char* name;
        std::function<void(MTLCommandBuffer*)> misuse;
        const char* error;
    };
    const Case cases[] = {
        {"a call after endEncoding",
         [&](MTLCommandBuffer* b) {
             // The test still holds its reference after endEncoding, so the late call reaches a
             // live object and is refused for the encoder's state.
             MTLRenderCommandEncoder* e = b->renderCommandEncoderWithDescriptor(pass);
             e->endEncoding();
             e->setViewport(MTLViewport{0, 0, 4, 4, 0, 1});
             e->release();
         },
         "setViewport: after endEncoding"},
        {"a draw without a pipeline",
         [&](MTLCommandBuffer* b) {
             MTLRenderCommandEncoder* e = b->renderCommandEncoderWithDescriptor(pass);
             e->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
             e->endEncoding();
             e->release();
         },
         "without a render pipeline state"},
        {"an offset past a buffer",
         [&](MTLCommandBuffer* b) {
             MTLRenderCommandEncoder* e = b->renderCommandEncoderWithDescriptor(pass);
             // The buffer is 64 bytes long, so the last byte is at 63 and an offset of 64 is the
             // first one refused.
             e->setVertexBuffer(constants, 64, 0);
             e->endEncoding();
             e->release();
         },
         "an offset past the buffer"},
        {"a scissor outside the targets",
         [&](MTLCommandBuffer* b) {
             MTLRenderCommandEncoder* e = b->renderCommandEncoderWithDescriptor(pass);
             // The rectangle starts at x = 2 and is 3 wide, so it ends at 5 in a target 4 wide.
             // Its height of 4 just fits; only the width is at fault.
             e->setScissorRect(MTLScissorRect{2, 0, 3, 4});
             e->endEncoding();
             e->release();
         },
         "outside the pass's targets"},
        {"a second encoder while one is open",
         [&](MTLCommandBuffer* b) {
             MTLRenderCommandEncoder* e = b->renderCommandEncoderWithDescriptor(pass);
             // The refused encoder is a null pointer with nothing to release, and the first one
             // stays usable and is ended as normal.
             EXPECT_EQ(b->blitCommandEncoder(), nullptr);
             e->endEncoding();
             e->release();
         },
         "another encoder still open"},
        {"an encoder freed open",
         [&](MTLCommandBuffer* b) { b->renderCommandEncoderWithDescriptor(pass)->release(); },
         "freed before endEncoding"},
        {"a pass with no texture",
         [&](MTLCommandBuffer* b) {
             // A refused pass gives no encoder, so only the descriptor has to be released.
             MTLRenderPassDescriptor* empty = new MTLRenderPassDescriptor();
             EXPECT_EQ(b->renderCommandEncoderWithDescriptor(empty), nullptr);
             empty->release();
         },
         "no attachment with a texture"},
        {"a fifth colour attachment",
         [&](MTLCommandBuffer*) { EXPECT_EQ(pass->colorAttachment(4), nullptr); }, "colorAttachments: index 4 past the array"},
        {"a region outside a texture",
         [&](MTLCommandBuffer*) {
             uint8_t bytes[64] = {};
             // Two errors come from this case: columns 3 and 4 of a texture 4 wide, then level 1
             // of a texture that has only level 0. The loop compares the last, which is why the
             // expected text names getBytes.
             texture->replaceRegion(MTLRegionMake2D(3, 0, 2, 1), 0, bytes, 8);
             texture->getBytes(bytes, 16, MTLRegionMake2D(0, 0, 4, 4), 1);
         },
         "getBytes:bytesPerRow:fromRegion:mipmapLevel:: a level or slice"},
        {"a block-compressed colour target",
         [&](MTLCommandBuffer* b) {
             MTLRenderPassDescriptor* blocks = new MTLRenderPassDescriptor();
             // One descriptor is used for both formats in turn. Each has to be refused when the
             // encoder is requested, before anything is encoded.
             blocks->colorAttachment(0)->setTexture(pvrtc);
             EXPECT_EQ(b->renderCommandEncoderWithDescriptor(blocks), nullptr);
             blocks->colorAttachment(0)->setTexture(etc);
             EXPECT_EQ(b->renderCommandEncoderWithDescriptor(blocks), nullptr);
             blocks->release();
         },
         "a level, slice or format its texture cannot render"},
        {"mipmaps of a block-compressed texture",
         [&](MTLCommandBuffer* b) {
             // The blit encoder itself is valid here; it is the two mipmap requests that are
             // refused, so it is ended and released normally.
             MTLBlitCommandEncoder* blit = b->blitCommandEncoder();
             blit->generateMipmapsForTexture(pvrtc);
             blit->generateMipmapsForTexture(etc);
             blit->endEncoding();
             blit->release();
         },
         "a texture that has no colour mipmaps to make"},
        {"a committed buffer committed again",
         [&](MTLCommandBuffer* b) {
             // The first commit is legal and the second is the misuse. The loop sees from the
             // status that this buffer has been committed and leaves it alone.
             b->commit();
             b->commit();
         },
         "committed twice"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The list starts empty for each case, so its last entry can only come from the misuse
        // being tested.
        ClearMetalLayerErrors();
        MTLCommandBuffer* buffer = m_Queue->commandBuffer();
        c.misuse(buffer);
        // Cases that did not commit are committed here so that the wait can end. Committing one
        // that already was would itself add an error.
        if (buffer->status() == MTLCommandBufferStatusNotEnqueued)
            buffer->commit();
        // Errors are read only after the buffer has run, so one recorded during execution would be
        // in the list as well.
        buffer->waitUntilCompleted();
        buffer->release();
        const std::vector<std::string> errors = MetalLayerErrors();
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.back().find(c.error), std::string::npos) << errors.back();
    }
    // Textures the layer cannot keep are refused at creation.
    for (MTLTextureDescriptor* desc : {MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(
                                           MTLPixelFormatRGBA8Unorm, 0, 4, false),
                                       MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(
                                           MTLPixelFormatInvalid, 4, 4, false)})
    {
        // One descriptor has a width of zero, the other an invalid format. Each must give both a
        // null texture and an error of its own, hence the clearing between them.
        ClearMetalLayerErrors();
        EXPECT_EQ(m_Device->newTextureWithDescriptor(desc), nullptr);
        EXPECT_FALSE(MetalLayerErrors().empty());
        desc->release();
    }
    pass->release();
    constants->release();
    texture->release();
    pvrtc->release();
    etc->release();
}

// An empty region touches nothing, even one at the texture's far edge,
// where a single pixel or block would already lie outside the storage.
TEST_F(MetalLayerTest, EmptyRegionsCopyNothing)
{
    // The regions start at the end of a row or below the last row and have no width or no height.
    // For the block formats the origins and sizes are multiples of 4, so alignment is not what is
    // being tested.
    const struct
    {
        MTLPixelFormat format;
        uint32_t size;
        MTLRegion region;
    } cases[] = {
        {MTLPixelFormatRGBA8Unorm, 4, MTLRegionMake2D(4, 3, 0, 1)},
        {MTLPixelFormatR8Unorm, 4, MTLRegionMake2D(4, 3, 0, 1)},
        {MTLPixelFormatETC2_RGB8, 8, MTLRegionMake2D(8, 4, 0, 4)},
        {MTLPixelFormatEAC_RGBA8, 8, MTLRegionMake2D(8, 4, 0, 4)},
        {MTLPixelFormatRGBA8Unorm, 4, MTLRegionMake2D(0, 4, 4, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.format));
        MTLTexture* texture = NewTexture(c.format, c.size, c.size);
        ASSERT_NE(texture, nullptr);
        // The same bytes serve as source and destination. A wrong upload would leave 0x77 in the
        // texture, and a wrong read would overwrite the 0x77 here with the zeros of a new texture.
        std::vector<uint8_t> bytes(16, 0x77);
        texture->replaceRegion(c.region, 0, bytes.data(), 16);
        texture->getBytes(bytes.data(), 16, c.region, 0);
        EXPECT_EQ(bytes, std::vector<uint8_t>(16, 0x77));
        // Bytes in the whole texture: 4 x 4 pixels give 64 for RGBA8 and 16 for R8. An 8 x 8 block
        // texture has four blocks, which is 32 bytes at 8 a block for ETC2 RGB8 and 64 at 16 a
        // block for EAC RGBA8.
        const size_t whole = c.format == MTLPixelFormatRGBA8Unorm ? 64 : c.format == MTLPixelFormatR8Unorm ? 16
                             : c.format == MTLPixelFormatETC2_RGB8  ? 32
                                                                    : 64;
        // Filled with a value other than zero, so that zeros afterwards prove that getBytes wrote
        // the whole buffer.
        std::vector<uint8_t> stored(whole, 0x11);
        const bool blocks = c.format == MTLPixelFormatETC2_RGB8 || c.format == MTLPixelFormatEAC_RGBA8;
        // Bytes per row are the total divided by the number of rows, and a block format counts
        // rows of blocks: 32 / (8 / 4) = 16 for ETC2 RGB8 and 64 / 2 = 32 for EAC RGBA8. The
        // others divide by 4, giving 16 for RGBA8 and 4 for R8.
        texture->getBytes(stored.data(), uint32_t(whole / (blocks ? c.size / 4 : c.size)),
                          MTLRegionMake2D(0, 0, c.size, c.size), 0);
        EXPECT_EQ(stored, std::vector<uint8_t>(whole, 0));
        EXPECT_TRUE(MetalLayerErrors().empty()) << MetalLayerErrors().front();
        ClearMetalLayerErrors();
        texture->release();
    }
}

// 3D textures as Metal makes them: at most 2048 a side, single-sampled,
// uncompressed colour; anything else is refused before storage is made.
TEST_F(MetalLayerTest, VolumeTexturesMetalDoesNotMakeAreRefused)
{
    // Each row breaks one rule and keeps the others. The size rows go one past the limit, 2049,
    // with the other two sides at 1.
    const struct
    {
        const char* name;
        MTLPixelFormat format;
        uint32_t width, height, depth, samples;
    } cases[] = {
        {"no depth", MTLPixelFormatRGBA8Unorm, 4, 4, 0, 1},
        {"deeper than 2048", MTLPixelFormatR8Unorm, 1, 1, 2049, 1},
        {"wider than 2048", MTLPixelFormatR8Unorm, 2049, 1, 1, 1},
        {"taller than 2048", MTLPixelFormatR8Unorm, 1, 2049, 1, 1},
        {"multisampled", MTLPixelFormatRGBA8Unorm, 4, 4, 2, 4},
        {"block-compressed", MTLPixelFormatETC2_RGB8, 8, 8, 2, 1},
        {"depth format", MTLPixelFormatDepth32Float, 4, 4, 2, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The convenience constructor describes a 2D texture; type and depth are changed
        // afterwards to make it a 3D one.
        MTLTextureDescriptor* desc =
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(c.format, c.width, c.height, false);
        desc->setTextureType(MTLTextureType3D);
        desc->setDepth(c.depth);
        desc->setSampleCount(c.samples);
        EXPECT_EQ(m_Device->newTextureWithDescriptor(desc), nullptr);
        desc->release();
        const std::vector<std::string> errors = MetalLayerErrors();
        // Exactly one error is expected, with the full text, so a refusal that came from some
        // other check would fail here.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "newTextureWithDescriptor: a 3D texture of a size, sample count or format Metal does "
                             "not make");
        ClearMetalLayerErrors();
    }
    // The largest Metal makes is accepted.
    MTLTextureDescriptor* desc = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatR8Unorm,
                                                                                          2048, 1, false);
    desc->setTextureType(MTLTextureType3D);
    // 2048 x 1 x 2048 at one byte a pixel is 4 MiB. That reaches the limit on two sides without
    // the 8 GiB a full cube would need.
    desc->setDepth(2048);
    MTLTexture* volume = m_Device->newTextureWithDescriptor(desc);
    desc->release();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->depth(), 2048u);
    EXPECT_TRUE(MetalLayerErrors().empty()) << MetalLayerErrors().front();
    volume->release();
}

// The reporter lambdas capture nothing, so they need a list at namespace scope to write to.
std::vector<std::string> gReported;

// The list keeps the first errors only and counts the rest; the reporter
// hears the first of each kind, whatever numbers it carries.
TEST_F(MetalLayerTest, ErrorsAreCappedAndEachKindIsReportedOnce)
{
    gReported.clear();
    SetMetalLayerErrorReporter([](const char* text) { gReported.push_back(text); });
    // Exactly 44 more errors than the list keeps, which is the dropped count checked below.
    const size_t total = kMetalLayerErrorsKept + 44;
    // Even numbers give a message with a changing number, odd ones a fixed text. That makes two
    // kinds: number 0 and number 1 are reported, while "vertex buffer 2 past the array" counts as
    // the same kind as number 0.
    for (size_t i = 0; i < total; ++i)
        ReportMetalLayerError(i % 2 == 0 ? "vertex buffer " + std::to_string(i) + " past the array"
                                         : std::string("a render encoder freed before endEncoding"));
    // The reporter is taken off before the checks, so nothing more can be added to the list while
    // it is compared.
    SetMetalLayerErrorReporter(nullptr);
    EXPECT_EQ(MetalLayerErrors().size(), kMetalLayerErrorsKept);
    EXPECT_EQ(MetalLayerErrorsDropped(), 44u);
    EXPECT_EQ(MetalLayerErrors().front(), "vertex buffer 0 past the array");
    EXPECT_EQ(gReported, (std::vector<std::string>{"vertex buffer 0 past the array",
                                                   "a render encoder freed before endEncoding"}));
    // A clear starts over: the kinds are reported again.
    ClearMetalLayerErrors();
    // Clearing resets the dropped count as well as the list.
    EXPECT_EQ(MetalLayerErrorsDropped(), 0u);
    SetMetalLayerErrorReporter([](const char* text) { gReported.push_back(text); });
    ReportMetalLayerError("vertex buffer 7 past the array");
    SetMetalLayerErrorReporter(nullptr);
    // The reported list was not emptied in between: two texts from the first round and one from
    // this one. The last has a kind already reported before the clear, which shows that the memory
    // of kinds was cleared too.
    EXPECT_EQ(gReported.size(), 3u);
    EXPECT_EQ(gReported.back(), "vertex buffer 7 past the array");
    ClearMetalLayerErrors();
}

TEST_F(MetalLayerTest, CompletionHandlersRunOffTheCommittingThreadBeforeTheWaitReturns)
{
    MTLCommandBuffer* buffer = m_Queue->commandBuffer();
    // The handler writes these locals by reference from another thread. They may be read, and may
    // go out of scope, only because waitUntilCompleted returns after the handler has finished.
    std::thread::id handlerThread;
    MTLCommandBuffer* seen = nullptr;
    buffer->addCompletedHandler([&](MTLCommandBuffer* b) {
        handlerThread = std::this_thread::get_id();
        seen = b;
    });
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_EQ(buffer->status(), MTLCommandBufferStatusCompleted);
    // This also proves that the handler ran at all. The thread check below would pass without it,
    // because a default thread id equals no running thread.
    EXPECT_EQ(seen, buffer);
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    buffer->release();
    EXPECT_TRUE(MetalLayerErrors().empty());
}

TEST_F(MetalLayerTest, AHandlerMayCommitButNotWaitForWhatRunsAfterIt)
{
    MTLCommandBuffer* first = m_Queue->commandBuffer();
    MTLCommandBuffer* second = m_Queue->commandBuffer();
    // Set on the layer's thread and read here only after MetalLayerWaitIdle, so a plain bool is
    // enough.
    bool secondDone = false;
    second->addCompletedHandler([&](MTLCommandBuffer*) { secondDone = true; });
    // The handler runs on the thread that would have to execute the second buffer. A wait for it
    // there could never end, so the layer records an error and returns, while the commit is
    // accepted.
    first->addCompletedHandler([&](MTLCommandBuffer*) {
        second->commit();
        second->waitUntilCompleted(); // refused, not a deadlock
        MetalLayerWaitIdle();         // refused too
        first->release();             // the GPU thread keeps it until the handlers ran
    });
    // From here on the test must not touch this buffer: its handler gives up the test's only
    // reference, possibly before commit returns.
    first->commit();
    // The handler queues the second before the first counts as done.
    MetalLayerWaitIdle();
    EXPECT_TRUE(secondDone);
    second->release();
    const std::vector<std::string> errors = MetalLayerErrors();
    // One error for each refused wait, in the order the handler made the calls.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("waitUntilCompleted from a completion handler"), std::string::npos);
    EXPECT_NE(errors[1].find("MetalLayerWaitIdle called from a completion handler"), std::string::npos);
    ClearMetalLayerErrors();
}

TEST_F(MetalLayerTest, ARefusedLibraryGivesAnErrorAndNoLibrary)
{
    // The kernel is on the second line of the source, and the failure reason has to name that
    // line, counted from 1 with the include as the first.
    NSString* source = NSString::stringWithUTF8String("#include <metal_stdlib>\nkernel void k() {}\n");
    NSError* error = nullptr;
    EXPECT_EQ(m_Device->newLibraryWithSource(source, nullptr, &error), nullptr);
    // A refused library hands its error object to the caller, who has to release it; the leak
    // check would otherwise count it.
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->localizedDescription().empty());
    EXPECT_NE(error->localizedFailureReason().find("line 2: "), std::string::npos);
    error->release();
    source->release();
}
TEST_F(MetalLayerTest, DrawablesAreTheBoundsTimesTheScaleAndNoneAtSizeZero)
{
    // The pixel size is the product cut down to a whole number, not rounded: 10.7 * 1.5 = 16.05
    // gives 16, and 3.2 * 1.5 = 4.8 gives 4. A height of 0.2 * 2 = 0.4 becomes 0, so there is no
    // drawable although the width would be 320.
    struct Row
    {
        double width, height, scale;
        uint32_t pixelsWide, pixelsHigh; // 0: no drawable
    };
    const Row rows[] = {{160, 90, 2, 320, 180}, {10.7, 3.2, 1.5, 16, 4}, {0, 90, 2, 0, 0}, {160, 0.2, 2, 0, 0}};
    // The same layer is used for all rows, so each new size also has to take effect on a layer
    // that has given out drawables before.
    CAMetalLayer* layer = new CAMetalLayer();
    layer->setDevice(m_Device);
    for (const Row& row : rows)
    {
        layer->setBounds(row.width, row.height);
        layer->setContentsScale(row.scale);
        CAMetalDrawable* drawable = layer->nextDrawable();
        if (row.pixelsWide == 0)
        {
            // A layer without area answers null, and the check after the loop shows that this is
            // not recorded as an error.
            EXPECT_EQ(drawable, nullptr) << row.width << "x" << row.height;
            continue;
        }
        ASSERT_NE(drawable, nullptr);
        EXPECT_EQ(drawable->texture()->width(), row.pixelsWide);
        EXPECT_EQ(drawable->texture()->height(), row.pixelsHigh);
        EXPECT_EQ(drawable->texture()->pixelFormat(), MTLPixelFormatBGRA8Unorm);
        EXPECT_EQ(drawable->layer(), layer);
        // nextDrawable hands over a reference, as the new... calls do, so each drawable is
        // released before the next is requested.
        drawable->release();
    }
    layer->release();
    EXPECT_TRUE(MetalLayerErrors().empty());
}

TEST_F(MetalLayerTest, APresentedDrawableIsWrittenAsAFrameAfterItsPass)
{
    TemporaryFolder folder;
    ASSERT_TRUE(SetPresentedFrameFolder(folder.Path()));
    CAMetalLayer* layer = new CAMetalLayer();
    // Neither device nor scale is set: the layer has to work with its defaults, and the written
    // image of 3 x 2 pixels shows a default scale of 1.
    layer->setBounds(3, 2);
    CAMetalDrawable* drawable = layer->nextDrawable();
    ASSERT_NE(drawable, nullptr);
    MTLCommandBuffer* buffer = m_Queue->commandBuffer();
    MTLRenderPassDescriptor* pass = new MTLRenderPassDescriptor();
    pass->colorAttachment(0)->setTexture(drawable->texture());
    pass->colorAttachment(0)->setLoadAction(MTLLoadActionClear);
    pass->colorAttachment(0)->setStoreAction(MTLStoreActionStore);
    // Red and blue differ, so the check on the image also covers channel order: the drawable
    // stores blue first, while the PNG is read back as RGBA and must begin with 255.
    pass->colorAttachment(0)->setClearColor(MTLClearColor{1, 0.5, 0, 1});
    MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass);
    ASSERT_NE(encoder, nullptr);
    encoder->endEncoding();
    encoder->release();
    // The presentation is recorded in the command buffer, so it has to come before the commit. The
    // frame is written after the pass has run, not at this call.
    buffer->presentDrawable(drawable);
    drawable->release(); // the command buffer keeps the texture
    buffer->commit();
    buffer->waitUntilCompleted();
    buffer->release();
    pass->release();
    layer->release();
    SetPresentedFrameFolder("");

    // libpng's simplified interface wants a zeroed structure with the version set before the file
    // is opened.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (folder / "frame00000.png").c_str()));
    // The output format is chosen after the header is read and before the buffer is sized: 3 x 2
    // pixels of 4 bytes make 24. The row stride of 0 passed below means rows without padding.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    // The first and last pixels are compared, so a frame that was only partly written would be
    // noticed.
    ExpectNear({pixels.begin(), pixels.begin() + 4}, {255, 128, 0, 255});
    ExpectNear({pixels.end() - 4, pixels.end()}, {255, 128, 0, 255});
    EXPECT_TRUE(MetalLayerErrors().empty());
}
} // namespace

namespace
{
// Commits `count` buffers, each clearing a 2 x 2 drawable to the colour of
// its number and presenting it, without waiting for any.
void CommitPresentedClears(MTLCommandQueue* queue, int count)
{
    // One layer gives out all the drawables, while each buffer gets its own drawable and pass
    // descriptor.
    CAMetalLayer* layer = new CAMetalLayer();
    layer->setBounds(2, 2);
    for (int i = 0; i < count; ++i)
    {
        CAMetalDrawable* drawable = layer->nextDrawable();
        MTLCommandBuffer* buffer = queue->commandBuffer();
        MTLRenderPassDescriptor* pass = new MTLRenderPassDescriptor();
        pass->colorAttachment(0)->setTexture(drawable->texture());
        pass->colorAttachment(0)->setLoadAction(MTLLoadActionClear);
        pass->colorAttachment(0)->setStoreAction(MTLStoreActionStore);
        // Dividing by 255 makes the stored red byte equal the buffer's number: buffer 7 clears to
        // red 7, with blue and alpha at 255.
        pass->colorAttachment(0)->setClearColor(MTLClearColor{i / 255.0, 0, 1, 1});
        MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass);
        encoder->endEncoding();
        encoder->release();
        buffer->presentDrawable(drawable);
        // The test's references are dropped without waiting. Once committed, the buffer has to
        // keep what it presents alive until it has run.
        drawable->release();
        buffer->commit();
        buffer->release();
        pass->release();
    }
    layer->release();
}

// The frame folder of a child process: named after the test process, which
// is the child's parent.
std::string ChildFrameFolder(bool inChild)
{
    // The parent passes false and uses its own id, the child passes true and uses its parent's, so
    // both arrive at the same folder.
    return ::testing::TempDir() + "metal-layer-exit-" + std::to_string(inChild ? getppid() : getpid());
}

// The child of a death test re-runs the test program from its start: no
// GPU thread is shared with the parent, and stopping the layer there ends
// it for that child only.
class MetalLayerExitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The flag belongs to the whole program, so the earlier style is kept and put back in
        // TearDown for the tests that follow.
        m_Style = GTEST_FLAG_GET(death_test_style);
        // In this style GoogleTest starts the program again in the child and runs this test up to
        // the death statement, SetUp included.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // A folder left by an earlier process with the same id would spoil the count. The child
        // runs this line too, but there the name is built from the child's own id, so the folder
        // it shares with the parent is not touched.
        std::filesystem::remove_all(ChildFrameFolder(false));
    }
    void TearDown() override
    {
        std::filesystem::remove_all(ChildFrameFolder(false));
        GTEST_FLAG_SET(death_test_style, m_Style);
    }

    // Counts frames from number 0 up to the first gap, so a missing frame hides the ones after it
    // and the total comes out short. The fixed zeros leave one digit for the number, which is
    // enough for up to ten frames; the tests write 8 and 5.
    static int FramesWritten()
    {
        int count = 0;
        for (int i = 0; std::filesystem::exists(ChildFrameFolder(false) + "/frame0000" + std::to_string(i) + ".png"); ++i)
            ++count;
        return count;
    }

    std::string m_Style;
};

TEST_F(MetalLayerExitTest, AProcessEndingWithBuffersInFlightStillWritesEveryPresentedFrame)
{
    // The child exits at once after committing: the layer's exit handler runs
    // the queue before the driver's libraries go, and the status is the exit's.
    EXPECT_EXIT(
        {
            SetPresentedFrameFolder(ChildFrameFolder(true));
            MTLDevice* device = MTLCreateSystemDefaultDevice();
            MTLCommandQueue* queue = device->newCommandQueue();
            CommitPresentedClears(queue, 8);
            // Let go of what the test made (the leak check runs at exit); the
            // committed buffers are the layer's until they ran.
            queue->release();
            device->release();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    // Counted in the parent, after the child has ended. The exit status of 3 alone would not show
    // that the queue was run to its end.
    EXPECT_EQ(FramesWritten(), 8);
}

TEST_F(MetalLayerExitTest, StoppingRunsWhatWasCommittedAndLaterBuffersCompleteUnexecuted)
{
    // The child's status tells which step failed: 4 if the last frame was missing when the stop
    // returned, 5 if the late buffer did not complete, skipped its handler or did not leave
    // exactly the one expected error, and 0 if all of it held.
    EXPECT_EXIT(
        {
            SetPresentedFrameFolder(ChildFrameFolder(true));
            MTLDevice* device = MTLCreateSystemDefaultDevice();
            MTLCommandQueue* queue = device->newCommandQueue();
            CommitPresentedClears(queue, 5);
            MetalLayerStopGpuThread();
            // Written before the stop returned.
            if (!std::filesystem::exists(ChildFrameFolder(true) + "/frame00004.png"))
                std::exit(4);
            ClearMetalLayerErrors();
            // A later buffer completes here, its handler run, nothing drawn.
            MTLCommandBuffer* late = queue->commandBuffer();
            bool handled = false;
            late->addCompletedHandler([&](MTLCommandBuffer*) { handled = true; });
            late->commit();
            late->waitUntilCompleted();
            const bool refused = MetalLayerErrors().size() == 1 &&
                                 MetalLayerErrors()[0].find("GPU thread was stopped") != std::string::npos;
            std::exit(handled && late->status() == MTLCommandBufferStatusCompleted && refused ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
    // Still the five frames from before the stop: the late buffer adds none.
    EXPECT_EQ(FramesWritten(), 5);
}
} // namespace
