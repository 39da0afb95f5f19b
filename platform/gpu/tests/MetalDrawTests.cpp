// The Metal layer alone drawing: raw command buffers with pipelines built
// from Metal source, executed on Mesa, read back with getBytes against
// values worked out by hand.
#include "platform/gpu/metal/MetalExecutor.h"
#include "platform/gpu/metal/MetalLayer.h"
#include "testing/MetalSourceWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The tests lean on this size: ExpectPixels and Sampled read back 32 x 32 x 4 = 4,096 bytes with a
// row pitch of 128, and the expected pixels are placed by hand from it. One NDC unit is 16 pixels,
// so x = 0 is the edge between columns 15 and 16. Changing it moves the expected pixels.
constexpr uint32_t kSize = 32;

// The slots here are a contract with the C++ below. Vertex buffer 0 is the shift, so vertex data
// goes to buffer 1; fragment buffer 0 is the constants, texture 0 and sampler 0 the image. vmain
// sets w to 1, so a vertex's z reaches the depth test undivided. fcolour scales rgb but leaves
// alpha alone, which lets a test pick the two separately.
const char* const kSource = R"(#include <metal_stdlib>
using namespace metal;
struct VIn { float3 pos [[attribute(0)]]; float2 uv [[attribute(1)]]; };
struct VOut { float4 position [[position]]; float2 uv; };
struct Colour { float scale; float3 rgb; half alpha; };
struct Shift { float2 xy; };
vertex VOut vmain(VIn i [[stage_in]], constant Shift& shift [[buffer(0)]])
{
    VOut o;
    o.position = float4(i.pos.xy + shift.xy, i.pos.z, 1.0);
    o.uv = i.uv;
    return o;
}
fragment float4 fcolour(VOut i [[stage_in]], constant Colour& c [[buffer(0)]])
{
    return float4(c.rgb * c.scale, float(c.alpha));
}
fragment float4 ftexture(VOut i [[stage_in]], texture2d<float> t [[texture(0)]], sampler s [[sampler(0)]])
{
    return t.sample(s, i.uv);
}
struct Slice { float z; };
fragment float4 fvolume(VOut i [[stage_in]], constant Slice& slice [[buffer(0)]], texture3d<float> t [[texture(0)]],
                        sampler s [[sampler(0)]])
{
    return t.sample(s, float3(i.uv, slice.z));
}
fragment float4 fcube(VOut i [[stage_in]], texturecube<float> t [[texture(0)]], sampler s [[sampler(0)]])
{
    return t.sample(s, float3(i.uv, 1.0));
}
)";

// The colour constants in Metal's layout: scale at 0, rgb at 16, the half
// alpha at 32; 48 bytes.
std::vector<uint8_t> ColourBytes(float scale, float r, float g, float b, uint16_t halfAlpha)
{
    // A float3 in a Metal constant struct is aligned to 16 and takes 16 bytes, so 4 to 15 is
    // padding and the half lands at 32. The struct's own alignment of 16 then rounds 34 up to 48.
    // The zero fill gives the padding a known value.
    std::vector<uint8_t> bytes(48, 0);
    const float rgb[3] = {r, g, b};
    std::memcpy(&bytes[0], &scale, 4);
    std::memcpy(&bytes[16], rgb, 12);
    std::memcpy(&bytes[32], &halfAlpha, 2);
    return bytes;
}
// Bits of a 16-bit float: exponent field 15, which equals the bias, and mantissa 0 give 2^0 = 1.0.
constexpr uint16_t kHalfOne = 0x3C00;
constexpr uint16_t kHalfZero = 0;

// One vertex as vmain takes it: position in bytes 0 to 11, uv in 12 to 19. Pipelines give the uv
// attribute offset 12 and take the stride from sizeof, so a field added or moved here must be
// matched in each vertex descriptor that describes this struct.
struct Vertex
{
    float x, y, z, u, v;
};

// Two triangles covering the NDC rectangle, uv (0, 0) at its top left.
std::vector<Vertex> Rect(float x0, float y0, float x1, float y1, float z)
{
    // y points up, so y1 is the top edge and goes with v = 0. Both triangles run clockwise on
    // screen: top left, top right, bottom left, then top right, bottom right, bottom left. The six
    // vertices are not indexed; tests that issue the draw themselves pass the count 6 by hand.
    return {{x0, y1, z, 0, 0}, {x1, y1, z, 1, 0}, {x0, y0, z, 0, 1},
            {x1, y1, z, 1, 0}, {x1, y0, z, 1, 1}, {x0, y0, z, 0, 1}};
}

// An expected pixel: x is the column and y the row counted from the top of the target, with its
// RGBA8 value. ExpectPixels compares it with a tolerance of 1 a channel.
struct Pixel
{
    uint32_t x, y;
    uint8_t rgba[4];
};

// The fixture gives a test its own device, queue and compiled library, and fails the test if the
// count of live layer objects differs at the end. Tests therefore release what they get from alloc
// and the new... calls, and also the strings, texture descriptors, command buffers and encoders
// that convenience methods return.
class MetalDrawTest : public ::testing::Test
{
public: // the case tables' lambdas build through a reference to the fixture
    static void SetUpTestSuite()
    {
        // Mesa takes these from the environment when it loads its driver, so they have to be set
        // before the first device is made; the suite's set-up runs ahead of SetUp. The last
        // argument replaces a value already present, so software rendering is used whatever the
        // caller's shell says.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "2", 1);
    }
    void SetUp() override
    {
        // Idle first, then clear: errors from work still running would otherwise be added after
        // the list was emptied and be blamed on this test.
        MetalLayerWaitIdle();
        ClearMetalLayerErrors();
        m_Device = MTLCreateSystemDefaultDevice();
        m_Queue = m_Device->newCommandQueue();
        // The baseline is taken after the device and queue exist and before the library does.
        // TearDown has to follow the same split: library released before the comparison, device
        // and queue after it.
        m_LiveAtStart = NSObject::LiveObjectCount();
        NSString* text = NSString::stringWithUTF8String(kSource);
        NSError* error = nullptr;
        m_Library = m_Device->newLibraryWithSource(text, nullptr, &error);
        text->release();
        // A fatal failure here makes googletest skip the test body, but TearDown still runs.
        ASSERT_NE(m_Library, nullptr) << (error ? error->localizedFailureReason() : "");
    }
    void TearDown() override
    {
        // The library is null when SetUp could not compile the source.
        if (m_Library)
            m_Library->release();
        // Command buffers hold references to what was encoded into them, so work still in flight
        // could keep objects alive and upset the count that follows.
        MetalLayerWaitIdle();
        EXPECT_EQ(NSObject::LiveObjectCount(), m_LiveAtStart) << "objects leaked by the test or the layer";
        // These two were counted in the baseline, so releasing them earlier would make the live
        // count come out too low.
        m_Queue->release();
        m_Device->release();
        ClearMetalLayerErrors();
    }

    MTLFunction* Function(const char* name)
    {
        // Looks a function up in the fixture's own library, so it finds the names in kSource and
        // not those of libraries a test compiles itself. The caller owns the result and releases
        // it.
        NSString* text = NSString::stringWithUTF8String(name);
        MTLFunction* function = m_Library->newFunctionWithName(text);
        text->release();
        return function;
    }

