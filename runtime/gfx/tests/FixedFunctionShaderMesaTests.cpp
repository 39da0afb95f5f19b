// Generated fixed-function shaders against Mesa's compiler: every kind of
// state, in the ES 2.0 dialect on an ES 2.0 context and in "300 es" on an
// ES 3.0 context (with the matrices in uniform blocks), compiles and links.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/gles/FixedFunctionProgramGLES.h"
#include "runtime/gfx/gles/FixedFunctionShaderGenerator.h"
#include "runtime/gfx/tests/FixedFunctionTestKeys.h"
#include "runtime/gfx/tests/GlesTestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace fftest;

namespace
{
// Runs a table of device states through the shader generator and a real driver, once per GLSL
// version. Each table entry is a name and a function that edits a freshly reset state; the state
// becomes a key, the key becomes two shader texts, and these are compiled and then linked.
// Failures travel back as one string holding the logs and the failing source, so an empty string
// means success. The caps and the context have to match the version before any text is generated.
std::string ShaderLog(GLuint shader)
{
    char log[4096] = {};
    GL().glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    return log;
}

// Returns the shader name even when compilation fails, and the caller deletes it. Errors are
// appended rather than assigned, so a failure in both stages reports both texts.
GLuint Compile(GLenum stage, const std::string& text, std::string& error)
{
    const GLuint shader = GL().glCreateShader(stage);
    const char* source = text.c_str();
    GL().glShaderSource(shader, 1, &source, nullptr);
    GL().glCompileShader(shader);
    GLint status = 0;
    // glCompileShader returns nothing, so the outcome has to be queried.
    GL().glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (!status)
        error += ShaderLog(shader) + "\n" + text;
    return shader;
}

// Empty when both stages compile and link; otherwise the driver's logs with
// the failing text.
std::string CompileAndLink(const FixedFunctionKey& key, int version, LogCapture& log)
{
    std::string error;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, GenerateFixedFunctionVertexShader(key, version), error);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, GenerateFixedFunctionFragmentShader(key, version), error);
    // Linking is tried only when both stages compiled; otherwise a link error would only repeat
    // the compile error.
    if (error.empty())
    {
        // Linked as the caches link: the engine's attribute scheme, uniform
        // reflection and sampler units.
        const size_t logged = log.Messages().size();
        FixedFunctionProgramGLES program(vertex, fragment);
        if (program.GetProgram() == 0)
        {
            error = "link:";
            const auto messages = log.Messages();
            for (size_t i = logged; i < messages.size(); ++i)
                error += " " + messages[i];
        }
    }
    // Reached on success and failure alike, after the program object has gone out of scope. GL
    // ignores a zero name here.
    GL().glDeleteShader(vertex);
    GL().glDeleteShader(fragment);
    return error;
}

// The function runs after the table has been built and returned, so the lambdas that use loop
// variables must capture them by value.
struct StateCase
{
    std::string name;
    std::function<void(DeviceStateGLES&)> set;
};

// Appends a unit: the current count is the index, and the count is then raised. Two calls on a
// reset state fill units 0 and 1 and leave a count of 2. The index is not checked; the largest
// case here adds eight.
void AddUnit(DeviceStateGLES& state, int dimension, int texGen, uint32_t colour = kModulate,
             uint32_t alpha = kModulate)
{
    TextureUnitStateGLES& unit = state.textureUnits[state.activeTextureUnitCount++];
    unit.textureDimension = dimension;
    unit.SetTexGen(texGen);
    unit.colorCombiner = int32_t(colour);
    unit.alphaCombiner = int32_t(alpha);
}

