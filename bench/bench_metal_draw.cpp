// 1,000 fixed-function draws a frame through the Metal device (the draws
// share their generated programs: per draw the state objects, a world
// matrix, MetalPrepareDraw with its constant block from the ring and its
// pipeline lookup, the vertex stream and the draw on the encoder), against
// the same Metal layer calls made directly: one prebuilt pipeline and
// depth-stencil state, per draw the same constant block written by hand (a
// copy of the whole previous block, as the device's ring copies it forward,
// with the four world-dependent matrices), the two constant buffers and the
// draw. The layer's execution is off, so both measure recording alone; each
// frame commits and waits for its command buffer. Allocations are counted per
// frame after warm-up for both: what the layer's command list takes is in
// both. A third run makes 200 of those triangles immediate-mode draws (one
// Begin/End each), whose vertex storage the device keeps between draws; what
// it still counts is the dynamic vertex buffer's renewal each time its 4 MiB
// are used up (about every 80 frames here).
#include "bench/support/BenchLoops.h"
#include "platform/gpu/metal/MetalExecutor.h"
#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/MatrixKernels.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/metal/GfxDeviceMetal.h"
#include "runtime/gfx/metal/GpuProgramMetal.h"
#include "runtime/gfx/metal/MetalCaps.h"
#include "runtime/gfx/metal/MetalClasses.h"
#include "runtime/gfx/metal/MetalPassState.h"
#include "runtime/gfx/metal/MetalVertexLayout.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const int kDrawsPerFrame = 1000;
const int kImmediateDrawsPerFrame = 200;
const uint32_t kConstantBytes = 1424; // the vertex uniforms; the fragment ones (80 bytes) follow
const uint32_t kVectorsStart = 768;   // the vertex vectors after the twelve matrices, then the fragment ones
const uint32_t kUsedBytes = 1424 + 80;
const uint32_t kBlockBytes = 1536; // 1424 + 80 rounded up to the blocks' 64-byte steps

struct MetalDrawFixture
{
    MTLDevice* mtl = nullptr;
    MTLCommandQueue* queue = nullptr;
    GfxDeviceMetal* device = nullptr;
    RenderSurfaceMetal color;
    RenderSurfaceMetal depth;
    MetalVertexLayout layout;
    ShaderChannelBinding binding;
    MTLBuffer* vertices = nullptr;
    std::vector<Matrix4x4f> worlds;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depthState = nullptr;
    const DeviceRasterState* raster = nullptr;
    // The direct path's objects.
    MTLRenderPassDescriptor* pass = nullptr;
    MTLRenderPipelineState* pipeline = nullptr;
    MTLDepthStencilState* depthStencil = nullptr;
    MTLBuffer* constants = nullptr;
    bool ready = false;
    Matrix4x4f deviceProjection;
    const Matrix4x4f view; // the identity, as the engine frame assigns it
    uint32_t frame = 0;
    const GpuProgramMetal* vertexProgram = nullptr;
    const GpuProgramMetal* fragmentProgram = nullptr;
    // The vector constants the device writes once a chain of blocks (from
    // its state, the same every frame here): the direct path writes them
    // once a frame.
    uint8_t vectors[kUsedBytes - kVectorsStart] = {};