    MTLTexture* NewTexture(MTLPixelFormat format, uint32_t w = kSize, uint32_t h = kSize)
    {
        // The last argument asks for no mipmaps, so the texture has one level. The caller owns the
        // texture; tests of unusual formats check it for null before use.
        MTLTextureDescriptor* desc = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, w, h, false);
        MTLTexture* texture = m_Device->newTextureWithDescriptor(desc);
        desc->release();
        return texture;
    }

    // What a test may vary in a pipeline. The defaults give fcolour with no depth or stencil
    // attachment, so an empty setup fits a pass made with a colour target alone.
    struct PipelineSetup
    {
        const char* fragment = "fcolour";
        MTLPixelFormat depth = MTLPixelFormatInvalid;
        MTLPixelFormat stencil = MTLPixelFormatInvalid;
        // Called with attachment 0 after its format was set to RGBA8, so it can change blending or
        // the write mask and could replace the format as well. Left empty, the attachment keeps
        // its defaults.
        std::function<void(MTLRenderPipelineColorAttachmentDescriptor*)> colour;
    };

    MTLRenderPipelineState* Pipeline(const PipelineSetup& setup, std::string* failure = nullptr)
    {
        // Descriptor classes are found by name in the layer's bundle, and alloc alone gives a
        // usable object: no init follows anywhere in these tests. The cast is unchecked, so the
        // name and the type must agree.
        auto* desc = static_cast<MTLRenderPipelineDescriptor*>(
            MetalLayerFrameworkBundle()->classNamed("MTLRenderPipelineDescriptor")->alloc());
        MTLRenderPipelineColorAttachmentDescriptor* colour = desc->colorAttachments()->objectAtIndexedSubscript(0);
        colour->setPixelFormat(MTLPixelFormatRGBA8Unorm);
        // The hook runs after the default format is set; the other way round, the default would
        // overwrite a format the hook chose.
        if (setup.colour)
            setup.colour(colour);
        desc->setDepthAttachmentPixelFormat(setup.depth);
        desc->setStencilAttachmentPixelFormat(setup.stencil);
        MTLFunction* vertex = Function("vmain");
        MTLFunction* fragment = Function(setup.fragment);
        desc->setVertexFunction(vertex);
        desc->setFragmentFunction(fragment);
        // The descriptor is used to build the pipeline further down, so these early releases rely
        // on it holding its own references.
        vertex->release();
        fragment->release();
        auto* layout = static_cast<MTLVertexDescriptor*>(MetalLayerFrameworkBundle()->classNamed("MTLVertexDescriptor")->alloc());
        layout->attribute(0)->setFormat(MTLVertexFormatFloat3);
        // Both attributes come from buffer 1 because vmain's shift constants occupy buffer 0 in
        // the same table of vertex buffers.
        layout->attribute(0)->setBufferIndex(1);
        layout->attribute(1)->setFormat(MTLVertexFormatFloat2);
        // Three position floats come first, 3 x 4 = 12 bytes.
        layout->attribute(1)->setOffset(12);
        layout->attribute(1)->setBufferIndex(1);
        layout->layout(1)->setStride(sizeof(Vertex));
        desc->setVertexDescriptor(layout);
        layout->release();
        NSError* error = nullptr;
        MTLRenderPipelineState* pipeline = m_Device->newRenderPipelineStateWithDescriptor(desc, &error);
        desc->release();
        // A refused pipeline is either handed to the caller as text or counted as a non-fatal
        // failure, so the method still reaches its return. The error belongs to this method, and
        // it is released on both paths to keep the live count level.
        if (error)
        {
            if (failure)
                *failure = error->localizedFailureReason();
            else
                ADD_FAILURE() << error->localizedFailureReason();
            error->release();
        }
        return pipeline;
    }

    // Builds a state that treats both faces alike: the one stencil descriptor serves front and
    // back, so a triangle's winding cannot change the outcome. The descriptor stays the caller's
    // to release, and the caller owns the state returned.
    MTLDepthStencilState* DepthStencil(MTLCompareFunction depth, bool write, MTLStencilDescriptor* stencil = nullptr)
    {
        auto* desc = static_cast<MTLDepthStencilDescriptor*>(
            MetalLayerFrameworkBundle()->classNamed("MTLDepthStencilDescriptor")->alloc());
        desc->setDepthCompareFunction(depth);
        desc->setDepthWriteEnabled(write);
        desc->setFrontFaceStencil(stencil);
        desc->setBackFaceStencil(stencil);
        MTLDepthStencilState* state = m_Device->newDepthStencilStateWithDescriptor(desc);
        desc->release();
        return state;
    }

    // Draws the vertices (from a buffer at vertex index 1) with the colour
    // constants and the shift.
    void Draw(MTLRenderCommandEncoder* e, const std::vector<Vertex>& vertices, const std::vector<uint8_t>& colour,
              float shiftX = 0.0f, float shiftY = 0.0f)
    {
        // A new buffer is made for each draw, so two draws in one encoder keep separate vertices.
        // The encoder must already have a pipeline whose layout reads Vertex from buffer 1; the
        // texture-sampling tests bind their data by hand instead.
        MTLBuffer* buffer = m_Device->newBufferWithBytes(vertices.data(), vertices.size() * sizeof(Vertex), 0);
        e->setVertexBuffer(buffer, 0, 1);
        buffer->release(); // the command buffer keeps it
        const float shift[2] = {shiftX, shiftY};
        // vmain reads the shift even when it is zero, so it is bound for each draw.
        e->setVertexBytes(shift, sizeof shift, 0);
        e->setFragmentBytes(colour.data(), uint32_t(colour.size()), 0);
        // The whole vector is drawn as separate triangles, so its size should be a multiple of
        // three.
        e->drawPrimitives(MTLPrimitiveTypeTriangle, 0, uint32_t(vertices.size()));
    }

    // Attachment 0 is set to clear on load and to store at the end. A pass with no draws therefore
    // still writes the clear colour, and a pass used twice starts afresh both times. The caller
    // owns the result and may change the attachment before encoding, as the multisample test does.
    MTLRenderPassDescriptor* Pass(MTLTexture* colour, MTLClearColor clear, MTLTexture* depth = nullptr,
                                  MTLTexture* stencil = nullptr, double clearDepth = 1.0)
    {
        auto* pass = static_cast<MTLRenderPassDescriptor*>(
            MetalLayerFrameworkBundle()->classNamed("MTLRenderPassDescriptor")->alloc());
        pass->colorAttachment(0)->setTexture(colour);
        pass->colorAttachment(0)->setLoadAction(MTLLoadActionClear);
        pass->colorAttachment(0)->setClearColor(clear);
        pass->colorAttachment(0)->setStoreAction(MTLStoreActionStore);
        if (depth)
        {
            // No store action is set for depth, and none for stencil below, because the tests
            // judge both through the colour they let through and do not read them back.
            pass->depthAttachment()->setTexture(depth);
            pass->depthAttachment()->setLoadAction(MTLLoadActionClear);
            pass->depthAttachment()->setClearDepth(clearDepth);
        }
        // For a combined format the caller passes the same texture as depth and stencil. Stencil
        // is cleared to 0, so a draw testing for reference 1 fails wherever nothing was written.
        if (stencil)
        {
            pass->stencilAttachment()->setTexture(stencil);
            pass->stencilAttachment()->setLoadAction(MTLLoadActionClear);
            pass->stencilAttachment()->setClearStencil(0);
        }
        return pass;
    }

    void ExpectPixels(MTLTexture* texture, const std::vector<Pixel>& pixels)
    {
        // The texture must be a 32 x 32 target of four bytes a pixel, and the command buffer that
        // drew it must have finished. Pixel (3, 2) starts at byte (2 x 32 + 3) x 4 = 268. The
        // tolerance of 1 covers rounding: half of 255 is 127.5, which may be stored as 127 or 128.
        std::vector<uint8_t> bytes(kSize * kSize * 4);
        texture->getBytes(bytes.data(), kSize * 4, MTLRegionMake2D(0, 0, kSize, kSize), 0);
        for (const Pixel& p : pixels)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(bytes[(p.y * kSize + p.x) * 4 + c], p.rgba[c], 1)
                    << "pixel (" << p.x << ", " << p.y << ") channel " << c;
    }

    // The texture drawn over a whole target with nearest sampling; the
    // target's RGBA8 bytes.
    std::vector<uint8_t> Sampled(MTLTexture* texture, const char* fragment = "ftexture",
                                 const std::vector<uint8_t>& fragmentBytes = {})
    {
        // Runs a whole pass of its own, from target to readback, so it cannot be called inside
        // another encoder. The texture stays the caller's. The clear to opaque black is part of
        // the result: when the layer skips the draw, that is what comes back.
        MTLTexture* target = NewTexture(MTLPixelFormatRGBA8Unorm);
        MTLRenderPassDescriptor* pass = Pass(target, MTLClearColor{0, 0, 0, 1});
        MTLCommandBuffer* buffer = m_Queue->commandBuffer();
        MTLRenderCommandEncoder* e = buffer->renderCommandEncoderWithDescriptor(pass);
        PipelineSetup setup;
        setup.fragment = fragment;
        MTLRenderPipelineState* pipeline = Pipeline(setup);
        // ftexture takes no constants, so the default binds nothing at fragment buffer 0. fvolume
        // needs its slice there.
        if (!fragmentBytes.empty())
            e->setFragmentBytes(fragmentBytes.data(), uint32_t(fragmentBytes.size()), 0);
        e->setRenderPipelineState(pipeline);
        pipeline->release();
        // An untouched Metal sampler descriptor means nearest filtering and clamping to the edge.
        // With a 2 x 2 texture each texel then fills a 16 x 16 quarter of the target with no
        // blending at the seams.
        auto* samplerDesc =
            static_cast<MTLSamplerDescriptor*>(MetalLayerFrameworkBundle()->classNamed("MTLSamplerDescriptor")->alloc());
        MTLSamplerState* sampler = m_Device->newSamplerStateWithDescriptor(samplerDesc);
        samplerDesc->release();
        e->setFragmentTexture(texture, 0);
        e->setFragmentSamplerState(sampler, 0);
        sampler->release();
        // The rectangle covers the target with uv (0, 0) at the top left, so target pixel (x, y)
        // samples at ((x + 0.5) / 32, (y + 0.5) / 32).
        const std::vector<Vertex> full = Rect(-1, -1, 1, 1, 0.5f);
        MTLBuffer* vertices = m_Device->newBufferWithBytes(full.data(), full.size() * sizeof(Vertex), 0);
        const float shift[2] = {0, 0};
        e->setVertexBytes(shift, sizeof shift, 0);
        e->setVertexBuffer(vertices, 0, 1);
        vertices->release();
        e->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 6);
        e->endEncoding();
        e->release();
        buffer->commit();
        // The readback below needs the finished pixels, so the wait must come before getBytes.
        buffer->waitUntilCompleted();
        buffer->release();
        pass->release();
        std::vector<uint8_t> bytes(kSize * kSize * 4);
        target->getBytes(bytes.data(), kSize * 4, MTLRegionMake2D(0, 0, kSize, kSize), 0);
        target->release();
        return bytes;
    }

    MTLDevice* m_Device = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
    MTLLibrary* m_Library = nullptr;
    // Live layer objects counted in SetUp with the device and queue included; TearDown expects the
    // same number.
    int m_LiveAtStart = 0;
};

// One pass of the table test. The loop makes the target, the pass and the encoder, so a case holds
// just the commands that go between them and the pixels that must result.
struct DrawCase
{
    const char* name;
    MTLPixelFormat depthFormat; // Invalid: no depth or stencil target
    // Runs on an open encoder and must leave it open, since the loop ends it. It releases what it
    // creates, either straight after binding or once the draws are encoded.
    std::function<void(MetalDrawTest&, MTLRenderCommandEncoder*)> encode;
    std::vector<Pixel> expected;
};

