// Which passes and subshaders survive the device check (with the console
// lines it prints), the light-mode summary of a subshader, and the choice of
// the active subshader by level of detail and render path.
#include "runtime/shaders/tests/ShaderBuildTestSupport.h"

namespace
{
using namespace Tintwork;

// Both program blocks hold one "gles " subprogram, so a pass built with them does not depend on
// the fixed-function support that PassWithoutProgramsNeedsFixedFunction takes away.
const char kPrograms[] = R"(Program "vp" { SubProgram "gles " { "!!GLES v" } } Program "fp" { SubProgram "gles " { "!!GLES f" } })";

// The pass gets no Name, which is why the expected warnings quote it as ''.
std::string PassWith(const std::string& body) { return std::string("Pass { ") + kPrograms + " " + body + " }"; }
// Unsupported once the device has no subtract blending.
std::string BadPass(const std::string& extra = "") { return PassWith("BlendOp Sub " + extra); }
// Differs from BadPass only in lacking BlendOp Sub, so the blend operation alone decides which of
// the two is unsupported.
std::string GoodPass(const std::string& extra = "") { return PassWith(extra); }
// Returns a whole Tags block to be placed inside a pass body, not just the tag's value.
std::string LightMode(const char* mode) { return std::string("Tags { \"LightMode\" = \"") + mode + "\" }"; }

class SubShaderSupportTest : public ShaderBuildTest
{
protected:
    // Sets the capabilities before building, because the device check that reads them runs as part
    // of the build. The second subshader holds one good pass, so the shader still exists when the
    // first subshader is dropped and the result can be inspected.
    BuiltShader BuildPasses(const std::string& passes, bool fixedFunction)
    {
        GetGfxCaps().hasFixedFunction = fixedFunction ? 1 : 0;
        GetGfxCaps().hasBlendSubtract = 0;
        return Build("Shader \"Sup\" { SubShader { " + passes + " } SubShader { " + GoodPass() + " } }");
    }
};

TEST_F(SubShaderSupportTest, PassCheck)
{
    const std::string removedLine = "WARNING: Shader Unsupported: 'Sup' - Pass '' removed.\n";
    const std::string unsupportedLine = "WARNING: Shader Unsupported: 'Sup' - Has unsupported passes\n";
    struct Case
    {
        const char* name;
        std::string passes;
        bool fixedFunction;
        int subShadersLeft; // of 2 (the second always runs)
        int passesLeft;     // in the first subshader when it stays
        int activePasses;
        bool shadowOnly;
        std::string console; // the subshader-level lines, in order
    };
    // In the first row both passes stay in the list (2) while only one counts as active (1): an
    // unsupported shadow caster keeps its place without being counted. Where one subshader is
    // left, the pass counts are 0 as fillers, since the checks on them are skipped.
    const Case cases[] = {
        {"unsupported shadow caster stays, counted out", BadPass(LightMode("ShadowCaster")) + GoodPass(), true, 2, 2,
         1, false, ""},
        {"no fixed function: removed, then other passes left", BadPass() + GoodPass(), false, 1, 0, 0, false,
         removedLine + unsupportedLine},
        {"no fixed function: only a shadow pass left", BadPass(LightMode("ForwardBase")) +
                                                           GoodPass(LightMode("SHADOWCASTER")),
         false, 2, 1, 1, true, removedLine},
        {"fixed function: VertexLMRGBM removed silently", BadPass(LightMode("VertexLMRGBM")) + GoodPass(), true, 2, 1,
         1, false, ""},
        {"fixed function: any other unsupported pass drops the subshader", GoodPass() + BadPass(), true, 1, 0, 0,
         false, ""},
        {"no fixed function: all passes removed", BadPass(), false, 1, 0, 0, false,
         removedLine + "WARNING: Shader Unsupported: 'Sup' - All passes removed\n"},
    };
    for (const Case& c : cases)
    {
        const BuiltShader built = BuildPasses(c.passes, c.fixedFunction);
        ASSERT_NE(nullptr, built.shader) << c.name;
        ASSERT_EQ(size_t(c.subShadersLeft), built.shader->subShaders.size()) << c.name;
        std::string subShaderLines;
        size_t at = 0;
        // Keep only the lines the subshader check prints (the pass query prints its own reason).
        while (at < built.console.size())
        {
            // The + 1 keeps the newline in the line, so the joined text can be compared directly
            // with expected strings that end in \n.
            const size_t end = built.console.find('\n', at);
            const std::string line = built.console.substr(at, end - at + 1);
            // "removed" matches both the single-pass line and "All passes removed"; "Has
            // unsupported" matches the remaining subshader-level line.
            if (line.find("removed") != std::string::npos || line.find("Has unsupported") != std::string::npos)
                subShaderLines += line;
            at = end + 1;
        }
        // Compares text and order exactly, so an empty expectation demands that the subshader was
        // handled without such a line.
        EXPECT_EQ(c.console, subShaderLines) << c.name;
        // With one subshader left, index 0 is the good one that was added behind the case's own,
        // and the expected pass counts do not describe it.
        if (c.subShadersLeft == 2)
        {
            const SubShader& first = *built.shader->subShaders[0];
            EXPECT_EQ(size_t(c.passesLeft), first.passes.size()) << c.name;
            EXPECT_EQ(c.activePasses, first.activePassCount) << c.name;
            EXPECT_EQ(c.shadowOnly, first.shadowPassesOnly) << c.name;
        }
        // Starts the device again after each case, since BuildPasses has written to the shared
        // capabilities.
        StartDevice(kGfxRendererOpenGLES20);
    }
}

TEST_F(SubShaderSupportTest, PassWithoutProgramsNeedsFixedFunction)
{
    GetGfxCaps().hasFixedFunction = 0;
    const BuiltShader built = Build("Shader \"FF\" { SubShader { Pass { Name \"plain\" } } }");
    // The only subshader goes with its only pass, and a shader without subshaders is returned as
    // null. The pass is declared as "plain" but reported as 'PLAIN', so the name is upper-cased on
    // the way.
    EXPECT_EQ(nullptr, built.shader);
    EXPECT_NE(std::string::npos,
              built.console.find("WARNING: Shader Unsupported: 'FF' - Pass 'PLAIN' has no shader programs "
                                 "(Fixed-Function not supported)\n"))
        << built.console;
    EXPECT_TRUE(built.HasError("W No subshaders can run on this graphics card"));
}

TEST_F(SubShaderSupportTest, LogicalOperationsAreTestedOnTheColourOperationOnly)
{
    struct Case
    {
        const char* blendOp;
        uint8_t logicOps;
        bool runs;
    };
    // "LogicalClear" alone needs the capability. In "Add, LogicalClear" the colour operation is
    // Add and only the alpha operation is logical, so the pass runs even with 0.
    const Case cases[] = {
        {"LogicalClear", 0, false}, {"Add, LogicalClear", 0, true}, {"LogicalClear", 1, true}, {"Sub", 1, true}};
    for (const Case& c : cases)
    {
        GetGfxCaps().hasBlendLogicOps = c.logicOps;
        const BuiltShader built = Build(std::string("Shader \"L\" { SubShader { Pass { BlendOp ") + c.blendOp + " } } }");
        EXPECT_EQ(c.runs, built.shader != nullptr) << c.blendOp << " logic ops " << int(c.logicOps);
        if (!c.runs)
        {
            EXPECT_NE(std::string::npos, built.console.find("Pass '' shader state not supported")) << built.console;
        }
    }
}

TEST_F(SubShaderSupportTest, LightModeSummary)
{
    struct Case
    {
        std::vector<const char*> modes; // "" no tag
        const char* subShaderTags;
        // A bit mask of render paths: 1 is vertex-lit and 4 is forward, matching entries 0 and 2
        // of renderPathSubShader in the render path test below.
        int renderPaths;
        // Caster and collector are indices into the subshader's passes, with -1 for none.
        int caster;
        int collector;
        bool castsShadows;
        int queue;
    };
    // An untagged or Always pass alone gives 5 = 1 + 4, but next to ForwardBase only 4 remains.
    // Vertex, VertexLM and PrePassFinal give 11 = 1 + 2 + 8, without forward. "TRUE" switches
    // shadow casting off whatever its case, while "yes" has no effect. Transparent+1 gives 3001,
    // and an unknown queue name leaves -1 just as a missing tag does.
    const Case cases[] = {
        {{"", "Always"}, "", 5, -1, -1, true, -1},
        {{"Always", "ForwardBase"}, "", 4, -1, -1, true, -1},
        {{"Vertex", "VertexLM", "PrePassFinal"}, "", 11, -1, -1, true, -1},
        {{"shadowcaster", "ShadowCollector"}, "\"ForceNoShadowCasting\" = \"TRUE\"", 0, 0, 1, false, -1},
        {{""}, "\"ForceNoShadowCasting\" = \"yes\" \"Queue\" = \"Transparent+1\"", 5, -1, -1, true, 3001},
        {{""}, "\"Queue\" = \"Foo\"", 5, -1, -1, true, -1},
    };
    for (const Case& c : cases)
    {
        std::string passes;
        // An empty mode leaves out the Tags block entirely, which is a different input from a
        // LightMode tag with an empty value.
        for (const char* mode : c.modes)
            passes += std::string("Pass { ") + (mode[0] ? LightMode(mode) : "") + " }";
        const BuiltShader built =
            Build(std::string("Shader \"M\" { SubShader { Tags { ") + c.subShaderTags + " } " + passes + " } }");
        ASSERT_NE(nullptr, built.shader) << c.subShaderTags;
        const SubShader& subShader = *built.shader->subShaders[0];
        EXPECT_EQ(c.renderPaths, subShader.renderPathFlags) << c.subShaderTags;
        EXPECT_EQ(c.caster, subShader.shadowCasterPass) << c.subShaderTags;
        EXPECT_EQ(c.collector, subShader.shadowCollectorPass) << c.subShaderTags;
        EXPECT_EQ(c.castsShadows, subShader.castsShadows) << c.subShaderTags;
        EXPECT_EQ(c.queue, subShader.renderQueue) << c.subShaderTags;
    }
}

TEST_F(SubShaderSupportTest, LightModeOfAPass)
{
    struct Case
    {
        const char* body;
        int lightMode;
        int softVegetation;
        const char* log; // "" none
    };
    // Mode names match without regard to case. An unknown name is logged and falls back to 0, the
    // value of an untagged pass, while "Lighting On" without a tag gives 1.
    const Case cases[] = {
        {"Tags { \"LightMode\" = \"forwardbase\" }", 4, 0, ""},
        {"Tags { \"LightMode\" = \"Fancy\" }", 0, 0, "Invalid lightMode: Fancy"},
        {"Lighting On", 1, 0, ""},
        {"Tags { \"RequireOptions\" = \"SoftVegetation\" }", 0, 1, ""},
    };
    for (const Case& c : cases)
    {
        const BuiltShader built = Build(std::string("Shader \"LM\" { SubShader { Pass { ") + c.body + " } } }");
        ASSERT_NE(nullptr, built.shader) << c.body;
        EXPECT_EQ(c.lightMode, Pass(built).GetLightMode()) << c.body;
        // Only the lowest flag bit is compared, so other flags on the pass do not affect this
        // check.
        EXPECT_EQ(c.softVegetation, Pass(built).lightModeFlags & 1) << c.body;
        if (c.log[0] != '\0')
        {
            EXPECT_NE(std::string::npos, built.console.find(c.log)) << built.console;
        }
    }
}

TEST_F(SubShaderSupportTest, ActiveSubShaderByLevelOfDetailAndRenderPath)
{
    const BuiltShader lods = Build("Shader \"Lod\" { SubShader { LOD 600 Pass { } } SubShader { LOD 300 Pass { } } "
                                   "SubShader { LOD 100 Pass { } } }");
    ASSERT_NE(nullptr, lods.shader);
    // With a limit of 250, levels 600 and 300 are too high and 100 is the first that fits, hence
    // index 2.
    lods.shader->SetMaximumLOD(250);
    EXPECT_EQ(2, lods.shader->activeSubShader);
    // No level fits under 50. The active index then falls back to 0, while the forward entry of
    // the render path table says -1.
    lods.shader->SetMaximumLOD(50);
    EXPECT_EQ(0, lods.shader->activeSubShader);
    EXPECT_EQ(-1, lods.shader->renderPathSubShader[2]);

    // An always pass serves vertex-lit and forward from subshader 0; the later
    // deferred subshader is not used.
    const BuiltShader paths = Build("Shader \"Paths\" { SubShader { Tags { \"Queue\" = \"Transparent+1\" } Pass { } } "
                                    "SubShader { Pass { " + LightMode("PrePassBase") + " } } }");
    ASSERT_NE(nullptr, paths.shader);
    EXPECT_EQ(0, paths.shader->renderPathSubShader[0]);
    EXPECT_EQ(-1, paths.shader->renderPathSubShader[1]);
    EXPECT_EQ(0, paths.shader->renderPathSubShader[2]);
    EXPECT_EQ(-1, paths.shader->renderPathSubShader[3]);
    EXPECT_EQ(3001, paths.shader->renderQueue);
    EXPECT_EQ(3001, paths.shader->GetSubShaderQueue(0));
    // The second subshader has no Queue tag of its own and answers with the shader's queue, which
    // came from the first.
    EXPECT_EQ(3001, paths.shader->GetSubShaderQueue(1));

    const BuiltShader foo = Build("Shader \"Foo\" { SubShader { Tags { \"Queue\" = \"Foo\" } Pass { } } }");
    ASSERT_NE(nullptr, foo.shader);
    // The subshader's own queue stays -1 for an unknown name, as in LightModeSummary; the shader
    // as a whole then takes 2000.
    EXPECT_EQ(2000, foo.shader->renderQueue);
    EXPECT_NE(std::string::npos, foo.console.find("Undefined Queue: 'Foo'")) << foo.console;
}
} // namespace