// Builds the states from small loops, each varying one feature while the rest stays at the reset
// values, followed by combined cases where features meet in one shader.
std::vector<StateCase> CompileMatrix()
{
    std::vector<StateCase> cases;
    for (int type = 0; type < 3; ++type)
    {
        // Zero is included because lighting can be enabled with no lights, which takes a path of
        // its own in the vertex shader.
        for (int count = 0; count <= 4; ++count)
        {
            cases.push_back({"lights " + std::to_string(count) + " of type " + std::to_string(type),
                             [=](DeviceStateGLES& s) {
                                 s.lightingEnabled = 1;
                                 s.lightCount = count;
                                 for (int i = 0; i < 8; ++i)
                                     s.lightTypes[i] = type;
                             }});
        }
    }
    // Six lights exceed the four that the generated shader evaluates, so the last two must be
    // dropped without breaking the text.
    cases.push_back({"six mixed lights, specular, no vertex colours", [](DeviceStateGLES& s) {
                         s.lightingEnabled = 1;
                         s.lightCount = 6;
                         const int types[] = {1, 0, 2, 1, 0, 2};
                         for (int i = 0; i < 6; ++i)
                             s.lightTypes[i] = types[i];
                         s.separateSpecular = 1;
                         s.vertexColorsPresent = 0;
                     }});
    for (int material = 0; material <= 2; ++material)
    {
        for (int count : {0, 2})
        {
            cases.push_back({"colour material " + std::to_string(material) + " with " + std::to_string(count) +
                                 " lights, specular",
                             [=](DeviceStateGLES& s) {
                                 s.lightingEnabled = 1;
                                 s.lightCount = count;
                                 // Only the first light's type is set; the second keeps type 1
                                 // from the reset state, so the two-light cases mix types.
                                 s.lightTypes[0] = 2;
                                 s.colorMaterial = uint8_t(material);
                                 s.separateSpecular = 1;
                             }});
        }
    }
    for (int texGen = 0; texGen <= 5; ++texGen)
    {
        for (int dimension : {2, 4})
        {
            cases.push_back({"texgen " + std::to_string(texGen) + (dimension == 4 ? " cube" : " 2D") +
                                 " unit at identity",
                             [=](DeviceStateGLES& s) { AddUnit(s, dimension, texGen); }});
        }
    }
    cases.push_back({"cube unit 1 at identity after a 2D unit", [](DeviceStateGLES& s) {
                         AddUnit(s, 2, 0);
                         AddUnit(s, 4, 0);
                     }});
    cases.push_back({"projected texture matrix", [](DeviceStateGLES& s) {
                         AddUnit(s, 2, 0);
                         // A projected matrix is not an identity one, so both flags are changed
                         // together.
                         s.textureUnits[0].identityMatrix = 0;
                         s.textureUnits[0].projectedMatrix = 1;
                     }});
    cases.push_back({"eight units of every texgen with lighting and fog", [](DeviceStateGLES& s) {
                         // Units 2 and 5 become cubes and the others 2D. The texgen modes run 0 to
                         // 5 and then 0 and 1 again, so all six appear in one shader.
                         for (int k = 0; k < 8; ++k)
                             AddUnit(s, k % 3 == 2 ? 4 : 2, k % 6);
                         s.lightingEnabled = 1;
                         s.lightCount = 2;
                         s.lightTypes[0] = 0;
                         s.fogMode = 3;
                     }});
    // The range starts at -1, the value the reset state uses for no fog.
    for (int fog = -1; fog <= 3; ++fog)
        cases.push_back({"fog " + std::to_string(fog), [=](DeviceStateGLES& s) {
                             s.fogMode = fog;
                             AddUnit(s, 2, 0);
                         }});
    for (int alpha = -1; alpha <= 8; ++alpha)
        cases.push_back({"alpha function " + std::to_string(alpha), [=](DeviceStateGLES& s) {
                             s.alphaTestFunction = int8_t(alpha);
                         }});
    // Operations 0-9 in the plain form as one rgba statement (5, 8 and 9 read
    // the word as their third source, which falls back to vec4(1.0)).
    for (uint32_t op = 0; op <= 9; ++op)
    {
        const uint32_t word = Combiner(op, kTexture, kColor, kPrevious, kOneMinusColor);
        // The same word for colour and alpha is what makes the generator write a single rgba
        // statement.
        cases.push_back({"combiner operation " + std::to_string(op) + " rgba",
                         [=](DeviceStateGLES& s) { AddUnit(s, 2, 0, word, word); }});
    }
    for (uint32_t op = 0; op <= 4; ++op)
    {
        // The two words differ, so colour and alpha become separate statements. They sit on a
        // second unit, which gives the previous source a real unit result to read.
        const uint32_t colour = Combiner(op, kConstant, kAlpha, kVertexColor, kOneMinusAlpha);
        const uint32_t alpha = Combiner(op, kTexture, kAlpha, kPrevious, kColor);
        cases.push_back({"combiner operation " + std::to_string(op) + " rgb and alpha apart",
                         [=](DeviceStateGLES& s) {
                             AddUnit(s, 2, 0);
                             AddUnit(s, 4, 0, colour, alpha);
                         }});
    }
    // Function 2 is included although it has no form of its own: it logs an error and falls back
    // to lerp, and that text must compile too.
    for (uint32_t function : {0u, 1u, 2u, 3u})
    {
        for (uint32_t modifierBits : {0u, 1u})
        {
            // Modifier bits 0 select C's alpha and bits 1 select one minus its alpha.
            const uint32_t colour = Combiner3(function, kTexture, kPrevious, kConstant, modifierBits);
            const uint32_t alpha = Combiner3(function, kPrevious, kVertexColor, kTexture, modifierBits);
            cases.push_back({"three-operand function " + std::to_string(function) + " modifier bits " +
                                 std::to_string(modifierBits),
                             [=](DeviceStateGLES& s) { AddUnit(s, 2, 0, colour, alpha); }});
            cases.push_back({"three-operand function " + std::to_string(function) + " rgba",
                             [=](DeviceStateGLES& s) { AddUnit(s, 2, 0, colour, colour); }});
        }
    }
    // Operation 6 in the colour word assigns all four channels, and the modulate statement must
    // then still be able to overwrite alpha.
    cases.push_back({"dot3 colour, modulate alpha", [](DeviceStateGLES& s) {
                         AddUnit(s, 2, 0, Combiner(6, kTexture, kColor, kPrevious, kColor), kModulate);
                     }});
    // Here the alpha word is a dot3, which emits no statement, so alpha keeps what the colour
    // statement wrote.
    cases.push_back({"dot3 rgba colour, dot3 alpha", [](DeviceStateGLES& s) {
                         AddUnit(s, 2, 0, Combiner(7, kTexture, kColor, kPrevious, kColor),
                                 Combiner(6, kTexture, kColor, kConstant, kColor));
                     }});
    cases.push_back({"scale 2 and 4", [](DeviceStateGLES& s) {
                         AddUnit(s, 2, 0, Combiner(1, kTexture, kColor, kPrevious, kColor, 2),
                                 Combiner(2, kTexture, kAlpha, kPrevious, kAlpha, 4));
                     }});
    cases.push_back({"points", [](DeviceStateGLES& s) { s.currentTopology = 5; }});
    cases.push_back({"points with a texture and no vertex colours", [](DeviceStateGLES& s) {
                         s.currentTopology = 5;
                         s.vertexColorsPresent = 0;
                         AddUnit(s, 2, 0);
                     }});
    return cases;
}