    MetalDrawFixture()
    {
        SetMetalLayerExecutes(false);
        mtl = MTLCreateSystemDefaultDevice();
        queue = mtl->newCommandQueue();
        MetalPassStateInit();
        MetalSetCommandQueue(queue);
        InitMetalGraphicsCaps(GetGfxCaps(), *mtl);
        device = new GfxDeviceMetal(mtl);
        color = Surface(MTLPixelFormatRGBA8Unorm);
        depth = Surface(MTLPixelFormatDepth32Float);

        layout.descriptor = NewMetalObject<MTLVertexDescriptor>(kMetalVertexDescriptor);
        layout.descriptor->attribute(0)->setFormat(30); // float3
        layout.descriptor->attribute(0)->setBufferIndex(1);
        layout.descriptor->attribute(1)->setFormat(31); // float4
        layout.descriptor->attribute(1)->setOffset(12);
        layout.descriptor->attribute(1)->setBufferIndex(1);
        layout.descriptor->layout(1)->setStride(28);
        binding.Bind(kShaderChannelVertex, kVertexInputPosition);
        binding.Bind(kShaderChannelColor, kVertexInputColor);
        const float triangle[21] = {0, 0, 0, 1, 0, 0, 1, 0.05f, 0, 0, 0, 1, 0, 1, 0, 0.05f, 0, 0, 0, 1, 1};
        vertices = mtl->newBufferWithBytes(triangle, sizeof triangle, 0);
        for (int i = 0; i < kDrawsPerFrame; ++i)
            worlds.push_back(Matrix4x4f::FromTranslation(
                Vector3f(-0.9f + 1.8f * float(i % 40) / 39.0f, -0.9f + 1.8f * float(i / 40) / 24.0f, 0)));
        blend = device->MakeBlendState(GfxBlendStateDesc{});
        depthState = device->MakeDepthState(GfxDepthStateDesc{});
        GfxRasterStateDesc rasterDesc;
        rasterDesc.cullMode = 0;
        raster = device->MakeRasterState(rasterDesc);

        // One engine frame makes the programs and the pipeline the direct path reuses.
        EngineFrame();
        pipeline = device->GetPipelineState(Key());
        DepthStencilKey dsKey;
        std::memset(&dsKey, 0, sizeof dsKey);
        dsKey.depthState = depthState;
        depthStencil = device->GetDepthStencilState(dsKey);
        pass = NewMetalObject<MTLRenderPassDescriptor>(kMetalRenderPassDescriptor);
        MTLRenderPassColorAttachmentDescriptor* attachment = pass->colorAttachment(0);
        attachment->setTexture(color.texture);
        attachment->setLoadAction(MTLLoadActionClear);
        attachment->setStoreAction(MTLStoreActionStore);
        MTLRenderPassDepthAttachmentDescriptor* depthAttachment = pass->depthAttachment();
        depthAttachment->setTexture(depth.texture);
        depthAttachment->setLoadAction(MTLLoadActionClear);
        constants = mtl->newBufferWithLength(size_t(kDrawsPerFrame) * kBlockBytes, 0);
        std::memcpy(deviceProjection.GetPtr(), Matrix4x4f().GetPtr(), 64);
        CalculateDeviceProjectionMatrix(deviceProjection.GetPtr(), false, false);
        std::memcpy(vectors, LastEngineBlock() + kVectorsStart, sizeof vectors);
        DirectFrame();
        // Both paths leave the same constants for the last draw of a frame.
        const bool sameConstants =
            std::memcmp(LastEngineBlock(), static_cast<const uint8_t*>(constants->contents()) +
                                               size_t(kDrawsPerFrame - 1) * kBlockBytes, kBlockBytes) == 0;
        if (!sameConstants)
            std::fprintf(stderr, "the direct path's constants differ from the device's\n");
        if (!MetalLayerErrors().empty())
            std::fprintf(stderr, "%zu layer errors, the first: %s\n", MetalLayerErrors().size(),
                         MetalLayerErrors()[0].c_str());
        ready = pipeline != nullptr && depthStencil != nullptr && MetalLayerErrors().empty() && sameConstants;
    }

    // The ring copies each block forward: the last draw's constants also
    // stand where the next block starts.
    const uint8_t* LastEngineBlock() const
    {
        const ConstantBufferRing& ring = device->GetConstantRing();
        return static_cast<const uint8_t*>(ring.CurrentBuffer()->contents()) + ring.WriteOffset();
    }

