// Fixed-function texturing on the Metal device, read back from our Metal
// layer: combiner words as the shader description writes them (the OpenGL ES
// generator reads the same words), and texture units set between two draws
// with no program bound in between.
#include "runtime/core/math/Vector4f.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/TextureCombiners.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/VBO.h"
#include "runtime/gfx/tests/FixedFunctionTestKeys.h"
#include "runtime/gfx/tests/MetalDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace
{
using MetalFixedFunctionTexturingTest = MetalDeviceFixture;

struct TexturedVertex
{
    float pos[3];
    uint8_t color[4];
    float uv[2];
};

// One white quad from x0 to x1 over the whole height, texture coordinates
// 0..1 across it; without the colour channel bound the constant colour stands.
void DrawWhiteQuad(GfxDevice& device, float x0, float x1, bool bindColor = true)
{
    const TexturedVertex vertices[4] = {{{x0, -1, 0}, {255, 255, 255, 255}, {0, 0}},
                                        {{x1, -1, 0}, {255, 255, 255, 255}, {1, 0}},
                                        {{x1, 1, 0}, {255, 255, 255, 255}, {1, 1}},
                                        {{x0, 1, 0}, {255, 255, 255, 255}, {0, 1}}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    VertexBufferData data{};
    data.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    data.channels[kShaderChannelColor] = {0, 12, 2, 1};
    data.channels[kShaderChannelTexCoord0] = {0, 16, 0, 2};
    data.streams[0] = {(1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0),
                       0, 0, 0, sizeof(TexturedVertex), 0};
    data.data = reinterpret_cast<const uint8_t*>(vertices);
    data.vertexCount = 4;
    data.dataSize = sizeof vertices;
    VBO* vbo = device.MakeVBO();
    vbo->UploadVertexData(data);
    vbo->UploadIndexData(indices, 6);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexInputPosition);
    if (bindColor)
        channels.Bind(kShaderChannelColor, kVertexInputColor);
    channels.Bind(kShaderChannelTexCoord0, kVertexInputTexCoord0);
    vbo->DrawSubmesh(channels, 0, 6, kVBOTriangles, 0, 4);
    device.ReleaseVBO(vbo);
}

void SetUnits(GfxDeviceMetal& device, int count, int textureID, uint32_t combiner)
{
    ShaderTextureEnv env;
    env.colorCombiner = env.alphaCombiner = combiner;
    TextureCombinersHandle combiners;
    combiners.count = count;
    combiners.envs = &env;
    TextureBindingRecord record = {};
    record.textureID = textureID;
    record.flags = kTexDim2D | TextureBindingRecord::kIdentityMatrix;
    const ColorRGBAf constant(1, 1, 1, 1);
    device.ApplyTextureCombinersFromClient(&combiners, &record, &constant);
}

TEST_F(MetalFixedFunctionTexturingTest, TextureUnitsSetBetweenDrawsReachTheSecondDraw)
{
    const int id = NewId();
    const uint8_t texel[3] = {40, 200, 90};
    m_Device->TransferTexture2D(id, kTexDim2D, texel, 3, 1, 1, kTexFormatRGB24, 1, 0, 0, 0, 0);
    m_Device->ApplyTextureParams(id, kTexDim2D, kTexFilterNearest, 1, 1, false, 0);
    BeginFrame();
    GetMetalPassState().backBufferColor = *m_Color; // the capture reads the back buffer
    DrawWhiteQuad(*m_Device, -1, 0); // no units: the vertex colour
    struct Case
    {
        const char* name;
        uint32_t combiner;
        uint8_t right[4];
    };
    const Case cases[] = {
        {"texture x vertex colour", fftest::kModulate, {40, 200, 90, 255}},
        {"vertex colour alone",
         fftest::Combiner(0, fftest::kVertexColor, fftest::kColor, fftest::kPrevious, fftest::kColor),
         {255, 255, 255, 255}},
        {"one minus the texture",
         fftest::Combiner(0, fftest::kTexture, fftest::kOneMinusColor, fftest::kPrevious, fftest::kColor),
         {215, 55, 165, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUnits(*m_Device, 1, id, c.combiner);
        DrawWhiteQuad(*m_Device, 0, 1);
        SetUnits(*m_Device, 0, 0, 0);
        std::vector<uint8_t> pixels(16 * 16 * 4);
        ASSERT_TRUE(m_Device->CaptureScreenPixels(0, 0, 16, 16, pixels.data()));
        for (int channel = 0; channel < 4; ++channel)
        {
            EXPECT_NEAR(pixels[(8 * 16 + 3) * 4 + channel], 255, 1) << "left, channel " << channel;
            EXPECT_NEAR(pixels[(8 * 16 + 12) * 4 + channel], c.right[channel], 1) << "right, channel " << channel;
        }
    }
    GetMetalPassState().backBufferColor = RenderSurfaceMetal{};
    RunFrame();
}

// The fixed-function key is rebuilt only after a setter of what it reads: each
// such setter between two draws (no program bound in between) must select
// other programs, and undoing it the first ones again.
TEST_F(MetalFixedFunctionTexturingTest, EverySetterTheKeyReadsSelectsOtherProgramsForTheNextDraw)
{
    const int id = NewId();
    const uint8_t texel[3] = {40, 200, 90};
    m_Device->TransferTexture2D(id, kTexDim2D, texel, 3, 1, 1, kTexFormatRGB24, 1, 0, 0, 0, 0);
    const DeviceBlendState* plain = m_Device->MakeBlendState(GfxBlendStateDesc{});
    GfxBlendStateDesc alphaTested;
    alphaTested.alphaTest = 5;
    const DeviceBlendState* tested = m_Device->MakeBlendState(alphaTested);
    GfxVertexLight directional;
    directional.type = kGfxLightDirectional;
    GfxVertexLight point;
    point.type = kGfxLightPoint;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The state every case starts from: one modulating unit, one directional
    // light with lighting off, no fog, no alpha test.
    auto baseline = [&](GfxDeviceMetal& d) {
        SetUnits(d, 1, id, fftest::kModulate);
        d.AssignFixedFunctionLighting(0, 0, 0);
        d.AssignLight(0, directional);
        d.SwitchOffLightsFrom(1);
        d.TurnOffFog();
        d.ApplyBlendState(plain, 0.0f);
    };
    using Step = std::function<void(GfxDeviceMetal&)>;
    const Step none = [](GfxDeviceMetal&) {};
    const Step lit = [](GfxDeviceMetal& d) { d.AssignFixedFunctionLighting(1, 0, 0); };
    struct Case
    {
        const char* name;
        Step before; // after the baseline, for the first and the last draw
        Step change; // before the second draw only
        bool bindColor;
    };
    const Case cases[] = {
        {"lighting on", none, lit, true},
        {"separate specular", lit, [](GfxDeviceMetal& d) { d.AssignFixedFunctionLighting(1, 1, 0); }, true},
        {"colour material", lit, [](GfxDeviceMetal& d) { d.AssignFixedFunctionLighting(1, 0, 2); }, true},
        {"light type", lit, [&](GfxDeviceMetal& d) { d.AssignLight(0, point); }, true},
        {"light count", lit, [](GfxDeviceMetal& d) { d.SwitchOffLightsFrom(0); }, true},
        {"linear fog", none, [](GfxDeviceMetal& d) {
             GfxFogParams fog;
             fog.mode = 1;
             fog.end = 2.0f;
             d.ApplyFog(fog);
         }, true},
        {"alpha test", none, [&](GfxDeviceMetal& d) { d.ApplyBlendState(tested, 0.5f); }, true},
        {"texture generation", none, [&](GfxDeviceMetal& d) { d.ApplyTextureTransform(0, kTexDim2D, 2, true, identity); }, true},
        {"projective texture matrix", none, [](GfxDeviceMetal& d) {
             const float projective[16] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             d.ApplyTextureTransform(0, kTexDim2D, 0, false, projective);
         }, true},
        {"no units", none, [&](GfxDeviceMetal& d) { SetUnits(d, 0, id, fftest::kModulate); }, true},
        {"another combiner", none, [&](GfxDeviceMetal& d) {
             SetUnits(d, 1, id, fftest::Combiner(0, fftest::kTexture, fftest::kOneMinusColor, fftest::kPrevious, fftest::kColor));
         }, true},
        {"no vertex colours in the binding", none, none, false},
    };
    BeginFrame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        baseline(*m_Device);
        c.before(*m_Device);
        DrawWhiteQuad(*m_Device, -1, 1);
        const GpuProgram* first[2] = {m_Device->StageProgram(1), m_Device->StageProgram(2)};
        ASSERT_NE(first[0], nullptr);
        c.change(*m_Device);
        DrawWhiteQuad(*m_Device, -1, 1, c.bindColor);
        EXPECT_TRUE(m_Device->StageProgram(1) != first[0] || m_Device->StageProgram(2) != first[1]);
        baseline(*m_Device);
        c.before(*m_Device);
        DrawWhiteQuad(*m_Device, -1, 1);
        EXPECT_EQ(m_Device->StageProgram(1), first[0]);
        EXPECT_EQ(m_Device->StageProgram(2), first[1]);
    }
    RunFrame();
}

// Between two draws of one key only values change: the second draw must show
// its own, for an unlit key (the constant colour) and a lit one (the ambient).
TEST_F(MetalFixedFunctionTexturingTest, ValuesSetBetweenDrawsOfOneKeyReachTheSecondDraw)
{
    struct Case
    {
        const char* name;
        bool lit;
        ColorRGBAf left, right;
        uint8_t expectedLeft[3], expectedRight[3];
    };
    const Case cases[] = {
        {"unlit: the constant colour", false, {0.2f, 0.4f, 0.6f, 1}, {0.8f, 0.6f, 0.2f, 1}, {51, 102, 153}, {204, 153, 51}},
        {"lit: the ambient", true, {0.2f, 0.4f, 0.6f, 1}, {0.8f, 0.6f, 0.2f, 1}, {51, 102, 153}, {204, 153, 51}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BeginFrame();
        SetUnits(*m_Device, 0, 0, 0);
        m_Device->AssignFixedFunctionLighting(c.lit ? 1 : 0, 0, 0);
        m_Device->SwitchOffLightsFrom(0);
        const ColorRGBAf white(1, 1, 1, 1), black(0, 0, 0, 1);
        m_Device->ApplyMaterialColors(white, white, black, black, 0.0f);
        for (int side = 0; side < 2; ++side)
        {
            const ColorRGBAf& value = side == 0 ? c.left : c.right;
            if (c.lit)
                m_Device->AssignAmbient(value);
            else
                m_Device->ApplyConstantColor(value);
            DrawWhiteQuad(*m_Device, side == 0 ? -1.0f : 0.0f, side == 0 ? 0.0f : 1.0f, false);
        }
        const std::vector<uint8_t> pixels = RunFrame();
        for (int channel = 0; channel < 3; ++channel)
        {
            EXPECT_NEAR(pixels[(8 * 16 + 3) * 4 + channel], c.expectedLeft[channel], 1) << "left, channel " << channel;
            EXPECT_NEAR(pixels[(8 * 16 + 12) * 4 + channel], c.expectedRight[channel], 1) << "right, channel " << channel;
        }
        m_Device->ReleaseSurface(reinterpret_cast<RenderSurfaceBase*>(m_Color));
        m_Device->ReleaseSurface(reinterpret_cast<RenderSurfaceBase*>(m_Depth));
        m_Color = m_Depth = nullptr;
    }
}

// Render loops and property sheets write the built-in values through a
// reference the device never sees used: the second draw of one key must
// still read what was written there, not the copy the first draw left.
TEST_F(MetalFixedFunctionTexturingTest, BuiltinVectorWrittenThroughReferenceReachesTheSecondDrawOfOneKey)
{
    BeginFrame();
    SetUnits(*m_Device, 0, 0, 0);
    m_Device->AssignFixedFunctionLighting(0, 0, 0);
    m_Device->SwitchOffLightsFrom(0);
    m_Device->ApplyConstantColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1));
    DrawWhiteQuad(*m_Device, -1.0f, 0.0f, false);
    m_Device->GetBuiltinParamValues().GetWritableVectorParam(kShaderVecFFColor) = Vector4f(0.8f, 0.6f, 0.2f, 1);
    DrawWhiteQuad(*m_Device, 0.0f, 1.0f, false);
    const std::vector<uint8_t> pixels = RunFrame();
    const uint8_t left[3] = {51, 102, 153}, right[3] = {204, 153, 51};
    for (int channel = 0; channel < 3; ++channel)
    {
        EXPECT_NEAR(pixels[(8 * 16 + 3) * 4 + channel], left[channel], 1) << "left, channel " << channel;
        EXPECT_NEAR(pixels[(8 * 16 + 12) * 4 + channel], right[channel], 1) << "right, channel " << channel;
    }
}
} // namespace