TEST_F(MetalDrawTest, RawCommandBuffersGiveTheirPixels)
{
    const MTLClearColor black{0, 0, 0, 1};
    // The cases' lambdas capture this by reference, so it has to outlive the loop that runs them.
    const std::vector<Vertex> full = Rect(-1, -1, 1, 1, 0.5f);
    const std::vector<DrawCase> cases = {
        {"a clear", MTLPixelFormatInvalid, [](MetalDrawTest&, MTLRenderCommandEncoder*) {},
         {{0, 0, {0, 0, 0, 255}}, {31, 31, {0, 0, 0, 255}}}},
        {"a constant-buffer rectangle in the top half, row 0 on top", MTLPixelFormatInvalid,
         [](MetalDrawTest& t, MTLRenderCommandEncoder* e) {
             MTLRenderPipelineState* pipeline = t.Pipeline({});
             e->setRenderPipelineState(pipeline);
             pipeline->release();
             // Constants from a buffer at an offset, indices from a buffer.
             const std::vector<Vertex> quad = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 0, 0}, {-1, 0, 0.5f, 0, 0}, {1, 0, 0.5f, 0, 0}};
             MTLBuffer* vertices = t.m_Device->newBufferWithBytes(quad.data(), quad.size() * sizeof(Vertex), 0);
             // The struct sits at byte 256 and ends at 304, inside the 512. Binding with offset
             // 256 then tests that the layer adds the offset and does not read from the start of
             // the buffer.
             MTLBuffer* constants = t.m_Device->newBufferWithLength(512, 0);
             // Scaled by 0.5 the colour is (0.5, 0.25, 0.125), which is 127.5, 63.75 and 31.875 of
             // 255, or 128, 64 and 32 after rounding. Alpha is not scaled and gives 255.
             const std::vector<uint8_t> colour = ColourBytes(0.5f, 1.0f, 0.5f, 0.25f, kHalfOne);
             std::memcpy(static_cast<uint8_t*>(constants->contents()) + 256, colour.data(), colour.size());
             // Corners 0 and 1 are the top edge, 2 and 3 the bottom edge at y = 0. The triangles
             // share the diagonal 1 to 2 and both run clockwise. They fill rows 0 to 15, so row 14
             // is coloured and row 17 keeps the clear.
             const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
             MTLBuffer* indexBuffer = t.m_Device->newBufferWithBytes(indices, sizeof indices, 0);
             const float shift[2] = {0, 0};
             e->setVertexBytes(shift, sizeof shift, 0);
             e->setVertexBuffer(vertices, 0, 1);
             e->setFragmentBuffer(constants, 256, 0);
             e->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, indexBuffer, 0);
             vertices->release();
             constants->release();
             indexBuffer->release();
         },
         {{3, 2, {128, 64, 32, 255}}, {28, 14, {128, 64, 32, 255}}, {3, 17, {0, 0, 0, 255}}, {28, 30, {0, 0, 0, 255}}}},
        {"One/One blend adds to the target", MTLPixelFormatInvalid,
         [&](MetalDrawTest& t, MTLRenderCommandEncoder* e) {
             PipelineSetup setup;
             // The factors alone are set; the blend operation keeps its default, which in Metal is
             // Add.
             setup.colour = [](MTLRenderPipelineColorAttachmentDescriptor* c) {
                 c->setBlendingEnabled(true);
                 c->setSourceRGBBlendFactor(MTLBlendFactorOne);
                 c->setDestinationRGBBlendFactor(MTLBlendFactorOne);
                 c->setSourceAlphaBlendFactor(MTLBlendFactorOne);
                 c->setDestinationAlphaBlendFactor(MTLBlendFactorOne);
             };
             MTLRenderPipelineState* pipeline = t.Pipeline(setup);
             e->setRenderPipelineState(pipeline);
             pipeline->release();
             // Over the cleared black this leaves (64, 128, 0) everywhere. The second draw adds
             // (64, 0, 128) on the left half. Alpha is 0 in both so that the sum stays at 255
             // without needing a clamp.
             t.Draw(e, full, ColourBytes(1.0f, 0.25f, 0.5f, 0.0f, kHalfZero));
             t.Draw(e, Rect(-1, -1, 0, 1, 0.5f), ColourBytes(1.0f, 0.25f, 0.0f, 0.5f, kHalfZero));
         },
         // 64 + 64 = 128 on the left half; alpha 255 + 0 stays.
         {{5, 5, {128, 128, 128, 255}}, {26, 5, {64, 128, 0, 255}}}},
        {"an overlap under depth Less, with clip z 0..1", MTLPixelFormatDepth32Float,
         [&](MetalDrawTest& t, MTLRenderCommandEncoder* e) {
             PipelineSetup setup;
             setup.depth = MTLPixelFormatDepth32Float;
             MTLRenderPipelineState* pipeline = t.Pipeline(setup);
             // Less with depth writes on: the first draw must record its 0.4, or the last one
             // could not be hidden behind it. Were clip z taken as -1..1, 0.4 would become 0.7 and
             // fail against the cleared 0.5.
             MTLDepthStencilState* less = t.DepthStencil(MTLCompareFunctionLess, true);
             e->setRenderPipelineState(pipeline);
             e->setDepthStencilState(less);
             pipeline->release();
             less->release();
             // Cleared to 0.5: z 0.4 passes only when 0..1 maps to the
             // whole depth range.
             t.Draw(e, Rect(-1, -1, 0, 1, 0.4f), ColourBytes(1.0f, 1, 0, 0, kHalfOne));
             // Green at 0.6 loses on both halves, against the stored 0.4 on the left and the
             // cleared 0.5 on the right, so it must not show at all.
             t.Draw(e, Rect(-1, -1, 1, 1, 0.6f), ColourBytes(1.0f, 0, 1, 0, kHalfOne));
             // Blue at 0.45 is behind 0.4 on the left and in front of 0.5 on the right. The left
             // half stays red and the right turns blue.
             t.Draw(e, Rect(-1, -1, 1, 1, 0.45f), ColourBytes(1.0f, 0, 0, 1, kHalfOne));
         },
         {{5, 5, {255, 0, 0, 255}}, {26, 26, {0, 0, 255, 255}}}},
        {"stencil written by one draw masks the next", MTLPixelFormatDepth32Float_Stencil8,
         [&](MetalDrawTest& t, MTLRenderCommandEncoder* e) {
             PipelineSetup mask;
             // The format holds depth and stencil together and the pass attaches one texture as
             // both, so the pipeline names it for both attachments.
             mask.depth = mask.stencil = MTLPixelFormatDepth32Float_Stencil8;
             // With colour writes off the mask draw changes the stencil alone. Its red would
             // otherwise reach the left half.
             mask.colour = [](MTLRenderPipelineColorAttachmentDescriptor* c) { c->setWriteMask(MTLColorWriteMaskNone); };
             PipelineSetup draw;
             draw.depth = draw.stencil = MTLPixelFormatDepth32Float_Stencil8;
             MTLRenderPipelineState* maskPipeline = t.Pipeline(mask);
             MTLRenderPipelineState* drawPipeline = t.Pipeline(draw);
             auto* replace = static_cast<MTLStencilDescriptor*>(MetalLayerFrameworkBundle()->classNamed("MTLStencilDescriptor")->alloc());
             // Comparing Always and replacing on pass writes the reference value wherever the mask
             // rectangle covers a pixel.
             replace->setStencilCompareFunction(MTLCompareFunctionAlways);
             replace->setDepthStencilPassOperation(MTLStencilOperationReplace);
             auto* equal = static_cast<MTLStencilDescriptor*>(MetalLayerFrameworkBundle()->classNamed("MTLStencilDescriptor")->alloc());
             equal->setStencilCompareFunction(MTLCompareFunctionEqual);
             // Depth is kept out of the case in both states: the comparison always passes and
             // nothing is written, so the stencil alone decides.
             MTLDepthStencilState* write = t.DepthStencil(MTLCompareFunctionAlways, false, replace);
             MTLDepthStencilState* test = t.DepthStencil(MTLCompareFunctionAlways, false, equal);
             e->setRenderPipelineState(maskPipeline);
             e->setDepthStencilState(write);
             // The reference serves both draws. The first writes 1 on the left half; the second,
             // testing Equal, finds 1 there and the cleared 0 on the right. It is not set again
             // after the state changes, so it must survive that change.
             e->setStencilReferenceValue(1);
             t.Draw(e, Rect(-1, -1, 0, 1, 0.5f), ColourBytes(1.0f, 1, 0, 0, kHalfOne));
             e->setRenderPipelineState(drawPipeline);
             e->setDepthStencilState(test);
             t.Draw(e, full, ColourBytes(1.0f, 0, 1, 0, kHalfOne));
             // The list of base pointers lets objects of different classes share one loop. The
             // draws are encoded but not yet executed here, so the encoder or its command buffer
             // must hold what it still needs.
             for (NSObject* o : std::initializer_list<NSObject*>{maskPipeline, drawPipeline, replace, equal, write, test})
                 o->release();
         },
         {{5, 5, {0, 255, 0, 255}}, {26, 5, {0, 0, 0, 255}}}},
        {"viewport and scissor in Metal's top-left pixels", MTLPixelFormatInvalid,
         [&](MetalDrawTest& t, MTLRenderCommandEncoder* e) {
             MTLRenderPipelineState* pipeline = t.Pipeline({});
             e->setRenderPipelineState(pipeline);
             pipeline->release();
             // The full rectangle is squeezed into columns 16 to 31, and the scissor below cuts it
             // to rows 0 to 7. Of the three pixels checked, (20, 2) is inside both, (20, 12) is
             // outside the scissor and (10, 2) outside the viewport. With the origin at the bottom
             // left the scissor would keep rows 24 to 31 instead.
             e->setViewport(MTLViewport{16, 0, 16, 32, 0, 1}); // the right half
             e->setScissorRect(MTLScissorRect{0, 0, 32, 8});   // the top 8 rows
             t.Draw(e, full, ColourBytes(1, 0, 1, 0, kHalfOne));
         },
         {{20, 2, {0, 255, 0, 255}}, {20, 12, {0, 0, 0, 255}}, {10, 2, {0, 0, 0, 255}}}},
        {"back faces culled; clockwise in Metal is front", MTLPixelFormatInvalid,
         [&](MetalDrawTest& t, MTLRenderCommandEncoder* e) {
             MTLRenderPipelineState* pipeline = t.Pipeline({});
             e->setRenderPipelineState(pipeline);
             pipeline->release();
             // Culling and winding go together: with clockwise set as front, a counter-clockwise
             // triangle is a back face and must leave the clear.
             e->setCullMode(MTLCullModeBack);
             e->setFrontFacingWinding(MTLWindingClockwise);
             // Left: clockwise (top-left, top-right, bottom-left with y up); right: the reverse.
             t.Draw(e, {{-1, 1, 0.5f, 0, 0}, {0, 1, 0.5f, 0, 0}, {-1, -1, 0.5f, 0, 0}}, ColourBytes(1, 1, 1, 1, kHalfOne));
             // Top middle, bottom middle, top right runs counter-clockwise. Pixel (18, 2) lies
             // inside this triangle, so black there means it was culled and not merely missed.
             t.Draw(e, {{0, 1, 0.5f, 0, 0}, {0, -1, 0.5f, 0, 0}, {1, 1, 0.5f, 0, 0}}, ColourBytes(1, 1, 1, 1, kHalfOne));
         },
         {{2, 2, {255, 255, 255, 255}}, {18, 2, {0, 0, 0, 255}}}},
        {"a sampled texture keeps its row 0 on top", MTLPixelFormatInvalid,
         [&](MetalDrawTest& t, MTLRenderCommandEncoder* e) {
             PipelineSetup setup;
             setup.fragment = "ftexture";
             MTLRenderPipelineState* pipeline = t.Pipeline(setup);
             e->setRenderPipelineState(pipeline);
             pipeline->release();
             MTLTexture* texture = t.NewTexture(MTLPixelFormatRGBA8Unorm, 2, 2);
             // Red and green are row 0, blue and white row 1, at 8 bytes a row. With four
             // different colours a flip in x or in y would each put a wrong colour at the checked
             // pixels.
             const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
             texture->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 0, texels, 8);
             auto* samplerDesc = static_cast<MTLSamplerDescriptor*>(MetalLayerFrameworkBundle()->classNamed("MTLSamplerDescriptor")->alloc());
             MTLSamplerState* sampler = t.m_Device->newSamplerStateWithDescriptor(samplerDesc);
             samplerDesc->release();
             e->setFragmentTexture(texture, 0);
             e->setFragmentSamplerState(sampler, 0);
             texture->release();
             sampler->release();
             MTLBuffer* buffer = t.m_Device->newBufferWithBytes(full.data(), full.size() * sizeof(Vertex), 0);
             const float shift[2] = {0, 0};
             e->setVertexBytes(shift, sizeof shift, 0);
             e->setVertexBuffer(buffer, 0, 1);
             buffer->release();
             e->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 6);
         },
         {{3, 3, {255, 0, 0, 255}}, {28, 3, {0, 255, 0, 255}}, {3, 28, {0, 0, 255, 255}}, {28, 28, {255, 255, 255, 255}}}},
    };
    for (const DrawCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        MTLTexture* target = NewTexture(MTLPixelFormatRGBA8Unorm);
        // Null for a case without depth; Pass then leaves the depth attachment unset and the
        // release at the end of the loop is skipped.
        MTLTexture* depth = c.depthFormat != MTLPixelFormatInvalid ? NewTexture(c.depthFormat) : nullptr;
        // The clear depth depends on the format: 0.5 for plain Depth32Float, which the overlap
        // case needs, and 1.0 otherwise.
        MTLRenderPassDescriptor* pass =
            Pass(target, black, depth, c.depthFormat == MTLPixelFormatDepth32Float_Stencil8 ? depth : nullptr,
                 c.depthFormat == MTLPixelFormatDepth32Float ? 0.5 : 1.0);
        MTLCommandBuffer* buffer = m_Queue->commandBuffer();
        MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass);
        ASSERT_NE(encoder, nullptr);
        c.encode(*this, encoder);
        encoder->endEncoding();
        encoder->release();
        buffer->commit();
        buffer->waitUntilCompleted();
        buffer->release();
        // googletest evaluates the streamed message only when the check fails, so front() is not
        // reached on an empty list.
        EXPECT_TRUE(MetalLayerErrors().empty()) << MetalLayerErrors().front();
        // Errors are kept in one list for the whole layer; emptying it here stops one case's
        // failure from spreading to the next.
        ClearMetalLayerErrors();
        ExpectPixels(target, c.expected);
        pass->release();
        target->release();
        if (depth)
            depth->release();
    }
}

