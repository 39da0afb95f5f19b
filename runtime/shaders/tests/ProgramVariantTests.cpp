// Keyword variants of a stage program: the choice by keyword set and its
// cache, which sub-programs the device keeps, and what a variant's layout
// and channels get from the parsed declarations.
#include "runtime/shaders/tests/ShaderBuildTestSupport.h"

#include "runtime/shaders/tintwork/PassPrograms.h"

#include <map>

namespace
{
using namespace Tintwork;

uint64_t Keywords(std::initializer_list<const char*> names)
{
    uint64_t mask = 0;
    for (const char* name : names)
        mask |= uint64_t(1) << ShaderKeywordIndex(name);
    return mask;
}

// A variant whose program is the stand-in for the text.
SubProgram* Variant(const char* text)
{
    ShaderErrors errors;
    return QORTA_NEW(SubProgram, kMemShader)(text, errors);
}

class ProgramVariantTest : public ShaderBuildTest
{
};

TEST_F(ProgramVariantTest, BestVariantByScore)
{
    struct Case
    {
        std::vector<std::vector<const char*>> variants;
        std::vector<const char*> keywords;
        int chosen;
    };
    const Case cases[] = {
        {{{}, {"A", "B"}}, {"A"}, 0},         // 0 against 1 - 16
        {{{"A"}, {"B"}}, {"A", "B"}, 0},      // a tie: the first
        {{{"A"}, {"A", "B"}}, {}, 0},         // -16 against -32
        {{{"A"}, {"A", "B"}}, {"A", "B"}, 1}, // 1 against 2
        {{{"B"}, {}}, {"A"}, 1},              // a missing keyword costs 16
    };
    for (const Case& c : cases)
    {
        Program* program = QORTA_NEW(Program, kMemShader)(0, kShaderStageVertex);
        std::vector<SubProgram*> added;
        for (const std::vector<const char*>& names : c.variants)
        {
            uint64_t mask = 0;
            for (const char* name : names)
                mask |= uint64_t(1) << ShaderKeywordIndex(name);
            added.push_back(Variant("!!GLES v"));
            program->AddVariant(added.back(), mask);
        }
        uint64_t keywords = 0;
        for (const char* name : c.keywords)
            keywords |= uint64_t(1) << ShaderKeywordIndex(name);
        EXPECT_EQ(added.at(size_t(c.chosen)), program->GetVariant(keywords)) << "case chosen " << c.chosen;
        program->Release();
    }
}

TEST_F(ProgramVariantTest, CacheAnswersRepeatsIncludingNullButNotTheAllOnesSet)
{
    // A program id without variants answers null, and caches it.
    Program* empty = QORTA_NEW(Program, kMemShader)(0, kShaderStageVertex);
    empty->SetProgramID(3);
    EXPECT_EQ(nullptr, empty->GetVariant(Keywords({"A"})));
    EXPECT_EQ(1u, empty->GetCache().GetCount());
    empty->Release();

    Program* program = QORTA_NEW(Program, kMemShader)(0, kShaderStageVertex);
    SubProgram* plain = Variant("!!GLES v");
    program->AddVariant(plain, 0);
    EXPECT_EQ(plain, program->GetVariant(Keywords({"A"})));
    EXPECT_EQ(plain, program->GetVariant(Keywords({"A"})));
    EXPECT_EQ(1u, program->GetCache().GetCount());
    // The all-ones set is the cache's empty key: answered, never stored.
    EXPECT_EQ(plain, program->GetVariant(~uint64_t(0)));
    EXPECT_EQ(plain, program->GetVariant(~uint64_t(0)));
    EXPECT_EQ(1u, program->GetCache().GetCount());
    // Many sets grow the table past half full and keep every answer.
    for (uint64_t mask = 1; mask <= 100; ++mask)
        EXPECT_EQ(plain, program->GetVariant(mask << 8));
    EXPECT_EQ(101u, program->GetCache().GetCount());
    EXPECT_GE(program->GetCache().GetBucketCount(), 2 * program->GetCache().GetCount());
    program->Release();
}

TEST_F(ProgramVariantTest, AlternatingSetsEachGetTheirOwnVariant)
{
    // Passes ask draw after draw: the last answer is kept, and only for its own set.
    Program* program = QORTA_NEW(Program, kMemShader)(0, kShaderStageVertex);
    SubProgram* a = Variant("!!GLES v");
    SubProgram* b = Variant("!!GLES v");
    program->AddVariant(a, Keywords({"A"}));
    program->AddVariant(b, Keywords({"B"}));
    struct Case
    {
        uint64_t keywords;
        SubProgram* chosen;
    } const cases[] = {
        {~uint64_t(0), a}, // before any answer is kept: a tie, the first
        {Keywords({"B"}), b}, {Keywords({"B"}), b}, {Keywords({"A"}), a}, {Keywords({"B"}), b},
        {~uint64_t(0), a}, {Keywords({"B"}), b}, {~uint64_t(0), a}, {Keywords({"A"}), a},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].chosen, program->GetVariant(cases[i].keywords)) << "ask " << i;
    program->Release();
}

