// A GLSL program's parameters as the OpenGL ES 2.0 device prepares them for a
// sub-program index (a fog variant), and a renderer's per-draw values
// (AssignPropertyBlock) reaching that program, read back from Mesa.
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/FastPropertyName.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/TexturePropertyEntry.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/tests/GfxDeviceGLES20TestFixture.h"
#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/PropertySheet.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// The sample points lie well inside each half, away from the edge at x = 0 where the drawn quad
// ends.
const int kLeft = 4;
const int kRight = 12;
const int kMiddle = 8;

// Colour from _Color times _MainTex; _Offset moves the vertices first.
const char kTintedTextureProgram[] = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Offset;
varying vec2 uv;
void main() { uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * (_Offset * _glesVertex); }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform sampler2D _MainTex;
varying vec2 uv;
void main() { gl_FragColor = _Color * texture2D(_MainTex, uv); }
#endif
)";

// With no texture and no offset, the output is exactly _Color, so any change in the pixel comes
// from fog or from the value that was set.
const char kColorProgram[] = R"(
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

// The fog patcher looks for the output by its usual spelling: this one
// draws, but takes no fog.
const char kColorProgramWithoutFogPlace[] = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { gl_FragData[ 0 ] = _Color; }
#endif
)";

// Builds a program from one text that holds both stages. setup is declared first, so it outlives
// the program built with it.
struct BuiltProgram
{
    GpuProgramSetup setup;
    std::unique_ptr<GlslGpuProgramGLES> program;

    explicit BuiltProgram(const char* text)
    {
        // The shader name is global state that is set only while the constructor runs, then
        // cleared so that later loads do not carry it.
        SetCurrentLoadingShaderName("Test/Parameters");
        ConsoleCapture quiet;
        program = std::make_unique<GlslGpuProgramGLES>(text, setup);
        SetCurrentLoadingShaderName(nullptr);
    }
};

// A renderer's property block as scripts fill it.
struct Block
{
    // Each entry's offset is an index into values, so the two vectors must grow together.
    std::vector<GfxPropertyBlockEntry> entries;
    std::vector<float> values;

    // The offset is taken before the words are appended, so it points at the entry's first word. A
    // vector followed by a texture gets offsets 0 and 4. Returning the block lets calls be
    // chained.
    Block& Add(const char* name, int rows, int columns, int texDim, std::initializer_list<float> words)
    {
        GfxPropertyBlockEntry entry = {};
        entry.name = FastPropertyName(name).index;
        entry.rowCount = uint8_t(rows);
        entry.colCount = uint8_t(columns);
        entry.texDim = uint8_t(texDim);
        entry.arraySize = 1;
        entry.offset = int32_t(values.size());
        entries.push_back(entry);
        values.insert(values.end(), words);
        return *this;
    }
    Block& Vector(const char* name, float x, float y, float z, float w) { return Add(name, 1, 4, 0, {x, y, z, w}); }
    Block& Matrix(const char* name, const Matrix4x4f& m)
    {
        // Add gets no words here: it records the entry at the current end of values, and the 16
        // floats appended next land exactly at that offset.
        Add(name, 4, 4, 0, {});
        values.insert(values.end(), m.GetPtr(), m.GetPtr() + 16);
        return *this;
    }
    Block& Texture(const char* name, int textureID)
    {
        float word = 0.0f;
        // The id's bits are copied into the float slot, not converted to a float value, so the
        // same integer can be read back from those bits.
        std::memcpy(&word, &textureID, sizeof(word));
        return Add(name, 1, 1, kTexDim2D, {word});
    }
    // The view only points into the two vectors. It holds while the block lives and nothing more
    // is added, since growth may move their storage.
    GfxPropertyBlockView View() const
    {
        GfxPropertyBlockView view;
        view.entries = entries.data();
        view.entryCount = int(entries.size());
        view.values = values.data();
        view.valueCount = int(values.size());
        return view;
    }
};

