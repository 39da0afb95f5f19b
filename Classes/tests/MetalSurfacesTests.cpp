// Metal display surfaces over the layer's real objects, through the frame
// steps and the Metal device: what the handles wrap, what a frame presents,
// the completions' frame numbers, and that nothing outlives the surface.
#include "Classes/MetalHelper.h"
#include "platform/gpu/PngFrameWriter.h"
#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/metal/GfxDeviceMetal.h"
#include "runtime/gfx/metal/MetalCaps.h"
#include "runtime/gfx/metal/MetalPassState.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
// Runs surfaces on live layer objects: SetUp creates the device, the layer and the surface's
// command queue, Build makes textures of the given sizes and binds them, and the frame steps then
// draw and present. The surface keeps its objects as integer handles, which the tests cast back to
// compare with what the render surfaces wrap. The pass state, graphics caps, command queue and
// frame counter are global, so each test sets them up anew. TearDown compares the live object
// count with the one taken at the start, so an unbalanced retain in any test fails there.
class MetalSurfacesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mesa reads this variable when it sets up rendering, so it has to be set before the
        // device is created. Software rendering lets the tests run without a GPU.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        MetalLayerWaitIdle();
        ClearMetalLayerErrors();
        TextureIdMap::Initialize();
        m_MtlDevice = MTLCreateSystemDefaultDevice();
        // Counted after the device exists, so the device belongs to the baseline. TearDown must
        // therefore compare before it releases the device.
        m_LiveAtStart = NSObject::LiveObjectCount();
        MetalPassStateInit();
        InitMetalGraphicsCaps(GetGfxCaps(), *m_MtlDevice);
        m_Device = std::make_unique<GfxDeviceMetal>(m_MtlDevice);
        m_Layer = new CAMetalLayer();
        m_Surface = QortaDisplaySurfaceMTL{};
        InitSurfaceObjectsMTL(m_Surface, reinterpret_cast<uintptr_t>(m_Layer), reinterpret_cast<uintptr_t>(m_MtlDevice));
        // The queue is created by InitSurfaceObjectsMTL, so it can be handed to the pass state
        // only after that call.
        MetalSetCommandQueue(reinterpret_cast<MTLCommandQueue*>(m_Surface.commandQueue));
        ResetFrameCounterMTLForTests();
    }
    void TearDown() override
    {
        // Work still in flight may hold the surface's textures, so it has to finish before they
        // are released.
        MetalLayerWaitIdle();
        ReleaseSurfaceObjectsMTL(m_Surface);
        m_Layer->release();
        MetalSetCommandQueue(nullptr);
        m_Device.reset();
        MetalPassStateInit();
        MetalLayerWaitIdle();
        EXPECT_EQ(NSObject::LiveObjectCount(), m_LiveAtStart) << "layer objects left after the surface and device";
        m_MtlDevice->release();
        GetGfxCaps().ResetToDefaults();
        EXPECT_TRUE(MetalLayerErrors().empty()) << (MetalLayerErrors().empty() ? "" : MetalLayerErrors()[0]);
    }

    void Build(uint32_t renderWidth, uint32_t renderHeight, uint32_t drawableWidth, uint32_t drawableHeight,
               int samples)
    {
        // The layer's bounds are set along with the drawable size so that the two agree. Binding
        // comes last because it wraps the textures that the three build steps create.
        m_Layer->setBounds(drawableWidth, drawableHeight);
        m_Surface.renderWidth = renderWidth;
        m_Surface.renderHeight = renderHeight;
        m_Surface.drawableWidth = drawableWidth;
        m_Surface.drawableHeight = drawableHeight;
        m_Surface.sampleCount = samples;
        BuildDrawableSurfaceMTL(m_Surface);
        BuildRenderTargetMTL(m_Surface);
        BuildDepthBufferMTL(m_Surface);
        BindEngineSurfacesMTL(m_Surface);
    }

    // One frame as the shell runs it, clearing the engine's target to the colour.
    void RunFrame(const float color[4])
    {
        // The display frame must begin first, since it fetches the drawable that the main frame's
        // targets wrap. Presenting comes before the main frame's end, because the end commits the
        // command buffer that carries the present.
        BeginDisplayFrameMTL(m_Surface);
        BeginMainFrameMTL(m_Surface);
        m_Device->ClearTargets(1 | 2, color, 1.0f, 0);
        m_Device->PresentBackBuffer();
        PreparePresentMTL(m_Surface);
        PresentMTL(m_Surface);
        EndDisplayFrameMTL(m_Surface);
        EndMainFrameMTL();
    }

    // The cast is unchecked and relies on each handle of a Metal surface being a
    // RenderSurfaceMetal.
    static RenderSurfaceMetal* Record(RenderSurfaceBase* handle) { return reinterpret_cast<RenderSurfaceMetal*>(handle); }

    MTLDevice* m_MtlDevice = nullptr;
    int m_LiveAtStart = 0;
    std::unique_ptr<GfxDeviceMetal> m_Device;
    CAMetalLayer* m_Layer = nullptr;
    QortaDisplaySurfaceMTL m_Surface{};
};

