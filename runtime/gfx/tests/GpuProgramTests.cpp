// Program text recognition: which device kinds can use each kind of text,
// what creation makes of it through the registered factories, and the
// errors for text of no known kind.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/ShaderErrors.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// One record per factory call, pushed by MakeGLES and MakeMetal, so a test can tell which factory
// was reached and with what text. The text is copied into the string and stays valid after the
// source pointer is gone.
struct FactoryCall
{
    GpuProgramFactoryKind kind;
    std::string text;
};
// The factories are plain functions with no context argument, so their record has to be global. It
// outlives a single test, which is why SetUp and Make both clear it.
std::vector<FactoryCall> gFactoryCalls;

class RecordedProgram : public GpuProgram
{
public:
    void ApplyParameters(const uint8_t*) override {}
};

GpuProgram* MakeGLES(const char* text, GpuProgramSetup&)
{
    gFactoryCalls.push_back({kGpuProgramFactoryGLES, text});
    return new RecordedProgram();
}
GpuProgram* MakeMetal(const char* text, GpuProgramSetup&)
{
    gFactoryCalls.push_back({kGpuProgramFactoryMetal, text});
    return new RecordedProgram();
}

// Puts the two recording factories in place before each test and takes them out afterwards, so no
// test depends on what an earlier one registered.
class GpuProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gFactoryCalls.clear();
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGLES);
        RegisterGpuProgramFactory(kGpuProgramFactoryMetal, &MakeMetal);
    }
    void TearDown() override
    {
        // Registering null removes a factory; WithoutARegisteredFactoryNothingIsMade uses the same
        // call to test creation without one.
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        RegisterGpuProgramFactory(kGpuProgramFactoryMetal, nullptr);
    }

    // The text the factory got, "" when none was made.
    static std::string Make(int kind, const char* source)
    {
        // Clearing first makes entry 0 the call of this very Make, and leaves the record for the
        // caller to inspect afterwards.
        gFactoryCalls.clear();
        GpuProgramSetup setup;
        GpuProgram* program = MakeGpuProgramForRenderer(kind, source, setup);
        // at(0) throws if a program came back without a recorded call, instead of reading past the
        // end. An empty result is ambiguous: either no program was made or the factory received
        // empty text.
        std::string made = program != nullptr ? gFactoryCalls.at(0).text : "";
        delete program;
        return made;
    }
};

// Columns: device kinds 4, 8, 10, 11, 16.
TEST_F(GpuProgramTest, KindsAndPrefixes)
{
    // The two columns are independent. Kind 4 accepts each text here yet makes nothing, and
    // "something else" is accepted by all five kinds but made by none. GLES text loses its prefix,
    // so "!!GLES void main(){}" arrives as " void main(){}" with the space kept, while Metal text
    // arrives whole.
    struct Case
    {
        const char* source;
        bool canUse[5];
        const char* made[5]; // what the factory receives; "" none
    } const cases[] = {
        {"!!GLES3 void main(){}", {true, false, false, true, false}, {"", "", "", " void main(){}", ""}},
        {"!!GLES void main(){}", {true, true, true, false, false}, {"", " void main(){}", " void main(){}", "", ""}},
        {"!!GLES3", {true, false, false, true, false}, {"", "", "", "", ""}},
        {"metal_vs code", {true, false, false, false, true}, {"", "", "", "", "metal_vs code"}},
        {"metal_fs code", {true, false, false, false, true}, {"", "", "", "", "metal_fs code"}},
        {"!!ARBvp1.0 x", {true, false, false, false, false}, {"", "", "", "", ""}},
        {"3.0-!!ARBfp1.0 x", {true, false, false, false, false}, {"", "", "", "", ""}},
        {"!!GLSL x", {true, false, false, false, false}, {"", "", "", "", ""}},
        {"vs_4_0_level_9 x", {true, false, false, false, false}, {"", "", "", "", ""}},
        {"sce_gs x", {true, false, false, false, false}, {"", "", "", "", ""}},
        {"ps_360", {true, false, false, false, false}, {"", "", "", "", ""}},
        {"something else", {true, true, true, true, true}, {"", "", "", "", ""}},
    };
    // Must stay in the order of the canUse and made columns, since k indexes all three.
    const int kinds[5] = {4, 8, 10, 11, 16};
    for (const Case& c : cases)
        for (int k = 0; k < 5; ++k)
        {
            EXPECT_EQ(CanUseProgramSourceForRenderer(kinds[k], c.source), c.canUse[k]) << c.source << " kind " << kinds[k];
            EXPECT_EQ(Make(kinds[k], c.source), c.made[k]) << c.source << " kind " << kinds[k];
        }
    // "!!GLES3" text reaches the GLES factory without its 7-character prefix.
    EXPECT_EQ(Make(11, "!!GLES3"), "");
    // Make returns "" for empty text as well as for no program, so the call count is what proves
    // the factory ran.
    ASSERT_EQ(gFactoryCalls.size(), 1u);
    EXPECT_EQ(gFactoryCalls[0].text, "");
    EXPECT_EQ(gFactoryCalls[0].kind, kGpuProgramFactoryGLES);
}