TEST_F(MetalDrawTest, DrawsTheLayerCannotRunAreSkippedWithAnError)
{
    MTLTexture* target = NewTexture(MTLPixelFormatRGBA8Unorm);
    // Blue differs from the red that the misuses try to draw, so a draw that was run by mistake
    // shows at once. The pass is shared by the cases, and its clear on load wipes the target for
    // each.
    MTLRenderPassDescriptor* pass = Pass(target, MTLClearColor{0, 0, 1, 1});
    MTLRenderPipelineState* pipeline = Pipeline({});
    PipelineSetup withDepth;
    withDepth.depth = MTLPixelFormatDepth32Float;
    MTLRenderPipelineState* depthPipeline = Pipeline(withDepth);
    const std::vector<Vertex> full = Rect(-1, -1, 1, 1, 0.5f);
    const std::vector<uint8_t> red = ColourBytes(1, 1, 0, 0, kHalfOne);
    // A way to misuse the encoder and a piece of the message it must cause. Only a fragment of the
    // text is matched, so the wording around it may change.
    struct Misuse
    {
        const char* name;
        std::function<void(MTLRenderCommandEncoder*)> encode;
        const char* error;
    };
    // The lambdas capture the pipelines, the vertices and the constants by reference, so those are
    // released after the loop.
    const Misuse misuses[] = {
        {"fill mode lines",
         [&](MTLRenderCommandEncoder* e) {
             e->setRenderPipelineState(pipeline);
             e->setTriangleFillMode(MTLTriangleFillModeLines);
             Draw(e, full, red);
         },
         "fill mode Lines"},
        {"constants shorter than the struct",
         [&](MTLRenderCommandEncoder* e) {
             e->setRenderPipelineState(pipeline);
             MTLBuffer* vertices = m_Device->newBufferWithBytes(full.data(), full.size() * sizeof(Vertex), 0);
             e->setVertexBuffer(vertices, 0, 1);
             vertices->release();
             const float shift[2] = {0, 0};
             e->setVertexBytes(shift, sizeof shift, 0);
             // 40 bytes do reach past the alpha at 32, but the struct is 48 bytes long. The
             // refusal therefore shows that the length is checked against the whole struct and not
             // against the last field in use.
             e->setFragmentBytes(red.data(), 40, 0);
             e->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 6);
         },
         "fragment buffer 0"},
        {"vertices past the buffer",
         [&](MTLRenderCommandEncoder* e) {
             e->setRenderPipelineState(pipeline);
             MTLBuffer* vertices = m_Device->newBufferWithBytes(full.data(), full.size() * sizeof(Vertex), 0);
             e->setVertexBuffer(vertices, 0, 1);
             vertices->release();
             const float shift[2] = {0, 0};
             e->setVertexBytes(shift, sizeof shift, 0);
             e->setFragmentBytes(red.data(), uint32_t(red.size()), 0);
             // Starting at vertex 3, six vertices mean 3 to 8, which end at byte 9 x 20 = 180,
             // while the buffer holds six vertices in 120 bytes. The count alone would fit; the
             // start is what takes it over.
             e->drawPrimitives(MTLPrimitiveTypeTriangle, 3, 6);
         },
         "read past the buffer"},
        {"a pipeline with a depth format the pass lacks",
         [&](MTLRenderCommandEncoder* e) {
             // The pipeline was built for a Depth32Float attachment and this pass has a colour
             // target alone.
             e->setRenderPipelineState(depthPipeline);
             Draw(e, full, red);
         },
         "depth or stencil format"},
    };
    for (const Misuse& m : misuses)
    {
        SCOPED_TRACE(m.name);
        // Each case leaves one error behind, so the list is emptied before the next. TearDown
        // clears the last.
        ClearMetalLayerErrors();
        MTLCommandBuffer* buffer = m_Queue->commandBuffer();
        MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass);
        m.encode(encoder);
        encoder->endEncoding();
        encoder->release();
        buffer->commit();
        buffer->waitUntilCompleted();
        buffer->release();
        const std::vector<std::string> errors = MetalLayerErrors();
        // Exactly one error is wanted: the misuse is reported once and sets off no second
        // complaint. The check is fatal because the next line reads element 0.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(m.error), std::string::npos) << errors[0];
        ExpectPixels(target, {{16, 16, {0, 0, 255, 255}}}); // nothing drawn over the clear
    }
    pipeline->release();
    depthPipeline->release();
    pass->release();
    target->release();
}

