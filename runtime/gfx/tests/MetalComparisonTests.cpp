// The same scene drawn by the OpenGL ES 2.0 device and by the Metal device,
// each in a child process of its own (a device per process, as the player
// has), both read back with CaptureScreenPixels: every pixel agrees within 2
// and six named pixels equal their hand values.
#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/GpuProgramParameters.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/TextureCombiners.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/VBO.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/metal/GfxDeviceMetal.h"
#include "runtime/gfx/metal/GpuProgramMetal.h"
#include "runtime/gfx/metal/MetalCaps.h"
#include "runtime/gfx/metal/MetalPassState.h"
#include "runtime/gfx/metal/MetalTextures.h"
#include "runtime/gfx/tests/FixedFunctionTestKeys.h"
#include "runtime/gfx/tests/GlesSizedTarget.h"
#include "testing/ChildTestProcess.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kSceneSize = 64;
const char kOutputVariable[] = "QORTA_METAL_COMPARISON_OUT";

// Pixel edges lie at multiples of 1/32 in clip space; every vertex below sits
// between two pixel centres, so both devices rasterise the same pixels.
struct SceneVertex
{
    float pos[3];
    uint8_t color[4];
    float uv[2];
};

// Draws quads (four vertices each, counter-clockwise) from one stream of
// position, colour and texture coordinates, under the current state.
void DrawSceneQuads(GfxDevice& device, const std::vector<SceneVertex>& vertices, bool positionOnly = false)
{
    std::vector<uint16_t> indices;
    for (uint16_t q = 0; q < vertices.size() / 4; ++q)
        for (uint16_t corner : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(q * 4 + corner));
    VertexBufferData data{};
    data.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    data.channels[kShaderChannelColor] = {0, 12, 2, 1};
    data.channels[kShaderChannelTexCoord0] = {0, 16, 0, 2};
    data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0),
                       0, 0, 0, sizeof(SceneVertex), 0};
    data.data = reinterpret_cast<const uint8_t*>(vertices.data());
    data.vertexCount = int32_t(vertices.size());
    data.dataSize = int32_t(vertices.size() * sizeof(SceneVertex));
    VBO* vbo = device.MakeVBO();
    vbo->UploadVertexData(data);
    vbo->UploadIndexData(indices.data(), int(indices.size()));
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexInputPosition);
    if (!positionOnly)
    {
        channels.Bind(kShaderChannelColor, kVertexInputColor);
        channels.Bind(kShaderChannelTexCoord0, kVertexInputTexCoord0);
    }
    vbo->DrawSubmesh(channels, 0, int(indices.size()), kVBOTriangles, 0, int(vertices.size()));
    device.ReleaseVBO(vbo);
}

// One quad from (x0, y0) to (x1, y1) at depth z, one colour, texture
// coordinates 0..1 across it.
void AddSceneQuad(std::vector<SceneVertex>& vertices, float x0, float y0, float x1, float y1, float z,
                  const uint8_t (&color)[4])
{
    const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
    for (const auto& c : corners)
        vertices.push_back({{c[0], c[1], z}, {color[0], color[1], color[2], color[3]}, {c[2], c[3]}});
}

// Fixed-function unit 0 modulating this texture with the vertex colour, or
// no units for id 0.
void SetSceneTextureUnit(GfxDevice& device, int textureID)
{
    ShaderTextureEnv env;
    env.colorCombiner = env.alphaCombiner = fftest::kModulate;
    TextureCombinersHandle combiners;
    combiners.count = textureID != 0 ? 1 : 0;
    combiners.envs = &env;
    TextureBindingRecord record = {};
    record.textureID = textureID;
    record.flags = kTexDim2D | TextureBindingRecord::kIdentityMatrix;
    const ColorRGBAf constant(1, 1, 1, 1);
    static_cast<GfxThreadableDevice&>(device).ApplyTextureCombinersFromClient(&combiners, &record, &constant);
}

