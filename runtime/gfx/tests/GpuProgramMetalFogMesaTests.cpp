// Fog patched into translated Metal programs, drawn by the Metal device and
// run by the layer on Mesa: strips at known depths show the fog formula of
// their clip-space depth (the coordinate the patch reads), and a program
// whose text the patch cannot take draws without fog.
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/GpuProgramParameters.h"
#include "runtime/gfx/VBO.h"
#include "runtime/gfx/metal/GpuProgramMetal.h"
#include "runtime/gfx/tests/MetalDeviceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using GpuProgramMetalFogTest = MetalDeviceFixture;

// The position goes out unchanged, so gl_Position.z is the vertex's z; the
// colour comes from the vertex constants.
const char kVertexText[] = "metal_vs\n"
                           "#include <metal_stdlib>\n"
                           "using namespace metal;\n"
                           "struct xlatMtlShaderInput {\n  float4 _glesVertex [[attribute(0)]];\n};\n"
                           "struct xlatMtlShaderOutput {\n  float4 gl_Position [[position]];\n  float4 xlv_COLOR;\n};\n"
                           "struct xlatMtlShaderUniform {\n  float4 _Color;\n};\n"
                           "vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], "
                           "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n{\n"
                           "  xlatMtlShaderOutput _mtl_o;\n"
                           "  _mtl_o.gl_Position = _mtl_i._glesVertex;\n"
                           "  _mtl_o.xlv_COLOR = _mtl_u._Color;\n"
                           "  return _mtl_o;\n}\n";

const char kFragmentText[] = "metal_fs\n"
                             "#include <metal_stdlib>\n"
                             "using namespace metal;\n"
                             "struct xlatMtlShaderInput {\n  float4 xlv_COLOR;\n};\n"
                             "struct xlatMtlShaderOutput {\n  half4 _glesFragData_0 [[color(0)]];\n};\n"
                             "struct xlatMtlShaderUniform {\n  half4 _Tint;\n};\n"
                             "fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], "
                             "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n{\n"
                             "  xlatMtlShaderOutput _mtl_o;\n"
                             "  _mtl_o._glesFragData_0 = ((half4)(_mtl_i.xlv_COLOR) * _mtl_u._Tint);\n"
                             "  return _mtl_o;\n}\n";

std::string TextWithReplaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// A vertex program as shaders are translated: the position through the
// model-view-projection product.
std::string ProductVertexText()
{
    std::string text = TextWithReplaced(kVertexText, "  float4 _Color;\n", "  float4 _Color;\n  float4x4 glstate_matrix_mvp;\n");
    return TextWithReplaced(text, "= _mtl_i._glesVertex;", "= (_mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex);");
}

struct FogStripParameters : GpuProgramParameters
{
    GpuProgramParamLayout layout;
    GpuProgramParamLayout* GetGatherLayout() const override { return const_cast<GpuProgramParamLayout*>(&layout); }
};

constexpr int kHalfStripParam = 3;
// The strip's alpha differs from the fog colour's, so fog that reached alpha would show.
const float kStripColor[4] = {0.9f, 1.0f, 0.2f, 0.6f};
const float kStripTint[4] = {1.0f, 0.5f, 1.0f, 1.0f};
const float kStripFogColor[4] = {0.2f, 0.4f, 0.8f, 1.0f};
// Four strips of four rows, top to bottom; Metal keeps depths inside 0..1.
const float kStripDepths[4] = {0.1f, 0.35f, 0.6f, 0.9f};

struct FogCase
{
    int mode;
    float start, end, density;
};

float FogFactor(const FogCase& fog, float z)
{
    switch (fog.mode)
    {
    case 1: return std::clamp((fog.end - z) / (fog.end - fog.start), 0.0f, 1.0f);
    case 2: return std::exp(-fog.density * z);
    case 3: return std::exp(-(fog.density * z) * (fog.density * z));
    default: return 1.0f; // no formula: no fog
    }
}

// Eight columns of two pixels, each of four strips (one strip a depth);
// each column draws with its own programs and fog.
constexpr int kFogColumns = 8;
constexpr int kFogColumnPixels = 2;

