// GLSL programs on Mesa's software renderer: building from program text,
// attribute locations, the limits that make a program unusable, uniform
// reflection, applying values, the program binary cache and fixed-function
// program linking.
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/files/WholeFile.h"
#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/gles/FixedFunctionProgramGLES.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/gles/GlslShaderCompile.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"
#include "runtime/gfx/tests/GlesTestContext.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// One text holds both stages, each in its own #ifdef block. The cache tests build it repeatedly:
// the same text has to find the same cache file, and the text with one newline appended has to get
// another.
const char kSimpleProgram[] = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
)";

// The fragment stage discards and writes no gl_FragColor, so the text builds into a usable program
// but gives the fog patch nothing to work on.
const char kProgramWithoutColorOutput[] = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { discard; }
#endif
)";

// Turns "a/b/" into "a/b" and leaves an empty path empty. The view points into the argument, so a
// caller passing a temporary has to copy the result within the same expression.
std::string_view WithoutLastSlash(const EngineString& folder)
{
    std::string_view view(folder);
    if (!view.empty() && view.back() == '/')
        view.remove_suffix(1);
    return view;
}

// The program and the record its creation fills.
struct LinkedGlslProgram
{
    // Declared before the program so that it exists when the program's constructor fills it, and
    // is destroyed after the program.
    GpuProgramSetup setup;
    std::unique_ptr<GlslGpuProgramGLES> program;
    std::string console;

    // The capture surrounds the construction alone, so the text kept in console is what the build
    // printed. Tests search it for expected messages and attach it to failed assertions.
    explicit LinkedGlslProgram(const std::string& text)
    {
        ConsoleCapture capture;
        program = std::make_unique<GlslGpuProgramGLES>(text.c_str(), setup);
        console = capture.Finish();
    }
    // Dereferences the pointer unchecked, so a test has to establish that the build was usable
    // before it asks for the layout.
    GpuProgramParamLayout& Layout() { return *setup.GetParamLayout(); }
};

// Indexes the loose values by name; members of constant buffers are not in this list. The pointers
// lead into the layout, which has to outlive the map. If two values shared a name, the later one
// would win.
std::map<std::string, const GpuProgramParamLayout::ValueParam*> ValuesByName(const GpuProgramParamLayout& layout)
{
    std::map<std::string, const GpuProgramParamLayout::ValueParam*> values;
    for (const GpuProgramParamLayout::ValueParam& param : layout.GetValueParams())
        values[param.m_Name.GetName()] = &param;
    return values;
}

// Gives a test a current context, freshly read caps and no shader cache. Programs built as locals
// in a test body are destroyed before TearDown, while the context they belong to still exists.
class GlslProgramMesaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlesCapsState();
        // Api() is virtual and is called here rather than in a constructor, where the derived
        // class's answer could not be reached. The context also loads the GL table, so it has to
        // come before the caps are read.
        m_Context = std::make_unique<GlesTestContext>(Api());
        ASSERT_TRUE(m_Context->IsOpen());
        // The set-up makes the device's shader cache; tests that use one
        // choose their own folder.
        DeviceContainer::SetRoot(m_DeviceRoot.Path());
        ConsoleCapture quiet;
        if (Api() == kEAGLRenderingAPIOpenGLES2)
            InitGles20Caps(GetGfxCaps());
        else
            InitGles30Caps(GetGfxCaps());
        // Caps set-up may have turned binaries on. Without this line and the folder reset, a
        // program could be loaded from a file instead of being built from its text.
        GetGfxCaps().hasProgramBinaries = 0;
        ResetShaderCacheFolder();
        // Failure messages quote this name, and the expected lines in the tests contain it.
        SetCurrentLoadingShaderName("Test/Shader");
    }
    void TearDown() override
    {
        SetCurrentLoadingShaderName(nullptr);
        ResetShaderCacheFolder();
        // Released by hand so that the context's destructor, which clears the active GL table and
        // the extension tables, runs before the caps state is reset rather than after TearDown.
        m_Context.reset();
        ResetGlesCapsState();
        DeviceContainer::SetRoot("");
    }
    virtual EAGLRenderingAPI Api() const = 0;

    // Fetches a driver function by name. The cast is unchecked, so the type argument has to be the
    // PFNGL type belonging to that name.
    template<class Function>
    static Function Entry(const char* name)
    {
        return reinterpret_cast<Function>(LookupGLEntryPoint(name));
    }
    // Reads a uniform back from the driver. The count has to cover the whole uniform, 9 for a mat3
    // and 16 for a mat4, because glGetUniformfv writes all components without knowing the buffer's
    // size.
    static std::vector<float> UniformFloats(GLuint program, const char* name, int count)
    {
        // For an unknown name the location is -1 and GL writes nothing, so the -99 stays and the
        // comparison fails visibly instead of matching a stray zero.
        std::vector<float> values(size_t(count), -99.0f);
        Entry<PFNGLGETUNIFORMFVPROC>("glGetUniformfv")(program, GL().glGetUniformLocation(program, name),
                                                        values.data());
        return values;
    }
    static GLint UniformInt(GLuint program, const char* name)
    {
        // Sampler units start at 0, so a zero here would hide a failed query; -99 cannot be
        // mistaken for a unit.
        GLint value = -99;
        Entry<PFNGLGETUNIFORMIVPROC>("glGetUniformiv")(program, GL().glGetUniformLocation(program, name), &value);
        return value;
    }

    TemporaryFolder m_DeviceRoot;
    std::unique_ptr<GlesTestContext> m_Context;
};

class GlslProgramGles2Test : public GlslProgramMesaTest
{
protected:
    EAGLRenderingAPI Api() const override { return kEAGLRenderingAPIOpenGLES2; }
};

