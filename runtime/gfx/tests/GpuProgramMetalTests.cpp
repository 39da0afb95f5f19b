// Metal programs from translated shader text: where the source starts, the
// entry point, fog variants patched on first use, and parameter writes.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/BuiltinShaderParamNames.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/GpuProgramParameters.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/metal/ConstantBufferRing.h"
#include "runtime/gfx/metal/GpuProgramMetal.h"
#include "runtime/gfx/tests/MetalDeviceFixture.h"
#include "testing/MetalSourceWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using GpuProgramMetalTest = MetalDeviceFixture;

// Only the first match is swapped, and a text without the search string comes back unchanged.
// Search strings must therefore match the sample shader letter for letter, spaces included, or the
// test runs on the plain sample.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The bool from the comparison adds 0 or 1, so a line that holds the text twice still counts once.
int CountText(LogCapture& log, const std::string& wanted)
{
    int n = 0;
    for (const CapturedConsoleLine& line : log.Lines())
        n += line.text.find(wanted) != std::string::npos;
    return n;
}

TEST_F(GpuProgramMetalTest, TheSourceStartsAfterTheTagAndOneSeparator)
{
    // '#' as the separator: read from character 8 the source would begin "##include".
    GpuProgramMetal vertex(("metal_vs#" + metal_samples::TranslatedVertexSource(false)).c_str());
    // The tag "metal_vs" fills characters 0 to 7 and the separator is character 8, so the source
    // starts at 9. A usable program shows that both '#' and a newline are skipped as exactly one
    // character.
    EXPECT_TRUE(vertex.IsUsable());
    EXPECT_EQ(vertex.Stage(), 1);
    GpuProgramMetal fragment(("metal_fs\n" + metal_samples::TranslatedFragmentSource(false)).c_str());
    EXPECT_TRUE(fragment.IsUsable());
    EXPECT_EQ(fragment.Stage(), 2);
    // The text ends right where the separator would be. There is no source to step to, so the
    // program must end up unusable rather than read past the terminator.
    GpuProgramMetal empty("metal_vs");
    EXPECT_FALSE(empty.IsUsable());
}

// Immediate-mode vertices come without a mesh binding: a translated vertex
// function is fed the engine inputs its input struct names.
TEST_F(GpuProgramMetalTest, AVertexProgramNamesTheEngineInputsItReads)
{
    GpuProgramMetal vertex(("metal_vs\n" + metal_samples::TranslatedVertexSource(false)).c_str());
    EXPECT_EQ(vertex.InputChannels().GetSourceForSlot(kVertexInputPosition), kShaderChannelVertex);
    EXPECT_EQ(vertex.InputChannels().GetSourceForSlot(kVertexInputTexCoord0), kShaderChannelTexCoord0);
    // Comparing the whole mask, not just its two bits, also proves that no further channel is
    // asked for.
    EXPECT_EQ(vertex.InputChannels().GetSourceMask(), (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0));
    // The trailing space belongs to the search text. With the texcoord input renamed, the channels
    // have to follow the names in the source and not a fixed set.
    const std::string colored = Replaced(metal_samples::TranslatedVertexSource(false), "_glesMultiTexCoord0 ", "_glesColor ");
    GpuProgramMetal withColor(("metal_vs\n" + colored).c_str());
    EXPECT_EQ(withColor.InputChannels().GetSourceForSlot(kVertexInputColor), kShaderChannelColor);
    // A fragment function's stage_in holds interpolated values, not mesh data, so it asks for no
    // vertex channel at all.
    GpuProgramMetal fragment(("metal_fs\n" + metal_samples::TranslatedFragmentSource(false)).c_str());
    EXPECT_EQ(fragment.InputChannels().GetSourceMask(), 0u);
}

TEST_F(GpuProgramMetalTest, AMissingEntryPointLeavesTheProgramUnusable)
{
    LogCapture log;
    // The renamed function is still ordinary shader text. What fails is the later lookup of
    // xlatMtlMain by name.
    const std::string source = Replaced(metal_samples::TranslatedVertexSource(false), "xlatMtlMain", "otherMain");
    GpuProgramMetal program(("metal_vs\n" + source).c_str());
    EXPECT_FALSE(program.IsUsable());
    // The wanted text includes the closing newline, and the count of 1 means the failure is
    // reported once and not repeated. The capture is created before the program because the
    // constructor is what logs.
    EXPECT_EQ(CountText(log, "Metal: Failed to get shader entry point 'xlatMtlMain'\n"), 1);
}