TEST_F(MetalDrawTest, PipelinesRefuseWhatTheFunctionsCannotMeet)
{
    // The vertex function's output lacks what this fragment function reads.
    const char* other = "#include <metal_stdlib>\nusing namespace metal;\n"
                        "struct Out { float4 p [[position]]; float3 normal; };\n"
                        "fragment float4 fnormal(Out i [[stage_in]]) { return float4(i.normal, 1.0); }\n";
    // The odd fragment function compiles by itself; its stage_in can be compared with a vertex
    // function's output only when a pipeline joins the two. That is why the library must be
    // accepted here and the refusal comes later.
    NSString* text = NSString::stringWithUTF8String(other);
    MTLLibrary* library = m_Device->newLibraryWithSource(text, nullptr, nullptr);
    text->release();
    ASSERT_NE(library, nullptr);
    NSString* name = NSString::stringWithUTF8String("fnormal");
    MTLFunction* fnormal = library->newFunctionWithName(name);
    name->release();
    // The function is used after its library has been released, so it must keep alive what it
    // needs from it.
    library->release();

    auto* desc = static_cast<MTLRenderPipelineDescriptor*>(
        MetalLayerFrameworkBundle()->classNamed("MTLRenderPipelineDescriptor")->alloc());
    desc->colorAttachments()->objectAtIndexedSubscript(0)->setPixelFormat(MTLPixelFormatRGBA8Unorm);
    MTLFunction* vertex = Function("vmain");
    desc->setVertexFunction(vertex);
    desc->setFragmentFunction(fnormal);
    NSError* error = nullptr;
    // A refusal has two parts, a null pipeline and an error for the caller to release. No vertex
    // descriptor is set at this point either, yet the error must name the unmatched input.
    EXPECT_EQ(m_Device->newRenderPipelineStateWithDescriptor(desc, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->localizedFailureReason().find("'normal'"), std::string::npos) << error->localizedFailureReason();
    error->release();

    // Without a vertex descriptor the attributes have no format.
    MTLFunction* fcolour = Function("fcolour");
    desc->setFragmentFunction(fcolour);
    // Reset so that the check below sees an error from this call and not the pointer released
    // above.
    error = nullptr;
    EXPECT_EQ(m_Device->newRenderPipelineStateWithDescriptor(desc, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->localizedFailureReason().find("vertex attribute 0"), std::string::npos);
    error->release();

    // Two targets blended differently: ES 3.0 has one blend state.
    auto* layout = static_cast<MTLVertexDescriptor*>(MetalLayerFrameworkBundle()->classNamed("MTLVertexDescriptor")->alloc());
    // These lines fill what the last refusal complained about, so the next one can only come from
    // the attachments. Nothing is drawn with this layout.
    layout->attribute(0)->setFormat(MTLVertexFormatFloat3);
    layout->attribute(0)->setBufferIndex(1);
    layout->attribute(1)->setFormat(MTLVertexFormatFloat2);
    layout->attribute(1)->setBufferIndex(1);
    layout->layout(1)->setStride(sizeof(Vertex));
    desc->setVertexDescriptor(layout);
    layout->release();
    MTLRenderPipelineColorAttachmentDescriptor* second = desc->colorAttachments()->objectAtIndexedSubscript(1);
    second->setPixelFormat(MTLPixelFormatRGBA8Unorm);
    // Attachment 0 has blending off and attachment 1 has it on, which one shared blend state
    // cannot express.
    second->setBlendingEnabled(true);
    error = nullptr;
    EXPECT_EQ(m_Device->newRenderPipelineStateWithDescriptor(desc, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->localizedFailureReason().find("colour attachment 1"), std::string::npos);
    error->release();
    // The same descriptor must be accepted once the two attachments agree, which shows that the
    // difference in blending was the sole reason for the refusal.
    second->setBlendingEnabled(false);
    MTLRenderPipelineState* both = m_Device->newRenderPipelineStateWithDescriptor(desc, nullptr);
    EXPECT_NE(both, nullptr);
    if (both)
        both->release();
    // The descriptor was changed and reused for all four attempts, so it and the functions are
    // released only at the end.
    for (NSObject* o : std::initializer_list<NSObject*>{desc, vertex, fnormal, fcolour})
        o->release();
}
TEST_F(MetalDrawTest, TheFixedFunctionTextDrawsItsVertexColours)
{
    // The generator's unlit text: pos float4 at attribute 0, colour bytes at
    // attribute 1, mvp the first of the 1,424 vertex constant bytes.
    NSString* text = NSString::stringWithUTF8String(metal_samples::FixedFunctionSource({}).c_str());
    MTLLibrary* library = m_Device->newLibraryWithSource(text, nullptr, nullptr);
    text->release();
    ASSERT_NE(library, nullptr);
    // Function searches the fixture's library, so this test needs a lookup of its own. The lambda
    // holds a plain pointer and must not be called after the library is released below.
    auto function = [library](const char* name) {
        NSString* n = NSString::stringWithUTF8String(name);
        MTLFunction* f = library->newFunctionWithName(n);
        n->release();
        return f;
    };
    auto* desc = static_cast<MTLRenderPipelineDescriptor*>(
        MetalLayerFrameworkBundle()->classNamed("MTLRenderPipelineDescriptor")->alloc());
    desc->colorAttachments()->objectAtIndexedSubscript(0)->setPixelFormat(MTLPixelFormatRGBA8Unorm);
    MTLFunction* vertex = function("ffpMtlVProgMain");
    MTLFunction* fragment = function("ffpMtlFShaderMain");
    desc->setVertexFunction(vertex);
    desc->setFragmentFunction(fragment);
    auto* layout = static_cast<MTLVertexDescriptor*>(MetalLayerFrameworkBundle()->classNamed("MTLVertexDescriptor")->alloc());
    layout->attribute(0)->setFormat(MTLVertexFormatFloat4);
    layout->attribute(0)->setBufferIndex(1);
    // The format turns each colour byte into 0..1, so 255 arrives as 1.0. The bytes follow the 16
    // of the float4 position, and 16 + 4 gives the stride of 20.
    layout->attribute(1)->setFormat(MTLVertexFormatUChar4Normalized);
    layout->attribute(1)->setOffset(16);
    layout->attribute(1)->setBufferIndex(1);
    layout->layout(1)->setStride(20);
    desc->setVertexDescriptor(layout);
    NSError* error = nullptr;
    MTLRenderPipelineState* pipeline = m_Device->newRenderPipelineStateWithDescriptor(desc, &error);
    ASSERT_NE(pipeline, nullptr) << (error ? error->localizedFailureReason() : "");
    for (NSObject* o : std::initializer_list<NSObject*>{desc, layout, vertex, fragment, library})
        o->release();

    // Matches the layout above byte for byte: 16 bytes of position, 4 of colour, no padding, 20 in
    // all.
    struct FfpVertex
    {
        float x, y, z, w;
        uint8_t rgba[4];
    };
    // Left half red, right half green (a quad of four triangles' worth).
    const FfpVertex vertices[12] = {
        {-1, 1, 0.5f, 1, {255, 0, 0, 255}}, {0, 1, 0.5f, 1, {255, 0, 0, 255}}, {-1, -1, 0.5f, 1, {255, 0, 0, 255}},
        {0, 1, 0.5f, 1, {255, 0, 0, 255}},  {0, -1, 0.5f, 1, {255, 0, 0, 255}}, {-1, -1, 0.5f, 1, {255, 0, 0, 255}},
        {0, 1, 0.5f, 1, {0, 255, 0, 255}},  {1, 1, 0.5f, 1, {0, 255, 0, 255}},  {0, -1, 0.5f, 1, {0, 255, 0, 255}},
        {1, 1, 0.5f, 1, {0, 255, 0, 255}},  {1, -1, 0.5f, 1, {0, 255, 0, 255}},  {0, -1, 0.5f, 1, {0, 255, 0, 255}}};
    // 1,424 bytes are 356 floats. Everything but the matrix stays zero, though the full length is
    // bound because the layer refuses constants shorter than the struct.
    std::vector<float> constants(1424 / 4, 0.0f);
    // Elements 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix. Halving x moves the quad's
    // edges to -0.5 and 0.5, that is columns 8 to 23.
    constants[0] = 0.5f; // mvp = diag(0.5, 1, 1, 1): the quad covers the middle half
    constants[5] = constants[10] = constants[15] = 1.0f;
    const float fragmentConstants[20] = {};

    MTLTexture* target = NewTexture(MTLPixelFormatRGBA8Unorm);
    MTLRenderPassDescriptor* pass = Pass(target, MTLClearColor{0, 0, 1, 1});
    MTLCommandBuffer* buffer = m_Queue->commandBuffer();
    MTLRenderCommandEncoder* e = buffer->renderCommandEncoderWithDescriptor(pass);
    e->setRenderPipelineState(pipeline);
    MTLBuffer* vertexBuffer = m_Device->newBufferWithBytes(vertices, sizeof vertices, 0);
    MTLBuffer* constantBuffer = m_Device->newBufferWithBytes(constants.data(), 1424, 0);
    e->setVertexBuffer(vertexBuffer, 0, 1);
    // Order of binding does not matter, the index does: matrix constants in buffer 0, vertices in
    // buffer 1.
    e->setVertexBuffer(constantBuffer, 0, 0);
    e->setFragmentBytes(fragmentConstants, sizeof fragmentConstants, 0);
    e->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 12);
    e->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_TRUE(MetalLayerErrors().empty()) << MetalLayerErrors().front();
    // Column 10 is in the red part, 8 to 15, and column 21 in the green part, 16 to 23. Columns 2
    // and 29 lie outside the narrowed quad and keep the blue clear, which proves that the matrix
    // was applied.
    ExpectPixels(target, {{2, 16, {0, 0, 255, 255}}, {10, 16, {255, 0, 0, 255}}, {21, 16, {0, 255, 0, 255}},
                          {29, 16, {0, 0, 255, 255}}});
    for (NSObject* o : std::initializer_list<NSObject*>{e, buffer, vertexBuffer, constantBuffer, pipeline, pass, target})
        o->release();
}
TEST_F(MetalDrawTest, ATranslatedPairWithFogSamplesDiscardsAndFogs)
{
    // Compiles a source and takes one function from it. Both shaders name their entry point alike,
    // so each needs its own library. A failed compile is recorded with EXPECT, since ASSERT cannot
    // be used where a value is returned, and null comes back; the caller stops on it.
    auto compile = [this](const std::string& source, const char* name) {
        NSString* text = NSString::stringWithUTF8String(source.c_str());
        NSError* error = nullptr;
        MTLLibrary* library = m_Device->newLibraryWithSource(text, nullptr, &error);
        text->release();
        EXPECT_NE(library, nullptr) << (error ? error->localizedFailureReason() : "");
        if (error)
            error->release();
        NSString* n = NSString::stringWithUTF8String(name);
        MTLFunction* f = library ? library->newFunctionWithName(n) : nullptr;
        n->release();
        if (library)
            library->release();
        return f;
    };
    MTLFunction* vertex = compile(metal_samples::TranslatedVertexSource(true), "xlatMtlMain");
    MTLFunction* fragment = compile(metal_samples::TranslatedFragmentSource(true), "xlatMtlMain");
    ASSERT_TRUE(vertex && fragment);
    auto* desc = static_cast<MTLRenderPipelineDescriptor*>(
        MetalLayerFrameworkBundle()->classNamed("MTLRenderPipelineDescriptor")->alloc());
    desc->colorAttachments()->objectAtIndexedSubscript(0)->setPixelFormat(MTLPixelFormatRGBA8Unorm);
    desc->setVertexFunction(vertex);
    desc->setFragmentFunction(fragment);
    auto* layout = static_cast<MTLVertexDescriptor*>(MetalLayerFrameworkBundle()->classNamed("MTLVertexDescriptor")->alloc());
    layout->attribute(0)->setFormat(MTLVertexFormatFloat3);
    layout->attribute(0)->setBufferIndex(1);
    layout->attribute(1)->setFormat(MTLVertexFormatFloat2);
    layout->attribute(1)->setOffset(12);
    layout->attribute(1)->setBufferIndex(1);
    layout->layout(1)->setStride(sizeof(Vertex));
    desc->setVertexDescriptor(layout);
    NSError* error = nullptr;
    MTLRenderPipelineState* pipeline = m_Device->newRenderPipelineStateWithDescriptor(desc, &error);
    ASSERT_NE(pipeline, nullptr) << (error ? error->localizedFailureReason() : "");
    for (NSObject* o : std::initializer_list<NSObject*>{desc, layout, vertex, fragment})
        o->release();

    // Vertex constants in Metal's layout: mvp (identity), _MainTex_ST at 64,
    // _Tint at 80, the half _Strength at 96, _Scales[3] from 100; 112 bytes.
    uint8_t vconst[112] = {};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float st[4] = {1, 1, 0, 0};
    const uint16_t strength = kHalfOne;
    const float scales[3] = {1, 1, 1};
    std::memcpy(vconst, identity, 64);
    std::memcpy(vconst + 64, st, 16);
    std::memcpy(vconst + 96, &strength, 2);
    std::memcpy(vconst + 100, scales, 12);
    // Fragment: half4 _Color (1, 0.5, 0.25, 1) and the cutoff 0.5 at 8.
    uint8_t fconst[16] = {};
    // Halves again: exponent field 14 gives 2^-1 = 0.5 and 13 gives 2^-2 = 0.25. Four of them fill
    // 8 bytes, so the cutoff float follows at 8 with no gap.
    const uint16_t colour[4] = {kHalfOne, 0x3800, 0x3400, kHalfOne};
    const float cutoff = 0.5f;
    std::memcpy(fconst, colour, 8);
    std::memcpy(fconst + 8, &cutoff, 4);
    // Fog: y = 2 at clip z 0.5 gives exp2(-1) = 0.5 of the object's colour;
    // the fog colour is green.
    const float fogParams[4] = {0, 2, 0, 0};
    // Half of pure green mixed with half of the object's 0.5 green is 0.75, or 191 of 255. Red and
    // blue are simply halved, to 128 and 32.
    const uint16_t fogColour[4] = {0, kHalfOne, 0, kHalfOne};

    // Two texels side by side: nearest sampling gives the left one to columns 0 to 15 and the
    // right one to 16 to 31, so one draw covers both the kept and the discarded case.
    MTLTexture* texture = NewTexture(MTLPixelFormatRGBA8Unorm, 2, 1);
    const uint8_t texels[8] = {255, 255, 255, 255, 255, 255, 255, 0}; // the right texel fails the cutoff
    texture->replaceRegion(MTLRegionMake2D(0, 0, 2, 1), 0, texels, 8);
    auto* samplerDesc = static_cast<MTLSamplerDescriptor*>(MetalLayerFrameworkBundle()->classNamed("MTLSamplerDescriptor")->alloc());
    MTLSamplerState* sampler = m_Device->newSamplerStateWithDescriptor(samplerDesc);
    samplerDesc->release();

    MTLTexture* target = NewTexture(MTLPixelFormatRGBA8Unorm);
    MTLRenderPassDescriptor* pass = Pass(target, MTLClearColor{0, 0, 0, 1});
    MTLCommandBuffer* buffer = m_Queue->commandBuffer();
    MTLRenderCommandEncoder* e = buffer->renderCommandEncoderWithDescriptor(pass);
    e->setRenderPipelineState(pipeline);
    const std::vector<Vertex> full = Rect(-1, -1, 1, 1, 0.5f);
    MTLBuffer* vertices = m_Device->newBufferWithBytes(full.data(), full.size() * sizeof(Vertex), 0);
    e->setVertexBuffer(vertices, 0, 1);
    e->setVertexBytes(vconst, sizeof vconst, 0);
    // Fog uses slots of its own, vertex buffer 6 here and fragment buffer 1 below, beside the
    // shaders' normal constants in buffer 0. The gap between 1 and 6 is left unbound.
    e->setVertexBytes(fogParams, sizeof fogParams, 6);
    e->setFragmentBytes(fconst, sizeof fconst, 0);
    e->setFragmentBytes(fogColour, sizeof fogColour, 1);
    e->setFragmentTexture(texture, 0);
    e->setFragmentSamplerState(sampler, 0);
    e->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 6);
    e->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_TRUE(MetalLayerErrors().empty()) << MetalLayerErrors().front();
    // mix(fog, (1, 0.5, 0.25), 0.5) = (0.5, 0.75, 0.125) on the left; the
    // right half is discarded.
    ExpectPixels(target, {{5, 10, {128, 191, 32, 255}}, {26, 10, {0, 0, 0, 255}}});
    for (NSObject* o : std::initializer_list<NSObject*>{e, buffer, vertices, texture, sampler, pipeline, pass, target})
        o->release();
}
TEST_F(MetalDrawTest, AMultisampledDrawUnderAScissorResolvesWhole)
{
    MTLTextureDescriptor* desc = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm,
                                                                                          kSize, kSize, false);
    // The four-sample texture is what gets drawn into. The test reads back the single-sample
    // texture made next, which the pass fills at its end.
    desc->setSampleCount(4);
    MTLTexture* msaa = m_Device->newTextureWithDescriptor(desc);
    desc->release();
    MTLTexture* resolved = NewTexture(MTLPixelFormatRGBA8Unorm);
    MTLRenderPassDescriptor* pass = Pass(msaa, MTLClearColor{0, 0, 1, 1});
    pass->colorAttachment(0)->setResolveTexture(resolved);
    // Replaces the plain store that Pass had set. The resolve happens as the pass ends, so it is
    // still to come when the draw is encoded.
    pass->colorAttachment(0)->setStoreAction(MTLStoreActionMultisampleResolve);

    auto* pipelineDesc = static_cast<MTLRenderPipelineDescriptor*>(
        MetalLayerFrameworkBundle()->classNamed("MTLRenderPipelineDescriptor")->alloc());
    pipelineDesc->colorAttachments()->objectAtIndexedSubscript(0)->setPixelFormat(MTLPixelFormatRGBA8Unorm);
    // The pipeline's sample count has to equal the attachment's.
    pipelineDesc->setSampleCount(4);
    MTLFunction* vertex = Function("vmain");
    MTLFunction* fragment = Function("fcolour");
    pipelineDesc->setVertexFunction(vertex);
    pipelineDesc->setFragmentFunction(fragment);
    auto* layout = static_cast<MTLVertexDescriptor*>(MetalLayerFrameworkBundle()->classNamed("MTLVertexDescriptor")->alloc());
    layout->attribute(0)->setFormat(MTLVertexFormatFloat3);
    layout->attribute(0)->setBufferIndex(1);
    layout->attribute(1)->setFormat(MTLVertexFormatFloat2);
    layout->attribute(1)->setOffset(12);
    layout->attribute(1)->setBufferIndex(1);
    layout->layout(1)->setStride(sizeof(Vertex));
    pipelineDesc->setVertexDescriptor(layout);
    MTLRenderPipelineState* pipeline = m_Device->newRenderPipelineStateWithDescriptor(pipelineDesc, nullptr);
    ASSERT_NE(pipeline, nullptr);
    for (NSObject* o : std::initializer_list<NSObject*>{pipelineDesc, layout, vertex, fragment})
        o->release();

    MTLCommandBuffer* buffer = m_Queue->commandBuffer();
    MTLRenderCommandEncoder* e = buffer->renderCommandEncoderWithDescriptor(pass);
    e->setRenderPipelineState(pipeline);
    // The draw is cut to rows 0 to 7 but the clear and the resolve must cover the target. In
    // OpenGL ES the scissor also limits framebuffer blits, so one left on during a resolve done by
    // blit would drop rows 8 to 31.
    e->setScissorRect(MTLScissorRect{0, 0, kSize, 8});
    Draw(e, Rect(-1, -1, 1, 1, 0.5f), ColourBytes(1, 0, 1, 0, kHalfOne));
    e->endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_TRUE(MetalLayerErrors().empty()) << MetalLayerErrors().front();
    // The cleared rows below the scissor are resolved too.
    ExpectPixels(resolved, {{16, 3, {0, 255, 0, 255}}, {16, 20, {0, 0, 255, 255}}});
    for (NSObject* o : std::initializer_list<NSObject*>{e, buffer, pipeline, pass, msaa, resolved})
        o->release();
}
} // namespace