TEST_F(ProgramVariantTest, UnsupportedOnlyVariantMarksTheProgram)
{
    Program* program = QORTA_NEW(Program, kMemShader)(0, kShaderStageVertex);
    program->AddVariant(Variant("!!GLES unusable"), 0);
    EXPECT_TRUE(program->HasVariants());
    EXPECT_TRUE(program->SomeVariantUnsupported());
    EXPECT_EQ(0u, program->GetVariantCount());
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(nullptr, program->GetVariant(0));
    EXPECT_EQ(0u, program->GetCache().GetCount());
    program->Release();
}

TEST_F(ProgramVariantTest, ShadowKeywordsNoticed)
{
    Program* program = QORTA_NEW(Program, kMemShader)(0, kShaderStageVertex);
    program->AddVariant(Variant("!!GLES v"), Keywords({"SHADOWS_SCREEN"}));
    program->ComputeChannelMask();
    EXPECT_TRUE(program->UsesShadowKeywords());
    program->Release();
}

// The stage program of the pass's vertex stage, built from the block.
const Program* VertexProgram(const BuiltShader& built)
{
    return built.shader->subShaders.at(0)->passes[0]->state.programs[kShaderStageVertex];
}

std::string PassText(const std::string& body, const std::string& fallback = "")
{
    return "Shader \"P\" { SubShader { Pass { " + body + " } } " + fallback + " }";
}

TEST_F(ProgramVariantTest, ProgramTextChosenPerRendererKind)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        const char* kept; // what the factory got of the kept variant's code; "" none
    };
    const Case cases[] = {
        {kGfxRendererOpenGLES20, " two"},
        {kGfxRendererOpenGLES30, " three"},
        {kGfxRendererMetal, ""},
    };
    for (const Case& c : cases)
    {
        StartDevice(c.renderer);
        const BuiltShader built = Build(PassText(ProgramBlock("vp", {"|!!GLES two", "|!!GLES3 three"})));
        if (c.kept[0] == '\0')
        {
            // No variant the device can run: the pass and the shader are refused.
            EXPECT_EQ(nullptr, built.shader);
            continue;
        }
        ASSERT_NE(nullptr, built.shader) << c.kept;
        const Program* program = VertexProgram(built);
        ASSERT_NE(nullptr, program);
        ASSERT_EQ(1u, program->GetVariantCount()) << c.kept;
        EXPECT_EQ(c.kept, static_cast<StandInProgram*>(program->GetVariantAt(0)->GetGpuProgram())->text);
    }
}

TEST_F(ProgramVariantTest, NativeShadowVariantsNeedShadowSamplers)
{
    for (uint8_t samplers : {0, 1})
    {
        GetGfxCaps().hasShadowSamplers = samplers;
        const BuiltShader built =
            Build(PassText(ProgramBlock("vp", {"SHADOWS_NATIVE|!!GLES native", "SHADOWS_DEPTH|!!GLES depth"})));
        ASSERT_NE(nullptr, built.shader);
        const Program* program = VertexProgram(built);
        ASSERT_NE(nullptr, program);
        EXPECT_EQ(samplers ? 2u : 1u, program->GetVariantCount());
        EXPECT_EQ(Keywords({"SHADOWS_DEPTH"}), program->GetVariantKeywords(program->GetVariantCount() - 1));
        StartDevice(kGfxRendererOpenGLES20);
    }
}