TEST_F(GpuProgramMetalTest, FogVariantsArePatchedOnceAndFailuresFallBackForGood)
{
    GpuProgramMetal vertex(("metal_vs\n" + metal_samples::TranslatedVertexSource(false)).c_str());
    GpuProgramMetal fragment(("metal_fs\n" + metal_samples::TranslatedFragmentSource(false)).c_str());
    ASSERT_TRUE(vertex.IsUsable());
    for (int mode = 1; mode <= 3; ++mode)
    {
        // The variant is made on the first request for its mode. It must differ from the plain
        // function, and a second request must hand back the same pointer, which shows that the
        // first result was kept.
        MTLFunction* variant = vertex.FunctionForFogMode(mode);
        ASSERT_NE(variant, nullptr) << mode;
        EXPECT_NE(variant, vertex.Function()) << mode;
        EXPECT_EQ(vertex.FunctionForFogMode(mode), variant) << mode;
        EXPECT_NE(fragment.FunctionForFogMode(mode), fragment.Function()) << mode;
    }
    // The value is a mask with one bit for each failed fog mode, so 0 means that modes 1 to 3 were
    // all patched.
    EXPECT_EQ(vertex.FailedVariants(), 0u);

    // The parentheses leave the shader's meaning alone, so the base program still compiles, but
    // the patcher no longer finds the return statement it works from. A patch that cannot be
    // applied gives back the plain function, and drawing can go on without fog.
    const std::string noReturn = Replaced(metal_samples::TranslatedVertexSource(false), "return _mtl_o;", "return (_mtl_o);");
    GpuProgramMetal unpatchable(("metal_vs\n" + noReturn).c_str());
    ASSERT_TRUE(unpatchable.IsUsable());
    EXPECT_EQ(unpatchable.FunctionForFogMode(2), unpatchable.Function());
    // Mode 2 sets bit 2, which is the value 4. The other modes were not requested, so their bits
    // stay clear.
    EXPECT_EQ(unpatchable.FailedVariants(), 1u << 2);

    // Patched but refused by the compiler (the varying exists already): the
    // error shows once, later requests do not compile again.
    const std::string clash = Replaced(metal_samples::TranslatedVertexSource(false), "float2 xlv_TEXCOORD0;",
                                       "float2 xlv_TEXCOORD0;\n  half fogVar;");
    // The base source is valid with the additional fogVar member. The clash arises only when the
    // fog patch adds its own member of that name.
    GpuProgramMetal refused(("metal_vs\n" + clash).c_str());
    ASSERT_TRUE(refused.IsUsable());
    // Capturing starts after the base program is built, so the lines counted below come from the
    // variant's compile alone.
    LogCapture log;
    EXPECT_EQ(refused.FunctionForFogMode(1), refused.Function());
    const size_t printed = log.Lines().size();
    EXPECT_GT(printed, 0u);
    EXPECT_EQ(refused.FunctionForFogMode(1), refused.Function());
    // An unchanged line count on the second request shows that the failure was remembered. Without
    // that, a draw loop would compile and log the same error again and again.
    EXPECT_EQ(log.Lines().size(), printed);
    // The compile error was provoked on purpose, so it is cleared before the test ends.
    ClearMetalLayerErrors();
}