// The translated pair and its GLSL twin: the position through
// glstate_matrix_mvp, the colour _Color.
const char kSceneGlslProgram[] = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
)";
const char kSceneMetalVertexProgram[] = R"(metal_vs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
  float4 _glesVertex [[attribute(0)]];
};
struct xlatMtlShaderOutput {
  float4 gl_Position [[position]];
  float4 xlv_TEXCOORD0;
};
struct xlatMtlShaderUniform {
  float4x4 glstate_matrix_mvp;
};
vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])
{
  xlatMtlShaderOutput _mtl_o;
  _mtl_o.gl_Position = (_mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex);
  _mtl_o.xlv_TEXCOORD0 = float4(1.0);
  return _mtl_o;
}
)";
const char kSceneMetalFragmentProgram[] = R"(metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
  float4 xlv_TEXCOORD0;
};
struct xlatMtlShaderOutput {
  half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
  float4 _Color;
};
fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])
{
  xlatMtlShaderOutput _mtl_o;
  _mtl_o._glesFragData_0 = half4(_mtl_u._Color * _mtl_i.xlv_TEXCOORD0);
  return _mtl_o;
}
)";

// The programs of one device for the scene, by stage.
struct ScenePrograms
{
    GpuProgram* stages[kShaderStageCount] = {};
};

// Binds the programs as a shader pass does on a threadable device: each
// stage's parameters prepared for the fog mode, the material's values
// gathered by their layout. Returns the parameters to release.
std::vector<GpuProgramParameters*> BindScenePrograms(GfxDevice& device, const ScenePrograms& programs, int fogMode,
                                                     const Tintwork::PropertySheet& material,
                                                     std::vector<uint8_t>& values)
{
    GfxThreadableDevice& threadable = static_cast<GfxThreadableDevice&>(device);
    std::vector<GpuProgramParameters*> prepared;
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    const uint8_t* stageValues[kShaderStageCount] = {};
    values.assign(4096, 0);
    size_t used = 0;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (programs.stages[stage] == nullptr)
            continue;
        GpuProgramParameters* p = threadable.PrepareProgramParameters(programs.stages[stage], fogMode);
        EXPECT_NE(p, nullptr) << "stage " << stage;
        if (p == nullptr)
            continue;
        prepared.push_back(p);
        parameters[stage] = p;
        GpuProgramParamLayout* layout = p->GetGatherLayout();
        layout->EnsureSorted();
        uint8_t* destination = values.data() + used;
        layout->GatherValues(material, destination, destination, nullptr, nullptr);
        stageValues[stage] = destination;
        used += (size_t(layout->GetValuesSize()) + 15) / 16 * 16;
    }
    threadable.SetShadersOnRenderThread(programs.stages, parameters, stageValues);
    return prepared;
}

constexpr int kSceneTextureID = 7101;
constexpr int kSceneRenderTextureID = 7102;
constexpr float kFoggedQuadDepth = 5.0f;
// The RGB24 texture's texels, bottom row first: nearest sampled, each
// covers a quarter of its quad.
constexpr uint8_t kSceneTexels[2][2][3] = {{{200, 100, 50}, {40, 220, 120}}, {{250, 250, 0}, {10, 60, 240}}};
constexpr uint8_t kTexturedQuadColor[4] = {128, 255, 191, 255};
// Columns 3-29, rows 50-61.
constexpr float kImmediateQuad[4][2] = {{-0.9f, 0.57f}, {-0.07f, 0.57f}, {-0.07f, 0.93f}, {-0.9f, 0.93f}};

