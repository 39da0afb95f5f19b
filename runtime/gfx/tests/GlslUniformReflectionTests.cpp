// Uniform reflection against a driver whose uniform list the test writes:
// names no shader text can declare (gl_ names, names at the length limit),
// and the renderer-name search.
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlslUniformReflection.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// Fake GL entry points replace the driver, so that ReflectUniforms sees exactly the uniforms a
// test puts in gListed. A test fills that list, calls Reflect, and then compares the parameters
// with the locations recorded in gLocations and the sampler writes in gSamplerUnits. These are
// globals because GL entry points are plain functions with no context argument; the fixture
// empties them before each test. The renderer-name search at the end uses none of this and works
// on the shared GfxCaps.
struct ListedUniform
{
    std::string name;
    GLint size;
    GLenum type;
};

// The uniform list the fake driver reports, and the locations it hands out:
// each distinct name asked for gets the next location.
std::vector<ListedUniform> gListed;
// Doubles as a record of the queries: a name missing here was never asked for.
std::map<std::string, GLint> gLocations;
std::vector<std::pair<GLint, GLint>> gSamplerUnits;

void GL_APIENTRY FakeGetProgramiv(GLuint, GLenum name, GLint* value)
{
    *value = name == GL_ACTIVE_UNIFORMS ? GLint(gListed.size()) : 0;
}

void GL_APIENTRY FakeGetActiveUniform(GLuint, GLuint index, GLsizei bufferSize, GLsizei* length, GLint* size,
                                      GLenum* type, GLchar* name)
{
    const ListedUniform& uniform = gListed[index];
    // Cuts the name as GL does, keeping one byte for the terminator, which the reported length
    // leaves out.
    const size_t copied = std::min(uniform.name.size(), size_t(bufferSize - 1));
    std::memcpy(name, uniform.name.data(), copied);
    name[copied] = '\0';
    *length = GLsizei(copied);
    *size = uniform.size;
    *type = uniform.type;
}

GLint GL_APIENTRY FakeGetUniformLocation(GLuint, const GLchar* name)
{
    const auto found = gLocations.find(name);
    if (found != gLocations.end())
        return found->second;
    // Steps of ten (0, 10, 20) leave gaps, so a location computed as base plus element index would
    // not match the one handed out for that element. The size is read before the insertion below,
    // which makes the first location 0.
    const GLint location = GLint(gLocations.size()) * 10;
    gLocations[name] = location;
    return location;
}

void GL_APIENTRY FakeUniform1i(GLint location, GLint value) { gSamplerUnits.push_back({location, value}); }

class UniformReflectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Table.glGetProgramiv = FakeGetProgramiv;
        m_Table.glGetActiveUniform = FakeGetActiveUniform;
        m_Table.glGetUniformLocation = FakeGetUniformLocation;
        m_Table.glUniform1i = FakeUniform1i;
        m_Previous = gGLFunctions;
        // The table is a member of the fixture, so TearDown has to put the previous one back
        // before the fixture is destroyed.
        SetActiveGLFunctions(&m_Table);
        gListed.clear();
        gLocations.clear();
        gSamplerUnits.clear();
    }
    void TearDown() override { SetActiveGLFunctions(m_Previous); }

    // Returns parameter name to location, covering vectors and matrices alike; textures are
    // checked through m_Layout instead. Parameters with equal names would collapse into one entry.
    std::map<std::string, int> Reflect(bool bindSamplers)
    {
        ReflectUniforms(1, m_Layout, nullptr, bindSamplers);
        std::map<std::string, int> values;
        for (const GpuProgramParamLayout::ValueParam& param : m_Layout.GetValueParams())
            values[param.m_Name.GetName()] = param.m_Index;
        return values;
    }

    GLFunctions m_Table{};
    GLFunctions* m_Previous = nullptr;
    GpuProgramParamLayout m_Layout;
};

