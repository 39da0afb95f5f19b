// Fog patched into GLSL ES program texts: every layout, version, fog mode and
// colour output gives a vertex and fragment pair that glslang compiles and
// links; the texts lacking what the patch needs are refused.
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/glsl/ShaderFogPatch.h"
#include "testing/FileTestSupport.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
// The spellings that differ between the GLSL ES versions under test. VertexText and FragmentText
// build a minimal shader pair from one entry, so the tests can run the same checks over each
// version.
struct GlslVersion
{
    const char* name;
    const char* header;    // leading directive lines
    const char* attribute; // vertex input qualifier
    // The two colour outputs a fragment text may write. They are alternatives: FragmentText writes
    // just one of them.
    const char* outputs[2];
    // Goes with the first entry of outputs. FragmentText replaces it when the second ES 3.00
    // output is chosen, and it stays empty where the outputs are built in.
    const char* outputDeclaration; // declares the user-defined outputs, if any
};

const GlslVersion kVersions[] = {
    {"none", "", "attribute", {"gl_FragData[0]", "gl_FragColor"}, ""},
    {"100", "#version 100\n", "attribute", {"gl_FragData[0]", "gl_FragColor"}, ""},
    {"300 es", "#version 300 es\n#extension GL_EXT_shader_framebuffer_fetch : enable\n", "in",
     {"_glesFragData[0]", "_glesFragColor"},
     "out mediump vec4 _glesFragData[1];\n"},
};

// Builds a vertex shader whose position write is followed by another statement. That gives the
// patch a place to insert its fog computation, and lets a test check that it lands between the
// two.
std::string VertexText(const GlslVersion& version)
{
    return std::string(version.header) + version.attribute +
           " highp vec4 _glesVertex;\nuniform highp mat4 _qorta_MVP;\nvoid main ()\n{\n"
           "  gl_Position = _qorta_MVP * _glesVertex;\n  gl_PointSize = 1.0;\n}\n";
}

std::string FragmentText(const GlslVersion& version, const std::string& output)
{
    std::string declaration = version.outputDeclaration;
    // Replaces the array declaration instead of adding to it, so the text declares exactly one
    // output. ES 3.00 wants explicit locations as soon as a fragment shader has several.
    if (output == "_glesFragColor")
        declaration = "out mediump vec4 _glesFragColor;\n";
    return std::string(version.header) + "precision mediump float;\n" + declaration + "void main ()\n{\n  " + output +
           " = vec4(0.25, 0.5, 0.75, 1.0);\n}\n";
}

// Compiles and links the pair; the compiler's report on failure.
bool CompilesWithGlslang(const std::string& vertex, const std::string& fragment, std::string& report)
{
    // Lives until the function returns, so the files are still there while the validator reads
    // them. The validator takes the shader stage from the .vert and .frag endings.
    TemporaryFolder folder;
    folder.WriteFile("patched.vert", vertex);
    folder.WriteFile("patched.frag", fragment);
    // The -l option links the two stages as well, which catches varyings that do not match between
    // them. Error output is merged into standard output because popen reads only the latter.
    const std::string command =
        "glslangValidator -l " + (folder / "patched.vert") + " " + (folder / "patched.frag") + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        report = "cannot run glslangValidator";
        return false;
    }
    char buffer[512];
    // Reads to the end before closing. Closing early could end the validator on a broken pipe and
    // turn a good pair into a failure. The text is appended, so the caller should pass an empty
    // report.
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
        report += buffer;
    const int status = pclose(pipe);
    // Zero means the validator exited normally with code 0. A signal, a non-zero exit code or a
    // failing pclose, which gives -1, all count as failure.
    return status == 0;
}

EngineString Text(const std::string& text) { return EngineString(text.c_str(), text.size()); }
std::string Str(const EngineString& text) { return std::string(text.c_str(), text.size()); }