// Builds each text, in some cases with one device limit lowered, and compares usability and the
// printed message. A failed build still has to yield a program object that reports its kind.
TEST_F(GlslProgramGles2Test, ProgramTextBuildsOrIsMarkedUnsupported)
{
    struct Case
    {
        const char* what;
        std::string text;
        void (*adjustCaps)(GfxCaps&);
        bool usable;
        const char* printed; // a line the failure prints, or null
    };
    // In the attribute case _glesMultiTexCoord1 takes location 1 + 3 = 4, while a limit of 4
    // allows locations 0 to 3. In the sampler case three samplers meet a limit of two units. In
    // the nested case an inner #endif taken for the end of the vertex block would cut off main().
    const Case cases[] = {
        {"vertex and fragment blocks", kSimpleProgram, nullptr, true, nullptr},
        {"no vertex block: the common part alone fails",
         "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n", nullptr, false,
         "Warning: Creation of shader 'Test/Shader' failed."},
        {"nested #if stays in the vertex block",
         "#ifdef VERTEX\nattribute vec4 _glesVertex;\n#if 1\n#ifdef NOT_DEFINED\n#error never\n#endif\n#define "
         "SCALE 2.0\n#endif\nvoid main() { gl_Position = _glesVertex * SCALE; }\n#endif\n#ifdef FRAGMENT\nvoid main() "
         "{ gl_FragColor = vec4(1.0); }\n#endif\n",
         nullptr, true, nullptr},
        {"precision after the fragment's extension lines",
         "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n#ifdef "
         "FRAGMENT\n#extension GL_OES_standard_derivatives : enable\nvoid main() { gl_FragColor = "
         "vec4(dFdx(gl_FragCoord.x)); }\n#endif\n",
         nullptr, true, nullptr},
        {"vertex textures without vertex texture units",
         "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform sampler2D _Height;\nvoid main() { gl_Position = "
         "_glesVertex + texture2DLod(_Height, vec2(0.0), 0.0); }\n#endif\n#ifdef FRAGMENT\nvoid main() { "
         "gl_FragColor = vec4(1.0); }\n#endif\n",
         [](GfxCaps& caps) { caps.maxVertexTextureUnits = 0; }, false,
         "GLES20: vprog textures are used, but not supported."},
        {"more samplers than texture units",
         "#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n#ifdef "
         "FRAGMENT\nuniform sampler2D a;\nuniform sampler2D b;\nuniform sampler2D c;\nvoid main() { gl_FragColor = "
         "texture2D(a, vec2(0.0)) + texture2D(b, vec2(0.0)) + texture2D(c, vec2(0.0)); }\n#endif\n",
         [](GfxCaps& caps) { caps.maxTextureImageUnits = 2; }, false,
         "Warning: Shader 'Test/Shader' exceeds the number of texture image units, marking as unsupported."},
        {"a used attribute beyond the device's limit",
         "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord1;\nvarying vec4 t;\nvoid "
         "main() { t = _glesMultiTexCoord1; gl_Position = _glesVertex; }\n#endif\n#ifdef FRAGMENT\nvarying vec4 "
         "t;\nvoid main() { gl_FragColor = t; }\n#endif\n",
         [](GfxCaps& caps) { caps.maxVertexAttributes = 4; }, false,
         "Shader uses too many vertex attributes for this platform"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GfxCaps& caps = GetGfxCaps();
        // The caps are shared state and the cases change them in place, so the device's own limits
        // are kept here for the next case.
        const int units = caps.maxTextureImageUnits, vertexUnits = caps.maxVertexTextureUnits,
                  attributes = caps.maxVertexAttributes;
        if (c.adjustCaps != nullptr)
            c.adjustCaps(caps);
        LinkedGlslProgram built(c.text);
        // The limits matter during the build alone. They go back before the checks, so a failing
        // check cannot leave a lowered limit behind.
        caps.maxTextureImageUnits = units;
        caps.maxVertexTextureUnits = vertexUnits;
        caps.maxVertexAttributes = attributes;

        EXPECT_EQ(built.program->IsUsable(), c.usable) << built.console;
        EXPECT_EQ(GlslGpuProgramGLES::kProgramKind, built.program->GetProgramKind());
        // The low byte has to be 1 for unusable programs as well, so this check stands outside the
        // usable branch.
        EXPECT_EQ(1u, built.setup.m_ImplementationWord & 0xFF);
        if (c.printed != nullptr)
        {
            // Searched for as a part of the output, since the driver's own compile log may
            // surround the line.
            EXPECT_NE(built.console.find(c.printed), std::string::npos) << built.console;
        }
        if (c.usable)
        {
            EXPECT_NE(0u, built.program->GetGLProgram(0));
            EXPECT_NE(nullptr, built.setup.GetParamLayout());
        }
    }
}

// Slots and GL locations differ by two: location 5 is slot 7. Texture coordinate n takes location
// n + 3, and the tangent takes the first of slots 7 to 10 that no texture coordinate holds.
TEST_F(GlslProgramGles2Test, AttributesGetTheSchemeLocationsAndTheTangentTheFirstFreeSlot)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> texCoords; // declared and used besides vertex and tangent
        int tangentSlot;                    // -1: no tangent binding
    };
    // Texture coordinate 2 sits at location 2 + 3 = 5, which is slot 7, so the tangent moves to
    // slot 8 and location 6. Coordinates 2 to 5 fill locations 5 to 8, which are slots 7 to 10,
    // and leave no slot for it.
    const Case cases[] = {
        {"nothing else: slot 7", {}, 7},
        {"texcoords 0 and 1 feed slots 5 and 6: still 7", {"_glesMultiTexCoord0", "_glesMultiTexCoord1"}, 7},
        {"texcoord 2 holds location 5: slot 8", {"_glesMultiTexCoord2"}, 8},
        {"texcoords 2-5 hold slots 7-10: none",
         {"_glesMultiTexCoord2", "_glesMultiTexCoord3", "_glesMultiTexCoord4", "_glesMultiTexCoord5"}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string declarations = "attribute vec4 _glesVertex;\nattribute vec4 _glesTANGENT;\n";
        // Everything declared is added up and passed to the fragment stage. An attribute that does
        // not affect the output may be dropped by the linker, and its location would then read as
        // -1.
        std::string sum = "_glesTANGENT";
        for (const char* name : c.texCoords)
        {
            declarations += std::string("attribute vec4 ") + name + ";\n";
            sum += std::string(" + ") + name;
        }
        LinkedGlslProgram built("#ifdef VERTEX\n" + declarations + "varying vec4 t;\nvoid main() { t = " + sum +
                           "; gl_Position = _glesVertex; }\n#endif\n#ifdef FRAGMENT\nvarying vec4 t;\nvoid main() { "
                           "gl_FragColor = t; }\n#endif\n");
        // Usable in the last case too: a tangent without a slot loses its binding but does not
        // make the program fail.
        ASSERT_TRUE(built.program->IsUsable()) << built.console;
        const GLuint program = built.program->GetGLProgram(0);
        const ShaderChannelBinding& binding = *built.setup.GetChannelBinding();
        EXPECT_EQ(0, GL().glGetAttribLocation(program, "_glesVertex"));
        EXPECT_EQ(kShaderChannelVertex, binding.GetSourceForSlot(1));
        // The expected location comes from the last digit of the name: "_glesMultiTexCoord2" gives
        // 2 + 3 = 5.
        for (const char* name : c.texCoords)
            EXPECT_EQ(name[std::strlen(name) - 1] - '0' + 3, GL().glGetAttribLocation(program, name)) << name;
        // Looks through the four slots a tangent can take. If none of them is fed by it, the -1
        // remains and matches the case that expects no binding.
        int tangentSlot = -1;
        for (int slot = 7; slot <= 10; ++slot)
            if (binding.GetSourceForSlot(slot) == kShaderChannelTangent)
                tangentSlot = slot;
        EXPECT_EQ(c.tangentSlot, tangentSlot);
        // Without a binding the linker is free to choose the attribute's location, so there is
        // nothing to compare in that case.
        if (c.tangentSlot >= 0)
        {
            EXPECT_EQ(c.tangentSlot - 2, GL().glGetAttribLocation(program, "_glesTANGENT"));
        }
    }
}