// The scene through the device interface alone, each element in its own
// part of the frame:
// - a red quad in front (z 0.2) over the left half and lower three quarters,
//   and a green quad behind it (z 0.6) over the lower half, under the depth
//   test;
// - an RGB24 2 x 2 texture modulated by the vertex colour, columns 34-57 and
//   rows 34-45;
// - immediate-mode triangles of colour (1, 0.5, 0, 0.5) blended over the
//   clear colour, columns 3-29 and rows 50-61;
// - a render texture drawn to and then sampled, columns 34-61 and rows 50-61;
// - the translated program pair (its GLSL twin on OpenGL ES) under linear
//   fog, columns 8-24 and rows 34-43.
// Returns the pixels, rows from the bottom.
std::vector<uint8_t> DrawComparisonScene(GfxDevice& device, const ScenePrograms& programs)
{
    const float clear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    device.ClearTargets(kGfxClearAll, clear, 1.0f, 0);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.AssignProjectionMatrix(identity);
    device.AssignViewMatrix(identity);
    device.AssignWorldMatrix(identity);
    device.ApplyBlendState(device.MakeBlendState(GfxBlendStateDesc{}), 0.0f);
    GfxDepthStateDesc depth;
    depth.depthFunc = 2; // Less
    depth.depthWrite = 1;
    device.ApplyDepthState(device.MakeDepthState(depth));
    GfxRasterStateDesc raster;
    raster.cullMode = 0;
    device.ApplyRasterState(device.MakeRasterState(raster));
    device.ApplyStencilState(device.MakeStencilState(GfxStencilStateDesc{}), 0);

    std::vector<SceneVertex> depthQuads;
    AddSceneQuad(depthQuads, -1, -1, 0.01f, 0.51f, 0.2f, {255, 0, 0, 255});
    AddSceneQuad(depthQuads, -1, -1, 1, 0.01f, 0.6f, {0, 255, 0, 255});
    DrawSceneQuads(device, depthQuads);

    device.TransferTexture2D(kSceneTextureID, kTexDim2D, &kSceneTexels[0][0][0], int(sizeof kSceneTexels), 2, 2,
                             kTexFormatRGB24, 1, 0, 0, 0, 0);
    device.ApplyTextureParams(kSceneTextureID, kTexDim2D, kTexFilterNearest, 1, 1, false, 0);
    SetSceneTextureUnit(device, kSceneTextureID);
    std::vector<SceneVertex> textured;
    AddSceneQuad(textured, 0.07f, 0.07f, 0.80f, 0.44f, 0.5f, kTexturedQuadColor);
    DrawSceneQuads(device, textured);
    SetSceneTextureUnit(device, 0);

    // Immediate triangles blended over the clear colour, no depth test.
    GfxBlendStateDesc blend;
    blend.srcBlend = blend.srcBlendAlpha = 5;  // source alpha
    blend.dstBlend = blend.dstBlendAlpha = 10; // one minus source alpha
    device.ApplyBlendState(device.MakeBlendState(blend), 0.0f);
    GfxDepthStateDesc noDepth;
    noDepth.depthFunc = 0;
    noDepth.depthWrite = 0;
    device.ApplyDepthState(device.MakeDepthState(noDepth));
    device.ApplyConstantColor(ColorRGBAf(0, 0, 1, 1));
    device.ImmModeBegin(0);
    device.ImmModeColor(1.0f, 0.5f, 0.0f, 0.5f);
    for (int corner : {0, 1, 2, 0, 2, 3})
        device.ImmModeVertex(kImmediateQuad[corner][0], kImmediateQuad[corner][1], 0.5f);
    device.ImmModeEnd();
    device.ApplyBlendState(device.MakeBlendState(GfxBlendStateDesc{}), 0.0f);

    // A 4 x 4 render texture: cleared, its left half drawn yellow, then
    // sampled (nearest) by a white quad. Its halves split it across x only,
    // so which way up a device stores it does not show.
    RenderSurfaceBase* backColor = device.ReadActiveColorSurface(0);
    RenderSurfaceBase* backDepth = device.ReadActiveDepthSurface();
    RenderSurfaceBase* targetColor = device.MakeColorSurface(kSceneRenderTextureID, 4, 4, 1, 1, 0, kTexDim2D, 0);
    RenderSurfaceBase* targetDepth = device.MakeDepthSurface(0, 4, 4, 1, kTexDim2D, 1, 0);
    // Making the surface binds its texture on unit 0 (the OpenGL ES devices),
    // so the draw into it sets its units first, as a material would.
    SetSceneTextureUnit(device, 0);
    device.BindRenderTargets(1, &targetColor, targetDepth, 0, 0);
    device.AssignViewport(0, 0, 4, 4);
    const float targetClear[4] = {0.8f, 0.2f, 0.4f, 1.0f};
    device.ClearTargets(kGfxClearAll, targetClear, 1.0f, 0);
    std::vector<SceneVertex> targetHalf;
    AddSceneQuad(targetHalf, -1, -1, 0, 1, 0.5f, {255, 255, 0, 255});
    DrawSceneQuads(device, targetHalf);
    device.BindRenderTargets(1, &backColor, backDepth, 0, 0);
    device.AssignViewport(0, 0, kSceneSize, kSceneSize);
    device.ApplyTextureParams(kSceneRenderTextureID, kTexDim2D, kTexFilterNearest, 1, 1, false, 0);
    SetSceneTextureUnit(device, kSceneRenderTextureID);
    std::vector<SceneVertex> sampled;
    AddSceneQuad(sampled, 0.07f, 0.57f, 0.93f, 0.93f, 0.5f, {255, 255, 255, 255});
    DrawSceneQuads(device, sampled);
    SetSceneTextureUnit(device, 0);

    // The program pair under linear fog, over the red quad with no depth
    // test, seen through a perspective projection (near 0.01, far 100) at
    // depth 5: the fog factor is (end - z) / (end - start) of the clip-space
    // z, which on Metal's 0..1 clip space differs by a hundredth only at such
    // depths (an orthographic projection would halve it there).
    Tintwork::PropertySheet material;
    material.SetVectorProperty(FastPropertyName("_Color"), Vector4f(1, 1, 0, 1).GetPtr());
    GfxFogParams fog;
    fog.mode = 1;
    fog.color = ColorRGBAf(0, 0, 1, 1);
    fog.start = 0.0f;
    fog.end = 16.0f;
    const float n = 0.01f, f = 100.0f;
    const float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, (f + n) / (f - n), 1, 0, 0, -2 * f * n / (f - n), 0};
    device.AssignProjectionMatrix(perspective);
    device.ApplyFog(fog);
    std::vector<uint8_t> values;
    const std::vector<GpuProgramParameters*> prepared = BindScenePrograms(device, programs, fog.mode, material, values);
    std::vector<SceneVertex> fogged;
    AddSceneQuad(fogged, -0.74f * kFoggedQuadDepth, 0.07f * kFoggedQuadDepth, -0.23f * kFoggedQuadDepth,
                 0.38f * kFoggedQuadDepth, kFoggedQuadDepth, {255, 255, 255, 255});
    DrawSceneQuads(device, fogged, true);
    device.AssignProjectionMatrix(identity);
    const ScenePrograms none;
    const GpuProgramParameters* noParameters[kShaderStageCount] = {};
    const uint8_t* noValues[kShaderStageCount] = {};
    static_cast<GfxThreadableDevice&>(device).SetShadersOnRenderThread(none.stages, noParameters, noValues);
    for (GpuProgramParameters* p : prepared)
        device.ReleaseProgramParameters(p);
    device.TurnOffFog();

    std::vector<uint8_t> pixels(size_t(kSceneSize) * kSceneSize * 4);
    EXPECT_TRUE(device.CaptureScreenPixels(0, 0, kSceneSize, kSceneSize, pixels.data()));
    device.FreeDeviceTexture(kSceneTextureID);
    device.ReleaseSurface(targetColor);
    device.ReleaseSurface(targetDepth);
    return pixels;
}