// Relies on a new matrix being the identity. The shader multiplies the matrix by a column vector,
// so element (0, 3) is added to x.
Matrix4x4f Translation(float x)
{
    Matrix4x4f m;
    m.Get(0, 3) = x;
    return m;
}
} // namespace

// Keeps a list of the parameters and textures a test makes, so that a test which stops at a fatal
// assertion still has them released.
class GfxDeviceGLES20ProgramParametersTest : public GfxDeviceGLES20Test
{
protected:
    // These releases go through the device, so they must come before the base TearDown.
    void TearDown() override
    {
        for (GpuProgramParameters* parameters : m_Parameters)
            Device().ReleaseProgramParameters(parameters);
        for (int textureID : m_Textures)
            Device().FreeDeviceTexture(textureID);
        GfxDeviceGLES20Test::TearDown();
    }

    // A 1 x 1 texture of one colour under a new texture id.
    int SolidTexture(uint8_t r, uint8_t g, uint8_t b)
    {
        const uint8_t texel[] = {r, g, b, 255};
        GLuint name = 0;
        GL().glGenTextures(1, &name);
        GL().glBindTexture(GL_TEXTURE_2D, name);
        GL().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        const int textureID = Device().MakeTextureID();
        // Ties the device's texture id to the GL texture made above. This comes before
        // ApplyTextureParams, which is given only the id.
        TextureIdMap::Update(textureID, name);
        Device().ApplyTextureParams(textureID, kTexDim2D, kTexFilterNearest, 1, 1, false, 0);
        m_Textures.push_back(textureID);
        return textureID;
    }

    // The pointer is recorded before the cast, so it is released even if it turns out to be
    // another type. The result is null when the device gives nothing or the type differs.
    ProgramParametersGLES* Prepare(GlslGpuProgramGLES& program, int subProgram)
    {
        GpuProgramParameters* parameters = Device().PrepareProgramParameters(&program, subProgram);
        if (parameters != nullptr)
            m_Parameters.push_back(parameters);
        return dynamic_cast<ProgramParametersGLES*>(parameters);
    }

    // Binds the program with its parameters and the material's values, as a
    // shader pass does on a device that gathers them itself.
    void Bind(GlslGpuProgramGLES& program, const ProgramParametersGLES& parameters, const Tintwork::PropertySheet& sheet)
    {
        // Only the vertex slot is filled, because one GLSL program carries both stages; the other
        // slots stay null.
        GpuProgram* programs[kShaderStageCount] = {};
        const GpuProgramParameters* params[kShaderStageCount] = {};
        programs[kShaderStageVertex] = &program;
        params[kShaderStageVertex] = &parameters;
        Device().SetShadersMainThread(programs, params, &sheet);
    }

    // Two triangles over the left half of the target, at depth z.
    void DrawLeftHalf(float z = 0.0f)
    {
        // Six vertices with two coordinates each, all at the texture's centre.
        const std::vector<float> uvs(12, 0.5f);
        DrawTriangles(Quad(-1, -1, 0, 1, z), nullptr, uvs.data());
    }

    std::vector<GpuProgramParameters*> m_Parameters;
    std::vector<int> m_Textures;
};