// Covers how GL uniform names become layout names: array elements lose their brackets, a light
// model member gets its built-in name, and samplers go to a list of their own.
TEST_F(GlslProgramGles2Test, ReflectionNamesArraysAliasesAndSamplers)
{
    // The loops and sums keep the uniforms active, as inactive ones are not reflected. The vertex
    // stage uses 12 + 100 + 4 + 3 + 1 + 1 = 121 uniform vectors, just below the 128 that OpenGL ES
    // 2.0 guarantees, so there is little room for more.
    LinkedGlslProgram built(R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform vec4 weights[12];
uniform vec4 big[100];
uniform mat4 _Matrix;
uniform mat3 _Basis;
struct LightModel { vec4 ambient; };
uniform LightModel _glesLightModel;
uniform ivec2 _Counts;
varying vec4 v;
void main() {
    vec4 sum = _glesLightModel.ambient + vec4(_Basis[0], float(_Counts.y));
    for (int i = 0; i < 12; ++i) sum += weights[i];
    for (int i = 0; i < 100; ++i) sum += big[i];
    v = sum;
    gl_Position = _Matrix * _glesVertex;
}
#endif
#ifdef FRAGMENT
varying vec4 v;
uniform vec4 tint[1];
uniform sampler2D _MainTex;
uniform samplerCube _Cube;
uniform sampler2D _Detail;
void main() {
    gl_FragColor = v * tint[0] + texture2D(_MainTex, v.xy) + textureCube(_Cube, v.xyz) + texture2D(_Detail, v.xy);
}
#endif
)");
    ASSERT_TRUE(built.program->IsUsable()) << built.console;
    // An array that is too long is reported without making the program unusable; its elements are
    // cut off at 99, as the checks on big98 and big99 show.
    EXPECT_NE(built.console.find("GLSL: array sizes larger than 99 not supported"), std::string::npos);
    const GLuint program = built.program->GetGLProgram(0);
    const auto values = ValuesByName(built.Layout());

    for (int i = 0; i < 12; ++i)
    {
        // "weights[3]" in GL appears as "weights3" in the layout, with the element's own GL
        // location as its index.
        const std::string name = "weights" + std::to_string(i);
        ASSERT_TRUE(values.count(name)) << name;
        EXPECT_EQ(GL().glGetUniformLocation(program, ("weights[" + std::to_string(i) + "]").c_str()),
                  values.at(name)->m_Index)
            << name;
        EXPECT_EQ(4, values.at(name)->m_ColCount);
    }
    EXPECT_FALSE(values.count("weights12"));
    EXPECT_TRUE(values.count("big98"));
    EXPECT_FALSE(values.count("big99"));
    // An array of one element still gets its number, so the name is "tint0".
    ASSERT_TRUE(values.count("tint0"));
    EXPECT_EQ(GL().glGetUniformLocation(program, "tint[0]"), values.at("tint0")->m_Index);
    ASSERT_TRUE(values.count("glstate_lightmodel_ambient"));
    EXPECT_FALSE(values.count("_glesLightModel.ambient"));
    ASSERT_TRUE(values.count("_Matrix"));
    // The row count tells matrices from vectors: 4 for a mat4 and 3 for a mat3, while vectors and
    // scalars have 1. Code that packs values relies on this.
    EXPECT_EQ(4, values.at("_Matrix")->m_RowCount);
    ASSERT_TRUE(values.count("_Basis"));
    EXPECT_EQ(3, values.at("_Basis")->m_RowCount);
    ASSERT_TRUE(values.count("_Counts"));
    EXPECT_EQ(kShaderParamInt, values.at("_Counts")->m_Type);
    EXPECT_EQ(2, values.at("_Counts")->m_ColCount);

    // Samplers take units in the driver's order, whatever that order is.
    const auto& textures = built.Layout().GetTextureParams();
    ASSERT_EQ(3u, textures.size());
    // A sampler's place in the list, its index and the unit stored in the program have to be the
    // same number. The unit is already set after the build, before anything has been applied.
    for (size_t unit = 0; unit < textures.size(); ++unit)
    {
        const char* name = textures[unit].m_Name.GetName();
        SCOPED_TRACE(name);
        EXPECT_EQ(int(unit), textures[unit].m_Index);
        EXPECT_EQ(int(unit), UniformInt(program, name));
        // The dimension is 4 for a cube map and 2 for a plain 2D texture.
        EXPECT_EQ(std::strcmp(name, "_Cube") == 0 ? 4 : 2, textures[unit].m_Dimension);
    }
}