namespace
{
// Values the formats hold, worked out from their definitions.
uint8_t Unorm8(double value)
{
    // Clamping comes before scaling, so a negative value gives 0 and one above 1 gives 255 without
    // wrapping in the cast. Halves round away from zero: 0.5 becomes 127.5 and then 128.
    return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}
uint8_t Expand(uint32_t value, int bits)
{
    // Maps an n-bit field to 8 bits by its share of the largest value. For 5 bits, 9 is 9 / 31 x
    // 255 = 74.03, so 74. The value must fit in the given bits, and bits must be below 32 for the
    // shift.
    return Unorm8(double(value) / double((1u << bits) - 1));
}
double SrgbToLinear(double c)
{
    // The sRGB curve is a straight line near black and a power above it. Byte 2 is 0.0078 and
    // takes the line, ending at 0 after rounding; byte 128 is 0.502 and takes the power, giving
    // 0.216, or 55.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double LinearToSrgb(double c)
{
    // The inverse curve, used for clears of sRGB targets: 0.25 gives about 0.537, stored as 137,
    // and 0.75 gives about 0.881, stored as 225.
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}
uint8_t DecodeSrgb(uint8_t value)
{
    return Unorm8(SrgbToLinear(value / 255.0));
}

// Appends a value's bytes in the machine's own order; the format tables rely on that being
// little-endian. The argument's type sets how many bytes are added, which is why callers cast
// packed texels to uint16_t or uint32_t.
template <typename T>
void Put(std::vector<uint8_t>& bytes, T value)
{
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(&bytes[at], &value, sizeof(T));
}

// An ETC1-style individual-mode block: both halves of the 4x4 block one
// 4-bit colour, table 0, every pixel index 0 (+2).
std::vector<uint8_t> EtcIndividualBlock(uint8_t r4, uint8_t g4, uint8_t b4)
{
    // The first three bytes carry each 4-bit channel twice, once for each half. The zero fourth
    // byte leaves the differential bit off. The decoder widens 4 bits by repeating them, so 8
    // becomes 136, then adds 2 and clamps. Arguments must be below 16.
    return {uint8_t(r4 << 4 | r4), uint8_t(g4 << 4 | g4), uint8_t(b4 << 4 | b4), 0, 0, 0, 0, 0};
}
// A punch-through block in differential mode, opaque, deltas 0, table 0.
std::vector<uint8_t> EtcOpaqueDifferentialBlock(uint8_t r5, uint8_t g5, uint8_t b5)
{
    // The five bits sit above a 3-bit delta of zero, so both halves share the colour. In this
    // format the 0x02 bit, differential mode elsewhere, marks the block as opaque. Widening
    // repeats the top bits: 16 becomes 128 + 4 = 132, and the modifier makes it 134.
    return {uint8_t(r5 << 3), uint8_t(g5 << 3), uint8_t(b5 << 3), 0x02, 0, 0, 0, 0};
}
// An EAC block: base, multiplier, table 0, every pixel index 4 (modifier +2).
std::vector<uint8_t> EacBlock(uint8_t base, uint8_t multiplier)
{
    // The second byte holds the multiplier in its high four bits and the table number in the low
    // four.
    std::vector<uint8_t> block = {base, uint8_t(multiplier << 4)};
    // Sixteen indices of 3 bits make 48 bits, written highest byte first as the block's last 6
    // bytes, which brings it to 8. As the indices are all equal, their order within the block
    // makes no difference.
    uint64_t indices = 0;
    for (int i = 0; i < 16; ++i)
        indices = indices << 3 | 4u;
    for (int shift = 40; shift >= 0; shift -= 8)
        block.push_back(uint8_t(indices >> shift));
    return block;
}
// The halves of the few values the format tables use (0 for any other).
uint16_t Half(double v)
{
    // Unlisted values silently become 0, so a new number in a format table needs its bits added
    // here first. 0x3A00 is exponent field 14 with the top mantissa bit set: 0.5 x 1.5 = 0.75.
    return uint16_t(v == 0.25 ? 0x3400 : v == 0.75 ? 0x3A00 : v == 1.0 ? 0x3C00 : 0);
}

// The half and float formats, sampled and rendered to alike.
struct FloatFormat
{
    const char* name;
    MTLPixelFormat format;
    int channels;
    bool halves;
};
const FloatFormat kFloatFormats[] = {
    {"R16 float", MTLPixelFormatR16Float, 1, true},     {"RG16 float", MTLPixelFormatRG16Float, 2, true},
    {"RGBA16 float", MTLPixelFormatRGBA16Float, 4, true}, {"R32 float", MTLPixelFormatR32Float, 1, false},
    {"RG32 float", MTLPixelFormatRG32Float, 2, false},   {"RGBA32 float", MTLPixelFormatRGBA32Float, 4, false}};

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    // The first argument is taken by value and extended, so the caller's block is unchanged and
    // can be joined again.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

// Every format the layer keeps for sampling: texels written with
// replaceRegion, drawn over the whole target with nearest sampling, and read
// back as the RGBA8 values their definitions give.
TEST_F(MetalDrawTest, EveryKeptFormatSamplesAsItsDefinitionSays)
{
    // One format with its raw bytes and the RGBA8 colours they must give. The length of the
    // expected list matters too: one entry is used for all four checked spots, four entries stand
    // for a quadrant each.
    struct Case
    {
        const char* name;
        MTLPixelFormat format;
        uint32_t size; // 2: four texels, one a quadrant; 4: one block of one colour
        std::vector<uint8_t> bytes;
        std::vector<std::array<uint8_t, 4>> expected; // top left, top right, bottom left, bottom right
    };
    std::vector<Case> cases;
    {
        // Memory order is blue, green, red, alpha: bytes 10, 20, 30, 40 must be sampled as red 30,
        // green 20, blue 10. Sixteen different bytes also expose a texel in the wrong place.
        Case c{"BGRA8 swaps red and blue", MTLPixelFormatBGRA8Unorm, 2, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160}, {}};
        c.expected = {{30, 20, 10, 40}, {70, 60, 50, 80}, {110, 100, 90, 120}, {150, 140, 130, 160}};
        cases.push_back(c);
    }
    {
        Case c{"RGBA8 sRGB decodes", MTLPixelFormatRGBA8Unorm_sRGB, 2, {}, {}};
        // Alpha is expected back unchanged, since the sRGB curve applies to colour alone. Green
        // takes 255 - v so that it differs from its neighbours.
        for (uint8_t v : {uint8_t(40), uint8_t(128), uint8_t(200), uint8_t(255)})
        {
            c.bytes.insert(c.bytes.end(), {v, uint8_t(255 - v), v, v});
            c.expected.push_back({DecodeSrgb(v), DecodeSrgb(uint8_t(255 - v)), DecodeSrgb(v), v});
        }
        cases.push_back(c);
    }
    cases.push_back({"A8 is alpha only", MTLPixelFormatA8Unorm, 2, {0, 85, 170, 255},
                     {{0, 0, 0, 0}, {0, 0, 0, 85}, {0, 0, 0, 170}, {0, 0, 0, 255}}});
    // Channels that a format lacks read as 0 for colour and 1 for alpha. A8 above is the reverse
    // case, black with its alpha kept.
    cases.push_back({"R8", MTLPixelFormatR8Unorm, 2, {0, 85, 170, 255},
                     {{0, 0, 0, 255}, {85, 0, 0, 255}, {170, 0, 0, 255}, {255, 0, 0, 255}}});
    {
        Case c{"R16 normalized", MTLPixelFormatR16Unorm, 2, {}, {}};
        // Sixteen bits come down to eight: 1000 / 65535 x 255 = 3.9, so 4, and 40000 gives 156.
        for (uint16_t v : {uint16_t(0), uint16_t(1000), uint16_t(40000), uint16_t(65535)})
        {
            Put(c.bytes, v);
            c.expected.push_back({Unorm8(v / 65535.0), 0, 0, 255});
        }
        cases.push_back(c);
    }
    {
        Case c{"B5G6R5, red in the top bits", MTLPixelFormatB5G6R5Unorm, 2, {}, {}};
        // The first three texels fill one channel each and so show where its bits are. The last
        // mixes partial values: 9, 40 and 17 give 74, 162 and 140.
        const uint32_t texels[4][3] = {{31, 0, 0}, {0, 63, 0}, {0, 0, 31}, {9, 40, 17}};
        for (const auto& t : texels)
        {
            Put(c.bytes, uint16_t(t[0] << 11 | t[1] << 5 | t[2]));
            c.expected.push_back({Expand(t[0], 5), Expand(t[1], 6), Expand(t[2], 5), 255});
        }
        cases.push_back(c);
    }
    {
        Case c{"A1BGR5, alpha in the low bit", MTLPixelFormatA1BGR5Unorm, 2, {}, {}};
        // The second texel has its alpha bit off. Its green is still expected in full, because
        // sampling does not multiply colour by alpha.
        const uint32_t texels[4][4] = {{31, 0, 0, 1}, {0, 31, 0, 0}, {0, 0, 31, 1}, {9, 20, 17, 1}};
        for (const auto& t : texels)
        {
            Put(c.bytes, uint16_t(t[0] << 11 | t[1] << 6 | t[2] << 1 | t[3]));
            c.expected.push_back({Expand(t[0], 5), Expand(t[1], 5), Expand(t[2], 5), Expand(t[3], 1)});
        }
        cases.push_back(c);
    }
    {
        Case c{"ABGR4, alpha in the low nibble", MTLPixelFormatABGR4Unorm, 2, {}, {}};
        // Four bits widen by a factor of 17, so 3, 7, 11 and 13 become 51, 119, 187 and 221.
        const uint32_t texels[4][4] = {{15, 0, 0, 15}, {0, 15, 0, 5}, {0, 0, 15, 10}, {3, 7, 11, 13}};
        for (const auto& t : texels)
        {
            Put(c.bytes, uint16_t(t[0] << 12 | t[1] << 8 | t[2] << 4 | t[3]));
            c.expected.push_back({Expand(t[0], 4), Expand(t[1], 4), Expand(t[2], 4), Expand(t[3], 4)});
        }
        cases.push_back(c);
    }
    {
        Case c{"RGB10A2, red in the low bits", MTLPixelFormatRGB10A2Unorm, 2, {}, {}};
        // The two alpha bits go through all their steps but zero: 1, 2 and 3 become 85, 170 and
        // 255. In the last texel 100, 500 and 900 of 1023 give 25, 125 and 224.
        const uint32_t texels[4][4] = {{1023, 0, 0, 3}, {0, 1023, 0, 1}, {0, 0, 1023, 2}, {100, 500, 900, 3}};
        for (const auto& t : texels)
        {
            Put(c.bytes, uint32_t(t[0] | t[1] << 10 | t[2] << 20 | t[3] << 30));
            c.expected.push_back({Expand(t[0], 10), Expand(t[1], 10), Expand(t[2], 10), Expand(t[3], 2)});
        }
        cases.push_back(c);
    }
    {
        // 0.25 is exponent 13, 0.75 exponent 14 with half the mantissa, 1.0 exponent 15.
        Case c{"RG11B10 floats", MTLPixelFormatRG11B10Float, 2, {}, {}};
        // Red and green have 6 mantissa bits and blue 5, hence the different shifts. The exponent
        // bias is 15: field 13 is 2^-2, and field 14 with mantissa 32 of 64 is 0.5 x 1.5. Channels
        // start at bits 0, 11 and 22.
        const uint32_t quarterR = 13u << 6, threeQuartersG = (14u << 6 | 32u) << 11, oneB = (15u << 5) << 22;
        for (int i = 0; i < 4; ++i)
        {
            Put(c.bytes, i == 0 ? quarterR | threeQuartersG | oneB : 0u);
            c.expected.push_back(i == 0 ? std::array<uint8_t, 4>{64, 191, 255, 255} : std::array<uint8_t, 4>{0, 0, 0, 255});
        }
        cases.push_back(c);
    }
    for (const FloatFormat& f : kFloatFormats)
    {
        Case c{f.name, f.format, 2, {}, {}};
        const double values[4][4] = {{0.25, 0.75, 1.0, 0.25}, {1.0, 0.0, 0.25, 1.0}, {0.75, 1.0, 0.0, 0.75}, {0, 0.25, 0.75, 0}};
        for (const auto& v : values)
        {
            // Starts as opaque black, the value of channels the format does not have. The loop
            // overwrites just those it has, so alpha comes from the data for the four-channel
            // formats alone.
            std::array<uint8_t, 4> want = {0, 0, 0, 255};
            for (int ch = 0; ch < f.channels; ++ch)
            {
                // Half returns uint16_t, so Put writes 2 bytes for it and 4 for the float. The
                // values are exact in both encodings and no rounding enters before Unorm8.
                f.halves ? Put(c.bytes, Half(v[ch])) : Put(c.bytes, float(v[ch]));
                want[size_t(ch)] = Unorm8(v[ch]);
            }
            c.expected.push_back(want);
        }
        cases.push_back(c);
    }
    // Block formats: one 4x4 block of one colour.
    const std::vector<uint8_t> etc = EtcIndividualBlock(0xF, 0x8, 0x0); // 255+2, 136+2, 0+2
    const std::array<uint8_t, 4> etcColour = {255, 138, 2, 255};
    // The block's bytes are decoded first and the sRGB curve is applied to the result: 138 becomes
    // 65 and 2 becomes 0.
    const std::array<uint8_t, 4> etcSrgb = {255, DecodeSrgb(138), DecodeSrgb(2), 255};
    const std::vector<uint8_t> alpha = EacBlock(200, 1); // 200 + 2
    cases.push_back({"ETC2 RGB8", MTLPixelFormatETC2_RGB8, 4, etc, {etcColour}});
    cases.push_back({"ETC2 RGB8 sRGB", MTLPixelFormatETC2_RGB8_sRGB, 4, etc, {etcSrgb}});
    cases.push_back({"ETC2 RGB8A1, opaque", MTLPixelFormatETC2_RGB8A1, 4, EtcOpaqueDifferentialBlock(31, 16, 0),
                     {{255, 134, 2, 255}}});
    cases.push_back({"ETC2 RGB8A1 sRGB, opaque", MTLPixelFormatETC2_RGB8A1_sRGB, 4,
                     EtcOpaqueDifferentialBlock(31, 16, 0), {{255, DecodeSrgb(134), DecodeSrgb(2), 255}}});
    // The alpha block comes before the colour block, 16 bytes in all. The sRGB variant below keeps
    // the alpha of 202 undecoded.
    cases.push_back({"EAC RGBA8", MTLPixelFormatEAC_RGBA8, 4, Join(alpha, etc), {{255, 138, 2, 202}}});
    cases.push_back({"EAC RGBA8 sRGB", MTLPixelFormatEAC_RGBA8_sRGB, 4, Join(alpha, etc), {{255, etcSrgb[1], etcSrgb[2], 202}}});
    // R11: base x 8 + 4 + modifier x multiplier x 8 over 2047; signed: base x 8
    // + modifier x multiplier x 8 over 1023 (negatives clamp to 0 in the target).
    const uint8_t r11 = Unorm8((128 * 8 + 4 + 16) / 2047.0), g11 = Unorm8((64 * 8 + 4 + 16) / 2047.0);
    const uint8_t r11s = Unorm8((64 * 8 + 16) / 1023.0);
    cases.push_back({"EAC R11", MTLPixelFormatEAC_R11Unorm, 4, EacBlock(128, 1), {{r11, 0, 0, 255}}});
    cases.push_back({"EAC R11 signed", MTLPixelFormatEAC_R11Snorm, 4, EacBlock(64, 1), {{r11s, 0, 0, 255}}});
    cases.push_back({"EAC RG11", MTLPixelFormatEAC_RG11Unorm, 4, Join(EacBlock(128, 1), EacBlock(64, 1)), {{r11, g11, 0, 255}}});
    // The second base is -64 as a signed byte: -512 + 16 = -496, a negative value that the RGBA8
    // target stores as 0. The first gives 528 / 1023, or 132.
    cases.push_back({"EAC RG11 signed", MTLPixelFormatEAC_RG11Snorm, 4, Join(EacBlock(64, 1), EacBlock(uint8_t(-64), 1)),
                     {{r11s, 0, 0, 255}}});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MTLTexture* texture = NewTexture(c.format, c.size, c.size);
        ASSERT_NE(texture, nullptr);
        // A 2 x 2 texture has two rows of texels, so the pitch is half the bytes. A 4 x 4 block
        // texture has a single row of blocks and the pitch is the whole block.
        const uint32_t rowBytes = uint32_t(c.bytes.size()) / (c.size == 2 ? 2 : 1);
        texture->replaceRegion(MTLRegionMake2D(0, 0, c.size, c.size), 0, c.bytes.data(), rowBytes);
        // The bytes stay as given.
        std::vector<uint8_t> stored(c.bytes.size());
        texture->getBytes(stored.data(), rowBytes, MTLRegionMake2D(0, 0, c.size, c.size), 0);
        // The comparison is exact: a layer that converts texels for the GPU must still hand back
        // the bytes it was given.
        EXPECT_EQ(stored, c.bytes);
        const std::vector<uint8_t> pixels = Sampled(texture);
        texture->release();
        EXPECT_TRUE(MetalLayerErrors().empty()) << MetalLayerErrors().front();
        ClearMetalLayerErrors();
        // One spot in each quarter, away from the seams, in the order of the expected colours. Row
        // comes first when indexing: (28, 3) is at (3 x 32 + 28) x 4 = 496.
        const uint32_t spots[4][2] = {{3, 3}, {28, 3}, {3, 28}, {28, 28}};
        for (size_t i = 0; i < 4; ++i)
        {
            const std::array<uint8_t, 4>& want = c.expected[c.expected.size() == 1 ? 0 : i];
            const uint8_t* got = &pixels[(spots[i][1] * kSize + spots[i][0]) * 4];
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_NEAR(got[ch], want[size_t(ch)], 1) << "texel " << i << " channel " << ch;
        }
    }
}