// Saves and restores the varying limit around each test, because the capabilities are shared by
// the whole process and one test lowers the limit.
class ShaderFogPatchTest : public ::testing::Test
{
protected:
    void SetUp() override { m_SavedVaryings = GetGfxCaps().maxVaryingVectors; }
    void TearDown() override { GetGfxCaps().maxVaryingVectors = m_SavedVaryings; }
    int m_SavedVaryings = 0;
};
} // namespace

TEST_F(ShaderFogPatchTest, EveryPatchedPairCompilesWithGlslang)
{
    // An ASSERT, so a machine without the validator reports one clear failure and not one for each
    // of the 2 * 3 * 4 * 2 = 48 combinations.
    ASSERT_EQ(std::system("glslangValidator --version > /dev/null 2>&1"), 0)
        << "glslangValidator is missing: run scripts/setup.sh";
    for (int layout : {1, 0})
        for (const GlslVersion& version : kVersions)
            for (int mode = 0; mode <= 3; ++mode)
                for (const char* output : version.outputs)
                {
                    // Built afresh for each combination, since PatchShaderFog rewrites both texts
                    // in place and a second patch would start from patched text.
                    EngineString vertex = Text(VertexText(version));
                    EngineString fragment = Text(FragmentText(version, output));
                    const std::string where = std::string("layout ") + std::to_string(layout) + ", version " +
                                              version.name + ", mode " + std::to_string(mode) + ", " + output;
                    ASSERT_TRUE(PatchShaderFog(vertex, fragment, mode, layout)) << where;
                    std::string report;
                    EXPECT_TRUE(CompilesWithGlslang(Str(vertex), Str(fragment), report))
                        << where << "\n" << report << "\n" << Str(vertex) << "\n" << Str(fragment);
                }
}

TEST_F(ShaderFogPatchTest, DeclarationsFollowTheVersionAndExtensionLines)
{
    const GlslVersion& es3 = kVersions[2];
    EngineString vertex = Text(VertexText(es3));
    EngineString fragment = Text(FragmentText(es3, "_glesFragColor"));
    ASSERT_TRUE(PatchShaderFog(vertex, fragment, 1, 1));
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" check. The expected text ends in the first words of the original shader, which shows
    // that nothing else slips in between. The #version line has to stay first for the shader to
    // compile.
    EXPECT_EQ(Str(vertex).rfind(std::string(es3.header) +
                                    "uniform highp vec4 _qorta_FogParams;\nuniform lowp vec4 _qorta_FogColor;\n"
                                    "out lowp vec4 _qorta_FogColorPreMul;\nout lowp vec4 _qorta_FogVar;\nin highp",
                                0),
              0u)
        << Str(vertex);
    EXPECT_EQ(Str(fragment).rfind(std::string(es3.header) +
                                      "in lowp vec4 _qorta_FogColorPreMul;\nin lowp vec4 _qorta_FogVar;\nprecision",
                                  0),
              0u)
        << Str(fragment);

    // Without a version the per-pixel form uses "varying".
    EngineString plainVertex = Text(VertexText(kVersions[0]));
    EngineString plainFragment = Text(FragmentText(kVersions[0], "gl_FragColor"));
    // Layout 0 passes a single float fog factor and mixes the colour per pixel, so the fragment
    // text needs the fog colour uniform. Layout 1, checked above, passes two vec4 varyings and
    // needs no uniform there.
    ASSERT_TRUE(PatchShaderFog(plainVertex, plainFragment, 2, 0));
    EXPECT_EQ(Str(plainFragment).rfind("uniform lowp vec4 _qorta_FogColor;\nvarying lowp float _qorta_FogVar;\n", 0), 0u);
}