TEST_F(GpuProgramTest, WithoutARegisteredFactoryNothingIsMade)
{
    // Metal stays registered, so the empty record below also shows that GLES text does not fall
    // through to the other factory.
    RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
    GpuProgramSetup setup;
    EXPECT_EQ(MakeGpuProgramForRenderer(8, "!!GLES x", setup), nullptr);
    // A missing factory is silent: the result is null and no error object is created.
    EXPECT_EQ(setup.GetErrors(), nullptr);
    EXPECT_TRUE(gFactoryCalls.empty());
}

TEST_F(GpuProgramTest, TextOfNoKnownKind)
{
    // Errors in the setup and lines on the console are separate channels, and each text here uses
    // one of them. The message quotes at most ten characters: "abcdefghijklmn" is cut to
    // "abcdefghij", while "short" is quoted whole, and both get " ...".
    struct Case
    {
        const char* source;
        const char* error;   // "" none
        const char* printed; // "" none
    } const cases[] = {
        {"!!error", "", "Shader had programs with errors, disabling subshader\n"},
        {"", "Empty program string", ""},
        {"abcdefghijklmn", "Unrecognized program string: abcdefghij ...", ""},
        {"short", "Unrecognized program string: short ...", ""},
        {"!!ATIfs1.0 x", "", "@TODO: found ATIfs1.0 shader; those are not supported anymore\n"},
    };
    for (const Case& c : cases)
    {
        // A fresh log and setup per case keep the counts below from including an earlier case.
        LogCapture log;
        GpuProgramSetup setup;
        EXPECT_EQ(MakeGpuProgramForRenderer(8, c.source, setup), nullptr) << c.source;
        if (*c.error != '\0')
        {
            ASSERT_NE(setup.GetErrors(), nullptr) << c.source;
            ASSERT_EQ(setup.GetErrors()->GetErrors().size(), 1u) << c.source;
            const Tintwork::ShaderError& error = *setup.GetErrors()->begin();
            EXPECT_EQ(error.message, c.error);
            EXPECT_EQ(error.line, -1);
            EXPECT_FALSE(error.warning);
        }
        else
            EXPECT_EQ(setup.GetErrors(), nullptr) << c.source;
        std::vector<CapturedConsoleLine> lines = log.Lines();
        if (*c.printed != '\0')
        {
            ASSERT_EQ(lines.size(), 1u) << c.source;
            EXPECT_EQ(lines[0].text, c.printed);
        }
        else
            EXPECT_TRUE(lines.empty()) << c.source;
    }
}

TEST_F(GpuProgramTest, SetupMakesEachPartOnceOnDemand)
{
    GpuProgramSetup setup;
    // Reading a part does not create it: the getter gives null until the matching Create call.
    EXPECT_EQ(setup.GetParamLayout(), nullptr);
    EXPECT_EQ(&setup.CreateParamLayout(), &setup.CreateParamLayout());
    EXPECT_EQ(&setup.CreateChannelBinding(), &setup.CreateChannelBinding());
    ShaderErrors* errors = &setup.CreateErrors();
    EXPECT_EQ(errors, setup.GetErrors());
    RecordedProgram program;
    EXPECT_TRUE(program.IsUsable());
    EXPECT_EQ(program.GetProgramKind(), -1);
}

TEST_F(GpuProgramTest, CanUseProgramSourceAsksTheCurrentDevice)
{
    // The table above refuses GLES3 text on kinds 8, 10 and 16, so a true answer here depends on
    // which device is current.
    SetCurrentGfxDevice(CreateNullGfxDevice());
    EXPECT_TRUE(CanUseProgramSource("!!GLES3 x")) << "kind 4 takes every text";
    // The current device is global state, so it is reset for the tests that follow.
    SetCurrentGfxDevice(nullptr);
}
} // namespace