// Packs values in the form that applying expects, checks what arrived in the driver, then applies
// the same bytes again to see that unchanged vector and integer values are not sent twice.
TEST_F(GlslProgramGles2Test, AppliedValuesReachTheProgramOnceEach)
{
    LinkedGlslProgram built(R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 _Matrix;
uniform mat3 _Basis;
varying vec4 v;
void main() { v = vec4(_Basis[1], 1.0); gl_Position = _Matrix * _glesVertex; }
#endif
#ifdef FRAGMENT
varying vec4 v;
uniform vec4 _Color;
uniform int _Mode;
void main() { gl_FragColor = v * _Color * float(_Mode); }
#endif
)");
    ASSERT_TRUE(built.program->IsUsable()) << built.console;
    GpuProgramParamLayout& layout = built.Layout();
    // _Matrix, _Basis, _Color and _Mode. The order in which the driver lists them is not fixed, so
    // the buffer below is built by walking the layout; a fixed order could hand a matrix's bytes
    // to a vector.
    ASSERT_EQ(4u, layout.GetValueParams().size());

    // Packed in the layout's order: 16 bytes a vector, a count and 16 floats a matrix.
    std::vector<uint8_t> packed;
    // Appends raw bytes without padding. The two vectors and two matrices come to 2 * 16 + 2 * (4
    // + 64) = 168 bytes.
    auto put = [&packed](const void* data, size_t size) {
        packed.insert(packed.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    };
    for (const GpuProgramParamLayout::ValueParam& param : layout.GetValueParams())
    {
        const std::string name = param.m_Name.GetName();
        if (param.m_RowCount == 1)
        {
            // _Mode is an int in the shader but is packed as the float 3.0 and converted when
            // applied. It fills 16 bytes like a vec4, and the other three floats are not used.
            const float value[4] = {name == "_Mode" ? 3.0f : 0.25f, 0.5f, 0.75f, 1.0f};
            put(value, sizeof(value));
            continue;
        }
        // The count is 16 for the mat3 as well, because a matrix is packed as a full 4 x 4
        // whatever its size in the shader.
        const int32_t count = 16;
        float matrix[16];
        for (int i = 0; i < 16; ++i)
            matrix[i] = float(i);
        put(&count, sizeof(count));
        put(matrix, sizeof(matrix));
    }

    const GLuint program = built.program->GetGLProgram(0);
    // Created after the build, so the calls that building makes are not counted.
    GLCountingProxy counting(m_Context->Functions());
    EXPECT_EQ(0, ApplyGlslProgram(*built.program, layout, packed.data()));
    EXPECT_EQ(1, counting.Calls(kGLFunction_glUniform4fv));
    EXPECT_EQ(1, counting.Calls(kGLFunction_glUniform1iv));
    EXPECT_EQ(1, counting.Calls(kGLFunction_glUniformMatrix3fv));
    EXPECT_EQ(1, counting.Calls(kGLFunction_glUniformMatrix4fv));
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}), UniformFloats(program, "_Color", 4));
    EXPECT_EQ(3, UniformInt(program, "_Mode"));
    // The upper-left 3 x 3 of the column-major 4 x 4.
    EXPECT_EQ((std::vector<float>{0, 1, 2, 4, 5, 6, 8, 9, 10}), UniformFloats(program, "_Basis", 9));
    // The last of the 16 floats, which shows that the whole matrix arrived.
    EXPECT_EQ(15.0f, UniformFloats(program, "_Matrix", 16)[15]);

    counting.ResetCounts();
    ApplyGlslProgram(*built.program, layout, packed.data());
    // Both counts have to be zero for the sum to be zero. Matrix calls are left out, so the test
    // makes no statement about repeated matrices.
    EXPECT_EQ(0, counting.Calls(kGLFunction_glUniform4fv) + counting.Calls(kGLFunction_glUniform1iv));
}