TEST_F(MetalSurfacesTest, FullSizeMultisamplingResolvesIntoThePresentedDrawable)
{
    TemporaryFolder folder;
    ASSERT_TRUE(SetPresentedFrameFolder(folder.Path()));
    Build(8, 4, 8, 4, 4);
    EXPECT_EQ(m_Surface.renderTexture, 0u);
    ASSERT_NE(m_Surface.msaaTexture, 0u);
    EXPECT_EQ(m_Layer->pixelFormat(), MTLPixelFormatBGRA8Unorm);
    // Metal allows a drawable's texture to be used only as a render target when framebufferOnly is
    // set, so copying or reading it needs the flag off.
    EXPECT_FALSE(m_Layer->framebufferOnly());
    EXPECT_TRUE(m_Layer->drawsAsynchronously());

    // This display frame has no main frame inside it, so it adds nothing to the completed count,
    // which is 2 after the two RunFrame calls below.
    BeginDisplayFrameMTL(m_Surface);
    RenderSurfaceMetal* color = Record(m_Surface.engineColorBuffer);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(color->texture), m_Surface.msaaTexture);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(color->secondTexture), m_Surface.drawableTexture);
    EXPECT_EQ(color->sampleCount, 4);
    EXPECT_EQ(m_Surface.systemColorBuffer, nullptr);
    EXPECT_EQ(m_Surface.systemDepthBuffer, nullptr);
    EndDisplayFrameMTL(m_Surface);

    const float red[4] = {1, 0, 0, 1};
    RunFrame(red);
    RunFrame(red);
    // Completions run asynchronously. Without the wait, the completed count and the PNG could be
    // read too early.
    MetalLayerWaitIdle();
    SetPresentedFrameFolder("");
    // Completions report the frames in order; the last one is frame 2.
    EXPECT_EQ(m_Device->GetConstantRing().CompletedFrame(), 2u);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (folder / "frame00001.png").c_str()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(image.width, 8u);
    // Bytes are in RGBA order because the read asked for that format, although the layer stores
    // BGRA. Full red has to survive both the four-sample resolve and the file unchanged.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST_F(MetalSurfacesTest, ASmallerRenderSizeBindsTheSystemPairAtPresent)
{
    Build(4, 2, 8, 4, 1);
    ASSERT_NE(m_Surface.renderTexture, 0u);
    EXPECT_EQ(reinterpret_cast<MTLTexture*>(m_Surface.renderTexture)->label(), "targetColorRT");
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Record(m_Surface.engineColorBuffer)->texture), m_Surface.renderTexture);
    ASSERT_NE(m_Surface.systemColorBuffer, nullptr);
    // The system colour handle exists from the bind on, but has no texture until a display frame
    // has fetched a drawable.
    EXPECT_TRUE(MetalSurfaceHasNoTexture(*Record(m_Surface.systemColorBuffer)));
    const float blue[4] = {0, 0, 1, 1};
    BeginDisplayFrameMTL(m_Surface);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Record(m_Surface.systemColorBuffer)->texture), m_Surface.drawableTexture);
    BeginMainFrameMTL(m_Surface);
    m_Device->ClearTargets(1 | 2, blue, 1.0f, 0);
    m_Device->PresentBackBuffer();
    PreparePresentMTL(m_Surface);
    // The clear went to the engine's target. Preparing the present switches to the system colour,
    // which wraps the drawable, so the final image ends up there.
    EXPECT_EQ(GetMetalPassState().targets.colors[0], Record(m_Surface.systemColorBuffer));
    PresentMTL(m_Surface);
    EndDisplayFrameMTL(m_Surface);
    EndMainFrameMTL();
}

TEST_F(MetalSurfacesTest, AFrameWithoutADrawablePresentsNothing)
{
    Build(8, 4, 8, 4, 1);
    // The bounds shrink only after the build, so the surface keeps its textures while the layer
    // has no drawable to give.
    m_Layer->setBounds(0, 0);
    BeginDisplayFrameMTL(m_Surface);
    EXPECT_EQ(m_Surface.drawable, 0u);
    BeginMainFrameMTL(m_Surface);
    PresentMTL(m_Surface);
    // The buffer is inspected before the main frame ends, because ending it commits the buffer and
    // the pass state no longer offers it for reading.
    MTLCommandBuffer* buffer = GetMetalPassState().commandBuffer;
    ASSERT_NE(buffer, nullptr);
    for (const MetalCommand& command : buffer->Commands())
        EXPECT_NE(command.kind, MetalCommandKind::PresentDrawable);
    EndDisplayFrameMTL(m_Surface);
    EndMainFrameMTL();
}

TEST_F(MetalSurfacesTest, AReadAfterTheScreenSurfacesAreGoneReadsNothing)
{
    Build(8, 4, 8, 4, 1);
    const float red[4] = {1, 0, 0, 1};
    RunFrame(red);
    MetalLayerWaitIdle();
    // The screen's surfaces go (a resize or teardown) before the next frame
    // names new ones: the device's back-buffer copy must not keep their textures.
    ReleaseSurfaceObjectsMTL(m_Surface);
    // The buffer starts at 0xAA so that zeros prove the capture wrote the pixel. The call reports
    // success even though there is no surface left to read.
    std::vector<uint8_t> pixels(4, 0xAA);
    EXPECT_TRUE(m_Device->CaptureScreenPixels(0, 0, 1, 1, pixels.data()));
    EXPECT_EQ(pixels, std::vector<uint8_t>(4, 0));
    // The capture can leave an open command buffer in the pass state. Taking it passes ownership
    // to the test, which must release it or the live object count in TearDown is off.
    if (MTLCommandBuffer* buffer = MetalTakeCommandBuffer())
        buffer->release();
}
} // namespace
