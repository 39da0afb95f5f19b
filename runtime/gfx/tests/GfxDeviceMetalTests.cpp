// The Metal device over our Metal layer: transforms and per-draw constants,
// fixed-function keys and combiner sets, pipeline and depth-stencil states,
// and the pixels fixed-function draws give once the layer ran them on Mesa.
#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/GpuProgramParameters.h"
#include "runtime/gfx/TextureCombiners.h"
#include "runtime/gfx/gles/FixedFunctionKey.h"
#include "runtime/gfx/metal/FixedFunctionMetalShader.h"
#include "runtime/gfx/metal/GfxDeviceMetal.h"
#include "runtime/gfx/metal/GpuProgramMetal.h"
#include "runtime/gfx/metal/MetalCaps.h"
#include "runtime/gfx/metal/MetalClasses.h"
#include "runtime/gfx/metal/MetalPassState.h"
#include "runtime/gfx/metal/MetalVertexLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Raw values of MTLVertexFormatFloat3 and MTLVertexFormatFloat4, the form setFormat takes here.
constexpr uint32_t kMtlFloat3 = 30;
constexpr uint32_t kMtlFloat4 = 31;

// Combiner words (argument 0 bits 16-23, operation 8-15, argument 1 bits
// 0-7; the source in each argument's low 2 bits, operand colour).
constexpr uint32_t DeviceCombiner(uint32_t operation, uint32_t source0, uint32_t source1 = 0)
{
    // Bit 24 is set in each word. DeviceCombiner(1, 1, 0) gives 0x01010100, and DeviceCombiner(1,
    // 0, 2), whose second source is the constant colour, gives 0x01000102.
    return 1u << 24 | source0 << 16 | operation << 8 | source1;
}

// A program with no values of its own, and parameters that hand the device
// a layout built in the test: the built-ins then go where the layout says.
struct StubValuesProgram : GpuProgram
{
    void ApplyParameters(const uint8_t*) override {}
};
struct GivenLayoutParameters : GpuProgramParameters
{
    // Borrowed, not owned: the test's layout must outlive the binding. It is null until a test
    // sets it.
    GpuProgramParamLayout* layout = nullptr;
    GpuProgramParamLayout* GetGatherLayout() const override { return layout; }
};

// Gives each test its own Metal device, queue and engine device with a 32 x 32 colour and depth
// target. A drawing test calls BeginFrame, prepares a draw with MetalPrepareDraw, sets a vertex
// stream, draws on the pass state's encoder and reads the result through RunFrame. The pass state,
// the caps and the layer's error list are global, so SetUp and TearDown reset them around each
// test.
class GfxDeviceMetalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Makes Mesa choose its software renderer. It has to be in the environment before the
        // layer first sets up Mesa; the last argument replaces a value that is already there.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // TearDown fails a test on any layer error, so errors left by an earlier test must go
        // first.
        ClearMetalLayerErrors();
        m_MtlDevice = MTLCreateSystemDefaultDevice();
        m_Queue = m_MtlDevice->newCommandQueue();
        MetalPassStateInit();
        MetalSetCommandQueue(m_Queue);
        // The caps are filled before the engine device is built, from the Metal device it will
        // use.
        InitMetalGraphicsCaps(GetGfxCaps(), *m_MtlDevice);
        m_Device = std::make_unique<GfxDeviceMetal>(m_MtlDevice);
        m_Color = MakeSurface(MTLPixelFormatRGBA8Unorm);
        m_Depth = MakeSurface(MTLPixelFormatDepth32Float);
        // MakeSurface marks each surface as a colour surface, which is wrong for this one.
        m_Depth.flags = 0;
    }

    void TearDown() override
    {
        // A test that stopped at a failed ASSERT may have left a frame open. Its command buffer is
        // taken and dropped without being committed.
        if (MTLCommandBuffer* buffer = MetalTakeCommandBuffer())
            buffer->release();
        // The engine device goes first, while the textures, vertex layouts and queue it may still
        // refer to are alive.
        m_Device.reset();
        for (RenderSurfaceMetal* s : {&m_Color, &m_Depth})
            if (s->texture)
                s->texture->release();
        for (MetalVertexLayout& layout : m_Layouts)
            if (layout.descriptor)
                layout.descriptor->release();
        for (MTLBuffer* buffer : m_Buffers)
            buffer->release();
        MetalSetCommandQueue(nullptr);
        MetalPassStateInit();
        m_Queue->release();
        m_MtlDevice->release();
        // The layer runs command buffers on a thread of its own; the errors can be read for good
        // only once that thread has nothing left to do.
        MetalLayerWaitIdle();
        GetGfxCaps().ResetToDefaults();
        EXPECT_TRUE(MetalLayerErrors().empty()) << (MetalLayerErrors().empty() ? "" : MetalLayerErrors()[0]);
    }

    RenderSurfaceMetal MakeSurface(MTLPixelFormat format)
    {
        // The texture comes back with a reference that the caller owns. TearDown releases those of
        // m_Color and m_Depth; a test that makes further surfaces releases them itself.
        MTLTextureDescriptor* desc = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, 32, 32, false);
        RenderSurfaceMetal s;
        s.width = 32;
        s.height = 32;
        s.flags = RenderSurfaceMetal::kFlagColor;
        s.texture = m_MtlDevice->newTextureWithDescriptor(desc);
        desc->release();
        return s;
    }

    // Position (float3) then, when asked, a float4 colour or a float3 normal
    // as attribute 1, all from vertex stream 0 (buffer index 1).
    const MetalVertexLayout* Layout(uint32_t secondFormat, uint32_t stride)
    {
        MetalVertexLayout& layout = m_Layouts.emplace_back();
        layout.descriptor = NewMetalObject<MTLVertexDescriptor>(kMetalVertexDescriptor);
        layout.descriptor->attribute(0)->setFormat(kMtlFloat3);
        layout.descriptor->attribute(0)->setBufferIndex(1);
        if (secondFormat != 0)
        {
            layout.descriptor->attribute(1)->setFormat(secondFormat);
            // The second attribute starts after three floats of 4 bytes. The strides used below
            // follow: 12 + 16 = 28 with a float4 colour, 12 + 12 = 24 with a float3 normal, and 12
            // for a position alone.
            layout.descriptor->attribute(1)->setOffset(12);
            layout.descriptor->attribute(1)->setBufferIndex(1);
        }
        // The index is that of the buffer the attributes read from; buffer 0 is where the shaders
        // take their uniforms.
        layout.descriptor->layout(1)->setStride(stride);
        return &layout;
    }

    MTLBuffer* Buffer(const std::vector<float>& floats)
    {
        MTLBuffer* buffer = m_MtlDevice->newBufferWithBytes(floats.data(), floats.size() * 4, 0);
        // The fixture keeps the reference until TearDown, so the buffer outlives the frame that
        // reads it and the test needs no release.
        m_Buffers.push_back(buffer);
        return buffer;
    }

    // Sets all the state a draw could inherit, so that a test states only what it changes. The
    // view and projection are identities, which makes vertex positions clip coordinates, and the
    // depth test, depth writes, culling and stencil are off.
    void BeginFrame()
    {
        m_Device->OpenFrame();
        RenderSurfaceBase* color = &m_Color;
        m_Device->BindRenderTargets(1, &color, &m_Depth, 0, 0);
        // Alpha is 0 too, so a pixel that no draw reached reads as four zeros.
        const float black[4] = {0, 0, 0, 0};
        m_Device->ClearTargets(kMetalClearColor | kMetalClearDepth, black, 1.0f, 0);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        m_Device->AssignProjectionMatrix(identity);
        m_Device->AssignViewMatrix(identity);
        m_Device->ApplyBlendState(m_Device->MakeBlendState(GfxBlendStateDesc{}), 0.0f);
        GfxDepthStateDesc depth;
        depth.depthFunc = 0;
        depth.depthWrite = 0;
        m_Device->ApplyDepthState(m_Device->MakeDepthState(depth));
        GfxRasterStateDesc raster;
        raster.cullMode = 0;
        m_Device->ApplyRasterState(m_Device->MakeRasterState(raster));
        m_Device->ApplyStencilState(m_Device->MakeStencilState(GfxStencilStateDesc{}), 0);
    }

    // Ends the frame, runs it on the layer's GPU thread and reads the colour target.
    std::vector<uint8_t> RunFrame()
    {
        // Metal refuses to commit a command buffer whose encoder is still open, so the pass is
        // ended first.
        MetalEndPass();
        MTLCommandBuffer* buffer = MetalTakeCommandBuffer();
        // Starts as zeros, and is returned like that when the frame recorded nothing.
        std::vector<uint8_t> pixels(32 * 32 * 4);
        if (buffer == nullptr)
            return pixels;
        buffer->commit();
        // The layer works on another thread; reading the texture before it is done would give an
        // earlier state of the target.
        buffer->waitUntilCompleted();
        // Taking the buffer passed its reference to this function.
        buffer->release();
        m_Color.texture->getBytes(pixels.data(), 32 * 4, MTLRegionMake2D(0, 0, 32, 32), 0);
        return pixels;
    }

    static void ExpectPixel(const std::vector<uint8_t>& pixels, int x, int y, const float want[4], int tolerance)
    {
        // Row 0 is the top of the image. The wanted values run from 0 to 1 and are rounded to
        // bytes, so 0.5 becomes 127.5 and then 128; the tolerance covers a renderer that rounds
        // the other way.
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(int(pixels[(y * 32 + x) * 4 + c]), int(std::lround(want[c] * 255.0f)), tolerance)
                << "pixel " << x << "," << y << " channel " << c;
    }

    // The constants the last draw used (the ring copies them forward).
    const float* VertexConstants() { return reinterpret_cast<const float*>(m_Device->GetConstantRing().StageData(1)); }

    MTLDevice* m_MtlDevice = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
    std::unique_ptr<GfxDeviceMetal> m_Device;
    RenderSurfaceMetal m_Color;
    RenderSurfaceMetal m_Depth;
    std::deque<MetalVertexLayout> m_Layouts; // stable addresses: pipeline keys hold them
    std::vector<MTLBuffer*> m_Buffers;
};