TEST_F(ProgramVariantTest, UsableVariantsOfASetWinOverUnusableOnes)
{
    // Set A: one usable, one unusable; set B: only unusable.
    const BuiltShader mixed = Build(PassText(ProgramBlock("vp", {"A|!!GLES unusable a", "A|!!GLES fine a"})));
    ASSERT_NE(nullptr, mixed.shader);
    ASSERT_EQ(1u, VertexProgram(mixed)->GetVariantCount());
    EXPECT_EQ(" fine a", static_cast<StandInProgram*>(VertexProgram(mixed)->GetVariantAt(0)->GetGpuProgram())->text);

    // Only unusable variants: the program is refused and the pass is unsupported.
    GetGfxCaps().hasFixedFunction = 0;
    const BuiltShader unusable = Build("Shader \"U\" { SubShader { Pass { " +
                                       ProgramBlock("vp", {"A|!!GLES unusable a"}) +
                                       ProgramBlock("fp", {"|!!GLES f"}) + " } } }");
    EXPECT_EQ(nullptr, unusable.shader);
    EXPECT_NE(std::string::npos, unusable.console.find("Pass '' has no shader programs")) << unusable.console;
}

TEST_F(ProgramVariantTest, LayoutAndChannelsFromDeclarations)
{
    const std::string text = PassText(R"(Program "vp" { SubProgram "gles " {
        Vector 1 [_Tint]
        ConstBuffer "Globals" 20
        Vector 0 [_InBuffer]
        BindCB "Globals" 1
        BindCB "Globals" 4
        SetTexture 0 [_MainTex] 2D
        "!!GLES v" } })");
    const BuiltShader built = Build(text);
    ASSERT_NE(nullptr, built.shader);
    const SubProgram& variant = *VertexProgram(built)->GetVariantAt(0);
    const GpuProgramParamLayout& layout = variant.GetLayout();
    ASSERT_EQ(1u, layout.GetConstantBuffers().size());
    EXPECT_EQ(32, layout.GetConstantBuffers()[0].m_Size);
    EXPECT_EQ(4, layout.GetConstantBuffers()[0].m_BindIndex);
    EXPECT_EQ(1u, layout.GetValueParams().size());
    EXPECT_EQ(1u, layout.GetTextureParams().size());
    EXPECT_NE(m_Device->log.end(), std::find(m_Device->log.begin(), m_Device->log.end(), "constant buffer Globals 32"));
    // Nothing bound by the program or the text: the position feeds slot 1.
    EXPECT_EQ(uint32_t(1) << 1, variant.GetChannels().GetTargetMask());
    EXPECT_EQ(kShaderChannelVertex, variant.GetChannels().GetSourceForSlot(1));
    // The pass counts each property's bytes once.
    const ShaderPass& pass = Pass(built);
    EXPECT_TRUE(pass.usage.Contains(FastPropertyName("_Tint")));
    EXPECT_TRUE(pass.usage.Contains(FastPropertyName("_MainTex")));
}

// The Metal device writes each constant in its declared type: halves and
// shorts take two bytes there, so the layout keeps them apart from floats and ints.
TEST_F(ProgramVariantTest, DeclaredValueTypesReachTheLayout)
{
    const BuiltShader built = Build(PassText(R"(Program "vp" { SubProgram "gles " { ConstBuffer "B" 64
        Vector 0 [_F] VectorInt 16 [_I] 4 VectorBool 32 [_B] 4 VectorHalf 40 [_H] 4 VectorShort 48 [_S] 4
        MatrixHalf 0 [_M] "!!GLES v" } })"));
    ASSERT_NE(nullptr, built.shader);
    const GpuProgramParamLayout& layout = VertexProgram(built)->GetVariantAt(0)->GetLayout();
    ASSERT_EQ(1u, layout.GetConstantBuffers().size());
    std::map<int, int> typeAt;
    for (const GpuProgramParamLayout::ValueParam& param : layout.GetConstantBuffers()[0].m_ValueParams)
        typeAt[param.m_RowCount > 1 ? -1 : param.m_Index] = param.m_Type;
    const std::map<int, int> expected = {{0, kShaderParamFloat}, {16, kShaderParamInt}, {32, kShaderParamBool},
                                         {40, kShaderParamHalf}, {48, kShaderParamShort}, {-1, kShaderParamHalf}};
    EXPECT_EQ(typeAt, expected);
}