// PVRTC: ES has no such format, so the layer keeps the bytes (whole levels
// only, row pitch 0, as Metal takes them) and a draw sampling it shows magenta
// with an error.
TEST_F(MetalDrawTest, PvrtcKeepsWholeLevelsAndDrawsMagenta)
{
    MTLTexture* texture = NewTexture(MTLPixelFormatPVRTC_RGBA_4BPP, 8, 8);
    ASSERT_NE(texture, nullptr);
    // Four bits a pixel make 8 x 8 pixels 32 bytes. The pattern reaches 31 x 7 = 217 without
    // wrapping, so no two bytes are equal and a shifted copy would show.
    std::vector<uint8_t> level(32);
    for (size_t i = 0; i < level.size(); ++i)
        level[i] = uint8_t(i * 7);
    struct Refused
    {
        MTLRegion region;
        uint32_t bytesPerRow;
        const char* error;
    };
    // Each entry breaks one rule: too small a region, a pitch given, a region wider than the
    // level. The last would need 64 bytes and the source has 32, so the refusal has to come before
    // copying.
    const Refused refused[] = {
        {MTLRegionMake2D(0, 0, 4, 4), 0, "not the whole level"},
        {MTLRegionMake2D(0, 0, 8, 8), 16, "row pitch other than 0"},
        {MTLRegionMake2D(0, 0, 16, 8), 0, "outside the texture"},
    };
    for (const Refused& r : refused)
    {
        texture->replaceRegion(r.region, 0, level.data(), r.bytesPerRow);
        ASSERT_EQ(MetalLayerErrors().size(), 1u) << r.error;
        EXPECT_NE(MetalLayerErrors()[0].find(r.error), std::string::npos) << MetalLayerErrors()[0];
        ClearMetalLayerErrors();
    }
    // The accepted form, the full level with pitch 0, follows the refusals, so it also shows that
    // they left the texture usable.
    texture->replaceRegion(MTLRegionMake2D(0, 0, 8, 8), 0, level.data(), 0);
    std::vector<uint8_t> stored(32);
    texture->getBytes(stored.data(), 0, MTLRegionMake2D(0, 0, 8, 8), 0);
    EXPECT_EQ(stored, level);
    EXPECT_TRUE(MetalLayerErrors().empty());

    const std::vector<uint8_t> pixels = Sampled(texture);
    texture->release();
    // The number of errors is left open here; the first has to name the format. Sampled still
    // returns pixels because the draw is carried out, unlike the skipped draws of the other tests.
    ASSERT_FALSE(MetalLayerErrors().empty());
    EXPECT_NE(MetalLayerErrors()[0].find("PVRTC"), std::string::npos) << MetalLayerErrors()[0];
    ClearMetalLayerErrors();
    // The first pixel, (9, 17) inside the target and the last pixel: magenta has to fill the whole
    // rectangle.
    for (uint32_t spot : {0u, 17u * kSize + 9u, kSize * kSize - 1u})
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + spot * 4, pixels.begin() + spot * 4 + 4),
                  (std::vector<uint8_t>{255, 0, 255, 255}));
}

// Block formats move whole blocks: regions on block edges (or reaching the
// level's edge), rows of blocks; 3D textures keep their slices apart.
TEST_F(MetalDrawTest, BlockRegionsAndVolumeSlicesAreCheckedAndKept)
{
    // 6 x 6 pixels need 2 x 2 blocks, 32 bytes in rows of 16. The right and bottom blocks reach
    // past the level's edge and are still stored whole.
    MTLTexture* etc = NewTexture(MTLPixelFormatETC2_RGB8, 6, 6);
    ASSERT_NE(etc, nullptr);
    const std::vector<uint8_t> block = EtcIndividualBlock(1, 2, 3);
    etc->replaceRegion(MTLRegionMake2D(4, 4, 2, 2), 0, block.data(), 8); // the last block, cut by the edge
    EXPECT_TRUE(MetalLayerErrors().empty());
    // The first region starts at x = 2, inside a block. The second ends at x = 3, which is neither
    // a multiple of 4 nor the level's edge at 6.
    for (MTLRegion off : {MTLRegionMake2D(2, 0, 4, 4), MTLRegionMake2D(0, 0, 3, 4)})
    {
        etc->replaceRegion(off, 0, block.data(), 8);
        ASSERT_EQ(MetalLayerErrors().size(), 1u);
        EXPECT_NE(MetalLayerErrors()[0].find("block edges"), std::string::npos) << MetalLayerErrors()[0];
        ClearMetalLayerErrors();
    }
    // One block is 8 bytes, so a pitch of 7 cannot hold a row of them.
    etc->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, block.data(), 7);
    EXPECT_EQ(MetalLayerErrors().size(), 1u);
    ClearMetalLayerErrors();
    std::vector<uint8_t> all(32);
    etc->getBytes(all.data(), 16, MTLRegionMake2D(0, 0, 6, 6), 0);
    // The block at (4, 4) is the fourth, bytes 24 to 31. The zeros before it show that the three
    // refused writes changed nothing.
    EXPECT_EQ(std::vector<uint8_t>(all.begin() + 24, all.end()), block);
    EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.begin() + 24), std::vector<uint8_t>(24, 0));
    etc->release();

    auto* desc = static_cast<MTLTextureDescriptor*>(MetalLayerFrameworkBundle()->classNamed("MTLTextureDescriptor")->alloc());
    desc->setTextureType(MTLTextureType3D);
    desc->setPixelFormat(MTLPixelFormatR8Unorm);
    desc->setWidth(2);
    desc->setHeight(2);
    desc->setDepth(3);
    // Level 1 halves each side and rounds down, so the 2 x 2 x 3 volume becomes a single texel
    // there.
    desc->setMipmapLevelCount(2);
    MTLTexture* volume = m_Device->newTextureWithDescriptor(desc);
    desc->release();
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->depth(), 3u);
    for (uint32_t z = 0; z < 3; ++z)
    {
        // Values step by 10 from slice to slice and by 1 within a slice, so a byte tells where it
        // was written: 21 is slice 2, texel 1.
        const uint8_t slice[4] = {uint8_t(z * 10), uint8_t(z * 10 + 1), uint8_t(z * 10 + 2), uint8_t(z * 10 + 3)};
        volume->replaceRegion(MTLRegion{{0, 0, z}, {2, 2, 1}}, 0, 0, slice, 2);
    }
    const uint8_t last = 99;
    volume->replaceRegion(MTLRegion{{0, 0, 0}, {1, 1, 1}}, 1, 0, &last, 1);
    std::vector<uint8_t> read(12);
    // One call reads the three slices, packed one after another at 4 bytes each. The write of 99
    // to level 1 must not appear among them.
    volume->getBytes(read.data(), 2, MTLRegion{{0, 0, 0}, {2, 2, 3}}, 0);
    EXPECT_EQ(read, (std::vector<uint8_t>{0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23}));
    uint8_t level1 = 0;
    volume->getBytes(&level1, 1, MTLRegion{{0, 0, 0}, {1, 1, 1}}, 1);
    EXPECT_EQ(level1, 99);
    // Slices are numbered 0 to 2, so this region starts just past the end. The source holds enough
    // bytes; the position is the one thing wrong.
    volume->replaceRegion(MTLRegion{{0, 0, 3}, {2, 2, 1}}, 0, 0, read.data(), 2);
    EXPECT_EQ(MetalLayerErrors().size(), 1u); // past the last slice
    ClearMetalLayerErrors();
    volume->release();
}