TEST_F(ShaderFogPatchTest, OnlyTheFirstOutputInSearchOrderIsRedirected)
{
    EngineString vertex = Text(VertexText(kVersions[0]));
    // Writes both outputs, with gl_FragColor first in the text. The patch still picks
    // gl_FragData[0], so the choice follows its own search order and not the position in the
    // shader.
    EngineString fragment = Text("void main ()\n{\n  gl_FragColor = vec4(1.0);\n  gl_FragData[0] = vec4(0.5);\n}\n");
    ASSERT_TRUE(PatchShaderFog(vertex, fragment, 1, 0));
    const std::string patched = Str(fragment);
    EXPECT_NE(patched.find("  gl_FragColor = vec4(1.0);\n  _patchFragColor = vec4(0.5);"), std::string::npos) << patched;
    // The replacement variable is declared right after the opening brace of main, before any
    // statement that could write to it.
    EXPECT_NE(patched.find("{\nlowp vec4 _patchFragColor;\n"), std::string::npos) << patched;
    EXPECT_NE(patched.find("gl_FragData[0] = _patchFragColor;\n"), std::string::npos) << patched;
}

TEST_F(ShaderFogPatchTest, ModeZeroDeclaresAndRedirectsWithoutComputingFog)
{
    EngineString vertex = Text(VertexText(kVersions[1]));
    EngineString fragment = Text(FragmentText(kVersions[1], "gl_FragColor"));
    ASSERT_TRUE(PatchShaderFog(vertex, fragment, 0, 1));
    EXPECT_NE(Str(vertex).find("varying lowp vec4 _qorta_FogVar;"), std::string::npos);
    // The trailing " =" makes this look for an assignment. The declaration, where a semicolon
    // follows the name, does not match.
    EXPECT_EQ(Str(vertex).find("_qorta_FogVar ="), std::string::npos) << Str(vertex);
    EXPECT_NE(Str(fragment).find("gl_FragColor = _patchFragColor * _qorta_FogVar + _qorta_FogColorPreMul;\n"),
              std::string::npos)
        << Str(fragment);
}

TEST_F(ShaderFogPatchTest, FogComputationFollowsTheStatementThatWritesThePosition)
{
    EngineString vertex = Text(VertexText(kVersions[1]));
    EngineString fragment = Text(FragmentText(kVersions[1], "gl_FragColor"));
    ASSERT_TRUE(PatchShaderFog(vertex, fragment, 1, 0));
    // Mode 1 is linear fog: with _qorta_FogParams.z at -0.1 and .w at 1.5, a position z of 10
    // gives a factor of 0.5. The computation reads gl_Position.z, so it must come after the
    // statement that writes it.
    EXPECT_NE(Str(vertex).find("gl_Position = _qorta_MVP * _glesVertex;\n  _qorta_FogVar = clamp (_qorta_FogParams.z * "
                               "gl_Position.z + _qorta_FogParams.w, 0.0, 1.0);\n  gl_PointSize"),
              std::string::npos)
        << Str(vertex);
}

TEST_F(ShaderFogPatchTest, TextsLackingWhatThePatchNeedsAreRefused)
{
    // A vertex text that patches well, so the rows using it can be refused only because of their
    // fragment text.
    const std::string vertex = VertexText(kVersions[0]);
    struct Case
    {
        const char* what;
        std::string vertex;
        std::string fragment;
    };
    // The first two rows spoil only the vertex text, the next four only the fragment text, and the
    // last three both. In "no brace after main" a brace does exist, but ahead of main, so finding
    // one somewhere in the text is not enough.
    const Case cases[] = {
        {"no gl_Position", "void main () { gl_PointSize = 1.0; }\n", FragmentText(kVersions[0], "gl_FragColor")},
        {"gl_Position in the last statement", "void main () { gl_Position = vec4(0.0);", FragmentText(kVersions[0], "gl_FragColor")},
        {"no colour output", vertex, "void main () { }\n"},
        {"no main", vertex, "gl_FragColor = vec4(1.0); }\n"},
        {"no brace after main", vertex, "{ gl_FragColor = vec4(1.0); } void main ();\n"},
        {"no closing brace", vertex, "void main () { gl_FragColor = vec4(1.0);\n"},
        {"a lone directive", "#", "#"},
        {"a version line and nothing else", "#version 300 es", "#version 300 es"},
        {"empty texts", "", ""},
    };
    for (const Case& c : cases)
        for (int layout : {0, 1})
        {
            EngineString v = Text(c.vertex);
            EngineString f = Text(c.fragment);
            // Only the return value is checked. A caller should not rely on what the two texts
            // hold after a refusal.
            EXPECT_FALSE(PatchShaderFog(v, f, 1, layout)) << c.what << ", layout " << layout;
        }
}

