// Fixed-function texturing on the Metal device, read back from our Metal
// layer: combiner words as the shader description writes them (the OpenGL ES
// generator reads the same words), and texture units set between two draws
// with no program bound in between.
#include "runtime/gfx/TextureCombiners.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/VBO.h"
#include "runtime/gfx/tests/FixedFunctionTestKeys.h"
#include "runtime/gfx/tests/MetalDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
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
// 0..1 across it.
void DrawWhiteQuad(GfxDevice& device, float x0, float x1)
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
} // namespace