// A fixed-function program is linked from two shaders that already exist. The test follows its
// attribute locations, sampler units and built-in values, and checks that destroying the program
// leaves the shaders alone.
TEST_F(GlslProgramGles2Test, FixedFunctionProgramLinksBindsSamplersAndAppliesBuiltins)
{
    const char vertex[] = "attribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\nvarying vec4 t;\nvoid "
                          "main() { t = _glesMultiTexCoord0; gl_Position = _glesVertex; }\n";
    const char fragment[] = "precision mediump float;\nvarying vec4 t;\nuniform vec4 _glesFFColor;\nuniform sampler2D "
                            "u_sampler0;\nuniform sampler2D u_sampler2;\nvoid main() { gl_FragColor = _glesFFColor * "
                            "texture2D(u_sampler0, t.xy) * texture2D(u_sampler2, t.xy); }\n";
    const GLuint vertexShader = GL().glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragmentShader = GL().glCreateShader(GL_FRAGMENT_SHADER);
    ASSERT_TRUE(CompileShaderSource(vertexShader, kGlslVertexShader, vertex));
    ASSERT_TRUE(CompileShaderSource(fragmentShader, kGlslFragmentShader, fragment));
    {
        // The inner block ends the program's life before the shaders are examined.
        FixedFunctionProgramGLES program(vertexShader, fragmentShader);
        const GLuint glProgram = program.GetProgram();
        ASSERT_NE(0u, glProgram);
        EXPECT_EQ(3, GL().glGetAttribLocation(glProgram, "_glesMultiTexCoord0"));
        EXPECT_EQ(0, UniformInt(glProgram, "u_sampler0"));
        // The unit comes from the number in the name, not from the order: u_sampler2 is the second
        // sampler here but gets unit 2, and unit 1 stays free.
        EXPECT_EQ(2, UniformInt(glProgram, "u_sampler2"));
        // The units are fixed at link time, so the samplers do not appear as texture parameters.
        EXPECT_TRUE(program.GetParamLayout().GetTextureParams().empty());

        BuiltinShaderParamValues builtins;
        // The four components differ, so a swapped or repeated component would show in the value
        // read back.
        builtins.SetVectorParam(kShaderVecFFColor, Vector4f(0.5f, 0.25f, 1.0f, 0.125f));
        ApplyFixedFunctionProgram(program, builtins, nullptr);
        EXPECT_EQ((std::vector<float>{0.5f, 0.25f, 1.0f, 0.125f}), UniformFloats(glProgram, "_glesFFColor", 4));
    }
    // The shaders belong to the caches that made them.
    GLint deleteStatus = -1;
    // A shader marked for deletion would report GL_TRUE, and one already gone would make the query
    // fail and leave the -1. Either would fail the check.
    GL().glGetShaderiv(vertexShader, GL_DELETE_STATUS, &deleteStatus);
    EXPECT_EQ(GL_FALSE, deleteStatus);
    GL().glDeleteShader(vertexShader);
    GL().glDeleteShader(fragmentShader);
}

// Each shader compiles on its own, but the varying is a vec4 in one and a vec3 in the other, which
// is found when they are linked. The error is logged and the program's name is 0.
TEST_F(GlslProgramGles2Test, FixedFunctionProgramThatDoesNotLinkIsZeroAndLogged)
{
    const GLuint vertexShader = GL().glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragmentShader = GL().glCreateShader(GL_FRAGMENT_SHADER);
    ASSERT_TRUE(CompileShaderSource(vertexShader, kGlslVertexShader,
                                    "varying vec4 a;\nvoid main() { a = vec4(1.0); gl_Position = a; }\n"));
    ASSERT_TRUE(CompileShaderSource(fragmentShader, kGlslFragmentShader,
                                    "precision mediump float;\nvarying vec3 a;\nvoid main() { gl_FragColor = "
                                    "vec4(a, 1.0); }\n"));
    ConsoleCapture capture;
    FixedFunctionProgramGLES program(vertexShader, fragmentShader);
    EXPECT_EQ(0u, program.GetProgram());
    EXPECT_NE(capture.Finish().find("-------- GLSL error: "), std::string::npos);
    GL().glDeleteShader(vertexShader);
    GL().glDeleteShader(fragmentShader);
}

// PrepareFogVariant returns the variant to draw with: the requested mode if its patched program
// exists, otherwise 0, the program without fog. Both a success and a failure are remembered for
// each mode.
TEST_F(GlslProgramGles2Test, FogVariantsArePatchedOnceAndUnpatchableOnesFallBackToVariantZero)
{
    LinkedGlslProgram built(kSimpleProgram);
    ASSERT_TRUE(built.program->IsUsable()) << built.console;
    GlslGpuProgramGLES& program = *built.program;
    ShaderChannelBinding& binding = *built.setup.GetChannelBinding();
    // Mode 0 means no fog, and -1 and 4 lie outside the modes 1 to 3. They all fall back to
    // variant 0.
    for (int mode : {0, -1, 4})
        EXPECT_EQ(0, PrepareFogVariant(program, mode, built.Layout(), binding, 0)) << mode;
    for (int mode : {1, 2, 3})
    {
        SCOPED_TRACE(mode);
        ConsoleCapture first;
        EXPECT_EQ(mode, PrepareFogVariant(program, mode, built.Layout(), binding, 0));
        EXPECT_EQ("", first.Finish());
        EXPECT_FALSE(program.HasPatchFailed(mode));
        EXPECT_NE(0u, program.GetGLProgram(mode));
        // The patched variant is a separate GL program; variant 0 stays as it was.
        EXPECT_NE(program.GetGLProgram(0), program.GetGLProgram(mode));
        // The second request has to return this same GL name; a new link would normally produce
        // another.
        const uint32_t linked = program.GetGLProgram(mode);
        EXPECT_EQ(mode, PrepareFogVariant(program, mode, built.Layout(), binding, 0));
        EXPECT_EQ(linked, program.GetGLProgram(mode)) << "made once";
    }

    // A fragment text without a colour output cannot take fog.
    LinkedGlslProgram unpatchable(kProgramWithoutColorOutput);
    ASSERT_TRUE(unpatchable.program->IsUsable()) << unpatchable.console;
    ShaderChannelBinding& unpatchableBinding = *unpatchable.setup.GetChannelBinding();
    for (int mode : {1, 2, 3})
    {
        SCOPED_TRACE(mode);
        ConsoleCapture first;
        EXPECT_EQ(0, PrepareFogVariant(*unpatchable.program, mode, unpatchable.Layout(), unpatchableBinding, 0));
        EXPECT_NE(first.Finish().find("failed to patch fog code into shader"), std::string::npos);
        // The failure is kept for each mode, so all three modes report it once. Without that
        // memory the patch would be tried and logged again on later requests.
        EXPECT_TRUE(unpatchable.program->HasPatchFailed(mode));
        EXPECT_EQ(0u, unpatchable.program->GetGLProgram(mode));
        // A variant that failed is never tried again.
        ConsoleCapture second;
        EXPECT_EQ(0, PrepareFogVariant(*unpatchable.program, mode, unpatchable.Layout(), unpatchableBinding, 0));
        EXPECT_EQ("", second.Finish());
    }

    // Empty text gives a program that counts as usable but has no GL program. Preparing fog and
    // applying values both return 0 for it, and the null buffer shows that applying reads no
    // values.
    GpuProgramSetup emptySetup;
    GlslGpuProgramGLES empty("", emptySetup);
    EXPECT_TRUE(empty.IsUsable());
    EXPECT_EQ(0u, empty.GetGLProgram(0));
    EXPECT_EQ(0, PrepareFogVariant(empty, 1, built.Layout(), binding, 0));
    EXPECT_EQ(0, ApplyGlslProgram(empty, built.Layout(), nullptr));
}