// Goes with a layout of a float4 colour at stride 28. The generated program depends on which
// channels are bound, so binding and layout have to match.
ShaderChannelBinding ColorBinding()
{
    ShaderChannelBinding binding;
    binding.Bind(kShaderChannelVertex, kVertexInputPosition);
    binding.Bind(kShaderChannelColor, kVertexInputColor);
    return binding;
}

// Goes with a float3 normal at stride 24, and leaves the vertex colour unbound.
ShaderChannelBinding NormalBinding()
{
    ShaderChannelBinding binding;
    binding.Bind(kShaderChannelVertex, kVertexInputPosition);
    binding.Bind(kShaderChannelNormal, kVertexInputNormal);
    return binding;
}

// A global, because the lambda in the shell's slot has no captures. The test changes it between
// two creations to play a shell without and with a device.
MTLDevice* gShellMetalDevice = nullptr;

TEST_F(GfxDeviceMetalTest, TheFactoryMakesKind16OnlyWithTheShellsDevice)
{
    RegisterGfxDeviceMetal();
    MetalShellSlots& slots = Registered<MetalShellSlots>();
    slots.SharedMetalDevice = [] { return gShellMetalDevice; };
    slots.ReinitMainDisplayRendering = [](int& width, int& height) {
        width = 320;
        height = 200;
    };
    static int windowWidth = 0;
    Registered<MetalClearSlots>().SetCameraWindowRect = [](int width, int) { windowWidth = width; };
    gShellMetalDevice = nullptr;
    {
        LogCapture capture;
        // With no device from the shell, creation gives null. The log line with the size reported
        // by the slot, 320 x 200, shows that the screen was asked about before creation gave up.
        EXPECT_EQ(CreateGfxDeviceOfKind(kGfxRendererMetal), nullptr);
        ASSERT_FALSE(capture.Lines().empty());
        EXPECT_EQ(capture.Lines()[0].text, "Init: screen size 320x200\n");
    }
    gShellMetalDevice = m_MtlDevice;
    // The factory hands over ownership of a plain pointer.
    std::unique_ptr<GfxDevice> made(CreateGfxDeviceOfKind(kGfxRendererMetal));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRenderer(), kGfxRendererMetal);
    EXPECT_EQ(made->GetBackBufferDepthFormat(), 2);
    EXPECT_FALSE(made->UsesOpenGLClipSpace());
    EXPECT_EQ(made->ReadNativeDevicePointer(), m_MtlDevice);
    EXPECT_EQ(GetGfxCaps().graphicsShaderLevel, 30);
    EXPECT_EQ(windowWidth, 320) << "the cameras' window follows the screen";
    made.reset();
    // Slots and factories are registered for the whole process, so they are emptied again for the
    // tests that follow.
    slots = {};
    Registered<MetalClearSlots>() = {};
    RegisterGfxDeviceFactory(kGfxRendererMetal, nullptr);
}

// While a Metal device lives, the layer's errors reach the engine log, the
// first of each kind only: a misuse repeated every frame logs once.
TEST_F(GfxDeviceMetalTest, LayerErrorsReachTheLogOnceAKind)
{
    LogCapture capture;
    for (int frame = 0; frame < 3; ++frame)
    {
        // Waiting on a command buffer that was never committed is a misuse that the layer reports,
        // here three times over.
        MTLCommandBuffer* never = m_Queue->commandBuffer();
        never->waitUntilCompleted();
        never->release();
    }
    ReportMetalLayerError("setVertexBytes:length:atIndex: no bytes, more than 4096, or an index past 30");
    // The layer's own list keeps repeats: three waits and one call with bad bytes make 4. Only the
    // log drops them, down to one line of each kind.
    ASSERT_EQ(MetalLayerErrors().size(), 4u);
    int waits = 0, bytes = 0;
    for (const CapturedConsoleLine& line : capture.Lines())
    {
        waits += line.text.find("Metal layer error: waitUntilCompleted on a command buffer never committed") !=
                 std::string::npos;
        bytes += line.text.find("Metal layer error: setVertexBytes:length:atIndex:") != std::string::npos;
    }
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(bytes, 1);
    // These errors were provoked on purpose; left in the list they would fail the check in
    // TearDown.
    ClearMetalLayerErrors();
}

TEST_F(GfxDeviceMetalTest, TheShellsFrameCallsBindTheBackBufferAndMoveTheRing)
{
    m_Device->OpenFrame();
    RenderSurfaceBase* color = &m_Color;
    RenderSurfaceBase* depth = &m_Depth;
    // The counter is compared with its value before the binds, because it need not start at 0.
    const int before = m_Device->GetFrameStats().m_Counters.renderTargetChanges;
    m_Device->BindRenderTargets(1, &color, depth, 0, 0);
    m_Device->BindRenderTargets(1, &color, depth, 0, 0);
    EXPECT_EQ(m_Device->GetFrameStats().m_Counters.renderTargetChanges, before + 1) << "the same targets twice change once";
    m_Device->PresentBackBuffer();

    // Frames 1-4 take the ring's four buffers; frame 5 comes back to the first,
    // which is rewritten only once frame 1 is reported complete (from a Metal
    // callback thread).
    for (uint32_t frame = 1; frame <= 4; ++frame)
        MetalBeginFrame(m_Color, m_Depth, frame);
    MTLBuffer* first = nullptr;
    MetalBeginFrame(m_Color, m_Depth, 5);
    first = m_Device->GetConstantRing().CurrentBuffer();
    // The label carries the frame number, which shows that frame 5 really moved the ring on.
    EXPECT_EQ(first->label(), "ConstBuffer_5");
    EXPECT_EQ(GetMetalPassState().backBufferColor.loadState, RenderSurfaceMetal::kLoadStateDiscarded);
    EXPECT_EQ(m_Device->ReadActiveTargetWidth(), 32);
    // Reporting frame 8 as complete covers frame 5, the last one to use the first buffer. The
    // report comes from another thread, as Metal's would, and is joined so that it has arrived
    // before frame 6 begins.
    std::thread completion([] { MetalFrameCompleted(8); });
    completion.join();
    // Frames 6, 7 and 8 take the second to fourth buffers, so it is frame 9 that comes round to
    // the first.
    for (uint32_t frame = 6; frame <= 9; ++frame)
        MetalBeginFrame(m_Color, m_Depth, frame);
    EXPECT_EQ(m_Device->GetConstantRing().CurrentBuffer(), first) << "reused once its frame completed";
    m_Device->PresentBackBuffer();
    RunFrame();
}

// Where a program's built-in matrices go comes from its reflection: one
// placed past the program's constant buffer is not written.
TEST_F(GfxDeviceMetalTest, BuiltInsPlacedPastAProgramsConstantsAreNotWritten)
{
    GpuProgramParamLayout layout;
    // The buffer is 64 bytes, exactly one 4 x 4 float matrix. The one at 0 fills it; the one at
    // 4096 starts far outside.
    layout.AddConstantBuffer("Globals", 64, 0);
    layout.AddMatrixParam(0, kShaderParamFloat, "glstate_matrix_modelview0", 4, 4, 0, nullptr);
    layout.AddMatrixParam(4096, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, 0, nullptr);
    GivenLayoutParameters parameters;
    parameters.layout = &layout;
    StubValuesProgram vertex, fragment;
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* stageParameters[kShaderStageCount] = {};
    programs[kShaderStageVertex] = &vertex;
    programs[kShaderStageFragment] = &fragment;
    // Only the vertex stage gets a layout, so only its built-ins are in question here.
    stageParameters[kShaderStageVertex] = &parameters;

    BeginFrame();
    m_Device->SetShadersOnRenderThread(programs, stageParameters, nullptr);
    ConstantBufferRing& ring = m_Device->GetConstantRing();
    ASSERT_EQ(ring.BlockSize(), 64u);
    uint8_t* block = ring.StageData(kShaderStageVertex);
    uint8_t* past = block + 4096;
    // Both ranges are filled with a marker byte before the draw is prepared, so any write shows up
    // as a change.
    std::memset(block, 0x5A, 64);
    std::memset(past, 0x5A, 64);
    m_Device->PrepareDrawCall();
    EXPECT_NE(block[0], 0x5A) << "the model-view matrix inside the block is written";
    // All 64 bytes are checked, the full size of the matrix that must not be written.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(past[i], 0x5A) << "byte " << i << " past the block";
    m_Device->PresentBackBuffer();
    RunFrame();
}

// A completion handler may report its frame while the device goes away: it
// reaches the whole device or none (the address sanitizer sees any use of a
// device already freed). A report that comes while the device lives reaches
// its ring; one that comes after reaches no device, neither an earlier one.
TEST_F(GfxDeviceMetalTest, AFrameReportRacingTheDevicesEndReachesItOrNothing)
{
    // Atomic, because the handlers add to it from the layer's thread while this one reads it.
    std::atomic<int> handled{0};
    for (uint32_t round = 0; round < 8; ++round)
    {
        SCOPED_TRACE(round);
        // A second device beside the fixture's. The frame reports should go to this newer one
        // while it lives, and the fixture's own device must see none of them.
        auto device = std::make_unique<GfxDeviceMetal>(m_MtlDevice);
        MTLCommandBuffer* buffer = m_Queue->commandBuffer();
        const uint32_t frame = 10 + round;
        // The handler holds handled by reference, which is valid because each round waits for its
        // buffer before going on.
        buffer->addCompletedHandler([&handled, frame](MTLCommandBuffer*) {
            MetalFrameCompleted(frame);
            handled.fetch_add(1);
        });
        buffer->commit();
        // Even rounds let the report come first, odd rounds race it.
        if (round % 2 == 0)
        {
            // Waiting returns only after the handler has run, so the ring must already know the
            // frame number.
            buffer->waitUntilCompleted();
            EXPECT_EQ(device->GetConstantRing().CompletedFrame(), frame);
        }
        // In odd rounds this may happen at the same moment as the report, which is the race the
        // test is about.
        device.reset();
        // Waiting once more in the odd rounds makes sure that the handler has finished before its
        // count is checked.
        buffer->waitUntilCompleted();
        buffer->release();
        EXPECT_EQ(handled.load(), int(round + 1)) << "every report ran";
    }
    MetalFrameCompleted(9); // no device: nothing to reach
    // The fixture's device still stands at 0, although frames 10 to 17 and then 9 were reported.
    EXPECT_EQ(m_Device->GetConstantRing().CompletedFrame(), 0u) << "reports for later devices reach no earlier one";
}