TEST_F(GfxDeviceGLES20ProgramParametersTest, PerRendererValuesOverrideTheMaterialForOneDraw)
{
    BuiltProgram built(kTintedTextureProgram);
    ASSERT_TRUE(built.program->IsUsable());
    ProgramParametersGLES* parameters = Prepare(*built.program, 0);
    ASSERT_NE(nullptr, parameters);

    const int white = SolidTexture(255, 255, 255);
    const int green = SolidTexture(0, 255, 0);
    Tintwork::PropertySheet material;
    material.SetVectorProperty(FastPropertyName("_Color"), Vector4f(1, 1, 0, 1).GetPtr());
    // White leaves _Color unchanged in the shader's product, so the material alone draws yellow.
    material.SetTextureFromID(FastPropertyName("_MainTex"), white, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f);
    const Matrix4x4f identity;
    // The identity keeps the quad on the left, which is the state the matrix case departs from.
    material.SetFloatArray(FastPropertyName("_Offset"), 16, identity.GetPtr());

    const Pixel kYellow = {255, 255, 0, 255};
    const Pixel kBlack = {0, 0, 0, 255};
    Block outside;
    outside.Vector("_Color", 0, 0, 1, 1);
    // The entry now claims words 2 to 5 of a block that holds only words 0 to 3.
    outside.entries[0].offset = 2; // its four words would run past the two left

    struct Case
    {
        const char* name;
        Block block;
        Pixel left;
        Pixel right;
    };
    // A lone float sets red and leaves the other components at 0, alpha included, hence {255, 0,
    // 0, 0}. Moving the quad by 1 takes x from -1..0 to 0..1, so the two halves swap colours.
    // Yellow times the green texture leaves (0, 1, 0). Entries whose name, shape or range does not
    // fit are passed over, and the material shows.
    const Case cases[] = {
        {"no values: the material's", Block(), kYellow, kBlack},
        {"vector", Block().Vector("_Color", 0, 0, 1, 1), {0, 0, 255, 255}, kBlack},
        {"a float fills the first component", Block().Add("_Color", 1, 1, 0, {1.0f}), {255, 0, 0, 0}, kBlack},
        {"matrix", Block().Matrix("_Offset", Translation(1.0f)), kBlack, kYellow},
        {"texture", Block().Texture("_MainTex", green), {0, 255, 0, 255}, kBlack},
        {"a name the program lacks", Block().Vector("_Other", 0, 0, 1, 1), kYellow, kBlack},
        {"a matrix under a vector's name", Block().Matrix("_Color", Translation(1.0f)), kYellow, kBlack},
        {"a texture under a name without a sampler", Block().Texture("_Color", green), kYellow, kBlack},
        {"words past the values", outside, kYellow, kBlack},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bind(*built.program, *parameters, material);
        // Assigned after the material is bound, so that it overrides it. The Clear in between must
        // not use the values up, since they are meant for the next draw.
        Device().AssignPropertyBlock(c.block.View());
        Clear(0, 0, 0, 1);
        DrawLeftHalf();
        EXPECT_TRUE(PixelNear(ReadPixel(kLeft, kMiddle), c.left, 1));
        EXPECT_TRUE(PixelNear(ReadPixel(kRight, kMiddle), c.right, 1));
        // The queue has to be empty even when no entry could be applied, or the leftovers would
        // reach a later draw.
        EXPECT_TRUE(Device().GetPropertyBlockQueue().IsEmpty());

        // The values were for that draw: the next one shows the material.
        Clear(0, 0, 0, 1);
        // There is no new Bind here, so the draw itself has to bring back the material's values.
        DrawLeftHalf();
        EXPECT_TRUE(PixelNear(ReadPixel(kLeft, kMiddle), kYellow, 1));
        EXPECT_TRUE(PixelNear(ReadPixel(kRight, kMiddle), kBlack, 1));
    }
}

TEST_F(GfxDeviceGLES20ProgramParametersTest, FixedFunctionDrawsUseUpThePerRendererValues)
{
    // No program is bound in this test. The block asks for blue and the constant colour is green,
    // so a green pixel shows that the block had no effect on the draw.
    Device().AssignPropertyBlock(Block().Vector("_Color", 0, 0, 1, 1).View());
    ASSERT_FALSE(Device().GetPropertyBlockQueue().IsEmpty());
    Device().ApplyConstantColor(ColorRGBAf(0, 1, 0, 1));
    Clear(0, 0, 0, 1);
    DrawLeftHalf();
    EXPECT_TRUE(PixelNear(ReadPixel(kLeft, kMiddle), {0, 255, 0, 255}, 1));
    // If the values stayed queued, the next draw with a program would wrongly pick them up.
    EXPECT_TRUE(Device().GetPropertyBlockQueue().IsEmpty());
}