void WriteScene(const std::vector<uint8_t>& pixels)
{
    const char* path = std::getenv(kOutputVariable);
    ASSERT_NE(path, nullptr);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
}

std::vector<uint8_t> ReadScene(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MetalComparison, DISABLED_SceneOnOpenGLES20)
{
    GlesSizedTarget target;
    if (!target.Open(kSceneSize))
        GTEST_SKIP() << "no OpenGL ES 2.0 context";
    target.Device().OpenFrame();
    GpuProgramSetup setup;
    ScenePrograms programs;
    std::unique_ptr<GpuProgram> program;
    {
        ConsoleCapture quiet;
        program = std::make_unique<GlslGpuProgramGLES>(kSceneGlslProgram, setup);
    }
    ASSERT_TRUE(program->IsUsable());
    programs.stages[kShaderStageVertex] = program.get();
    WriteScene(DrawComparisonScene(target.Device(), programs));
    target.Device().CloseFrame();
    target.Close();
}

TEST(MetalComparison, DISABLED_SceneOnMetal)
{
    TextureIdMap::Initialize();
    RegisterImageBlitter(); // the read-back's flip and copy
    MTLDevice* mtlDevice = MTLCreateSystemDefaultDevice();
    MTLCommandQueue* queue = mtlDevice->newCommandQueue();
    MetalPassStateInit();
    MetalSetCommandQueue(queue);
    InitMetalGraphicsCaps(GetGfxCaps(), *mtlDevice);
    {
        // The current device is the process's: setting none destroys it.
        GfxDeviceMetal& device = *QORTA_NEW(GfxDeviceMetal, kMemGfxDevice)(mtlDevice);
        SetCurrentGfxDevice(&device);
        RenderSurfaceBase* color = device.MakeColorSurface(0, kSceneSize, kSceneSize, 1, 1, 7, kTexDim2D, 0);
        RenderSurfaceBase* depth = device.MakeDepthSurface(0, kSceneSize, kSceneSize, 1, kTexDim2D, 1, 0);
        GetMetalPassState().backBufferColor = *reinterpret_cast<RenderSurfaceMetal*>(color);
        device.OpenFrame();
        device.BindRenderTargets(1, &color, depth, 0, 0);
        device.AssignViewport(0, 0, kSceneSize, kSceneSize);
        GpuProgramMetal vertex(kSceneMetalVertexProgram), fragment(kSceneMetalFragmentProgram);
        ASSERT_TRUE(vertex.IsUsable());
        ASSERT_TRUE(fragment.IsUsable());
        ScenePrograms programs;
        programs.stages[kShaderStageVertex] = &vertex;
        programs.stages[kShaderStageFragment] = &fragment;
        WriteScene(DrawComparisonScene(device, programs));
        MetalEndPass();
        if (MTLCommandBuffer* buffer = MetalTakeCommandBuffer())
            buffer->release();
        GetMetalPassState() = MetalPassState();
        device.ReleaseSurface(color);
        device.ReleaseSurface(depth);
        SetCurrentGfxDevice(nullptr);
    }
    MetalSetCommandQueue(nullptr);
    queue->release();
    MetalLayerWaitIdle();
    mtlDevice->release();
    EXPECT_TRUE(MetalLayerErrors().empty()) << (MetalLayerErrors().empty() ? "" : MetalLayerErrors()[0]);
}

