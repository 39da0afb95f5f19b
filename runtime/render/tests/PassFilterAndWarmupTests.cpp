// Pass filters and shader warm-up over fixed-function shaders: a pass that
// requires soft vegetation follows the quality level; the warm-up draws
// every pass once and counts the same on every call, and a program shared by
// two passes is warmed once, each of its variants once.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderErrors.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/render/PassFilters.h"
#include "runtime/render/ShaderWarmup.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderBuildHooks.h"
#include "runtime/shaders/ShaderPass.h"
#include "runtime/shaders/ShaderProgram.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Checks which passes the quality level lets through, and how many draws a warm-up of the loaded
// shaders makes. WarmupAllShaders takes no argument and finds the shaders itself, so its counts
// depend on what is loaded: the fixture starts from a fresh registry and loads two shaders with
// three passes in total. Draws are counted by the recording device's dynamic vertex buffer and
// compared with the returned counts and the log line. A test that loads another shader has to
// destroy it itself, because TearDown only knows the fixture's two.
const char kVegetation[] = R"(Shader "Test/Vegetation" {
SubShader {
    Pass { Tags { "RequireOptions" = "SoftVegetation" } Color (1, 1, 1, 1) }
    Pass { Color (1, 0, 0, 1) }
} })";
const char kSinglePass[] = R"(Shader "Test/Single" { SubShader { Pass { Color (0, 1, 0, 1) } } })";

class PassFilterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Tintwork::InitializeModule();
        GfxCaps& caps = GetGfxCaps();
        caps.ResetToDefaults();
        // Both fixture shaders consist of fixed-function passes without programs, so the
        // capability is switched on before they are created.
        caps.hasFixedFunction = 1;
        SetCurrentGfxDevice(QORTA_NEW(RecordingGfxDevice, kMemGfxDevice)());
        GlobalShaderKeywords().mask = 0;
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        Shader::RegisterClass();
        Qorta::Material::RegisterClass();
        QualitySettings::RegisterClass();
        // Builds the derivation table that the search for loaded shaders reads.
        RegisterAllClasses();
        GlobalManagerTable::SetupClassIDs();
        m_Quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        m_Quality->ResetToDefaults();
        // The pass filter is given no settings object; it finds the quality level through this
        // global slot, so the tests change it by calling the setter on m_Quality.
        SetGlobalManagerSlot(kQualitySettingsSlot, m_Quality);
        m_Vegetation = Qorta::Material::CreateWithString(kVegetation, 0);
        m_Single = Qorta::Material::CreateWithString(kSinglePass, 0);
    }
    void TearDown() override
    {
        for (Qorta::Material* material : {m_Vegetation, m_Single})
        {
            Shader* shader = material->GetShader();
            DestroyObjectNoChecks(material);
            DestroyObjectNoChecks(shader);
        }
        // The slot is cleared before the settings object is destroyed, and the registry and device
        // go only after the materials and shaders that were created with them.
        SetGlobalManagerSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectNoChecks(m_Quality);
        Object::CleanupRegistry();
        SetCurrentGfxDevice(nullptr);
        GetGfxCaps().ResetToDefaults();
        GlobalShaderKeywords().mask = 0;
        ShutdownShaders();
    }

    QualitySettings* m_Quality = nullptr;
    Qorta::Material* m_Vegetation = nullptr;
    Qorta::Material* m_Single = nullptr;
};
} // namespace

TEST_F(PassFilterTest, SoftVegetationPassesFollowTheQualityLevel)
{
    ASSERT_NE(m_Vegetation->GetShader()->GetRuntimeShader(), nullptr);
    struct Case
    {
        bool softVegetation;
        int pass;
        bool allowed;
    };
    // Pass 0 carries the tag and follows the setting, while pass 1 has none and is allowed either
    // way. The shader has two passes, so 2 and -1 are out of range and are refused even with soft
    // vegetation on.
    const Case cases[] = {{false, 0, false}, {true, 0, true}, {false, 1, true}, {true, 1, true}, {true, 2, false},
                          {true, -1, false}};
    for (const Case& c : cases)
    {
        m_Quality->SetSoftVegetation(c.softVegetation);
        EXPECT_EQ(QualitySoftVegetationEnabled(), c.softVegetation);
        EXPECT_EQ(ShouldRenderPass(c.pass, *m_Vegetation), c.allowed) << "pass " << c.pass << " soft " << c.softVegetation;
    }
}