    RenderSurfaceMetal Surface(MTLPixelFormat format)
    {
        MTLTextureDescriptor* desc = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, 64, 64, false);
        RenderSurfaceMetal s;
        s.width = s.height = 64;
        s.texture = mtl->newTextureWithDescriptor(desc);
        desc->release();
        return s;
    }

    PipelineStateKey Key() const
    {
        PipelineStateKey key;
        std::memset(&key, 0, sizeof key);
        key.vertexProgram = vertexProgram;
        key.fragmentProgram = fragmentProgram;
        key.vertexLayout = &layout;
        key.blendState = blend;
        key.colorFormats[0] = MTLPixelFormatRGBA8Unorm;
        key.depthFormat = MTLPixelFormatDepth32Float;
        key.sampleCount = 1;
        key.depthWrite = 1;
        return key;
    }

    // The shell's frame: begin with the back buffer, draw, end the pass, commit
    // with a completion handler that reports the frame.
    template <typename Draws>
    void ShellFrame(Draws&& draws)
    {
        ++frame;
        MetalBeginFrame(color, depth, frame);
        RenderSurfaceBase* target = &GetMetalPassState().backBufferColor;
        RenderSurfaceBase* depthTarget = &GetMetalPassState().backBufferDepth;
        device->BindRenderTargets(1, &target, depthTarget, 0, 0);
        const float black[4] = {0, 0, 0, 1};
        device->ClearTargets(kMetalClearColor | kMetalClearDepth, black, 1.0f, 0);
        const Matrix4x4f identity;
        device->AssignProjectionMatrix(identity.GetPtr());
        device->AssignViewMatrix(identity.GetPtr());
        draws();
        device->PresentBackBuffer();
        if (MTLCommandBuffer* buffer = MetalTakeCommandBuffer())
        {
            const uint32_t done = frame;
            buffer->addCompletedHandler([done](MTLCommandBuffer*) { MetalFrameCompleted(done); });
            Finish(buffer);
        }
    }

    void EngineFrame()
    {
        ShellFrame([this] {
            for (int i = 0; i < kDrawsPerFrame; ++i)
            {
                device->ApplyBlendState(blend, 0.0f);
                device->ApplyDepthState(depthState);
                device->ApplyRasterState(raster);
                device->AssignWorldMatrix(worlds[size_t(i)].GetPtr());
                if (MetalPrepareDraw(*device, &layout, binding))
                {
                    MetalSetVertexStream(*device, vertices, 0, 0);
                    GetMetalPassState().encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
                }
            }
            vertexProgram = static_cast<const GpuProgramMetal*>(device->StageProgram(1));
            fragmentProgram = static_cast<const GpuProgramMetal*>(device->StageProgram(2));
        });
    }

    // The same triangles as immediate-mode draws, one Begin/End each (as
    // GL.Begin/GL.End from scripts and the GUI's quads make them).
    void ImmediateFrame()
    {
        ShellFrame([this] {
            for (int i = 0; i < kImmediateDrawsPerFrame; ++i)
            {
                device->ApplyBlendState(blend, 0.0f);
                device->ApplyDepthState(depthState);
                device->ApplyRasterState(raster);
                device->AssignWorldMatrix(worlds[size_t(i)].GetPtr());
                device->ImmModeBegin(0);
                device->ImmModeColor(1.0f, 0.5f, 0.25f, 1.0f);
                device->ImmModeVertex(0.0f, 0.0f, 0.0f);
                device->ImmModeVertex(0.05f, 0.0f, 0.0f);
                device->ImmModeVertex(0.0f, 0.05f, 0.0f);
                device->ImmModeEnd();
            }
        });
    }

    // The layer's GPU thread lets go of a buffer just after it completed,
    // at times only once the next frame took its own: the steady state then
    // has two buffers (and their grown command lists) in turn. The warm-up
    // makes that state at once by keeping each buffer until the next frame
    // has recorded.
    MTLCommandBuffer* kept = nullptr;
    bool keep = false;

    void Finish(MTLCommandBuffer* buffer)
    {
        buffer->commit();
        buffer->waitUntilCompleted();
        if (kept != nullptr)
            kept->release();
        kept = keep ? buffer : nullptr;
        if (!keep)
            buffer->release();
    }

    template <typename Frame>
    void WarmUp(Frame&& run)
    {
        keep = true;
        BenchWarmUp(run);
        keep = false;
        run();
    }

    // The same per-draw constants as the device's fixed-function block, by
    // hand: each draw's block starts as a copy of the previous one and gets
    // the four matrices made from view times world (the eight texture
    // matrices and the vectors are written once a frame).
    void DirectFrame()
    {
        MTLCommandBuffer* buffer = queue->commandBuffer();
        MTLRenderCommandEncoder* encoder = buffer->renderCommandEncoderWithDescriptor(pass);
        if (encoder == nullptr)
        {
            buffer->release();
            return;
        }
        encoder->setViewport(MTLViewport{0, 0, 64, 64, 0, 1});
        encoder->setScissorRect(MTLScissorRect{0, 0, 64, 64});
        encoder->setRenderPipelineState(pipeline);
        encoder->setDepthStencilState(depthStencil);
        encoder->setVertexBuffer(vertices, 0, 1);
        uint8_t* contents = static_cast<uint8_t*>(constants->contents());
        const Matrix4x4f identity;
        for (int unit = 0; unit < 8; ++unit)
            std::memcpy(contents + 256 + 64 * unit, identity.GetPtr(), 64);
        std::memcpy(contents + kVectorsStart, vectors, sizeof vectors);
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            const uint32_t offset = uint32_t(i) * kBlockBytes;
            uint8_t* block = contents + offset;
            if (i > 0)
                std::memcpy(block, block - kBlockBytes, kBlockBytes);
            // The device multiplies view and world whenever the world changed.
            Matrix4x4f worldView = view;
            worldView *= worlds[size_t(i)];
            Matrix4x4f m;
            MultiplyMatrices4x4(&deviceProjection, &worldView, &m);
            std::memcpy(block, m.GetPtr(), 64);
            std::memcpy(block + 64, worldView.GetPtr(), 64);
            Matrix4x4f::InvertAffinePart(worldView, m);
            m.Transpose();
            std::memcpy(block + 128, m.GetPtr(), 64);
            std::memcpy(block + 192, worldView.GetPtr(), 64);
            const float origin[3] = {0.0f, 0.0f, 0.0f};
            std::memcpy(block + 192 + 48, origin, sizeof origin);
            encoder->setVertexBuffer(constants, offset, 0);
            encoder->setFragmentBuffer(constants, offset + kConstantBytes, 0);
            encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
        }
        encoder->endEncoding();
        encoder->release();
        Finish(buffer);
    }
};