TEST(MetalComparison, TheMetalFrameEqualsTheOpenGLES20FrameOfTheSameScene)
{
    TemporaryFolder folder;
    const std::string gles = folder / "gles.rgba", metal = folder / "metal.rgba";
    const ChildTestResult glesRun = RunTestInChildProcess("MetalComparison.DISABLED_SceneOnOpenGLES20",
                                                          {{kOutputVariable, gles}, {"LIBGL_ALWAYS_SOFTWARE", "1"}});
    ASSERT_TRUE(glesRun.Passed()) << glesRun.output;
    const ChildTestResult metalRun = RunTestInChildProcess("MetalComparison.DISABLED_SceneOnMetal",
                                                           {{kOutputVariable, metal}, {"LIBGL_ALWAYS_SOFTWARE", "1"}});
    ASSERT_TRUE(metalRun.Passed()) << metalRun.output;
    const std::vector<uint8_t> a = ReadScene(gles), b = ReadScene(metal);
    if (a.empty())
        GTEST_SKIP() << "no OpenGL ES 2.0 context";
    ASSERT_EQ(a.size(), size_t(kSceneSize) * kSceneSize * 4);
    ASSERT_EQ(b.size(), a.size());
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differing += std::abs(int(a[i]) - int(b[i])) > 2;
    EXPECT_EQ(differing, 0);
    struct Named
    {
        const char* name;
        int x, y;
        int rgba[4];
    };
    // Red covers columns 0-31 and rows 0-47, green rows 0-31; the clear is
    // (0.2, 0.4, 0.6) x 255 rounded.
    const Named named[] = {
        {"red in front of green", 5, 5, {255, 0, 0, 255}},  {"red's last column", 31, 40, {255, 0, 0, 255}},
        {"green beside red", 32, 5, {0, 255, 0, 255}},      {"green's last row", 60, 31, {0, 255, 0, 255}},
        {"clear above green", 60, 32, {51, 102, 153, 255}}, {"clear above red", 10, 48, {51, 102, 153, 255}},
        // Texel x vertex colour (128, 255, 191) / 255, rounded.
        {"lower-left texel x vertex colour", 38, 36, {100, 100, 37, 255}},
        {"upper-right texel x vertex colour", 50, 43, {5, 60, 180, 255}},
        // Source (255, 128, 0, 128) / 255 over the clear colour: s x a + d x (1 - a);
        // OpenGL ES truncates the immediate colour to 127, one less in green and blue.
        {"immediate triangles over the clear colour", 15, 55, {153, 115, 76, 191}},
        // The render texture's left half was drawn yellow, its right half keeps its clear colour.
        {"render texture's drawn half", 40, 55, {255, 255, 0, 255}},
        {"render texture's cleared half", 56, 58, {204, 51, 102, 255}},
        // _Color (1, 1, 0) fogged towards (0, 0, 1): clip z = 5 x 100.01 / 99.99 - 2 / 99.99
        // = 4.981, factor (16 - 4.981) / 16 = 0.6887.
        {"program pair under linear fog", 16, 38, {176, 176, 79, 255}},
    };
    for (const Named& n : named)
        for (int c = 0; c < 4; ++c)
        {
            const size_t at = (size_t(n.y) * kSceneSize + n.x) * 4 + size_t(c);
            EXPECT_NEAR(int(b[at]), n.rgba[c], 1) << n.name << " channel " << c;
            EXPECT_NEAR(int(a[at]), n.rgba[c], 1) << n.name << " channel " << c << " (OpenGL ES 2.0)";
        }
}
} // namespace