TEST_F(GpuProgramMetalTest, ConstantsAreWrittenOnlyInsideTheStagesReservedPart)
{
    GpuProgramMetal vertex(("metal_vs\n" + metal_samples::TranslatedVertexSource(false)).c_str());
    ConstantBufferRing& ring = m_Device->GetConstantRing();
    ASSERT_NE(ring.CurrentBuffer(), nullptr);
    const float values[4] = {1, 2, 3, 4};
    // One block size with one four-float parameter in it, and whether its 16 bytes may reach the
    // ring.
    struct Row
    {
        int size; // the size the reflection claims for the block
        int index;
        bool written;
    };
    // The ring refuses a block past its buffers and reserves nothing; a
    // position near INT_MAX must not wrap inside.
    const Row rows[] = {{64, 48, true}, {64, 52, false}, {0x7FFFFFF0, 256, false}, {64, 0x7FFFFFF8, false}};
    // In the first row 48 + 16 = 64 just fits the block, while in the second 52 + 16 = 68 runs
    // past it. In the third the parameter lies inside the claimed size, but nothing was reserved.
    // In the last, adding 16 to 0x7FFFFFF8 exceeds INT_MAX, so a check done as a plain int sum
    // could go negative and pass.
    for (const Row& row : rows)
    {
        // A stage is reserved between StartBlocks and FinishBlocks, and its address is asked for
        // only after that.
        ring.StartBlocks();
        ring.ReserveStage(1, uint32_t(row.size));
        ring.FinishBlocks();
        uint8_t* base = ring.StageData(1);
        // The pattern covers 512 bytes, more than the 64 reserved and past the third row's end at
        // 256 + 16 = 272, so a stray write there is seen as well.
        std::memset(base, 0xAA, 512);
        GpuProgramParamLayout layout;
        layout.AddConstantBuffer("Globals", row.size, 0);
        layout.AddVectorParam(row.index, kShaderParamFloat, 4, "_Color", 0, nullptr);
        // WriteConstants takes the cursor by address and moves it past the values it consumes.
        const uint8_t* cursor = reinterpret_cast<const uint8_t*>(values);
        vertex.WriteConstants(layout, nullptr, nullptr, &cursor);
        // The cursor moves 16 bytes even when the write is refused. Otherwise the parameters after
        // a refused one would read values that belong to another.
        EXPECT_EQ(cursor, reinterpret_cast<const uint8_t*>(values) + 16);
        // None of the bytes of 1, 2, 3 and 4 as floats equals 0xAA, so a full write shows up as
        // exactly 16 changed bytes.
        size_t changed = 0;
        for (int i = 0; i < 512; ++i)
            changed += base[i] != 0xAA;
        EXPECT_EQ(changed, row.written ? 16u : 0u) << row.size << " " << row.index;
        ring.StartBlocks();
    }
}

// A fragment program whose constants hold each kind of member the layout
// keeps, a built-in vector, an array it leaves out, and a sampled texture.
const char kReflectedFragmentProgram[] = R"(metal_fs
#include <metal_stdlib>
using namespace metal;
struct xlatMtlShaderInput {
  float2 uv;
};
struct xlatMtlShaderOutput {
  half4 _glesFragData_0 [[color(0)]];
};
struct xlatMtlShaderUniform {
  float4x4 glstate_matrix_mvp;
  float4 _Color;
  half _Gloss;
  int _Steps;
  float3 _Tint;
  float4 _Array[2];
  float4 glstate_lightmodel_ambient;
};
fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]],
  texture2d<half> _MainTex [[texture(3)]], sampler _mtlsmp__MainTex [[sampler(2)]])
{
  xlatMtlShaderOutput _mtl_o;
  _mtl_o._glesFragData_0 = _MainTex.sample(_mtlsmp__MainTex, _mtl_i.uv) * half4(_mtl_u._Color);
  return _mtl_o;
}
)";

TEST_F(GpuProgramMetalTest, TextProgramsGetTheirParameterLayoutFromReflection)
{
    GpuProgramMetal program(kReflectedFragmentProgram);
    ASSERT_TRUE(program.IsUsable());
    GpuProgramParameters* parameters = m_Device->PrepareProgramParameters(&program, 1);
    ASSERT_NE(parameters, nullptr);
    GpuProgramParamLayout& layout = *parameters->GetGatherLayout();
    ASSERT_EQ(layout.GetConstantBuffers().size(), 1u);
    // The matrix takes 0 to 64, _Color ends at 80, _Gloss at 82, _Steps runs from 84 to 88, _Tint
    // from 96 to 112, the array to 144 and the ambient colour to 160. Members that the layout
    // leaves out still count towards the size.
    EXPECT_EQ(layout.GetConstantBuffers()[0].m_Size, 160);
    struct Row
    {
        const char* name;
        // In the rows below type 0 is float, 1 is int and 3 is half. A vector counts as one row,
        // with its components as columns.
        int offset, type, rows, columns;
    };
    // Metal's layout: a half takes 2 bytes, an int 4, a float3 16 at 16-byte alignment.
    const Row rows[] = {{"_Color", 64, 0, 1, 4},
                        {"_Gloss", 80, 3, 1, 1},
                        {"_Steps", 84, 1, 1, 1},
                        {"_Tint", 96, 0, 1, 3},
                        {"glstate_lightmodel_ambient", 144, 0, 1, 4}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The null second argument is allowed: the caller does not ask which buffer holds the
        // value.
        const GpuProgramParamLayout::ValueParam* param = layout.FindValueParam(FastPropertyName(row.name), nullptr);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->m_Index, row.offset);
        EXPECT_EQ(param->m_Type, row.type);
        EXPECT_EQ(param->m_RowCount, row.rows);
        EXPECT_EQ(param->m_ColCount, row.columns);
    }
    // The array is left out of the layout, yet the ambient colour behind it keeps its offset of
    // 144.
    EXPECT_EQ(layout.FindValueParam(FastPropertyName("_Array"), nullptr), nullptr);
    // The per-object matrix is the device's, at its offset.
    const BuiltinShaderParamIndices::Entry& mvp = layout.GetBuiltinParams().entries[kShaderInstanceMatMVP];
    EXPECT_TRUE(mvp.IsBound());
    // Offset 0 is a real position here, so the index alone could not tell a bound entry from an
    // unset one. That is why IsBound is checked as well.
    EXPECT_EQ(mvp.shaderIndex, 0);
    const GpuProgramParamLayout::TextureParam* texture = layout.FindTextureParam(FastPropertyName("_MainTex"), kTexDim2D);
    ASSERT_NE(texture, nullptr);
    // The texture slot and the sampler slot differ on purpose, so mixing up the two would show.
    EXPECT_EQ(texture->m_Index, 3);
    EXPECT_EQ(texture->m_SamplerIndex, 2);
    // Parameters obtained from PrepareProgramParameters go back through the device and are not
    // deleted directly.
    m_Device->ReleaseProgramParameters(parameters);
    // Programs that are not the device's get none.
    EXPECT_EQ(m_Device->PrepareProgramParameters(nullptr, 0), nullptr);
}