// The engine reads the surfaces it is handed through their common handle
// (camera and render-texture code ask the back-buffer mark and the size).
TEST_F(GfxDeviceMetalTest, TheEnginesReadsOfSurfacesSeeTheirSizeAndTheBackBufferMark)
{
    // Binds the two records as the back buffer of frame 1. The marks checked below appear on the
    // handles the device gives out.
    MetalBeginFrame(m_Color, m_Depth, 1); // the shell's records carry no mark
    const RenderSurfaceBase* color = m_Device->ReadBackBufferColor();
    const RenderSurfaceBase* depth = m_Device->ReadBackBufferDepth();
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(color->width, 32);
    EXPECT_EQ(color->height, 32);
    EXPECT_EQ(color->backBuffer, 1);
    EXPECT_EQ(color->colorSurface, 1);
    EXPECT_EQ(depth->backBuffer, 1);
    // The depth record had its colour flag cleared in SetUp, and the common handle reports it
    // accordingly.
    EXPECT_EQ(depth->colorSurface, 0);
    EXPECT_EQ(m_Device->ReadActiveColorSurface(0), color);
    EXPECT_EQ(m_Device->ReadActiveDepthSurface(), depth);
    // The caller's own record is read again after the frame began: the mark was set on the
    // device's side and did not leak back into m_Color.
    const RenderSurfaceBase* own = &m_Color;
    EXPECT_EQ(own->backBuffer, 0) << "a surface of the engine's own is no back buffer";
    EXPECT_EQ(own->width, 32);
    m_Device->PresentBackBuffer();
    RunFrame();
}

TEST_F(GfxDeviceMetalTest, MaterialLightsAndFogEntries)
{
    struct ShininessCase
    {
        float given, stored;
    };
    // The given value is clamped to 0..1 and scaled by 128: 2 becomes 1 and gives 128, -1 becomes
    // 0, and 0.5 gives 64.
    for (const ShininessCase& c : {ShininessCase{2.0f, 128.0f}, {-1.0f, 0.0f}, {0.5f, 64.0f}})
    {
        m_Device->ApplyMaterialColors(ColorRGBAf(1, 1, 1, 0.25f), ColorRGBAf(1, 1, 1, 0.5f), ColorRGBAf(1, 1, 1, 0.75f),
                                      ColorRGBAf(1, 1, 1, 0.0f), c.given);
        EXPECT_EQ(m_Device->Shininess(), c.stored) << c.given;
    }
    // The alphas passed in were 0.25, 0.5 and 0 for colours 0, 1 and 3. Only the second, the
    // diffuse colour, keeps its own; the other two are stored as 1.
    EXPECT_EQ(m_Device->MaterialColor(0)[3], 1.0f);
    EXPECT_EQ(m_Device->MaterialColor(1)[3], 0.5f);
    EXPECT_EQ(m_Device->MaterialColor(3)[3], 1.0f);

    GfxVertexLight light;
    light.color = ColorRGBAf(1, 0.5f, 0.25f, 1);
    light.type = kGfxLightDirectional;
    for (int i = 0; i < 8; ++i)
        m_Device->AssignLight(i, light);
    // Lights 0 and 1 stay. The six above them must be overwritten with a black colour and a
    // position whose z is 1, so that a shader summing over all eight gets nothing from them.
    m_Device->SwitchOffLightsFrom(2);
    EXPECT_EQ(m_Device->LightCount(), 2);
    const BuiltinShaderParamValues& values = m_Device->GetBuiltinParamValues();
    EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0 + 1).y, 0.5f);
    for (int i = 2; i < 8; ++i)
    {
        EXPECT_EQ(values.GetVectorParam(kShaderVecLightColor0 + i).x, 0.0f) << i;
        EXPECT_EQ(values.GetVectorParam(kShaderVecLightPosition0 + i).z, 1.0f) << i;
    }

    GfxFogParams fog;
    fog.mode = 1;
    fog.start = 0.0f;
    fog.end = 10.0f;
    m_Device->ApplyFog(fog);
    m_Device->ApplyFog(fog); // the same values take no new entry
    // An entry takes 32 bytes and entry 0 is the state at the start, so the first new setting
    // lands at 32 and its repeat moves nothing.
    EXPECT_EQ(m_Device->FogWriteOffset(), 32u);
    const float* entry = reinterpret_cast<const float*>(static_cast<uint8_t*>(m_Device->FogBuffer()->contents()) + 32);
    // Linear fog as scale and offset: -1 / (end - start) = -1 / 10 and end / (end - start) = 10 /
    // 10. The factor is then 1 at the start distance and 0 at the end.
    EXPECT_FLOAT_EQ(entry[2], -0.1f);
    EXPECT_FLOAT_EQ(entry[3], 1.0f);
    // These 1022 further settings follow entry 1, so the last is entry 1023 at 1023 x 32 = 32736,
    // the end of a buffer of 1024 entries.
    for (int i = 1; i < 1023; ++i)
    {
        fog.end = 10.0f + float(i);
        m_Device->ApplyFog(fog);
    }
    EXPECT_EQ(m_Device->FogWriteOffset(), 32736u);
    fog.end = 5000.0f;
    m_Device->ApplyFog(fog); // the 1025th distinct setting, counting the start, reuses entry 0
    EXPECT_EQ(m_Device->FogWriteOffset(), 0u);
}

TEST_F(GfxDeviceMetalTest, KeysFromDeviceState)
{
    const ShaderChannelBinding binding = NormalBinding();
    FixedFunctionKey key;
    {
        LogCapture capture;
        // The third argument asks for a colour-material mode that the key has no flag for. With
        // lighting off it goes unmentioned; with lighting on it logs one message and sets neither
        // colour-material flag.
        m_Device->AssignFixedFunctionLighting(0, 0, 3);
        m_Device->BuildFixedFunctionKey(key, binding);
        EXPECT_TRUE(capture.Messages().empty()) << "colour material is only looked at with lighting on";
        m_Device->AssignFixedFunctionLighting(1, 1, 3);
        m_Device->BuildFixedFunctionKey(key, binding);
        ASSERT_EQ(capture.Messages().size(), 1u);
        EXPECT_EQ(key.flags & (kFFColorMaterialAmbientDiffuse | kFFColorMaterialEmission), 0);
    }
    EXPECT_TRUE(key.flags & kFFLighting);
    EXPECT_TRUE(key.flags & kFFSeparateSpecular);
    EXPECT_TRUE(key.flags & kFFAllLightsDirectional) << "also with no lights";
    EXPECT_TRUE(key.flags & kFFMetalHasNormal);
    EXPECT_TRUE(key.flags & kFFNoVertexColor);

    // An identity matrix with sphere mapping still uses its matrix.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m_Device->ApplyTextureTransform(0, kTexDim2D, 1, true, identity);
    ShaderTextureEnv envs[1];
    envs[0].colorCombiner = DeviceCombiner(1, 1, 0);
    envs[0].alphaCombiner = envs[0].colorCombiner;
    TextureCombinersHandle* set = m_Device->MakeTextureCombiners(1, envs, nullptr, false, false);
    ASSERT_NE(set, nullptr);
    TextureBindingRecord record{};
    // The record claims an identity matrix and asks for sphere mapping at the same time. The
    // generated coordinates still have to go through the unit's matrix, so the key must not drop
    // it.
    record.flags = kTexDim2D | (1u << TextureBindingRecord::kTexGenShift) | TextureBindingRecord::kIdentityMatrix;
    std::memcpy(record.matrix, identity, sizeof identity);
    const ColorRGBAf color(1, 1, 1, 1);
    m_Device->ApplyTextureCombinersFromClient(set, &record, &color);
    // Takes the handle by reference and sets it to null, as the next line checks. The device's
    // unit state stays in force, since the key built afterwards still counts one unit.
    m_Device->ReleaseTextureCombiners(set);
    EXPECT_EQ(set, nullptr);
    m_Device->BuildFixedFunctionKey(key, binding);
    EXPECT_EQ(key.unitCount, 1);
    EXPECT_EQ(key.texMatrixFlags & 3u, 1u);
    EXPECT_TRUE(m_Device->TexSlotUsesGenGroupB(0));
    EXPECT_FALSE(m_Device->TexSlotUsesGenGroupA(0));
}