TEST_F(UniformReflectionTest, NamesTheDriverListsBecomeParameters)
{
    gListed = {
        {"gl_ModelViewMatrix", 1, GL_FLOAT_MAT4},      // aliased, but gl_ names are never reflected
        {"gl_DepthRange.near", 1, GL_FLOAT},
        {"_qorta_FogParams", 1, GL_FLOAT_VEC4},         // the fog variants locate these themselves
        {"_qorta_FogColor", 1, GL_FLOAT_VEC4},
        {"_glesLightSource[2].position", 1, GL_FLOAT_VEC4},
        {"_glesLightModel.ambient", 1, GL_FLOAT_VEC4},
        {"_Rotation", 1, GL_FLOAT_MAT2},                // no engine property has this type
        {"_Offsets", 3, GL_FLOAT_VEC2},                 // an array reported without "[0]"
        {"_Main", 1, GL_SAMPLER_2D},
    };
    const std::map<std::string, int> values = Reflect(true);
    // Built after Reflect because at() throws for a name that was never looked up. The array of
    // size 3 becomes one parameter per element: "_Offsets[1]" is the name queried and "_Offsets1"
    // the name stored.
    const std::map<std::string, int> expected = {
        {"qorta_LightPosition2", gLocations.at("_glesLightSource[2].position")},
        {"glstate_lightmodel_ambient", gLocations.at("_glesLightModel.ambient")},
        {"_Offsets0", gLocations.at("_Offsets[0]")},
        {"_Offsets1", gLocations.at("_Offsets[1]")},
        {"_Offsets2", gLocations.at("_Offsets[2]")},
    };
    EXPECT_EQ(expected, values);
    // The fog uniforms are skipped before any location query, not merely dropped from the result.
    EXPECT_FALSE(gLocations.count("_qorta_FogParams"));
    ASSERT_EQ(1u, m_Layout.GetTextureParams().size());
    // The one sampler is assigned texture unit 0, written to its own location.
    EXPECT_EQ((std::vector<std::pair<GLint, GLint>>{{gLocations.at("_Main"), 0}}), gSamplerUnits);
}

TEST_F(UniformReflectionTest, SamplersAreLeftAloneWithoutSamplerBinding)
{
    gListed = {{"_Main", 1, GL_SAMPLER_2D}, {"_Cube", 1, GL_SAMPLER_CUBE}};
    Reflect(false);
    EXPECT_TRUE(m_Layout.GetTextureParams().empty());
    EXPECT_TRUE(gSamplerUnits.empty());
}

TEST_F(UniformReflectionTest, ElementSuffixFitsAfterTheLongestName)
{
    // 1023 bytes is the most a 1024-byte name buffer returns; the element
    // suffix goes after it.
    const std::string longName(kUniformNameBufferSize - 1, 'n');
    // Also 1023 bytes, but with "[0]" as its last three, so the suffix has to be replaced for
    // later elements rather than appended.
    const std::string longArray = longName.substr(0, longName.size() - 3) + "[0]";
    gListed = {{longName, 12, GL_FLOAT_VEC4}, {longArray, 2, GL_FLOAT_MAT4}};
    const std::map<std::string, int> values = Reflect(true);
    // Twelve vector elements plus two matrix elements.
    EXPECT_EQ(14u, values.size());
    // The queried name is 1027 bytes here, four more than the driver's buffer can return.
    EXPECT_EQ(gLocations.at(longName + "[11]"), values.at(longName + "11"));
    const std::string base = longName.substr(0, longName.size() - 3);
    EXPECT_EQ(gLocations.at(base + "[1]"), values.at(base + "1"));
}

TEST(RendererNameSearch, FindsBytesFromTheStartPosition)
{
    GfxCaps& caps = GetGfxCaps();
    // The caps are shared by the whole process, so the name is put back at the end; the checks use
    // EXPECT, which lets the loop run on to that line after a failure.
    const std::string saved = caps.rendererName;
    caps.rendererName = "PowerVR SGX 543";
    struct Case
    {
        const char* needle;
        int start;
        int length;
        int expected;
    };
    // "PowerVR SGX 543" has 15 bytes, with SGX at 8 and 543 at 12. Only the given length of the
    // needle counts, so "5439" with length 3 matches at 12. An empty needle is found at 15, the
    // very end, but not at 16, and a negative start finds nothing.
    const Case cases[] = {
        {"SGX", 0, 3, 8},  {"SGX", 8, 3, 8},   {"SGX", 9, 3, -1}, {"sgx", 0, 3, -1}, {"543", 0, 3, 12},
        {"5439", 0, 3, 12}, {"", 15, 0, 15},   {"", 16, 0, -1},   {"P", -1, 1, -1},  {"543 ", 0, 4, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FindInRendererName(c.needle, c.start, c.length))
            << c.needle << " from " << c.start << " length " << c.length;
    caps.rendererName = saved;
}
} // namespace