TEST_F(ProgramVariantTest, ConstantBufferSizesRoundUpWithinTheIntRange)
{
    const struct
    {
        const char* declared;
        int size;
    } cases[] = {{"20", 32}, {"0", 0}, {"-100", 0}, {"2147483647", 2147483632}, {"99999999999", 2147483632}};
    for (const auto& c : cases)
    {
        const BuiltShader built = Build(PassText(std::string(R"(Program "vp" { SubProgram "gles " { ConstBuffer "B" )") +
                                                 c.declared + R"( Vector 0 [_V] "!!GLES v" } })"));
        ASSERT_NE(nullptr, built.shader) << c.declared;
        EXPECT_EQ(c.size, VertexProgram(built)->GetVariantAt(0)->GetLayout().GetConstantBuffers()[0].m_Size)
            << c.declared;
    }
}

TEST_F(ProgramVariantTest, TooManyValueParametersMakeTheProgramUnusable)
{
    GetGfxCaps().maxProgramValueParams = 1;
    const BuiltShader built =
        Build(PassText(R"(Program "vp" { SubProgram "gles " { Vector 0 [_A] Vector 1 [_B] "!!GLES v" } })"));
    EXPECT_EQ(nullptr, built.shader);
    EXPECT_NE(std::string::npos, built.console.find("Pass '' shader state not supported")) << built.console;
}
} // namespace

// On Metal a keyword set with programs for OpenGL ES only (a shadowed form)
// draws as the variant that fits best among the Metal ones, and the console
// names the set and the variant drawn once, whichever stage or keyword set
// found it first; sets the device has, and the OpenGL ES devices, log nothing.
TEST_F(ProgramVariantTest, AKeywordSetWithoutAMetalProgramIsLoggedOnce)
{
    const GpuProgramFactory metalFactory = GetGpuProgramFactory(kGpuProgramFactoryMetal);
    RegisterGpuProgramFactory(kGpuProgramFactoryMetal, &MakeStandInProgram);
    ForgetLoggedMissingVariants();
    const std::string text =
        PassText(ProgramBlock("vp", {"POINT|metal_vs point", "POINT|!!GLES3 point", "POINT SHADOWS_CUBE|!!GLES3 cube"}) +
                 ProgramBlock("fp", {"POINT|metal_fs point", "POINT|!!GLES3 point", "POINT SHADOWS_CUBE|!!GLES3 cube"}));
    const std::string kLine = "Metal: shader 'P' has no Metal program for its keywords \"POINT SHADOWS_CUBE\": "
                              "it draws with \"POINT\"\n";
    struct Case
    {
        GfxDeviceRenderer renderer;
        const char* drawn; // the chosen variant's program text for the shadowed set
        const char* console;
    };
    const Case cases[] = {
        {kGfxRendererMetal, "point", kLine.c_str()},
        {kGfxRendererOpenGLES30, "cube", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.drawn);
        StartDevice(c.renderer);
        const BuiltShader built = Build(text);
        ASSERT_NE(nullptr, built.shader) << built.console;
        PassRenderState& state = built.shader->subShaders.at(0)->passes[0]->state;
        std::string console;
        {
            LogCapture capture;
            for (const uint64_t keywords : {Keywords({"POINT"}), Keywords({"POINT", "SHADOWS_CUBE"}),
                                            Keywords({"POINT", "SHADOWS_CUBE", "SHADOWS_SOFT"})})
                for (int repeat = 0; repeat < 2; ++repeat)
                    for (int stage : {kShaderStageVertex, kShaderStageFragment})
                    {
                        ASSERT_NE(nullptr, state.programs[stage]);
                        const SubProgram* chosen = state.programs[stage]->GetVariant(keywords);
                        ASSERT_NE(nullptr, chosen);
                        const std::string& program = static_cast<StandInProgram*>(chosen->GetGpuProgram())->text;
                        EXPECT_NE(program.find(keywords == Keywords({"POINT"}) ? "point" : c.drawn), std::string::npos)
                            << program;
                    }
            for (const CapturedConsoleLine& line : capture.Lines())
                console += line.text;
        }
        EXPECT_EQ(console, c.console);
    }
    ForgetLoggedMissingVariants();
    RegisterGpuProgramFactory(kGpuProgramFactoryMetal, metalFactory);
}