TEST_F(GfxDeviceMetalTest, CombinerSetsTheUnitsCannotHoldAreRefused)
{
    struct Case
    {
        int count;
        int constantUnit; // -1 none
        bool made;
    };
    // Two limits show in the rows: no more than eight units, and no constant colour on unit 4 or
    // 7, while unit 3 may use one. Eight units without a constant are accepted and nine are not.
    const Case cases[] = {{4, 3, true}, {5, 4, false}, {8, 7, false}, {8, -1, true}, {9, -1, false}};
    for (const Case& c : cases)
    {
        std::vector<ShaderTextureEnv> envs(size_t(c.count));
        for (int i = 0; i < c.count; ++i)
            envs[size_t(i)].colorCombiner = envs[size_t(i)].alphaCombiner = DeviceCombiner(1, 1, 0);
        // Source 2 is the constant colour. Putting it in the alpha word alone is enough to make
        // the unit need one.
        if (c.constantUnit >= 0)
            envs[size_t(c.constantUnit)].alphaCombiner = DeviceCombiner(1, 0, 2);
        TextureCombinersHandle* set = m_Device->MakeTextureCombiners(c.count, envs.data(), nullptr, true, false);
        EXPECT_EQ(set != nullptr, c.made) << c.count << " " << c.constantUnit;
        // Also runs for the refused sets, with a null handle.
        m_Device->ReleaseTextureCombiners(set);
    }

    // A set from the recording client with more entries than units is clamped to the eight.
    std::vector<ShaderTextureEnv> envs(10);
    std::vector<TextureBindingRecord> records(10);
    std::vector<ColorRGBAf> colors(10, ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    for (TextureBindingRecord& r : records)
        r.flags = kTexDim2D | TextureBindingRecord::kIdentityMatrix;
    // Built by hand over the test's own arrays. This path doesn't refuse the set as the one above
    // does: it drops the entries past the eighth.
    TextureCombinersHandle set;
    set.count = 10;
    set.envs = envs.data();
    m_Device->ApplyTextureCombinersFromClient(&set, records.data(), colors.data());
    EXPECT_EQ(m_Device->TextureUnitCount(), 8);
}

TEST_F(GfxDeviceMetalTest, NormalMatrixAndScaleForNormalisationModeOne)
{
    BeginFrame();
    // Matrices are stored by columns, so elements 12 to 14 are the translation (3, 4, 5).
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    m_Device->AssignWorldMatrix(world);
    m_Device->AssignScaleParam(2.0f);
    m_Device->AssignNormalizationAndWinding(1, false);
    m_Device->AssignFixedFunctionLighting(1, 0, 0);
    m_Device->SwitchOffLightsFrom(0);
    // Preparing the draw is what fills the constant block; the checks below read it directly and
    // need no pixels.
    ASSERT_EQ(MetalPrepareDraw(*m_Device, Layout(kMtlFloat3, 24), NormalBinding()), 1);
    const float* constants = VertexConstants();
    // The block is read as a run of 16-float matrices: 1 is the model-view, 2 its inverse
    // transpose, 3 the normal matrix, and the eight texture matrices start at 4, which puts that
    // of unit 7 at 11.
    const float* normalMatrix = constants + 3 * 16;
    // Mode 1 multiplies by the scale of 2 and leaves the translation out. A normal matrix that
    // kept it would bend the normals of any object away from the origin.
    const float want[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(normalMatrix[i], want[i]) << i;
    const float* mv = constants + 16;
    EXPECT_FLOAT_EQ(mv[12], 3.0f);
    const float* invTrans = constants + 2 * 16;
    // The scale parameter shows here as its reciprocal, 1 / 2.
    EXPECT_FLOAT_EQ(invTrans[0], 0.5f);

    // Texture matrices of units past the count are the identity, in every block.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Twice, because a second draw starts from a copy of the first one's block: the identity must
    // be there at the start and still be there after the copy.
    for (int draw = 0; draw < 2; ++draw)
    {
        ASSERT_EQ(MetalPrepareDraw(*m_Device, m_Layouts.empty() ? nullptr : &m_Layouts.back(), NormalBinding()), 1);
        const float* texture7 = VertexConstants() + 11 * 16;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(texture7[i], identity[i]) << draw << " " << i;
    }
    RunFrame();
}

TEST_F(GfxDeviceMetalTest, ProgramsAreSharedPerKeySide)
{
    BeginFrame();
    const MetalVertexLayout* layout = Layout(kMtlFloat3, 24);
    const ShaderChannelBinding binding = NormalBinding();
    // Returns the vertex and fragment programs that a draw with this alpha function and number of
    // lights ends up with.
    auto programsFor = [&](int alphaTest, int lights) {
        // Each call starts from invalid state and sets again what its key needs, so that the
        // programs come from the arguments and not from the call before.
        m_Device->InvalidateState();
        GfxBlendStateDesc blend;
        blend.alphaTest = uint8_t(alphaTest);
        m_Device->ApplyBlendState(m_Device->MakeBlendState(blend), 0.5f);
        GfxDepthStateDesc depth;
        depth.depthFunc = 0;
        m_Device->ApplyDepthState(m_Device->MakeDepthState(depth));
        m_Device->AssignFixedFunctionLighting(1, 0, 0);
        GfxVertexLight light;
        light.type = kGfxLightDirectional;
        for (int i = 0; i < lights; ++i)
            m_Device->AssignLight(i, light);
        m_Device->SwitchOffLightsFrom(lights);
        EXPECT_EQ(MetalPrepareDraw(*m_Device, layout, binding), 1);
        return std::make_pair(m_Device->StageProgram(1), m_Device->StageProgram(2));
    };
    // Changing one side's input should replace that side's program and leave the other's pointer
    // as it was. Sharing keeps the number of compiled programs down.
    const auto plain = programsFor(0, 1);
    const auto alphaTested = programsFor(5, 1);
    const auto twoLights = programsFor(0, 2);
    EXPECT_EQ(alphaTested.first, plain.first) << "the alpha test is the fragment side's";
    EXPECT_NE(alphaTested.second, plain.second);
    EXPECT_NE(twoLights.first, plain.first) << "lights are the vertex side's";
    EXPECT_EQ(twoLights.second, plain.second);
    // Back to the second combination after another one: the same two pointers show that nothing
    // was compiled again.
    EXPECT_EQ(programsFor(5, 1), alphaTested) << "cached";
    RunFrame();
}

TEST_F(GfxDeviceMetalTest, PipelineKeysBlendMasksAndTheDepthWriteByte)
{
    BeginFrame();
    const MetalVertexLayout* layout = Layout(kMtlFloat4, 28);
    // Draws once so that the two stage programs exist; the keys below are built by hand around
    // them.
    ASSERT_EQ(MetalPrepareDraw(*m_Device, layout, ColorBinding()), 1);
    EXPECT_EQ(m_Device->PipelineCacheSize(), 1u);

    struct Case
    {
        uint8_t mask;
        bool blending;
    };
    // Mask 7 leaves alpha out. The pipeline then has blending switched on with factors One and
    // Zero, which gives the same colours as no blending at all.
    for (const Case& c : {Case{15, false}, Case{7, true}})
    {
        GfxBlendStateDesc desc;
        desc.renderTargetWriteMask = c.mask;
        m_Device->ApplyBlendState(m_Device->MakeBlendState(desc), 0.0f);
        PipelineStateKey key;
        // Keys are compared byte for byte, so padding has to be zeroed along with the fields.
        // Without this, two equal keys could differ in bytes that nobody set.
        std::memset(&key, 0, sizeof key);
        key.vertexProgram = static_cast<GpuProgramMetal*>(m_Device->StageProgram(1));
        key.fragmentProgram = static_cast<GpuProgramMetal*>(m_Device->StageProgram(2));
        key.vertexLayout = layout;
        key.blendState = m_Device->MakeBlendState(desc);
        key.colorFormats[0] = MTLPixelFormatRGBA8Unorm;
        key.depthFormat = MTLPixelFormatDepth32Float;
        key.sampleCount = 1;
        MTLRenderPipelineState* pipeline = m_Device->GetPipelineState(key);
        ASSERT_NE(pipeline, nullptr);
        EXPECT_EQ(pipeline->colors[0].blending, c.blending) << int(c.mask);
        EXPECT_EQ(pipeline->colors[0].writeMask, c.blending ? 7u : 15u);
        if (c.blending)
        {
            EXPECT_EQ(pipeline->colors[0].sourceRgb, MTLBlendFactorOne);
            EXPECT_EQ(pipeline->colors[0].destinationRgb, MTLBlendFactorZero);
        }
        // Nothing else in the key changes, so a different pipeline can only come from this byte.
        key.depthWrite = 1;
        EXPECT_NE(m_Device->GetPipelineState(key), pipeline) << "the depth-write byte is part of the key";
    }
    RunFrame();
}

// Consecutive draws reuse the last pipeline only while every input of its
// key stays: a change of one input, and the change back, each bind the
// pipeline of the new key.
TEST_F(GfxDeviceMetalTest, EachDrawBindsThePipelineOfItsOwnKey)
{
    BeginFrame();
    const MetalVertexLayout* layout = Layout(kMtlFloat4, 28);
    // Same formats and stride, but another object. Keys hold the layout's address, so this one
    // counts as different.
    const MetalVertexLayout* sameFormats = Layout(kMtlFloat4, 28);
    const DeviceBlendState* opaque = m_Device->MakeBlendState(GfxBlendStateDesc{});
    GfxBlendStateDesc maskedDesc;
    maskedDesc.renderTargetWriteMask = 7;
    const DeviceBlendState* masked = m_Device->MakeBlendState(maskedDesc);
    GfxDepthStateDesc writing;
    writing.depthFunc = 0;
    writing.depthWrite = 1;
    const DeviceDepthState* depthWrite = m_Device->MakeDepthState(writing);
    GfxDepthStateDesc still = writing;
    still.depthWrite = 0;
    const DeviceDepthState* noDepthWrite = m_Device->MakeDepthState(still);

    struct Draw
    {
        const MetalVertexLayout* layout;
        const DeviceBlendState* blend;
        const DeviceDepthState* depth;
    };
    // Each row differs from the one before in a single input, apart from the repeat in the second
    // and the last row, which changes layout and depth writes back together.
    const Draw draws[] = {
        {layout, opaque, noDepthWrite}, {layout, opaque, noDepthWrite}, {layout, masked, noDepthWrite},
        {layout, opaque, noDepthWrite}, {layout, opaque, depthWrite},   {sameFormats, opaque, depthWrite},
        {layout, opaque, noDepthWrite},
    };
    std::vector<MTLRenderPipelineState*> expected;
    for (const Draw& draw : draws)
    {
        m_Device->ApplyBlendState(draw.blend, 0.0f);
        m_Device->ApplyDepthState(draw.depth);
        ASSERT_EQ(MetalPrepareDraw(*m_Device, draw.layout, ColorBinding()), 1);
        PipelineStateKey key;
        std::memset(&key, 0, sizeof key);
        key.vertexProgram = static_cast<GpuProgramMetal*>(m_Device->StageProgram(1));
        key.fragmentProgram = static_cast<GpuProgramMetal*>(m_Device->StageProgram(2));
        key.vertexLayout = draw.layout;
        key.blendState = draw.blend;
        key.colorFormats[0] = MTLPixelFormatRGBA8Unorm;
        key.depthFormat = MTLPixelFormatDepth32Float;
        key.sampleCount = 1;
        key.depthWrite = draw.depth->desc.depthWrite;
        // A hand-built key that matches the draw's finds the cached pipeline. If the two ever
        // differed, this call would add an entry and the count of 4 below would be exceeded.
        expected.push_back(m_Device->GetPipelineState(key));
    }
    // The distinct combinations are plain, masked, depth-writing, and depth-writing with the
    // second layout.
    EXPECT_EQ(m_Device->PipelineCacheSize(), 4u);
    // Ends the pass so that its commands can be read from the command buffer; the buffer itself
    // stays open until RunFrame.
    MetalEndPass();
    std::vector<MTLRenderPipelineState*> bound;
    for (const MetalCommand& command : GetMetalPassState().commandBuffer->Commands())
        if (command.kind == MetalCommandKind::SetRenderPipelineState)
            bound.push_back(static_cast<MTLRenderPipelineState*>(command.state));
    // The second draw repeats the first one's key: nothing is re-sent.
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(bound, expected);
    RunFrame();
}

// Which built-ins a stage writes, and where, follows the programs bound for
// the draw, also when one layout follows another.
TEST_F(GfxDeviceMetalTest, BuiltInPositionsFollowTheBoundLayouts)
{
    GpuProgramParamLayout first, second;
    // Room for two matrices, so that the model-view can sit at byte 0 in one layout and at 64 in
    // the other, with the unused half showing any stray write.
    first.AddConstantBuffer("Globals", 128, 0);
    first.AddMatrixParam(0, kShaderParamFloat, "glstate_matrix_modelview0", 4, 4, 0, nullptr);
    second.AddConstantBuffer("Globals", 128, 0);
    second.AddMatrixParam(64, kShaderParamFloat, "glstate_matrix_modelview0", 4, 4, 0, nullptr);
    StubValuesProgram vertex, fragment;
    BeginFrame();
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1};
    // The first layout comes back at the end, which would catch positions remembered from the
    // second.
    for (GpuProgramParamLayout* layout : {&first, &second, &first})
    {
        GivenLayoutParameters parameters;
        parameters.layout = layout;
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* stageParameters[kShaderStageCount] = {};
        programs[kShaderStageVertex] = &vertex;
        programs[kShaderStageFragment] = &fragment;
        stageParameters[kShaderStageVertex] = &parameters;
        m_Device->SetShadersOnRenderThread(programs, stageParameters, nullptr);
        uint8_t* block = m_Device->GetConstantRing().StageData(kShaderStageVertex);
        // The ring copies earlier constants forward, so the block is cleared to keep the last
        // round's matrix from passing for a fresh one.
        std::memset(block, 0, 128);
        m_Device->AssignWorldMatrix(world);
        m_Device->PrepareDrawCall();
        // The matrix starts at 0 or 64, and its translation is 12 floats further, at byte 48
        // within it. The other half is then the one at 64 or 0.
        const uint32_t written = layout == &first ? 0 : 64;
        float translation[3];
        std::memcpy(translation, block + written + 48, sizeof translation);
        EXPECT_EQ(translation[0], 2.0f);
        EXPECT_EQ(translation[2], 4.0f);
        const uint8_t* other = block + (64 - written);
        EXPECT_TRUE(std::all_of(other, other + 64, [](uint8_t b) { return b == 0; })) << "position " << written;
    }
    m_Device->PresentBackBuffer();
    RunFrame();
}

// The last pipeline is taken again only while the targets' formats, their
// sample count, the bound programs and the fog variant all stay: each change
// (and the change back) binds the pipeline made for the draw's own key.
TEST_F(GfxDeviceMetalTest, ReusedPipelinesFollowTargetsProgramsAndFog)
{
    // Walks the commands recorded so far and keeps the last pipeline set; null when there was
    // none. Draws that reuse a pipeline record no new command, so this is also what such a draw
    // uses.
    auto lastBound = [] {
        MTLRenderPipelineState* last = nullptr;
        for (const MetalCommand& command : GetMetalPassState().commandBuffer->Commands())
            if (command.kind == MetalCommandKind::SetRenderPipelineState)
                last = static_cast<MTLRenderPipelineState*>(command.state);
        return last;
    };
    RenderSurfaceMetal bgra = MakeSurface(MTLPixelFormatBGRA8Unorm);
    RenderSurfaceMetal msaa;
    {
        MTLTextureDescriptor* desc =
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 32, 32, false);
        // Four samples for each pixel here, while the second texture below has one. Both are
        // released at the end of the test.
        desc->setSampleCount(4);
        msaa.width = msaa.height = 32;
        msaa.flags = RenderSurfaceMetal::kFlagColor;
        msaa.sampleCount = 4;
        msaa.texture = m_MtlDevice->newTextureWithDescriptor(desc);
        desc->release();
        desc = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 32, 32, false);
        msaa.secondTexture = m_MtlDevice->newTextureWithDescriptor(desc);
        desc->release();
    }
    BeginFrame();
    const MetalVertexLayout* layout = Layout(kMtlFloat4, 28);
    // Three vertices of seven floats, position and then white, matching the stride of 28.
    MTLBuffer* triangle = Buffer({-1, -1, 0, 1, 1, 1, 1, 1, -1, 0, 1, 1, 1, 1, -1, 1, 0, 1, 1, 1, 1});
    const DeviceBlendState* blend = m_Device->MakeBlendState(GfxBlendStateDesc{});
    GfxDepthStateDesc depthDesc;
    depthDesc.depthFunc = 0;
    depthDesc.depthWrite = 0;
    const DeviceDepthState* depthState = m_Device->MakeDepthState(depthDesc);
    GfxRasterStateDesc rasterDesc;
    rasterDesc.cullMode = 0;
    const DeviceRasterState* raster = m_Device->MakeRasterState(rasterDesc);
    // Reads the stage programs at the time of the call, so it must be called after the draw it is
    // compared with. That also lets it follow the change of programs near the end.
    auto keyFor = [&](uint32_t color, uint32_t depth, uint32_t samples, uint32_t fog) {
        PipelineStateKey key;
        std::memset(&key, 0, sizeof key);
        key.vertexProgram = static_cast<GpuProgramMetal*>(m_Device->StageProgram(1));
        key.fragmentProgram = static_cast<GpuProgramMetal*>(m_Device->StageProgram(2));
        key.vertexLayout = layout;
        key.blendState = blend;
        key.colorFormats[0] = color;
        key.depthFormat = depth;
        key.sampleCount = samples;
        key.fogVariant = fog;
        return key;
    };

    struct Targets
    {
        RenderSurfaceMetal* color;
        RenderSurfaceMetal* depth;
        uint32_t format, depthFormat, samples;
    };
    // The rows change the colour format, then the colour and depth formats together, then the
    // sample count, and come back to the first. A missing depth target counts as format 0.
    const Targets rows[] = {
        {&m_Color, &m_Depth, MTLPixelFormatRGBA8Unorm, MTLPixelFormatDepth32Float, 1},
        {&bgra, &m_Depth, MTLPixelFormatBGRA8Unorm, MTLPixelFormatDepth32Float, 1},
        {&m_Color, nullptr, MTLPixelFormatRGBA8Unorm, 0, 1},
        {&msaa, nullptr, MTLPixelFormatRGBA8Unorm, 0, 4},
        {&m_Color, &m_Depth, MTLPixelFormatRGBA8Unorm, MTLPixelFormatDepth32Float, 1},
    };
    std::vector<MTLRenderPipelineState*> seen;
    for (const Targets& row : rows)
    {
        RenderSurfaceBase* color = row.color;
        m_Device->BindRenderTargets(1, &color, row.depth, 0, 0);
        // The states are applied again after each change of targets, so that every row draws with
        // the same ones and only the targets differ.
        m_Device->ApplyBlendState(blend, 0.0f);
        m_Device->ApplyDepthState(depthState);
        m_Device->ApplyRasterState(raster);
        ASSERT_EQ(MetalPrepareDraw(*m_Device, layout, ColorBinding()), 1) << row.format << " " << row.samples;
        MetalSetVertexStream(*m_Device, triangle, 0, 0);
        // A real draw goes into each pass, so that the pipelines are also run by the layer against
        // the targets they were made for.
        GetMetalPassState().encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 3);
        MTLRenderPipelineState* want = m_Device->GetPipelineState(keyFor(row.format, row.depthFormat, row.samples, 0));
        EXPECT_EQ(lastBound(), want) << row.format << " " << row.depthFormat << " " << row.samples;
        seen.push_back(want);
    }
    // The first and last rows have the same key, so five rows give four pipelines.
    EXPECT_EQ(seen.front(), seen.back());
    EXPECT_EQ(std::set<MTLRenderPipelineState*>(seen.begin(), seen.end()).size(), 4u);

    // Programs bound as shaders: the fog mode picks the variant, and a new
    // pair of programs is a new key.
    GpuProgram* programs[kShaderStageCount] = {};
    // The fixed-function pair from the last draw is now bound as if it were a shader, which brings
    // the fog mode into the pipeline key.
    programs[kShaderStageVertex] = m_Device->StageProgram(1);
    programs[kShaderStageFragment] = m_Device->StageProgram(2);
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    m_Device->SetShadersOnRenderThread(programs, parameters, nullptr);
    // The repeated 1 checks reuse, and the return to 0 checks that the fogged pipeline isn't kept.
    for (int fog : {0, 1, 1, 2, 0})
    {
        GfxFogParams params;
        params.mode = fog;
        params.start = 0.0f;
        params.end = 1.0f;
        m_Device->ApplyFog(params);
        ASSERT_EQ(MetalPrepareDraw(*m_Device, layout, ColorBinding()), 1);
        EXPECT_EQ(lastBound(), m_Device->GetPipelineState(keyFor(MTLPixelFormatRGBA8Unorm, MTLPixelFormatDepth32Float,
                                                                 1, uint32_t(fog))))
            << "fog " << fog;
    }
    m_Device->TurnOffFog();
    // Drops the programs bound as shaders, so that the next draw goes back to the fixed-function
    // path and chooses programs for its own channels.
    m_Device->InvalidateState();
    m_Device->ApplyBlendState(blend, 0.0f);
    m_Device->ApplyDepthState(depthState);
    ShaderChannelBinding positionOnly;
    positionOnly.Bind(kShaderChannelVertex, kVertexInputPosition);
    ASSERT_EQ(MetalPrepareDraw(*m_Device, layout, positionOnly), 1);
    ASSERT_NE(m_Device->StageProgram(1), programs[kShaderStageVertex]) << "no vertex colour: other programs";
    EXPECT_EQ(lastBound(), m_Device->GetPipelineState(keyFor(MTLPixelFormatRGBA8Unorm, MTLPixelFormatDepth32Float, 1, 0)));
    RunFrame();
    // Released only after RunFrame has waited for the passes that draw into them.
    for (MTLTexture* texture : {bgra.texture, msaa.texture, msaa.secondTexture})
        texture->release();
}

