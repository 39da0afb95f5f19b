// The generated texts where their exact form matters: dialect switches, the
// alpha test, combiner statements, lighting without lights and the four-light
// limit. That they compile is the Mesa test's business.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/gles/FixedFunctionShaderGenerator.h"
#include "runtime/gfx/tests/FixedFunctionTestKeys.h"

#include <gtest/gtest.h>

#include <string>

using namespace fftest;

namespace
{
// Compares generated shader text with exact fragments, without any GL context. The fixture holds a
// reset device state; a test edits it, builds a key and searches the resulting text, while the
// combiner tests call the statement emitter directly with a unit, a word and a target. Whitespace
// is part of the expected strings, so a change to the generator's layout fails here even if the
// shader means the same. Global caps influence the text as well as the key, and the fixture
// restores them after each test.
bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The search resumes one character after each hit, so overlapping matches count too: \"aa\" is
// found twice in \"aaa\".
int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class FixedFunctionShaderTextTest : public ::testing::Test
{
protected:
    FixedFunctionShaderTextTest() { ResetFixedFunctionState(m_State); }
    // The caps are global, so a test that switches constant buffers on must not affect the next
    // one.
    ~FixedFunctionShaderTextTest() override { GetGfxCaps().ResetToDefaults(); }

    // Appends a unit that keeps the reset values, modulate for both colour and alpha, and returns
    // it so that a test can change it further.
    TextureUnitStateGLES& AddUnit(int dimension)
    {
        TextureUnitStateGLES& unit = m_State.textureUnits[m_State.activeTextureUnitCount++];
        unit.textureDimension = dimension;
        return unit;
    }

    DeviceStateGLES m_State;
    LogCapture m_Log;
};

TEST_F(FixedFunctionShaderTextTest, VersionSwitchesTheDialect)
{
    // One 2D and one cube unit are needed because the older dialect has a sampling function for
    // each, while version 300 uses the same one for both.
    AddUnit(2);
    AddUnit(4);
    const FixedFunctionKey key = KeyOf(m_State);

    const std::string vertex300 = GenerateFixedFunctionVertexShader(key, 300);
    const std::string fragment300 = GenerateFixedFunctionFragmentShader(key, 300);
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // text begins with the directive, as GLSL ES requires.
    EXPECT_EQ(0u, vertex300.rfind("#version 300 es\n", 0));
    EXPECT_EQ(0u, fragment300.rfind("#version 300 es\n", 0));
    // The leading line break ties the match to the start of a line.
    EXPECT_TRUE(Has(vertex300, "\nin highp vec4 _glesVertex;\n"));
    EXPECT_TRUE(Has(vertex300, "\nout lowp vec4 v_color;\n"));
    EXPECT_TRUE(Has(fragment300, "out lowp vec4 _glesFragColor;\n"));
    EXPECT_TRUE(Has(fragment300, "    _glesFragColor = color;\n"));
    EXPECT_TRUE(Has(fragment300, "= texture(u_sampler0, v_texCoord0);"));
    EXPECT_TRUE(Has(fragment300, "= texture(u_sampler1, v_texCoord1);"));

    const std::string vertex200 = GenerateFixedFunctionVertexShader(key, 200);
    const std::string fragment200 = GenerateFixedFunctionFragmentShader(key, 200);
    // Without a directive the compiler assumes GLSL ES 1.00, which is the dialect wanted here.
    EXPECT_FALSE(Has(vertex200 + fragment200, "#version"));
    EXPECT_TRUE(Has(vertex200, "attribute highp vec4 _glesVertex;\n"));
    EXPECT_TRUE(Has(fragment200, "varying lowp vec4 v_color;\n"));
    EXPECT_TRUE(Has(fragment200, "    gl_FragColor = color;\n"));
    EXPECT_TRUE(Has(fragment200, "= texture2D(u_sampler0, v_texCoord0);"));
    EXPECT_TRUE(Has(fragment200, "= textureCube(u_sampler1, v_texCoord1);"));
}

TEST_F(FixedFunctionShaderTextTest, MatricesGoInBlocksWhenProgramsTakeConstantBuffers)
{
    AddUnit(4); // at identity: its matrix is still declared
    const FixedFunctionKey key = KeyOf(m_State);
    // Makes sure the unit really is at identity; otherwise the declarations below would prove
    // nothing about that case.
    ASSERT_EQ(0u, key.texMatrixFlags);

    // The same key gives blocks or plain uniforms depending on this setting, so it must be set
    // before each generation.
    GetGfxCaps().programsTakeConstantBuffers = 1;
    const std::string blocks = GenerateFixedFunctionVertexShader(key, 300);
    EXPECT_TRUE(Has(blocks, "uniform _ffTransform {\n     highp mat4 glstate_matrix_mvp;\n};\n")) << blocks;
    EXPECT_TRUE(Has(blocks, "uniform _ffUVTransform {\n highp mat4 glstate_matrix_texture0;\n};\n")) << blocks;

    GetGfxCaps().programsTakeConstantBuffers = 0;
    const std::string plain = GenerateFixedFunctionVertexShader(key, 200);
    EXPECT_TRUE(Has(plain, "    uniform highp mat4 glstate_matrix_mvp;\n"));
    EXPECT_TRUE(Has(plain, "\nuniform highp mat4 glstate_matrix_texture0;\n"));
    // This is how the texture matrix block opens, with a single space of indentation.
    EXPECT_FALSE(Has(plain, "{\n highp"));
}

TEST_F(FixedFunctionShaderTextTest, AlphaTestRejectsWhatTheComparisonRefuses)
{
    struct Case
    {
        int alphaFunc;
        // The text holds the opposite of the comparison, because it says when to discard. Function
        // 2 keeps fragments whose alpha is less than the reference, so its test discards on
        // greater or equal. Function 1 keeps nothing and discards without a condition, while 0 and
        // 8 keep everything and need no test.
        const char* test; // null: no test and no reference uniform
    };
    const Case cases[] = {
        {0, nullptr},
        {8, nullptr},
        {1, "    gl_FragColor = color;\n        discard;\n}\n"},
        {2, "    if (color.a >=_glesAlphaTestReference)\n        discard;\n"},
        {3, "    if (color.a !=_glesAlphaTestReference)\n        discard;\n"},
        {4, "    if (color.a >_glesAlphaTestReference)\n        discard;\n"},
        {5, "    if (color.a <=_glesAlphaTestReference)\n        discard;\n"},
        {6, "    if (color.a ==_glesAlphaTestReference)\n        discard;\n"},
        {7, "    if (color.a <_glesAlphaTestReference)\n        discard;\n"},
    };
    for (const Case& item : cases)
    {
        FixedFunctionKey key = KeyOf(m_State);
        // Written into the key directly, so the table tests the generator alone and not the key
        // builder.
        key.alphaFunc = int8_t(item.alphaFunc);
        const std::string fragment = GenerateFixedFunctionFragmentShader(key, 200);
        if (item.test == nullptr)
        {
            EXPECT_FALSE(Has(fragment, "discard")) << item.alphaFunc;
            EXPECT_FALSE(Has(fragment, "_glesAlphaTestReference")) << item.alphaFunc;
            continue;
        }
        // Expected for function 1 as well, although its discard never reads the reference.
        EXPECT_TRUE(Has(fragment, "uniform lowp float _glesAlphaTestReference;\n")) << item.alphaFunc;
        EXPECT_TRUE(Has(fragment, item.test)) << item.alphaFunc << "\n" << fragment;
        // Exactly one discard also rules out a second test being written next to the expected one.
        EXPECT_EQ(1, Count(fragment, "discard")) << item.alphaFunc;
    }
}

TEST_F(FixedFunctionShaderTextTest, CombinerStatements)
{
    struct Case
    {
        const char* name;
        uint32_t word;
        // The target chooses both the channels assigned and the swizzle on the operands: rgba, rgb
        // or a.
        CombinerTarget target;
        const char* statement;
        const char* logged; // the error logged, or null
    };
    // In the second case A is the vertex colour with one minus alpha and B the constant with
    // alpha, giving (vec4(1.0) - v_color).aaa times (_glesTextureEnvColor3).aaa. In the
    // three-operand form lerp becomes mix(B, A, C) and multiply-add becomes A * C + B. A scale of
    // 1 adds no factor. A colour dot3 fills alpha too, which is why the alpha dot3 writes nothing.
    const Case cases[] = {
        {"replace", Combiner(0, kTexture, kColor, kPrevious, kColor), kCombinerTargetRGBA,
         "        color = (texture).rgba;\n", nullptr},
        {"modulate one minus alpha", Combiner(1, kVertexColor, kOneMinusAlpha, kConstant, kAlpha),
         kCombinerTargetRGB, "        color.rgb = (vec4(1.0) - v_color).aaa * (_glesTextureEnvColor3).aaa;\n",
         nullptr},
        {"add scaled by 2", Combiner(2, kTexture, kColor, kPrevious, kOneMinusColor, 2), kCombinerTargetRGBA,
         "        color = ((texture).rgba + (vec4(1.0) - prev).rgba) * float(2.0);\n", nullptr},
        {"add signed", Combiner(3, kTexture, kColor, kPrevious, kColor), kCombinerTargetAlpha,
         "        color.a = ((texture).a + (prev).a - float(0.5));\n", nullptr},
        {"subtract unswizzled", Combiner(4, kTexture, 4, kPrevious, kColor), kCombinerTargetRGB,
         "        color.rgb = ((texture) - (prev).rgb);\n", nullptr},
        {"dot3 colour writes rgba", Combiner(6, kTexture, kColor, kPrevious, kColor), kCombinerTargetRGB,
         "        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5))), (texture).a);\n",
         nullptr},
        {"dot3 rgba", Combiner(7, kTexture, kColor, kPrevious, kColor), kCombinerTargetRGBA,
         "        color = vec4(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5)));\n", nullptr},
        {"dot3 alpha writes nothing", Combiner(6, kTexture, kColor, kPrevious, kColor), kCombinerTargetAlpha, "",
         nullptr},
        {"lerp by constant alpha", Combiner3(0, kTexture, kPrevious, kConstant), kCombinerTargetRGB,
         "        color.rgb = mix((prev).rgb, (texture).rgb, (_glesTextureEnvColor3).a);\n", nullptr},
        {"multiply-add, C one minus alpha", Combiner3(1, kTexture, kPrevious, kVertexColor, 1), kCombinerTargetRGBA,
         "        color = ((texture).rgba * (vec4(1.0) - v_color).aaaa + (prev).rgba);\n", nullptr},
        {"multiply-subtract", Combiner3(3, kTexture, kPrevious, kTexture), kCombinerTargetAlpha,
         "        color.a = ((texture).a * (texture).a - (prev).a);\n", nullptr},
        {"function 2 falls back to lerp", Combiner3(2, kTexture, kPrevious, kConstant), kCombinerTargetAlpha,
         "        color.a = mix((prev).a, (texture).a, (_glesTextureEnvColor3).a);\n",
         "Combiner function not supported by OpenGLES, defaulting to LERP!"},
        {"operation 10 is unsupported", Combiner(10, kTexture, kColor, kPrevious, kColor), kCombinerTargetRGB,
         "        color.rgb = vec3(1.0);\n", "Error: Unsupported combiner operation 10\n"},
    };
    for (const Case& item : cases)
    {
        // A new capture for each case keeps one case's error from being counted against the next.
        LogCapture log;
        std::ostringstream text;
        // Unit 3 is passed so that the unit number shows in the constant's name,
        // _glesTextureEnvColor3.
        EmitCombinerStatement(text, 3, item.word, item.target);
        EXPECT_EQ(item.statement, text.str()) << item.name;
        const auto messages = log.Messages();
        if (item.logged)
            EXPECT_TRUE(messages.size() == 1 && Has(messages[0], item.logged)) << item.name;
        else
            EXPECT_TRUE(messages.empty()) << item.name;
    }
}

TEST_F(FixedFunctionShaderTextTest, UnsupportedSourceIsPrintedAndReplaced)
{
    // The plain form reads its whole word as the third operand's source.
    std::ostringstream text;
    // The number in the expected message is this whole word: 1 << 24 for the scale, 1 << 16 for
    // the texture source and 8 << 8 for the operation, so 16777216 + 65536 + 2048 = 16844800. The
    // replacement turns A * C + B into A * 1 + B.
    EmitCombinerStatement(text, 0, Combiner(8, kTexture, kColor, kPrevious, kColor), kCombinerTargetRGBA);
    EXPECT_EQ("        color = ((texture).rgba * (vec4(1.0)) + (prev).rgba);\n", text.str());
    const auto lines = m_Log.Lines();
    // Fatal on purpose, since the next line reads the first entry.
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("Error: Unsupported combiner source 16844800\n", lines[0].text);
}

TEST_F(FixedFunctionShaderTextTest, EqualCombinersMakeOneRgbaStatement)
{
    TextureUnitStateGLES& unit = AddUnit(2);
    std::string fragment = GenerateFixedFunctionFragmentShader(KeyOf(m_State), 200);
    // Eight spaces of indentation select the combiner statements and leave out the final output
    // assignment.
    EXPECT_EQ(1, Count(fragment, "        color"));
    EXPECT_TRUE(Has(fragment, "        color = (texture).rgba * (prev).rgba;\n"));

    // Alpha now replaces while colour still modulates, so the words differ and the single
    // statement splits in two.
    unit.alphaCombiner = int32_t(Combiner(0, kTexture, kColor, kPrevious, kColor));
    fragment = GenerateFixedFunctionFragmentShader(KeyOf(m_State), 200);
    EXPECT_TRUE(Has(fragment, "        color.rgb = (texture).rgb * (prev).rgb;\n        color.a = (texture).a;\n"));
}

TEST_F(FixedFunctionShaderTextTest, LightingWithoutLightsUsesOnlyMaterialAndAmbient)
{
    // The light count stays 0 from the reset state, which is the case under test.
    m_State.lightingEnabled = 1;
    const std::string vertex = GenerateFixedFunctionVertexShader(KeyOf(m_State), 200);
    EXPECT_TRUE(Has(vertex, "uniform LightModelParameters _glesLightModel;\n"));
    EXPECT_TRUE(Has(vertex, "uniform MaterialParameters _glesFrontMaterial;\n"));
    // With no lights to evaluate, neither the light structure nor the eye-space position may
    // appear.
    EXPECT_FALSE(Has(vertex, "LightSourceParameters"));
    EXPECT_FALSE(Has(vertex, "eyePosition"));
    EXPECT_TRUE(Has(vertex, "    vec3 color        = _glesFrontMaterial.emission.rgb + "
                            "_glesFrontMaterial.ambient.rgb * _glesLightModel.ambient.rgb;\n"
                            "    float alpha = _glesFrontMaterial.diffuse.a;\n"
                            "    v_color = vec4(color, alpha);\n"))
        << vertex;

    // Emission still comes from the material; only the ambient factor and the alpha switch to the
    // vertex colour.
    m_State.colorMaterial = 2; // ambient and diffuse from the vertex colour
    EXPECT_TRUE(Has(GenerateFixedFunctionVertexShader(KeyOf(m_State), 200),
                    "    vec3 color        = _glesFrontMaterial.emission.rgb + vertexColor.rgb * "
                    "_glesLightModel.ambient.rgb;\n    float alpha = vertexColor.a;\n"));
}

TEST_F(FixedFunctionShaderTextTest, FourLightsDeclaredAndAtMostFourEvaluated)
{
    m_State.lightingEnabled = 1;
    // One count lies below the limit of four and one above it.
    for (int count : {1, 6})
    {
        m_State.lightCount = count;
        const std::string vertex = GenerateFixedFunctionVertexShader(KeyOf(m_State), 200);
        // The fourth light's uniform is expected even with a single light, because the
        // declarations do not follow the light count.
        EXPECT_TRUE(Has(vertex, "uniform vec4 qorta_LightAtten3;\n")) << count;
        EXPECT_FALSE(Has(vertex, "qorta_LightColor4")) << count;
        // The reset state gives all lights type 1, so each evaluated light adds one such call: 1
        // for a count of 1 and 4 for a count of 6.
        EXPECT_EQ(count < 4 ? count : 4, Count(vertex, "color += computeDirLight(light")) << count;
    }
}

TEST_F(FixedFunctionShaderTextTest, PointsSetThePointSize)
{
    // The reset topology is 0, so the point size must be missing until the topology becomes 5.
    EXPECT_FALSE(Has(GenerateFixedFunctionVertexShader(KeyOf(m_State), 200), "gl_PointSize"));
    m_State.currentTopology = 5;
    EXPECT_TRUE(Has(GenerateFixedFunctionVertexShader(KeyOf(m_State), 200), "    gl_PointSize = 1.0;\n"));
}
} // namespace