TEST_F(GpuProgramMetalTest, BuiltInValuesComeFromTheDeviceAndMaterialValuesFromTheStream)
{
    GpuProgramMetal program(kReflectedFragmentProgram);
    GpuProgramParameters* parameters = m_Device->PrepareProgramParameters(&program, 0);
    ASSERT_NE(parameters, nullptr);
    GpuProgramParamLayout& layout = *parameters->GetGatherLayout();
    // The ambient colour is given to the device and never to the material sheet, so finding it in
    // the block proves where it came from.
    m_Device->AssignAmbient(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    Tintwork::PropertySheet material;
    material.SetVectorProperty(FastPropertyName("_Color"), Vector4f(1, 0, 0.5f, 1).GetPtr());
    // The sheet holds floats while _Steps is an int in the shader. The value travels as 3.7 and is
    // converted when it is written, giving 3.
    material.SetFloatProperty(FastPropertyName("_Steps"), 3.7f);
    std::vector<uint8_t> values(size_t(layout.GetValuesSize()) + 16);
    layout.GatherValues(material, values.data(), values.data(), nullptr, nullptr);
    // The three arrays are indexed by stage, and stages without a program stay null.
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* stageParameters[kShaderStageCount] = {};
    const uint8_t* stageValues[kShaderStageCount] = {};
    programs[kShaderStageFragment] = &program;
    stageParameters[kShaderStageFragment] = parameters;
    stageValues[kShaderStageFragment] = values.data();
    BeginFrame();
    m_Device->SetShadersOnRenderThread(programs, stageParameters, stageValues);
    const uint8_t* block = m_Device->GetConstantRing().StageData(kShaderStageFragment);
    float color[4], ambient[4];
    int32_t steps = 0;
    // The offsets 64, 84 and 144 are those of _Color, _Steps and the ambient colour in the
    // reflected block. Copying the bytes out avoids reading floats through a byte pointer.
    std::memcpy(color, block + 64, 16);
    std::memcpy(&steps, block + 84, 4);
    std::memcpy(ambient, block + 144, 16);
    EXPECT_EQ(std::vector<float>(color, color + 4), (std::vector<float>{1, 0, 0.5f, 1}));
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(std::vector<float>(ambient, ambient + 3), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    const GpuProgramParameters* none[kShaderStageCount] = {};
    GpuProgram* noPrograms[kShaderStageCount] = {};
    // The device is given empty stages before the parameters are released and the local program
    // goes out of scope, so it is not left using either of them.
    m_Device->SetShadersOnRenderThread(noPrograms, none, stageValues);
    m_Device->ReleaseProgramParameters(parameters);
    RunFrame();
}

// The function works on plain memory, so this test needs no device fixture.
TEST(WriteMetalParam, WritesEachValueTypeAsStored)
{
    struct Row
    {
        int type;
        std::vector<float> values;
        std::vector<uint8_t> bytes;
    };
    // The expected bytes are copied from real integers and floats, which keeps them in the
    // machine's own byte order.
    const int16_t two = 2, minusTwo = -2;
    const int32_t minusTwo32 = -2;
    const float half = 0.5f;
    std::vector<uint8_t> twoBytes(2), minusTwoBytes(2), minusTwo32Bytes(4), halfBytes(4);
    std::memcpy(twoBytes.data(), &two, 2);
    std::memcpy(minusTwoBytes.data(), &minusTwo, 2);
    std::memcpy(minusTwo32Bytes.data(), &minusTwo32, 4);
    std::memcpy(halfBytes.data(), &half, 4);
    // Type 2 stores one byte per component, 1 for anything but zero, so 0.5 and -1 both give 1.
    // Types 4 and 1 cut towards zero into 2 and 4 bytes: -2.9 becomes -2, not -3. Type 3 is a
    // half, where 1.0 is 0x3C00, low byte first.
    const Row rows[] = {
        {2, {0.0f, 0.5f, -1.0f}, {0, 1, 1}},
        {4, {2.9f}, twoBytes},
        {4, {-2.9f}, minusTwoBytes},
        {1, {-2.7f}, minusTwo32Bytes},
        {0, {0.5f}, halfBytes},
        {3, {1.0f}, {0x00, 0x3C}},
    };
    for (const Row& row : rows)
    {
        std::vector<uint8_t> block(32, 0xAA);
        WriteMetalParam(block.data(), row.type, 4, row.values.data(), int(row.values.size()));
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + 4, block.begin() + 4 + ptrdiff_t(row.bytes.size())), row.bytes)
            << "type " << row.type;
        // The value starts at byte 4. The bytes just before and just after it must keep the fill,
        // so a type written too wide is caught.
        EXPECT_EQ(block[3], 0xAA);
        EXPECT_EQ(block[4 + row.bytes.size()], 0xAA);
    }
}
// Each texture kind the text declares reaches the layout as its dimension,
// and only as that one.
TEST_F(GpuProgramMetalTest, TextureKindsReachTheLayoutAsTheirDimensions)
{
    // A 2D texture is sampled with two coordinates, hence the .xy, while cube and 3D textures take
    // all three of the input's components.
    const struct
    {
        const char* type;
        const char* coordinate;
        int dimension;
    } cases[] = {{"texture2d", "_mtl_i.xlv_TEXCOORD0.xy", kTexDim2D},
                 {"texturecube", "_mtl_i.xlv_TEXCOORD0", kTexDimCube},
                 {"texture3d", "_mtl_i.xlv_TEXCOORD0", kTexDim3D}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        // The function has no constant block, so the layout has to be built from the texture and
        // sampler arguments alone.
        const std::string text =
            std::string("metal_fs\n#include <metal_stdlib>\nusing namespace metal;\n"
                        "struct xlatMtlShaderInput {\n  float3 xlv_TEXCOORD0;\n};\n"
                        "struct xlatMtlShaderOutput {\n  half4 _glesFragData_0 [[color(0)]];\n};\n"
                        "fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]],\n  ") +
            c.type + "<half> _Tex [[texture(1)]], sampler _mtlsmp__Tex [[sampler(1)]])\n{\n"
                     "  xlatMtlShaderOutput _mtl_o;\n  _mtl_o._glesFragData_0 = _Tex.sample(_mtlsmp__Tex, " +
            c.coordinate + ");\n  return _mtl_o;\n}\n";
        GpuProgramMetal program(text.c_str());
        ASSERT_TRUE(program.IsUsable());
        GpuProgramParameters* parameters = m_Device->PrepareProgramParameters(&program, 0);
        ASSERT_NE(parameters, nullptr);
        const GpuProgramParamLayout& layout = *parameters->GetGatherLayout();
        // The same name is looked up under every dimension in the list. Two of the three lookups
        // must fail, so a texture filed under the wrong kind is caught from both sides.
        for (const int dimension : {kTexDim2D, kTexDimCube, kTexDim3D})
        {
            const GpuProgramParamLayout::TextureParam* texture = layout.FindTextureParam(FastPropertyName("_Tex"), dimension);
            if (dimension != c.dimension)
            {
                EXPECT_EQ(texture, nullptr) << dimension;
                continue;
            }
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->m_Index, 1);
            EXPECT_EQ(texture->m_SamplerIndex, 1);
        }
        m_Device->ReleaseProgramParameters(parameters);
    }
}
} // namespace