TEST_F(ShaderFogPatchTest, VersionsInOddPlacesAndHugeTexts)
{
    struct Case
    {
        const char* text;
        int version;
    };
    // Blanks are accepted before the #, after it and before the number. The directive must be the
    // first thing in the text: a comment line or an #extension line ahead of it gives 0, as does a
    // missing number.
    const Case cases[] = {
        {"#version 300 es\n", 300}, {"  \t#  version   150\n", 150}, {"#version", 0}, {"#", 0},
        {"#versio", 0},              {"// x\n#version 300 es\n", 0}, {"#extension A : enable\n#version 300\n", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseGLSLVersion(Text(c.text), 0), c.version) << c.text;

    // A text of a few megabytes, most of it comments mentioning main and
    // braces, patches like a small one.
    std::string filler;
    // Each line is 25 characters, so the filler adds 1,500,000 characters to each text.
    for (int i = 0; i < 60000; ++i)
        filler += "// main { } gl_FragColor\n";
    // The filler stands before the vertex code and after the fragment code. The patch thus meets
    // misleading names and braces on either side of the real main.
    EngineString vertex = Text(filler + VertexText(kVersions[0]));
    EngineString fragment = Text("precision mediump float;\nvoid main ()\n{\n  gl_FragColor = vec4(1.0);\n}\n" + filler);
    ASSERT_TRUE(PatchShaderFog(vertex, fragment, 3, 1));
    // This product of the factor with itself belongs to the mode 3 formula, so finding it shows
    // that the requested mode was applied.
    EXPECT_NE(Str(vertex).find("_patchFog * _patchFog"), std::string::npos);
    // The filler mentions gl_FragColor too, but never followed by " = vec4", so only an
    // unredirected original write could match.
    EXPECT_EQ(Str(fragment).find("gl_FragColor = vec4"), std::string::npos);
}

TEST_F(ShaderFogPatchTest, RoomForTwoVaryingsOnTheDevice)
{
    // With a limit of 8, six declared varyings plus the two for fog just fit, while seven would
    // need 9.
    GetGfxCaps().maxVaryingVectors = 8;
    std::string six, seven;
    for (int i = 0; i < 6; ++i)
        six += "varying lowp vec4 v" + std::to_string(i) + ";\n";
    seven = six + "varying lowp vec4 v6;\n";
    EXPECT_TRUE(CanAddFogVaryings(Text(six)));
    EXPECT_FALSE(CanAddFogVaryings(Text(seven)));
}

// A parameter is an array when its size is above 1 or its name ends in "[0]" after at least one
// other character. A bare "[0]" of size 1 is neither an array nor reported as ending with an
// index.
TEST_F(ShaderFogPatchTest, ArrayShaderParameters)
{
    struct Case
    {
        const char* name;
        int arraySize;
        bool isArray;
        bool endsWithZeroIndex;
    };
    const Case cases[] = {
        {"_Lights[0]", 1, true, true}, {"_Color", 1, false, false}, {"_Color", 4, true, false},
        {"[0]", 1, false, false},      {"a[0]", 1, true, true},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected value, so the check fails if the function leaves
        // its output parameter unset.
        bool endsWithZeroIndex = !c.endsWithZeroIndex;
        EXPECT_EQ(IsArrayShaderParameter(c.name, std::strlen(c.name), c.arraySize, endsWithZeroIndex), c.isArray) << c.name;
        EXPECT_EQ(endsWithZeroIndex, c.endsWithZeroIndex) << c.name;
    }
}