// A unit's texture matrix is written while the unit is in use; once the
// unit count drops with the same programs bound, the identity goes back into
// the chain of copied blocks, also after it was skipped there before.
TEST_F(GfxDeviceMetalTest, TextureMatricesReturnToTheIdentityWhenTheirUnitGoesUnused)
{
    int count = 0;
    const FixedFunctionMetalUniform* uniforms = FixedFunctionMetalVertexUniforms(count);
    // All bits set stands for not found. The offsets come from the generated program's own table,
    // so the test keeps working if the block is laid out anew.
    uint32_t at[2] = {~0u, ~0u};
    for (int i = 0; i < count; ++i)
        for (int u = 0; u < 2; ++u)
            if (std::strcmp(uniforms[i].builtin, u == 0 ? "glstate_matrix_texture0" : "glstate_matrix_texture1") == 0)
                at[u] = uniforms[i].offset;
    ASSERT_NE(at[0], ~0u);
    ASSERT_NE(at[1], ~0u);

    BeginFrame();
    // Position, colour and two float2 texture coordinates.
    MetalVertexLayout* layout = const_cast<MetalVertexLayout*>(Layout(kMtlFloat4, 44));
    for (uint32_t a = 2; a < 4; ++a)
    {
        // 29 is MTLVertexFormatFloat2; the two sets lie at bytes 28 and 36.
        layout->descriptor->attribute(a)->setFormat(29);
        layout->descriptor->attribute(a)->setOffset(28 + 8 * (a - 2));
        layout->descriptor->attribute(a)->setBufferIndex(1);
    }
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // By columns: scales of 2 and 3, and a shift of (0.25, 0.5). No part of it would pass for the
    // identity.
    const float scaled[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0, 1};
    ShaderTextureEnv envs[2];
    for (ShaderTextureEnv& env : envs)
        env.colorCombiner = env.alphaCombiner = DeviceCombiner(1, 1, 0);
    TextureBindingRecord records[2] = {};
    for (TextureBindingRecord& record : records)
    {
        record.flags = kTexDim2D;
        std::memcpy(record.matrix, scaled, sizeof scaled);
    }
    const ColorRGBAf colors[2] = {ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1)};
    // The first draw makes the programs for two units; later draws keep
    // them while the count changes under them.
    const int units[] = {2, 0, 0, 1, 2, 0, 1};
    for (size_t draw = 0; draw < std::size(units); ++draw)
    {
        TextureCombinersHandle set;
        set.count = units[draw];
        set.envs = envs;
        m_Device->ApplyTextureCombinersFromClient(&set, records, colors);
        ASSERT_EQ(MetalPrepareDraw(*m_Device, layout, ColorBinding()), 1) << draw;
        // Asked for again after each draw, since the ring may have moved on to a new block.
        const uint8_t* block = m_Device->GetConstantRing().StageData(kShaderStageVertex);
        for (int u = 0; u < 2; ++u)
        {
            const float* want = u < units[draw] ? scaled : identity;
            EXPECT_EQ(std::memcmp(block + at[u], want, 64), 0) << "draw " << draw << " unit " << u;
        }
    }
    RunFrame();
}