// Turns the program binary cache back on after the base set-up has switched it off, in a folder of
// its own under m_Root.
class GlslBinaryCacheTest : public GlslProgramGles2Test
{
protected:
    void SetUp() override
    {
        GlslProgramGles2Test::SetUp();
        // The flag takes the set-up's result, so binaries are used only if the folder could be
        // made and the driver supports them.
        GetGfxCaps().hasProgramBinaries = SetUpShaderCacheAt(m_Root.Path());
        ASSERT_TRUE(GetGfxCaps().hasProgramBinaries) << "Mesa keeps program binaries";
    }
    void TearDown() override
    {
        GetGfxCaps().hasProgramBinaries = 0;
        GlslProgramGles2Test::TearDown();
    }
    // The cache folder's files and their sizes.
    std::map<std::string, int> CacheFiles() const
    {
        // The entries carry their full path, so they can be passed to the size query directly, and
        // a test has to cut off the folder to get the bare name.
        EnginePathSet entries;
        ListDirectoryEntries(ShaderCacheFolder(), entries);
        std::map<std::string, int> files;
        for (const EngineString& entry : entries)
            files[std::string(entry)] = FileSizeOfPath(entry);
        return files;
    }
    TemporaryFolder m_Root;
};

// The first program is destroyed before the second is built, so the file is the one thing that can
// carry the result over. The second build must neither compile nor link.
TEST_F(GlslBinaryCacheTest, SecondBuildLinksFromTheFileWithoutCompiling)
{
    {
        LinkedGlslProgram first(kSimpleProgram);
        ASSERT_TRUE(first.program->IsUsable()) << first.console;
    }
    const std::map<std::string, int> files = CacheFiles();
    ASSERT_EQ(1u, files.size());
    const std::string path = files.begin()->first;
    const std::string fileName = path.substr(path.rfind('/') + 1);
    // A digest, never shader text.
    EXPECT_EQ(32u, fileName.size());
    EXPECT_EQ(std::string::npos, fileName.find_first_not_of("0123456789abcdef")) << fileName;
    // The file starts with a four-byte format word, so anything longer than 4 also holds some of
    // the binary.
    EXPECT_GT(files.begin()->second, 4);

    GLCountingProxy counting(m_Context->Functions());
    LinkedGlslProgram second(kSimpleProgram);
    ASSERT_TRUE(second.program->IsUsable()) << second.console;
    EXPECT_EQ(0, counting.Calls(kGLFunction_glCompileShader));
    EXPECT_EQ(0, counting.Calls(kGLFunction_glLinkProgram));
    // Attribute locations and reflection have to work for a program loaded from a binary just as
    // for one linked from text.
    EXPECT_EQ(0, GL().glGetAttribLocation(second.program->GetGLProgram(0), "_glesVertex"));
    const auto values = ValuesByName(second.Layout());
    EXPECT_TRUE(values.count("_Color"));

    // A program with other text has its own file.
    LinkedGlslProgram other(std::string(kSimpleProgram) + "\n");
    EXPECT_EQ(2u, CacheFiles().size());
}