class FogColumns
{
public:
    explicit FogColumns(GfxDeviceMetal& device) : m_Device(device)
    {
        // Programs that leave the position unchanged ignore the matrix.
        m_Vertex.layout.AddConstantBuffer("$Globals", 80, 0);
        m_Vertex.layout.AddVectorParam(0, kShaderParamFloat, 4, "_Color", 0, nullptr);
        m_Vertex.layout.AddMatrixParam(16, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, 0, nullptr);
        m_Fragment.layout.AddConstantBuffer("$Globals", 8, 0);
        m_Fragment.layout.AddVectorParam(0, ShaderParamType(kHalfStripParam), 4, "_Tint", 0, nullptr);
        const float columnWidth = 2.0f * kFogColumnPixels / 16.0f;
        for (int column = 0; column < kFogColumns; ++column)
            for (int strip = 0; strip < 4; ++strip)
            {
                const float x0 = -1.0f + columnWidth * float(column), x1 = x0 + columnWidth;
                const float y0 = 1.0f - 0.5f * float(strip), y1 = y0 - 0.5f;
                const uint16_t first = uint16_t(m_Positions.size() / 3);
                const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
                for (const auto& c : corners)
                    m_Positions.insert(m_Positions.end(), {c[0], c[1], kStripDepths[strip]});
                for (uint16_t i : {0, 1, 2, 0, 2, 3})
                    m_Indices.push_back(uint16_t(first + i));
            }
        VertexBufferData data{};
        data.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        data.streams[0] = {1u << kShaderChannelVertex, 0, 0, 0, 12, 0};
        data.data = reinterpret_cast<const uint8_t*>(m_Positions.data());
        data.vertexCount = int(m_Positions.size() / 3);
        data.dataSize = int(m_Positions.size() * 4);
        m_VBO = device.MakeVBO();
        m_VBO->UploadVertexData(data);
        m_VBO->UploadIndexData(m_Indices.data(), int(m_Indices.size()));
    }
    ~FogColumns() { m_Device.ReleaseVBO(m_VBO); }

    // Without programs the device's fixed-function programs draw.
    void Draw(int column, GpuProgramMetal* vertex, GpuProgramMetal* fragment, const FogCase& fogCase)
    {
        GfxFogParams fog;
        fog.mode = fogCase.mode;
        fog.color = ColorRGBAf(kStripFogColor[0], kStripFogColor[1], kStripFogColor[2], kStripFogColor[3]);
        fog.start = fogCase.start;
        fog.end = fogCase.end;
        fog.density = fogCase.density;
        m_Device.ApplyFog(fog);
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* parameters[kShaderStageCount] = {};
        const uint8_t* values[kShaderStageCount] = {};
        programs[kShaderStageVertex] = vertex;
        programs[kShaderStageFragment] = fragment;
        parameters[kShaderStageVertex] = vertex != nullptr ? &m_Vertex : nullptr;
        parameters[kShaderStageFragment] = fragment != nullptr ? &m_Fragment : nullptr;
        values[kShaderStageVertex] = reinterpret_cast<const uint8_t*>(kStripColor);
        values[kShaderStageFragment] = reinterpret_cast<const uint8_t*>(kStripTint);
        m_Device.SetShadersOnRenderThread(programs, parameters, values);
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexInputPosition);
        m_VBO->DrawSubmesh(channels, uint32_t(column) * 24 * 2, 24, kVBOTriangles, 0, int(m_Positions.size() / 3));
    }

private:
    GfxDeviceMetal& m_Device;
    FogStripParameters m_Vertex, m_Fragment;
    std::vector<float> m_Positions;
    std::vector<uint16_t> m_Indices;
    VBO* m_VBO = nullptr;
};

// mix(fog colour, colour, f) on the colour channels, fog leaving alpha
// alone, in the middle pixel of each strip of the column.
void ExpectFoggedColumn(const std::vector<uint8_t>& pixels, int column, const FogCase* fog, const char* name)
{
    for (int strip = 0; strip < 4; ++strip)
    {
        const float f = fog != nullptr ? FogFactor(*fog, kStripDepths[strip]) : 1.0f;
        const size_t at = (size_t(strip * 4 + 2) * 16 + size_t(column * kFogColumnPixels + 1)) * 4;
        for (int c = 0; c < 4; ++c)
        {
            const float plain = kStripColor[c] * kStripTint[c];
            const float want = c < 3 ? kStripFogColor[c] + (plain - kStripFogColor[c]) * f : plain;
            EXPECT_NEAR(int(pixels[at + size_t(c)]), int(std::lround(want * 255.0f)), 2)
                << name << " at depth " << kStripDepths[strip] << " channel " << c;
        }
    }
}