TEST_F(GfxDeviceGLES20ProgramParametersTest, ParametersFollowTheFogVariantOfTheSubProgramIndex)
{
    BuiltProgram fogged(kColorProgram);
    BuiltProgram unfoggable(kColorProgramWithoutFogPlace);
    ASSERT_TRUE(fogged.program->IsUsable());
    ASSERT_TRUE(unfoggable.program->IsUsable());

    // Exponential fog: f = exp(-density * z); at z = 0.5 this density gives
    // f = 0.5, half the fog colour (red) and half the object's (blue).
    const float halfDensity = 2.0f * std::log(2.0f);
    const float z = 0.5f;
    const Pixel kBlue = {0, 0, 255, 255};
    // Half of red plus half of blue gives 127.5 in both channels, which the tolerance of 2 covers.
    const Pixel kHalfFogged = {128, 0, 128, 255};
    struct Case
    {
        const char* name;
        GlslGpuProgramGLES* program;
        int subProgram;
        // The fog mode is held apart from the expected variant because they can differ: in the
        // last case fog is on, but the program falls back to variant 0 and draws plain blue.
        int fogMode;
        int variant;
        const char* console; // expected in the console, or null for silence
        Pixel expected;
    };
    // The order matters for the two middle rows: the first has the fog variant made, and the
    // second asks for the same one again and must print nothing.
    const Case cases[] = {
        {"below 0 counts as 0", fogged.program.get(), -1, 0, 0, nullptr, kBlue},
        {"exponential fog made now", fogged.program.get(), 2, 2, 2, nullptr, kHalfFogged},
        {"exponential fog made before", fogged.program.get(), 2, 2, 2, nullptr, kHalfFogged},
        {"fog that cannot be patched in: variant 0", unfoggable.program.get(), 2, 2, 0,
         "failed to patch fog code into shader", kBlue},
    };
    Tintwork::PropertySheet material;
    // The material is green while every draw's block sets blue. Green in the result would mean the
    // per-draw value did not reach the variant in use.
    material.SetVectorProperty(FastPropertyName("_Color"), Vector4f(0, 1, 0, 1).GetPtr());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Captures only the preparation, so the silence check is not disturbed by output from
        // binding or drawing.
        ConsoleCapture console;
        ProgramParametersGLES* parameters = Prepare(*c.program, c.subProgram);
        const std::string text = console.Finish();
        ASSERT_NE(nullptr, parameters);
        EXPECT_EQ(c.variant, parameters->GetVariant());
        if (c.console != nullptr)
            EXPECT_NE(std::string::npos, text.find(c.console)) << text;
        else
            EXPECT_EQ("", text);
        int constantBuffer = 0;
        // Every variant has to list _Color in its own layout, otherwise the block below would find
        // nothing to override.
        EXPECT_NE(nullptr, parameters->GetLayout().FindValueParam(FastPropertyName("_Color"), &constantBuffer));

        GfxFogParams fog;
        fog.mode = c.fogMode;
        fog.color = ColorRGBAf(1, 0, 0, 1);
        fog.density = halfDensity;
        // The fog state is set before the program is bound and drawn, and is replaced in each
        // case.
        Device().ApplyFog(fog);
        Bind(*c.program, *parameters, material);
        Device().AssignPropertyBlock(Block().Vector("_Color", 0, 0, 1, 1).View());
        Clear(0, 0, 0, 1);
        DrawLeftHalf(z);
        EXPECT_TRUE(PixelNear(ReadPixel(kLeft, kMiddle), c.expected, 2));
    }
    // Fog is device state that would outlast the loop, so it is turned off at the end.
    Device().TurnOffFog();
}