MetalDrawFixture& Fixture()
{
    static MetalDrawFixture* fixture = new MetalDrawFixture();
    return *fixture;
}

void BM_MetalDeviceDraws(benchmark::State& state)
{
    MetalDrawFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("the fixed-function pipeline could not be made");
        return;
    }
    f.WarmUp([&f] { f.EngineFrame(); });
    BenchTimedRunsCountingAllocations(state, kDrawsPerFrame, "allocations per frame", 1, [&f] { f.EngineFrame(); });
    state.counters["layer errors"] = double(MetalLayerErrors().size());
}
BENCHMARK(BM_MetalDeviceDraws)->Unit(benchmark::kMillisecond);

void BM_MetalLayerDirectDraws(benchmark::State& state)
{
    MetalDrawFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("the fixed-function pipeline could not be made");
        return;
    }
    f.WarmUp([&f] { f.DirectFrame(); });
    BenchTimedRunsCountingAllocations(state, kDrawsPerFrame, "allocations per frame", 1, [&f] { f.DirectFrame(); });
}
BENCHMARK(BM_MetalLayerDirectDraws)->Unit(benchmark::kMillisecond);

// Immediate draws keep the device's vertex storage: none allocates once warm.
void BM_MetalDeviceImmediateDraws(benchmark::State& state)
{
    MetalDrawFixture& f = Fixture();
    if (!f.ready)
    {
        state.SkipWithError("the fixed-function pipeline could not be made");
        return;
    }
    f.WarmUp([&f] { f.ImmediateFrame(); });
    BenchTimedRunsCountingAllocations(state, kImmediateDrawsPerFrame, "allocations per frame", 1,
                                      [&f] { f.ImmediateFrame(); });
    state.counters["layer errors"] = double(MetalLayerErrors().size());
}
BENCHMARK(BM_MetalDeviceImmediateDraws)->Unit(benchmark::kMillisecond);
} // namespace