// Whatever the file holds, the program has to be built from its text and the file replaced by a
// good one. Each case therefore starts from a file repaired by the case before it.
TEST_F(GlslBinaryCacheTest, DamagedOrShortFileIsRebuiltAndRewritten)
{
    {
        LinkedGlslProgram first(kSimpleProgram);
        ASSERT_TRUE(first.program->IsUsable());
    }
    const std::string path = CacheFiles().begin()->first;
    // The size of a good file for this text, used below to recognise that the bad one has been
    // replaced.
    const int goodSize = CacheFiles().begin()->second;
    struct Case
    {
        const char* what;
        std::string contents;
        off_t sparseSize; // the file is stretched (sparse) to this size when not 0
    };
    const Case cases[] = {
        {"a foreign binary", std::string("\x01\x02\x03\x04", 4) + std::string(64, 'x'), 0},
        {"three bytes: no format word", std::string("\x01\x02\x03", 3), 0},
        {"empty", std::string(), 0},
        // Read whole, it would exhaust memory before the driver could refuse it.
        {"a terabyte", std::string("\x01\x02\x03\x04", 4), off_t(1) << 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteBufferToFile(path, c.contents.data(), c.contents.size()));
        if (c.sparseSize != 0)
        {
            // Here truncate lengthens the file. The added range is a hole that takes up no disk
            // space, so the file claims 2^40 bytes at almost no cost.
            ASSERT_EQ(0, truncate(path.c_str(), c.sparseSize));
        }
        GLCountingProxy counting(m_Context->Functions());
        LinkedGlslProgram rebuilt(kSimpleProgram);
        EXPECT_TRUE(rebuilt.program->IsUsable()) << rebuilt.console;
        // One compile for each stage shows that the binary was refused and the text used instead.
        EXPECT_EQ(2, counting.Calls(kGLFunction_glCompileShader));
        // An equal size shows that the file was replaced as a whole; writing over its start would
        // leave the terabyte length in place.
        EXPECT_EQ(goodSize, FileSizeOfPath(path));
    }
}

// The neighbour lies in the cache root, next to the folder that is cleared. It has to survive, and
// the cleared folder itself has to remain.
TEST_F(GlslBinaryCacheTest, ClearingEmptiesOnlyTheFolderItSetUp)
{
    m_Root.WriteFile("neighbour", "kept");
    {
        LinkedGlslProgram built(kSimpleProgram);
    }
    ASSERT_EQ(1u, CacheFiles().size());
    const EngineString folder = ShaderCacheFolder();

    // A failed set-up keeps the folder and chooses no other.
    EXPECT_FALSE(SetUpShaderCacheAt(""));
    EXPECT_EQ(folder, ShaderCacheFolder());
    ClearShaderCache();
    EXPECT_TRUE(IsExistingDirectory(folder));
    EXPECT_TRUE(CacheFiles().empty());
    EXPECT_TRUE(IsExistingFile(m_Root / "neighbour"));

    GLCountingProxy counting(m_Context->Functions());
    LinkedGlslProgram rebuilt(kSimpleProgram);
    // Two compiles show that the next build found no binary to load.
    EXPECT_EQ(2, counting.Calls(kGLFunction_glCompileShader));
}

TEST_F(GlslBinaryCacheTest, ClearingFollowsNoLinks)
{
    // Links planted in the folder, and the folder itself swapped for a link:
    // clearing removes the links and never what they point at.
    TemporaryFolder outside;
    outside.WriteFile("precious", "kept");
    // With a slash at the end, lstat would follow a link to its target and symlink could not
    // create one at that path.
    const std::string folder = std::string(WithoutLastSlash(ShaderCacheFolder()));
    struct Case
    {
        const char* what;
        std::string link;
    };
    const Case cases[] = {
        {"link to a folder inside", folder + "/elsewhere"},
        {"link to a file inside", folder + "/file"},
        {"the folder itself", folder},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.link == folder)
        {
            // The real folder has to go first, since symlink does not replace an existing path.
            ASSERT_TRUE(DeleteTreeAtPath(folder) == 0);
        }
        // One case points at a file and the others at the outside folder, so a recursive delete
        // through either kind of link would destroy "precious".
        const std::string target = c.link == folder + "/file" ? outside / "precious" : outside.Path();
        ASSERT_EQ(0, symlink(target.c_str(), c.link.c_str()));
        ClearShaderCache();
        EXPECT_TRUE(IsExistingFile(outside / "precious"));
        EXPECT_TRUE(IsExistingDirectory(folder));
        struct stat status;
        // lstat looks at the path itself, where a check that follows links would accept a link to
        // a folder as a folder.
        ASSERT_EQ(0, lstat(folder.c_str(), &status));
        EXPECT_TRUE(S_ISDIR(status.st_mode)) << "the folder is a real folder again";
        EXPECT_TRUE(CacheFiles().empty());
    }
}

// Adds nothing to the cache fixture except a suite name of its own, by which a test filter can
// select it.
class GlslShaderCacheConcurrencyTest : public GlslBinaryCacheTest
{
};

// Runs clearing in a tight loop against repeated set-up on the context's thread. Set-up has to
// succeed in all rounds, and the path made afterwards has to lie under the root just chosen,
// whatever the other thread is doing.
TEST_F(GlslShaderCacheConcurrencyTest, ScriptClearsWhileTheDeviceSetsUp)
{
    // Device creation sets the folder up on the thread owning the context
    // while a script clears it from the main thread.
    TemporaryFolder otherRoot;
    std::atomic<bool> done{false};
    std::thread script([&] {
        while (!done.load())
            ClearShaderCache();
    });
    for (int round = 0; round < 2000; ++round)
    {
        // Changing roots makes the folder's path change while the other thread may be using it; a
        // single root would leave that out.
        const std::string& root = round % 2 == 0 ? otherRoot.Path() : m_Root.Path();
        // The checks in this loop must not be ASSERTs. Those return from the test at once, and
        // destroying a thread that has not been joined ends the process.
        EXPECT_TRUE(SetUpShaderCacheAt(root));
        const EngineString path = ProgramBinaryPath("vertex", "fragment");
        EXPECT_EQ(0u, path.find(root.c_str())) << path;
    }
    done = true;
    script.join();
    ClearShaderCache();
    // Round 1999 is odd, so m_Root was the last root chosen, and its folder has to exist after the
    // final clearing.
    EXPECT_TRUE(IsExistingDirectory(m_Root / "QortaShaderCache"));
}