TEST_F(GpuProgramMetalFogTest, FogModesDrawTheFogFormulaOfTheClipDepth)
{
    GpuProgramMetal vertex(kVertexText), fragment(kFragmentText);
    // Texts without the anchor the fog goes before: no variant, ever.
    GpuProgramMetal plainVertex(TextWithReplaced(kVertexText, "return _mtl_o;", "return (_mtl_o);").c_str());
    GpuProgramMetal plainFragment(TextWithReplaced(kFragmentText, "return _mtl_o;", "return (_mtl_o);").c_str());
    for (GpuProgramMetal* program : {&vertex, &fragment, &plainVertex, &plainFragment})
        ASSERT_TRUE(program->IsUsable());
    struct Column
    {
        const char* name;
        GpuProgramMetal& vertex;
        GpuProgramMetal& fragment;
        FogCase fog;
        bool fogged;
    };
    const Column columns[] = {
        {"linear", vertex, fragment, {1, 0.2f, 0.8f, 0.0f}, true},
        {"exponential", vertex, fragment, {2, 0.0f, 0.0f, 1.5f}, true},
        {"exponential squared", vertex, fragment, {3, 0.0f, 0.0f, 1.2f}, true},
        {"vertex text without a fog variant", plainVertex, fragment, {2, 0.0f, 0.0f, 1.5f}, false},
        {"fragment text without a fog variant", vertex, plainFragment, {3, 0.0f, 0.0f, 1.2f}, false},
        // The fragment side's failure costs the vertex program nothing.
        {"the pair again after the fragment's fallback", vertex, fragment, {3, 0.0f, 0.0f, 0.8f}, true},
    };

    BeginFrame();
    std::vector<uint8_t> pixels;
    {
        FogColumns draws(*m_Device);
        for (int column = 0; column < int(std::size(columns)); ++column)
            draws.Draw(column, &columns[column].vertex, &columns[column].fragment, columns[column].fog);
        pixels = RunFrame();
    }
    for (int column = 0; column < int(std::size(columns)); ++column)
        ExpectFoggedColumn(pixels, column, columns[column].fogged ? &columns[column].fog : nullptr,
                           columns[column].name);
    EXPECT_EQ(vertex.FailedVariants(), 0u);
    EXPECT_EQ(plainVertex.FailedVariants(), 1u << 2);
    EXPECT_EQ(plainFragment.FailedVariants(), 1u << 3);
}

// Real programs and the fixed-function ones fog from the clip-space depth of
// the model-view-projection product: a projection taking z to 2z - 1 (GL's
// range), which the device maps back to 0..1, leaves it the vertex's z.
TEST_F(GpuProgramMetalFogTest, FogFollowsTheClipDepthOfTheModelViewProjectionProduct)
{
    GpuProgramMetal vertex(ProductVertexText().c_str()), fragment(kFragmentText);
    ASSERT_TRUE(vertex.IsUsable());
    ASSERT_TRUE(fragment.IsUsable());
    struct Column
    {
        const char* name;
        bool fixedFunction;
        FogCase fog;
    };
    // Modes without a formula (scripts may set any) draw unfogged.
    const Column columns[] = {
        {"fixed-function linear", true, {1, 0.2f, 0.8f, 0.0f}},
        {"fixed-function exponential", true, {2, 0.0f, 0.0f, 1.5f}},
        {"fixed-function exponential squared", true, {3, 0.0f, 0.0f, 1.2f}},
        {"fixed-function mode 4", true, {4, 0.2f, 0.8f, 1.5f}},
        {"program linear", false, {1, 0.3f, 0.7f, 0.0f}},
        {"program exponential squared", false, {3, 0.0f, 0.0f, 1.4f}},
        {"program mode 5", false, {5, 0.2f, 0.8f, 1.5f}},
    };
    BeginFrame();
    const float depthToGL[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1};
    m_Device->AssignProjectionMatrix(depthToGL);
    m_Device->ApplyConstantColor(ColorRGBAf(kStripColor[0] * kStripTint[0], kStripColor[1] * kStripTint[1],
                                            kStripColor[2] * kStripTint[2], kStripColor[3] * kStripTint[3]));
    std::vector<uint8_t> pixels;
    {
        FogColumns draws(*m_Device);
        for (int column = 0; column < int(std::size(columns)); ++column)
        {
            const bool ff = columns[column].fixedFunction;
            draws.Draw(column, ff ? nullptr : &vertex, ff ? nullptr : &fragment, columns[column].fog);
        }
        pixels = RunFrame();
    }
    for (int column = 0; column < int(std::size(columns)); ++column)
        ExpectFoggedColumn(pixels, column, &columns[column].fog, columns[column].name);
}
} // namespace