// A 2 x 2 x 2 volume sampled nearest at each texel's centre: the draw gives
// the texel of each quarter of the target, slice by slice.
TEST_F(MetalDrawTest, AVolumeTextureSamplesItsTexels)
{
    auto* desc = static_cast<MTLTextureDescriptor*>(MetalLayerFrameworkBundle()->classNamed("MTLTextureDescriptor")->alloc());
    desc->setTextureType(MTLTextureType3D);
    desc->setPixelFormat(MTLPixelFormatRGBA8Unorm);
    desc->setWidth(2);
    desc->setHeight(2);
    desc->setDepth(2);
    MTLTexture* volume = m_Device->newTextureWithDescriptor(desc);
    desc->release();
    ASSERT_NE(volume, nullptr);
    // Each coordinate drives a channel of its own, 20 or 220 for x, 30 or 230 for y, 40 or 240 for
    // z, and alpha is different for each of the eight texels, from 250 down to 40. A swapped axis
    // is thus visible in the colour.
    const auto texel = [](uint32_t x, uint32_t y, uint32_t z) {
        return std::array<uint8_t, 4>{uint8_t(20 + 200 * x), uint8_t(30 + 200 * y), uint8_t(40 + 200 * z),
                                      uint8_t(250 - 30 * (x + 2 * y + 4 * z))};
    };
    for (uint32_t z = 0; z < 2; ++z)
    {
        std::vector<uint8_t> slice;
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 2; ++x)
                for (uint8_t c : texel(x, y, z))
                    slice.push_back(c);
        volume->replaceRegion(MTLRegion{{0, 0, z}, {2, 2, 1}}, 0, 0, slice.data(), 8);
    }
    for (uint32_t z = 0; z < 2; ++z)
    {
        SCOPED_TRACE(z);
        // Centres of the two slices, (z + 0.5) / 2. Sampling there keeps nearest filtering well
        // away from the border between slices at 0.5.
        const float depth = z == 0 ? 0.25f : 0.75f;
        // fvolume reads one float, the first 4 bytes; the rest is zero padding, as binding more
        // than the struct needs is accepted.
        std::vector<uint8_t> bytes(16, 0);
        std::memcpy(bytes.data(), &depth, 4);
        const std::vector<uint8_t> pixels = Sampled(volume, "fvolume", bytes);
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 2; ++x)
            {
                // Pixels 8 and 24 are in the middle of the quarters that the texels fill, so
                // rounding at an edge cannot change the result.
                const uint32_t px = 8 + 16 * x, py = 8 + 16 * y;
                const std::array<uint8_t, 4> want = texel(x, y, z);
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(pixels[(py * kSize + px) * 4 + c], want[c], 1) << x << "," << y << " channel " << c;
            }
    }
    volume->release();
    EXPECT_TRUE(MetalLayerErrors().empty()) << (MetalLayerErrors().empty() ? "" : MetalLayerErrors()[0]);
    // A half volume compiles too.
    NSString* text = NSString::stringWithUTF8String(metal_samples::VolumeFragmentSource().c_str());
    NSError* error = nullptr;
    MTLLibrary* halfLibrary = m_Device->newLibraryWithSource(text, nullptr, &error);
    text->release();
    ASSERT_NE(halfLibrary, nullptr) << (error ? error->localizedFailureReason() : "");
    halfLibrary->release();
}

// A bound texture of another kind than the function declares (2D, cube,
// volume in every pairing) skips the draw with the layer's error: the target
// keeps its clear.
TEST_F(MetalDrawTest, ATextureOfAnotherKindSkipsTheDraw)
{
    // Starts from the 2D descriptor and changes its type, so the textures differ in kind but not
    // in format or size. Depth is raised for the volume alone.
    const auto make = [this](MTLTextureType type) {
        MTLTextureDescriptor* desc = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm,
                                                                                            2, 2, false);
        desc->setTextureType(type);
        if (type == MTLTextureType3D)
            desc->setDepth(2);
        MTLTexture* texture = m_Device->newTextureWithDescriptor(desc);
        desc->release();
        return texture;
    };
    // Three fragment functions with the two kinds that each does not declare make the six
    // pairings.
    const struct
    {
        const char* fragment;
        MTLTextureType bound;
    } cases[] = {{"ftexture", MTLTextureType3D}, {"ftexture", MTLTextureTypeCube}, {"fvolume", MTLTextureType2D},
                 {"fvolume", MTLTextureTypeCube}, {"fcube", MTLTextureType2D},    {"fcube", MTLTextureType3D}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.fragment) + " with type " + std::to_string(int(c.bound)));
        ClearMetalLayerErrors();
        MTLTexture* texture = make(c.bound);
        ASSERT_NE(texture, nullptr);
        // Sixteen zero bytes are bound for all the functions. fvolume would otherwise lack its
        // slice constants, and the error could be about those and not the texture.
        const std::vector<uint8_t> pixels = Sampled(texture, c.fragment, std::vector<uint8_t>(16, 0));
        texture->release();
        // The first pixel and the centre, (16, 16) at byte 2,112. Both must show the opaque black
        // that Sampled clears to.
        for (const uint32_t at : {0u, (kSize / 2 * kSize + kSize / 2) * 4})
            EXPECT_EQ((std::array<uint8_t, 4>{pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]}),
                      (std::array<uint8_t, 4>{0, 0, 0, 255}));
        const std::vector<std::string> errors = MetalLayerErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("of another kind: skipped"), std::string::npos) << errors[0];
    }
    ClearMetalLayerErrors();
}

// Render targets of every colour format: a clear, stored, read back into
// the texture's bytes in the format's own layout.
TEST_F(MetalDrawTest, EveryColourTargetFormatStoresItsClear)
{
    // The three colours differ, so swapped channels show. Alpha is 0 so that a target which
    // wrongly stored it as opaque would not match.
    const MTLClearColor colour{0.25, 0.75, 1.0, 0.0};
    // Rounds a 0..1 value to an n-bit field: 0.25 in 5 bits is 7.75, so 8, and 0.75 in 6 bits is
    // 47.25, so 47.
    const auto bits = [](double v, int n) { return uint32_t(std::lround(v * double((1u << n) - 1))); };
    // The clear is part of the case because integer formats take other values than the normalized
    // ones. The length of the expected pixel also gives the loop the size of a pixel in bytes.
    struct Case
    {
        const char* name;
        MTLPixelFormat format;
        MTLClearColor clear;
        std::vector<uint8_t> pixel;
    };
    std::vector<Case> cases;
    // A clear colour is linear, so an sRGB target has to store the encoded value: 137 for 0.25 and
    // 225 for 0.75. Alpha is stored as it is.
    const uint8_t s25 = Unorm8(LinearToSrgb(0.25)), s75 = Unorm8(LinearToSrgb(0.75));
    cases.push_back({"RGBA8", MTLPixelFormatRGBA8Unorm, colour, {64, 191, 255, 0}});
    cases.push_back({"BGRA8", MTLPixelFormatBGRA8Unorm, colour, {255, 191, 64, 0}});
    cases.push_back({"RGBA8 sRGB", MTLPixelFormatRGBA8Unorm_sRGB, colour, {s25, s75, 255, 0}});
    cases.push_back({"BGRA8 sRGB", MTLPixelFormatBGRA8Unorm_sRGB, colour, {255, s75, s25, 0}});
    cases.push_back({"R8", MTLPixelFormatR8Unorm, colour, {64}});
    Case c565{"B5G6R5", MTLPixelFormatB5G6R5Unorm, colour, {}};
    // Fields 8, 47 and 31 pack to 8 x 2048 + 47 x 32 + 31 = 17,919.
    Put(c565.pixel, uint16_t(bits(0.25, 5) << 11 | bits(0.75, 6) << 5 | 31));
    cases.push_back(c565);
    Case c5551{"A1BGR5", MTLPixelFormatA1BGR5Unorm, colour, {}};
    // Blue is shifted by 1 and the alpha bit below it stays 0 for the clear's alpha. The two
    // formats that follow likewise leave their alpha bits at zero.
    Put(c5551.pixel, uint16_t(bits(0.25, 5) << 11 | bits(0.75, 5) << 6 | 31 << 1));
    cases.push_back(c5551);
    Case c4444{"ABGR4", MTLPixelFormatABGR4Unorm, colour, {}};
    Put(c4444.pixel, uint16_t(bits(0.25, 4) << 12 | bits(0.75, 4) << 8 | 15 << 4));
    cases.push_back(c4444);
    Case c1010{"RGB10A2", MTLPixelFormatRGB10A2Unorm, colour, {}};
    Put(c1010.pixel, uint32_t(bits(0.25, 10) | bits(0.75, 10) << 10 | 1023u << 20));
    cases.push_back(c1010);
    Case c111110{"RG11B10 float", MTLPixelFormatRG11B10Float, colour, {}};
    // 0.25, 0.75 and 1.0 are exact in these small floats, so the packed value has no rounding in
    // it.
    Put(c111110.pixel, uint32_t(13u << 6 | (14u << 6 | 32u) << 11 | (15u << 5) << 22));
    cases.push_back(c111110);
    const double values[4] = {0.25, 0.75, 1.0, 0.0};
    for (const FloatFormat& f : kFloatFormats)
    {
        Case c{f.name, f.format, colour, {}};
        for (int ch = 0; ch < f.channels; ++ch)
            f.halves ? Put(c.pixel, Half(values[ch])) : Put(c.pixel, float(values[ch]));
        cases.push_back(c);
    }
    // For integer formats the clear's doubles are taken as whole numbers and not scaled: 7 is
    // stored as the integer 7.
    const MTLClearColor integers{7, 3, 1, 9};
    const struct
    {
        const char* name;
        MTLPixelFormat format;
        int channels;
    } uints[] = {{"R32 uint", MTLPixelFormatR32Uint, 1}, {"RG32 uint", MTLPixelFormatRG32Uint, 2},
                 {"RGBA32 uint", MTLPixelFormatRGBA32Uint, 4}};
    for (const auto& u : uints)
    {
        Case c{u.name, u.format, integers, {}};
        const uint32_t want[4] = {7, 3, 1, 9};
        for (int ch = 0; ch < u.channels; ++ch)
            Put(c.pixel, want[ch]);
        cases.push_back(c);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MTLTexture* target = NewTexture(c.format, 4, 4);
        ASSERT_NE(target, nullptr);
        MTLRenderPassDescriptor* pass = Pass(target, c.clear);
        MTLCommandBuffer* buffer = m_Queue->commandBuffer();
        MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass);
        ASSERT_NE(encoder, nullptr);
        // The encoder is ended with no pipeline and no draw. The pass's load and store actions
        // alone must produce the pixels.
        encoder->endEncoding();
        encoder->release();
        buffer->commit();
        buffer->waitUntilCompleted();
        buffer->release();
        pass->release();
        EXPECT_TRUE(MetalLayerErrors().empty()) << MetalLayerErrors().front();
        ClearMetalLayerErrors();
        const size_t pixelBytes = c.pixel.size();
        std::vector<uint8_t> bytes(16 * pixelBytes);
        target->getBytes(bytes.data(), uint32_t(4 * pixelBytes), MTLRegionMake2D(0, 0, 4, 4), 0);
        target->release();
        // Pixels (0, 0), (1, 2) and (3, 3) of the 4 x 4 target. The comparison is exact, with no
        // tolerance of 1 as in the drawing tests, so the expected bytes must match the layer's
        // rounding.
        for (size_t spot : {size_t(0), size_t(9), size_t(15)})
            EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + spot * pixelBytes, bytes.begin() + (spot + 1) * pixelBytes),
                      c.pixel)
                << "pixel " << spot;
    }
}