TEST_F(GfxDeviceMetalTest, APipelineThatFailedSkipsItsDrawsAndIsMadeOnce)
{
    BeginFrame();
    // Position only: the generated vertex function also reads a colour.
    const MetalVertexLayout* layout = Layout(0, 12);
    {
        LogCapture capture;
        // The first call fails and logs; the second finds the failed key in the cache and skips
        // the draw without trying or logging again. A draw repeated each frame would otherwise
        // compile and complain each time.
        EXPECT_EQ(MetalPrepareDraw(*m_Device, layout, ColorBinding()), 0);
        EXPECT_EQ(MetalPrepareDraw(*m_Device, layout, ColorBinding()), 0);
        int errors = 0;
        for (const CapturedConsoleLine& line : capture.Lines())
            errors += line.text.find("Metal: Error creating pipeline state:") == 0;
        EXPECT_EQ(errors, 1);
    }
    // The failure takes a cache entry of its own.
    EXPECT_EQ(m_Device->PipelineCacheSize(), 1u);
    EXPECT_EQ(MetalPrepareDraw(*m_Device, nullptr, ColorBinding()), 0);
    RunFrame();
}

// Translated text whose vertex colour is scaled by the given factor, and a
// fragment program passing the colour on; both take the fog patches.
std::string ScaledColorVertexText(const char* scale)
{
    // The factor is pasted in as source text, so "0.5" ends up as the product _glesColor * 0.5.
    // Two factors give two programs with the same inputs and outputs.
    return std::string("metal_vs\n#include <metal_stdlib>\nusing namespace metal;\n"
                       "struct xlatMtlShaderInput {\n  float4 _glesVertex [[attribute(0)]];\n"
                       "  float4 _glesColor [[attribute(1)]];\n};\n"
                       "struct xlatMtlShaderOutput {\n  float4 gl_Position [[position]];\n  float4 xlv_COLOR;\n};\n"
                       "struct xlatMtlShaderUniform {\n  float4 _Color;\n};\n"
                       "vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], "
                       "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n{\n"
                       "  xlatMtlShaderOutput _mtl_o;\n  _mtl_o.gl_Position = _mtl_i._glesVertex;\n"
                       "  _mtl_o.xlv_COLOR = _mtl_i._glesColor * ") +
           scale + ";\n  return _mtl_o;\n}\n";
}

const char kPassColorFragmentText[] =
    "metal_fs\n#include <metal_stdlib>\nusing namespace metal;\n"
    "struct xlatMtlShaderInput {\n  float4 xlv_COLOR;\n};\n"
    "struct xlatMtlShaderOutput {\n  half4 _glesFragData_0 [[color(0)]];\n};\n"
    "struct xlatMtlShaderUniform {\n  half4 _Tint;\n};\n"
    "fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], "
    "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n{\n"
    "  xlatMtlShaderOutput _mtl_o;\n  _mtl_o._glesFragData_0 = (half4)(_mtl_i.xlv_COLOR);\n  return _mtl_o;\n}\n";

// Programs made in one block: the next one made takes the address of the
// last one released, as a reusing allocator would give it.
alignas(std::max_align_t) unsigned char gRecycledProgramBlock[sizeof(GpuProgramMetal)];
// Only one object may live in the block at a time, since operator new returns the same address on
// each call. The empty operator delete leaves the block ready for the next one.
struct RecycledProgram : GpuProgramMetal
{
    using GpuProgramMetal::GpuProgramMetal;
    static void* operator new(size_t) { return gRecycledProgramBlock; }
    static void operator delete(void*) {}
};
// The block is sized for the base class, so the derived one must not add to it.
static_assert(sizeof(RecycledProgram) == sizeof(GpuProgramMetal));

// Releasing a program drops its pipelines (fog variants too) and its
// bindings: the next program made at its address draws with pipelines of its
// own, through the last-pipeline shortcut and through the cache, while the
// failed key of another program stays cached; nothing of the layer is left.
TEST_F(GfxDeviceMetalTest, AProgramMadeWhereAReleasedOneWasDrawsWithItsOwnPipeline)
{
    // The layouts are made before the objects are counted, so they are in the count both at the
    // start and at the end.
    const MetalVertexLayout* layout = Layout(kMtlFloat4, 28);
    const MetalVertexLayout* positionOnly = Layout(0, 12);
    // The baseline is taken with no engine device alive; whatever a new device creates must be
    // gone again when it is.
    m_Device.reset();
    const int liveAtStart = NSObject::LiveObjectCount();
    m_Device = std::make_unique<GfxDeviceMetal>(m_MtlDevice);
    auto lastBound = [] {
        MTLRenderPipelineState* last = nullptr;
        for (const MetalCommand& command : GetMetalPassState().commandBuffer->Commands())
            if (command.kind == MetalCommandKind::SetRenderPipelineState)
                last = static_cast<MTLRenderPipelineState*>(command.state);
        return last;
    };
    GpuProgram* fragment = new GpuProgramMetal(kPassColorFragmentText);
    GpuProgram* other = new GpuProgramMetal(ScaledColorVertexText("1.0").c_str());
    // Binds a vertex program together with the shared fragment program and without parameters of
    // their own.
    auto bind = [&](GpuProgram* vertex) {
        GpuProgram* programs[kShaderStageCount] = {};
        programs[kShaderStageVertex] = vertex;
        programs[kShaderStageFragment] = fragment;
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        m_Device->SetShadersOnRenderThread(programs, parameters, nullptr);
    };
    auto fog = [&](int mode) {
        GfxFogParams params;
        params.mode = mode;
        params.start = 0.0f;
        params.end = 1.0f;
        m_Device->ApplyFog(params);
    };
    BeginFrame();
    bind(other);
    {
        LogCapture capture; // the layout lacks the colour the program reads
        // Leaves one failed entry in the cache under the program that stays alive.
        ASSERT_EQ(MetalPrepareDraw(*m_Device, positionOnly, ColorBinding()), 0);
    }
    GpuProgram* released = new RecycledProgram(ScaledColorVertexText("1.0").c_str());
    bind(released);
    fog(0);
    ASSERT_EQ(MetalPrepareDraw(*m_Device, layout, ColorBinding()), 1);
    fog(1);
    ASSERT_EQ(MetalPrepareDraw(*m_Device, layout, ColorBinding()), 1);
    // The failed entry, plus one pipeline for each of the two fog modes.
    ASSERT_EQ(m_Device->PipelineCacheSize(), 3u);

    // Also destroys the program. Its two pipelines leave the cache, its stage becomes empty, and
    // the fragment stage stays bound.
    m_Device->ReleaseGpuProgram(released);
    EXPECT_EQ(m_Device->PipelineCacheSize(), 1u);
    EXPECT_EQ(m_Device->StageProgram(kShaderStageVertex), nullptr);
    EXPECT_FALSE(m_Device->HasProgramForStage(kShaderStageVertex));
    EXPECT_TRUE(m_Device->HasProgramForStage(kShaderStageFragment));

    auto* next = new RecycledProgram(ScaledColorVertexText("0.5").c_str());
    // The point of the fixed block: the new program has the old one's address, so any pointer
    // still held for the old one would seem to match.
    ASSERT_EQ(static_cast<GpuProgram*>(next), released);
    bind(next);
    // The draw's key is the last one's, byte for byte.
    ASSERT_EQ(MetalPrepareDraw(*m_Device, layout, ColorBinding()), 1);
    // Fog mode 1 is still set. The pipeline may use the fog variant or the plain function, but it
    // must be one of the new program's.
    MTLFunction* fogged = lastBound()->vertexFunction;
    EXPECT_TRUE(fogged == next->Function() || fogged == next->FunctionForFogMode(1));
    // Without fog the key is no longer the last one but the one drawn before it, so this goes
    // through the cache and not through the shortcut.
    m_Device->TurnOffFog();
    ASSERT_EQ(MetalPrepareDraw(*m_Device, layout, ColorBinding()), 1);
    EXPECT_EQ(lastBound()->vertexFunction, next->Function());
    // The failed entry again, plus two pipelines of the new program.
    EXPECT_EQ(m_Device->PipelineCacheSize(), 3u);
    RunFrame();

    for (GpuProgram* program : {static_cast<GpuProgram*>(next), other, fragment})
        m_Device->ReleaseGpuProgram(program);
    // Releasing the programs empties the cache, the failed entry included.
    EXPECT_EQ(m_Device->PipelineCacheSize(), 0u);
    m_Device.reset();
    EXPECT_EQ(NSObject::LiveObjectCount(), liveAtStart);
}