// Set-up refuses an empty root, certain renderers and a driver without the program binary entry
// point. After a refusal no folder is chosen, so clearing has nothing to act on.
TEST_F(GlslProgramGles2Test, ShaderCacheSetUpRefusals)
{
    TemporaryFolder root;
    struct Case
    {
        const char* what;
        const char* renderer;
        std::string cacheRoot;
        bool usable;
    };
    // A copy, because the cases overwrite the caps' renderer name while their pointers still refer
    // to the original text, which is also put back at the end.
    const std::string llvmpipe = GetGfxCaps().rendererName;
    const Case cases[] = {
        {"Mesa with a cache root", llvmpipe.c_str(), root.Path(), true},
        {"no temporary-cache path", llvmpipe.c_str(), "", false},
        {"GC1000 renderer", "Vivante GC1000 core", root.Path(), false},
        {"Immersion renderer", "Immersion.16", root.Path(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A refused set-up keeps the folder chosen earlier, so without this reset a refusal after
        // the first case would still show a folder.
        ResetShaderCacheFolder();
        GetGfxCaps().rendererName = c.renderer;
        EXPECT_EQ(c.usable, SetUpShaderCacheAt(c.cacheRoot));
        EXPECT_EQ(c.usable, !ShaderCacheFolder().empty());
        if (c.usable)
        {
            EXPECT_EQ(root / "QortaShaderCache/", std::string(ShaderCacheFolder()));
            EXPECT_TRUE(IsExistingDirectory(root / "QortaShaderCache"));
        }
        // Nothing set up: clearing touches nothing, least of all the root.
        if (!c.usable)
            ClearShaderCache();
        // An empty root joined to the folder name would give a path at the top of the file system.
        EXPECT_FALSE(IsExistingDirectory("/QortaShaderCache"));
    }
    GetGfxCaps().rendererName = llvmpipe;

    // Without the driver's program binary entry points.
    ResetShaderCacheFolder();
    // The extension table is shared, so the entry is put back after the check. The check is an
    // EXPECT, which lets the test go on to that line even when it fails.
    void* saved = gActiveGlesExtensionTable->entries[kGlesProgramBinary];
    gActiveGlesExtensionTable->entries[kGlesProgramBinary] = nullptr;
    EXPECT_FALSE(SetUpShaderCacheAt(root.Path()));
    gActiveGlesExtensionTable->entries[kGlesProgramBinary] = saved;
}

// Here the root is not passed in but derived from the device container: its Library/Caches folder
// holds the cache.
TEST_F(GlslProgramGles2Test, ShaderCacheUnderTheTemporaryCachePath)
{
    TemporaryFolder scratch;
    // A plain file, so no folder can be created beneath it and the second case has no caches path.
    scratch.WriteFile("file", "");
    struct Case
    {
        const char* what;
        std::string deviceRoot;
        bool usable;
    };
    const Case cases[] = {
        {"device caches folder", scratch / "device", true},
        // The caches folder cannot be made under a file: the path is empty.
        {"no caches folder", scratch / "file/device", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ResetShaderCacheFolder();
        DeviceContainer::SetRoot(c.deviceRoot);
        EXPECT_EQ(c.usable, SetUpShaderCache());
        if (c.usable)
        {
            EXPECT_EQ(c.deviceRoot + "/Library/Caches/QortaShaderCache/", std::string(ShaderCacheFolder()));
        }
    }
    DeviceContainer::SetRoot("");
}

class GlslProgramGles3Test : public GlslProgramMesaTest
{
protected:
    EAGLRenderingAPI Api() const override { return kEAGLRenderingAPIOpenGLES3; }
};

// Both stages carry their own #version line, which GLSL wants ahead of all other code, although
// the text itself starts with an #ifdef. Uniforms in a block go to a constant buffer, and the
// loose one stays among the ordinary values.
TEST_F(GlslProgramGles3Test, VersionThreeHundredTextWithUniformBlocks)
{
    LinkedGlslProgram built(R"(
#ifdef VERTEX
#version 300 es
in vec4 _glesVertex;
layout(std140) uniform PerDraw { mat4 _World; vec4 _Tint; };
uniform vec4 _Loose;
out vec4 v;
void main() { v = _Tint + _Loose; gl_Position = _World * _glesVertex; }
#endif
#ifdef FRAGMENT
#version 300 es
in vec4 v;
out vec4 color;
void main() { color = v; }
#endif
)");
    ASSERT_TRUE(built.program->IsUsable()) << built.console;
    const GpuProgramParamLayout& layout = built.Layout();
    ASSERT_EQ(1u, layout.GetConstantBuffers().size());
    const GpuProgramParamLayout::ConstantBuffer& buffer = layout.GetConstantBuffers()[0];
    EXPECT_STREQ("PerDraw", buffer.m_Name.GetName());
    // In std140 a mat4 takes four columns of 16 bytes, 64 in all, and the vec4 after it takes 16
    // more, giving 80.
    EXPECT_EQ(80, buffer.m_Size);
    EXPECT_EQ(0, buffer.m_BindIndex);
    std::map<std::string, int> offsets;
    // Within a constant buffer m_Index is a byte offset, so _Tint has 64, the size of the matrix
    // before it. For a loose uniform the same field holds the GL location.
    for (const GpuProgramParamLayout::ValueParam& param : buffer.m_ValueParams)
        offsets[param.m_Name.GetName()] = param.m_Index;
    EXPECT_EQ((std::map<std::string, int>{{"_World", 0}, {"_Tint", 64}}), offsets);
    const auto values = ValuesByName(layout);
    ASSERT_TRUE(values.count("_Loose"));
    EXPECT_EQ(GL().glGetUniformLocation(built.program->GetGLProgram(0), "_Loose"), values.at("_Loose")->m_Index);
}
} // namespace