// The parameter is the GLSL version, and it selects the caps, the context and the generated
// dialect together. It is already available while members are initialised, which the context
// relies on.
class FixedFunctionShaderMesaTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsOpen());
        // The generator reads this global setting and not the key, so it has to be set before the
        // first text is generated.
        GetGfxCaps().programsTakeConstantBuffers = GetParam() >= 300;
        GetGfxCaps().maxVertexAttributes = 16;
    }
    void TearDown() override { GetGfxCaps().ResetToDefaults(); }

    GlesTestContext m_Context{GetParam() >= 300 ? kEAGLRenderingAPIOpenGLES3 : kEAGLRenderingAPIOpenGLES2};
    DeviceStateGLES m_State;
    LogCapture m_Log; // unsupported sources and functions are logged on purpose
};

TEST_P(FixedFunctionShaderMesaTest, EveryStateCompilesAndLinks)
{
    for (const StateCase& item : CompileMatrix())
    {
        // The table functions set only the fields they care about, so without this reset, units
        // and lights from the previous state would leak into the next.
        ResetFixedFunctionState(m_State);
        item.set(m_State);
        // Comparing with an empty string makes a failure print the logs and source, and the loop
        // goes on so that one run lists every failing state.
        EXPECT_EQ("", CompileAndLink(KeyOf(m_State), GetParam(), m_Log)) << item.name;
    }
}

// The suffix gives readable test names, GLSL200 and GLSL300, in place of plain indices.
INSTANTIATE_TEST_SUITE_P(Versions, FixedFunctionShaderMesaTest, ::testing::Values(200, 300),
                         [](const ::testing::TestParamInfo<int>& info) { return "GLSL" + std::to_string(info.param); });
} // namespace