TEST_F(GfxDeviceMetalTest, StencilFacesSwapUnderAFlipOnlyBeforeSystem81)
{
    GfxStencilStateDesc desc;
    desc.stencilEnable = true;
    desc.front.func = 3; // Equal
    desc.back.func = 5;  // Greater
    const DeviceStencilState* stencil = m_Device->MakeStencilState(desc);
    const DeviceDepthState* depth = m_Device->MakeDepthState(GfxDepthStateDesc{});
    struct Case
    {
        bool before81;
        uint8_t flip;
        MTLCompareFunction front;
    };
    // The front face keeps Equal in the first two rows. With the flip on an older system the faces
    // trade places, so the front takes the back's Greater.
    for (const Case& c : {Case{false, 1, MTLCompareFunctionEqual}, Case{true, 0, MTLCompareFunctionEqual},
                          Case{true, 1, MTLCompareFunctionGreater}})
    {
        GfxDeviceMetal::SetSystemBefore81(c.before81);
        DepthStencilKey key;
        std::memset(&key, 0, sizeof key);
        key.depthState = depth;
        key.stencilState = stencil;
        key.yFlip = c.flip;
        // A fresh device each time: the cache is keyed without the system flag.
        GfxDeviceMetal device(m_MtlDevice);
        MTLDepthStencilState* state = device.GetDepthStencilState(key);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->front.compare, c.front) << c.before81 << int(c.flip);
        // The number in the label is 0 for each device, as each has made a single state.
        EXPECT_EQ(state->label(), "DepthState_#0");
    }
    // The flag is static and shared by all devices, so it is put back for later tests.
    GfxDeviceMetal::SetSystemBefore81(false);
}

TEST_F(GfxDeviceMetalTest, GeneratedSourcesOfATableOfKeysCompile)
{
    struct Case
    {
        uint16_t flags;
        int lights;
        uint32_t lightTypes;
        int fog;
        int alpha;
        int units;
    };
    // The rows mix lighting, colour material, fog modes, alpha functions and numbers of units, so
    // that different branches of the generator have their source compiled.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {kFFNoVertexColor, 0, 0, 2, 5, 1},
        {kFFLighting | kFFMetalHasNormal | kFFSeparateSpecular, 3, 0x210, 1, 0, 2},
        {kFFLighting | kFFColorMaterialAmbientDiffuse, 0, 0, 3, 7, 0},
    };
    for (const Case& c : cases)
    {
        FixedFunctionKey key;
        std::memset(&key, 0, sizeof key);
        key.flags = c.flags;
        key.lightCount = uint8_t(c.lights);
        key.lightTypes = c.lightTypes;
        key.fogMode = int8_t(c.fog);
        key.alphaFunc = int8_t(c.alpha);
        key.unitCount = uint8_t(c.units);
        for (int u = 0; u < c.units; ++u)
            key.colorCombiner[u] = key.alphaCombiner[u] = DeviceCombiner(1, 1, 0);
        // Makes the second unit read the constant colour, so that this path is compiled too. Only
        // the row with two units gets here.
        if (c.units > 1)
            key.alphaCombiner[1] = DeviceCombiner(1, 0, 2);
        MTLLibrary* library = GpuProgramMetal::CompileMetalLibrary(*m_MtlDevice, GenerateFixedFunctionMetalSource(key));
        ASSERT_NE(library, nullptr) << c.flags;
        // One library holds both entry points, each picked by the name the generator gave it. The
        // programs are deleted before the library is released.
        GpuProgramMetal* vertex = GpuProgramMetal::CreateFromLibrary(*library, 1, "ffpMtlVProgMain");
        GpuProgramMetal* fragment = GpuProgramMetal::CreateFromLibrary(*library, 2, "ffpMtlFShaderMain");
        EXPECT_NE(vertex, nullptr);
        EXPECT_NE(fragment, nullptr);
        delete vertex;
        delete fragment;
        library->release();
    }
    // The other way round: source that the layer can't take must give null and an error object,
    // which the caller has to release.
    NSError* error = nullptr;
    NSString* refused = NSString::stringWithUTF8String("kernel void k() {}\n");
    EXPECT_EQ(m_MtlDevice->newLibraryWithSource(refused, nullptr, &error), nullptr);
    EXPECT_NE(error, nullptr);
    if (error)
        error->release();
    refused->release();
}