TEST_F(PassFilterTest, WarmingUpTwiceCountsTheSame)
{
    // The cast holds because SetUp installed the recording device, whose dynamic buffer is of this
    // type.
    auto& buffer = static_cast<RecordingDynamicVBO&>(CurrentGfxDevice().AccessDynamicVBO());
    for (int round = 0; round < 2; ++round)
    {
        LogCapture log;
        // The draw counter keeps growing over both rounds, so each round is measured as a
        // difference.
        const int drawsBefore = buffer.draws;
        const ShaderWarmupCounts counts = WarmupAllShaders();
        EXPECT_EQ(counts.shaders, 2) << round;
        // Two vegetation passes and one single pass make 3. The second round must count the same,
        // so a shader already warmed is not left out.
        EXPECT_EQ(counts.combinations, 3) << round;
        EXPECT_EQ(buffer.draws - drawsBefore, 3) << round;
        // Compared without a difference: the value is still 3 after the second round, so it does
        // not add up over the draws.
        EXPECT_EQ(buffer.unlockedVertices, 3);
        EXPECT_TRUE(HasText(log, "Shader warmup: 2 shaders 3 combinations ")) << round;
    }
}

namespace
{
// Stand-ins for the device's GLSL programs; the null device releases none,
// so the test owns them.
class WarmupStandInProgram : public GpuProgram
{
public:
    void ApplyParameters(const uint8_t*) override {}
};

std::vector<std::unique_ptr<GpuProgram>>& WarmupStandIns()
{
    static std::vector<std::unique_ptr<GpuProgram>> programs;
    return programs;
}

GpuProgram* MakeWarmupStandIn(const char*, GpuProgramSetup&)
{
    WarmupStandIns().push_back(std::make_unique<WarmupStandInProgram>());
    return WarmupStandIns().back().get();
}

// A stage program of the given keyword variants.
Tintwork::Program* StandInStageProgram(int stage, const std::vector<uint64_t>& variants)
{
    auto* program = QORTA_NEW(Tintwork::Program, kMemShader)(0, stage);
    for (uint64_t keywords : variants)
    {
        Tintwork::ShaderErrors errors;
        // The variants share the same source text and differ only in their keyword mask, so the
        // mask alone tells them apart.
        program->AddVariant(QORTA_NEW(Tintwork::SubProgram, kMemShader)("!!GLES v", errors), keywords);
    }
    return program;
}
} // namespace

TEST_F(PassFilterTest, AProgramSharedByTwoPassesWarmsOnce)
{
    RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeWarmupStandIn);
    // Two passes whose vertex and fragment programs are the same objects: the
    // vertex program (two keyword variants) is the one warmed, once.
    Qorta::Material* shared = Qorta::Material::CreateWithString(
        R"(Shader "Test/Shared" { SubShader { Pass { Color (1, 1, 1, 1) } Pass { Color (0, 0, 1, 1) } } })", 0);
    Tintwork::RuntimeShader* form = shared->GetShader()->GetRuntimeShader();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->subShaders.size(), 1u);
    ASSERT_EQ(form->subShaders[0]->passes.size(), 2u);
    // A variant is keyed by a mask with one bit for each keyword. The vertex program gets mask 0,
    // for no keywords, and the mask with only this bit set.
    const uint64_t keyword = uint64_t(1) << ShaderKeywordIndex("SHARED_ON");
    Tintwork::Program* vertex = StandInStageProgram(kShaderStageVertex, {0, keyword});
    Tintwork::Program* fragment = StandInStageProgram(kShaderStageFragment, {0});
    ASSERT_EQ(vertex->GetVariantCount(), 2u);
    for (Tintwork::ShaderPass* pass : form->subShaders[0]->passes)
    {
        pass->state.AttachStageProgram(kShaderStageVertex, vertex);
        pass->state.AttachStageProgram(kShaderStageFragment, fragment);
    }
    // The passes hold their own references after attaching, so giving up the creator's reference
    // leaves the programs owned by the passes alone.
    vertex->Release();
    fragment->Release();

    auto& buffer = static_cast<RecordingDynamicVBO&>(CurrentGfxDevice().AccessDynamicVBO());
    for (int round = 0; round < 2; ++round)
    {
        LogCapture log;
        const int drawsBefore = buffer.draws;
        const ShaderWarmupCounts counts = WarmupAllShaders();
        // The fixture's two shaders give 3; the shared program adds its 2
        // variants, not 4.
        EXPECT_EQ(counts.shaders, 3) << round;
        EXPECT_EQ(counts.combinations, 5) << round;
        EXPECT_EQ(buffer.draws - drawsBefore, 5) << round;
        EXPECT_TRUE(HasText(log, "Shader warmup: 3 shaders 5 combinations ")) << round;
    }
    // The warm-up leaves the global keywords as it found them.
    EXPECT_EQ(GlobalShaderKeywords().mask, 0u);

    Shader* shader = shared->GetShader();
    DestroyObjectNoChecks(shared);
    DestroyObjectNoChecks(shader);
    RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
    WarmupStandIns().clear();
}