TEST_F(GfxDeviceMetalTest, UnlitDrawsShowTheirVertexColours)
{
    BeginFrame();
    // Top half red, bottom half a blue-green: row 0 is the top.
    const float top[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float bottom[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    std::vector<float> vertices;
    // Adds two triangles over the full width between y0 and y1: six vertices of three position and
    // four colour floats.
    auto quad = [&](float y0, float y1, const float c[4]) {
        const float corners[6][2] = {{-1, y0}, {1, y0}, {1, y1}, {-1, y0}, {1, y1}, {-1, y1}};
        for (const auto& p : corners)
            vertices.insert(vertices.end(), {p[0], p[1], 0.0f, c[0], c[1], c[2], c[3]});
    };
    // Clip y points up while row 0 is the top, so y from 0 to 1 fills rows 0 to 15. Row 4 is then
    // red and row 28 the other colour.
    quad(0.0f, 1.0f, top);
    quad(-1.0f, 0.0f, bottom);
    ASSERT_EQ(MetalPrepareDraw(*m_Device, Layout(kMtlFloat4, 28), ColorBinding()), 1);
    MetalSetVertexStream(*m_Device, Buffer(vertices), 0, 0);
    GetMetalPassState().encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 12);
    const std::vector<uint8_t> pixels = RunFrame();
    ExpectPixel(pixels, 16, 4, top, 1);
    ExpectPixel(pixels, 16, 28, bottom, 1);
}

// Immediate draws keep the device's vertex storage from one draw to the
// next (emptied, not freed: a frame makes many), and each draws only its own
// vertices: a red quad over the target, then a green triangle over its
// upper-left half.
TEST_F(GfxDeviceMetalTest, ImmediateDrawsKeepTheirVertexStorage)
{
    BeginFrame();
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float quad[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    const float triangle[3][2] = {{-1, 1}, {1, 1}, {-1, -1}};
    m_Device->ImmModeBegin(0);
    // Set once before the vertices, a colour holds for all those that follow until it is set
    // again.
    m_Device->ImmModeColor(red[0], red[1], red[2], red[3]);
    for (const auto& p : quad)
        m_Device->ImmModeVertex(p[0], p[1], 0.0f);
    m_Device->ImmModeEnd();
    EXPECT_TRUE(m_Device->ImmediateVertices().empty());
    EXPECT_GE(m_Device->ImmediateVertices().capacity(), 6u) << "the storage went with the draw";
    m_Device->ImmModeBegin(0);
    EXPECT_GE(m_Device->ImmediateVertices().capacity(), 6u) << "the storage went with the begin";
    m_Device->ImmModeColor(green[0], green[1], green[2], green[3]);
    for (const auto& p : triangle)
        m_Device->ImmModeVertex(p[0], p[1], 0.0f);
    // 3 and not 9: the red quad's vertices were removed, though their storage was kept.
    EXPECT_EQ(m_Device->ImmediateVertices().size(), 3u);
    m_Device->ImmModeEnd();
    const std::vector<uint8_t> pixels = RunFrame();
    // The triangle joins the upper-left, upper-right and lower-left corners, so it covers (4, 4)
    // but not (28, 28), where the red quad still shows.
    ExpectPixel(pixels, 4, 4, green, 1);
    ExpectPixel(pixels, 28, 28, red, 1);
}

TEST_F(GfxDeviceMetalTest, LitDrawsFollowTheLightingFormula)
{
    BeginFrame();
    const float emission[3] = {0.1f, 0.0f, 0.05f};
    const float ambient[3] = {0.5f, 0.5f, 0.25f};
    const float model[3] = {0.2f, 0.2f, 0.4f};
    const float diffuse[4] = {0.5f, 0.75f, 1.0f, 0.5f};
    const float lightColor[3] = {1.0f, 0.5f, 0.25f};
    // Unit length, since 0.36 + 0.64 = 1, so N.L can be read straight from its z with the normals
    // at (0, 0, 1).
    const float toLight[3] = {0.6f, 0.0f, 0.8f}; // the light shines along -toLight
    m_Device->AssignFixedFunctionLighting(1, 0, 0);
    m_Device->ApplyMaterialColors(ColorRGBAf(ambient[0], ambient[1], ambient[2], 1),
                                  ColorRGBAf(diffuse[0], diffuse[1], diffuse[2], diffuse[3]), ColorRGBAf(0, 0, 0, 1),
                                  ColorRGBAf(emission[0], emission[1], emission[2], 1), 0.0f);
    m_Device->AssignAmbient(ColorRGBAf(model[0], model[1], model[2], 1));
    GfxVertexLight light;
    light.type = kGfxLightDirectional;
    // The device takes the direction in which the light shines, so the vector towards the light is
    // negated.
    light.position = Vector4f(-toLight[0], -toLight[1], -toLight[2], 0.0f);
    light.color = ColorRGBAf(lightColor[0], lightColor[1], lightColor[2], 1);
    m_Device->AssignLight(0, light);
    m_Device->SwitchOffLightsFrom(1);

    std::vector<float> vertices;
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const auto& p : corners)
        vertices.insert(vertices.end(), {p[0], p[1], 0.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_EQ(MetalPrepareDraw(*m_Device, Layout(kMtlFloat3, 24), NormalBinding()), 1);
    MetalSetVertexStream(*m_Device, Buffer(vertices), 0, 0);
    GetMetalPassState().encoder->drawPrimitives(MTLPrimitiveTypeTriangle, 0, 6);
    const std::vector<uint8_t> pixels = RunFrame();

    // emission + ambient x model ambient + clamp(N.L x diffuse x light), alpha the diffuse alpha.
    const float nDotL = std::max(0.0f, toLight[2]);
    float want[4];
    for (int c = 0; c < 3; ++c)
        want[c] = emission[c] + ambient[c] * model[c] + std::min(1.0f, nDotL * diffuse[c] * lightColor[c]);
    want[3] = diffuse[3];
    // All the normals are equal and the light has no position, so two pixels far apart must agree.
    ExpectPixel(pixels, 16, 16, want, 2);
    ExpectPixel(pixels, 2, 30, want, 2);
}
// A translated program numbers its inputs position, colour, normal, as mesh
// layouts do; an immediate draw reading both colour and normal feeds each its
// own value whichever one the program shows.
TEST_F(GfxDeviceMetalTest, ImmediateDrawsFeedTranslatedProgramsTheirColourAndNormal)
{
    // The program declares all three inputs in both cases and only the expression it outputs
    // changes, so the attribute numbers stay the same.
    const auto vertexText = [](const char* shown) {
        return std::string("metal_vs\n#include <metal_stdlib>\nusing namespace metal;\n"
                           "struct xlatMtlShaderInput {\n  float4 _glesVertex [[attribute(0)]];\n"
                           "  float4 _glesColor [[attribute(1)]];\n  float3 _glesNormal [[attribute(2)]];\n};\n"
                           "struct xlatMtlShaderOutput {\n  float4 gl_Position [[position]];\n  float4 xlv_COLOR;\n};\n"
                           "vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]])\n{\n"
                           "  xlatMtlShaderOutput _mtl_o;\n  _mtl_o.gl_Position = _mtl_i._glesVertex;\n"
                           "  _mtl_o.xlv_COLOR = ") +
               shown + ";\n  return _mtl_o;\n}\n";
    };
    const float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    // Differs from the colour in its first three channels, so swapped inputs would show. The
    // fourth value is the 1.0 that the shader adds, not part of the normal.
    const float normal[4] = {0.2f, 0.6f, 0.8f, 1.0f};
    const struct
    {
        const char* shown;
        const float* want;
    } cases[] = {{"_mtl_i._glesColor", color}, {"float4(_mtl_i._glesNormal, 1.0)", normal}};
    GpuProgram* fragment = new GpuProgramMetal(
        "metal_fs\n#include <metal_stdlib>\nusing namespace metal;\n"
        "struct xlatMtlShaderInput {\n  float4 xlv_COLOR;\n};\n"
        "struct xlatMtlShaderOutput {\n  float4 _glesFragData_0 [[color(0)]];\n};\n"
        "fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]])\n{\n"
        "  xlatMtlShaderOutput _mtl_o;\n  _mtl_o._glesFragData_0 = _mtl_i.xlv_COLOR;\n  return _mtl_o;\n}\n");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        GpuProgram* vertex = new GpuProgramMetal(vertexText(c.shown).c_str());
        BeginFrame();
        GpuProgram* programs[kShaderStageCount] = {};
        programs[kShaderStageVertex] = vertex;
        programs[kShaderStageFragment] = fragment;
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        m_Device->SetShadersOnRenderThread(programs, parameters, nullptr);
        m_Device->ImmModeBegin(0);
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& p : corners)
        {
            // Colour and normal are set ahead of the vertex, which takes up the values current at
            // that moment.
            m_Device->ImmModeColor(color[0], color[1], color[2], color[3]);
            m_Device->ImmModeNormal(normal[0], normal[1], normal[2]);
            m_Device->ImmModeVertex(p[0], p[1], 0.0f);
        }
        m_Device->ImmModeEnd();
        const std::vector<uint8_t> pixels = RunFrame();
        ExpectPixel(pixels, 16, 16, c.want, 2);
        ExpectPixel(pixels, 3, 29, c.want, 2);
        // Released after the frame has run. The fragment program serves both rounds and is
        // released after the loop.
        m_Device->ReleaseGpuProgram(vertex);
    }
    m_Device->ReleaseGpuProgram(fragment);
}
// Immediate draws under a translated program feed each texture-coordinate
// input the set of its own unit, the program numbering its inputs in unit
// order; units past the vertex record's four sets read the default values.
TEST_F(GfxDeviceMetalTest, ImmediateDrawsFeedTranslatedProgramsTheSetsOfTheirUnits)
{
    // The two sets share no value in x and y, so a wrong set would show in the pixel.
    const float set0[3] = {0.25f, 0.5f, 0.0f}, set2[3] = {0.75f, 1.0f, 0.0f};
    const struct
    {
        const char* inputs;
        const char* shown;
        float want[4];
    } cases[] = {
        {"  float4 _glesMultiTexCoord0 [[attribute(1)]];\n  float4 _glesMultiTexCoord2 [[attribute(2)]];\n",
         "float4(_mtl_i._glesMultiTexCoord0.xy, _mtl_i._glesMultiTexCoord2.xy)", {0.25f, 0.5f, 0.75f, 1.0f}},
        {"  float4 _glesMultiTexCoord2 [[attribute(1)]];\n", "float4(_mtl_i._glesMultiTexCoord2.xy, 0.0, 1.0)",
         {0.75f, 1.0f, 0.0f, 1.0f}},
        {"  float4 _glesMultiTexCoord0 [[attribute(1)]];\n  float4 _glesMultiTexCoord5 [[attribute(2)]];\n",
         "float4(_mtl_i._glesMultiTexCoord0.xy, _mtl_i._glesMultiTexCoord5.zw)", {0.25f, 0.5f, 1.0f, 1.0f}},
    };
    GpuProgram* fragment = new GpuProgramMetal(
        "metal_fs\n#include <metal_stdlib>\nusing namespace metal;\n"
        "struct xlatMtlShaderInput {\n  float4 xlv_COLOR;\n};\n"
        "struct xlatMtlShaderOutput {\n  float4 _glesFragData_0 [[color(0)]];\n};\n"
        "fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]])\n{\n"
        "  xlatMtlShaderOutput _mtl_o;\n  _mtl_o._glesFragData_0 = _mtl_i.xlv_COLOR;\n  return _mtl_o;\n}\n");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        const std::string text = std::string("metal_vs\n#include <metal_stdlib>\nusing namespace metal;\n"
                                             "struct xlatMtlShaderInput {\n  float4 _glesVertex [[attribute(0)]];\n") +
                                 c.inputs +
                                 "};\nstruct xlatMtlShaderOutput {\n  float4 gl_Position [[position]];\n"
                                 "  float4 xlv_COLOR;\n};\n"
                                 "vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]])\n{\n"
                                 "  xlatMtlShaderOutput _mtl_o;\n  _mtl_o.gl_Position = _mtl_i._glesVertex;\n"
                                 "  _mtl_o.xlv_COLOR = " +
                                 c.shown + ";\n  return _mtl_o;\n}\n";
        GpuProgram* vertex = new GpuProgramMetal(text.c_str());
        BeginFrame();
        GpuProgram* programs[kShaderStageCount] = {};
        programs[kShaderStageVertex] = vertex;
        programs[kShaderStageFragment] = fragment;
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        m_Device->SetShadersOnRenderThread(programs, parameters, nullptr);
        m_Device->ImmModeBegin(0);
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& p : corners)
        {
            // Sets 0 and 2 are given in every round, including those where the program reads just
            // one of them, so the choice is left to the device.
            m_Device->ImmModeTexCoord(0, set0[0], set0[1], set0[2]);
            m_Device->ImmModeTexCoord(2, set2[0], set2[1], set2[2]);
            m_Device->ImmModeVertex(p[0], p[1], 0.0f);
        }
        m_Device->ImmModeEnd();
        // Each round runs a full frame of its own, so the pixels can't come from the round before:
        // BeginFrame clears the target first.
        const std::vector<uint8_t> pixels = RunFrame();
        ExpectPixel(pixels, 16, 16, c.want, 2);
        ExpectPixel(pixels, 3, 29, c.want, 2);
        m_Device->ReleaseGpuProgram(vertex);
    }
    m_Device->ReleaseGpuProgram(fragment);
}
} // namespace
